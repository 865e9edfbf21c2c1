// The parameters of the report of cards not returned: the main card's
// token policy and a period whose ends may be left open.
#pragma once

#include "gui/RovDialog.h"

#include <QDateTime>

#include <cstdint>
#include <memory>

namespace Ui {
class DlgReportMT;
}

namespace shell {

// Seconds since 1970 of a local date and time (the system's daylight-saving
// rule); 0 for a date that is not set or a moment that does not exist.
int64_t LocalCalendarTime(const QDate& date, const QTime& time);

class CDlgReportMT : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReportMT, 1, 0)

    CDlgReportMT(CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgReportMT() override;

    // After OK.
    int PolicyId() const { return m_policyId; }
    const QString& PolicyText() const { return m_policyText; }
    int64_t Start() const { return m_start; }
    int64_t End() const { return m_end; }

    // A date picker without a date shows this.
    static QDate NoDate() { return QDate(1752, 9, 14); }

public slots:
    void accept() override;

protected:
    void FillDialog() override;

private:
    bool ReadControls();
    void DateChanged(bool start);
    void ApplyWholeDay();

    std::unique_ptr<Ui::DlgReportMT> m_ui;
    int m_policyId = -1;
    QString m_policyText;
    int64_t m_start = 0;
    int64_t m_end = 0;
};

}  // namespace shell
