// A new number generator of the session's space: its name, format, range,
// start value, wrapping and reset period.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace Ui {
class DlgNewNumber;
}

class CRovDoc;

namespace policies {

// The reset period of a generator.
enum NumberReset : int { ResetNever = 0, ResetYearly = 1, ResetMonthly = 2, ResetDaily = 3 };

struct CDlgNewNumber_DATA {
    QString name;
    QString description;
    QString format;
    QString minimum = QStringLiteral("0");
    QString maximum = QStringLiteral("99999");
    QString start = QStringLiteral("0");
    int32_t wrap = 0;
    int32_t reset = ResetNever;
};

// The first value that does not pass, with its message and the control that
// gets the focus; message 0 when every value passes, and then the numbers.
struct NumberCheck {
    uint32_t message = 0;
    int control = 0;
    int64_t minimum = 0, maximum = 0, start = 0;
};
NumberCheck CheckNumber(const CDlgNewNumber_DATA& data);

// Creates the generator in the session's space; the server's result.
int CreateNumber(CRovDoc& doc, const CDlgNewNumber_DATA& data, const NumberCheck& numbers);
// Whether a generator of the name is in the session's space; nothing when
// the server cannot say.
std::optional<bool> NumberNameTaken(CRovDoc& doc, const QString& name);

class CDlgNewNumber : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewNumber, 1, 0)
    CDlgNewNumber(CRovDoc* doc, QWidget* parent, int initial);
    ~CDlgNewNumber() override;

    void OnCreate();
    void OnCheckName();
    void OnFormat();
    const CDlgNewNumber_DATA& Data() const { return m_data; }

protected:
    void FillDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Exchange();
    void OnNameChanged(const QString& text);

    std::unique_ptr<Ui::DlgNewNumber> m_ui;
    CDlgNewNumber_DATA m_data;
    int m_initial;
};

}  // namespace policies
