// Until when the four certificates of the session's login are valid,
// coloured by the time left.
#pragma once

#include "gui/RovDialog.h"

#include <QColor>
#include <QDateTime>

#include <array>
#include <memory>
#include <optional>

namespace Ui {
class RovCertInfo;
}

namespace shell {

struct CertValidity {
    QString text;
    QColor colour;
    qint64 days;  // whole days left, truncated toward zero; negative once past
};

// Compares the not-after instant with now as instants (one time zone);
// a certificate past its end is invalid whatever the hours; the date is
// shown in local time.
CertValidity ComputeCertValidity(const QDateTime& notAfter, const QDateTime& now);

class CRovCertInfo : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CRovCertInfo, 1, 0)

    // Not-after times of the operator, terminal, infrastructure and server
    // certificates; nothing for one that cannot be read.
    using NotAfters = std::array<std::optional<QDateTime>, 4>;
    CRovCertInfo(CRovDoc* doc, NotAfters notAfters, QWidget* parent = nullptr);
    ~CRovCertInfo() override;

    bool GetLabelColor(int id, QColor& colour) override;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::RovCertInfo> m_ui;
    NotAfters m_notAfters;
    std::array<QColor, 4> m_colours;
};

}  // namespace shell
