// The header of an opened register with its integrity states, the check of
// its log server's certificate and the verdict that sums them up.
#pragma once

#include "gui/RovDialog.h"
#include "log_viewer_core/check.h"

#include <functional>
#include <memory>

namespace Ui {
class TnHeaderData;
}

namespace sevrin {

class CTnHeaderData : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTnHeaderData, 1, 0)
    explicit CTnHeaderData(QWidget* parent = nullptr);
    ~CTnHeaderData() override;

    // Fills every text from the register and checks its certificate
    // against the CA and log-server certificates of the settings.
    void SetData(const TnLog& log, const QString& ca_path, const QString& server_path);
    // Shows a certificate; the program's viewer.
    void SetViewer(std::function<void(const x509cert_t*)> viewer) { m_viewer = std::move(viewer); }

    CertCheck certificate_check() const { return m_check; }
    const TnVerdict& verdict() const { return m_verdict; }

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::TnHeaderData> m_ui;
    const TnLogHeader* m_header = nullptr;
    QString m_path;
    int m_fileState = kStateNotChecked, m_recordsState = kStateNotChecked;
    CertCheck m_check = CertCheck::NotTrusted;
    TnVerdict m_verdict{TnVerdict::Outcome::NotChecked, {}, {}};
    std::function<void(const x509cert_t*)> m_viewer;
};

} // namespace sevrin
