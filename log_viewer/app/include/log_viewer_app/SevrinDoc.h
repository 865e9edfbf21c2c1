// One opened register: finding its key file, opening the session key on the
// token, the open action, the read behind the progress dialog, the header
// dialog, and the background check, which the document waits for before
// its register goes.
#pragma once

#include "log_viewer_app/LoadRunner.h"
#include "log_viewer_core/check.h"

#include <QObject>

#include <memory>

namespace sevrin {

class CTnSevrinerApp;

class CTnSevrinerDoc : public QObject {
    Q_OBJECT
public:
    explicit CTnSevrinerDoc(CTnSevrinerApp& app, QObject* parent = nullptr);
    ~CTnSevrinerDoc() override;

    // True when the register is open. A key file given by the caller is
    // used when it can be read; otherwise it is looked for next to the register.
    bool OnOpenDocument(const QString& path, const QString& key_path = {});
    void OnCloseDocument();

    TnLog* log() const { return m_log.get(); }
    bool background() const { return m_background; }
    bool opened() const { return m_opened; }
    // The register's file state as shown: failed unless its signer is trusted.
    int ShownState() const;
    // The integrity text of the register's file state.
    QString IntegrityText() const;
    // The register's certificate against the certificates of the settings.
    CertCheck Certificate() const;
    // The verdict on the register with the certificate check of the settings.
    TnVerdict Verdict() const;

    // The register header dialog.
    void ShowHeader();
    // Starts the background check when the register was opened for one.
    void StartBackgroundCheck();
    bool CheckRunning() const { return m_check && m_check->Running(); }
    // The check with the previous register.
    void CheckWithPreviousRegister();

    // The export's last template and output paths.
    const QString& last_template() const { return m_lastTemplate; }
    const QString& last_output() const { return m_lastOutput; }
    void SetLastPaths(const QString& template_path, const QString& output_path)
    {
        m_lastTemplate = template_path;
        m_lastOutput = output_path;
    }

    // The filter of a saved query: ApplyFilter's result.
    int ApplySavedQuery(size_t index);

signals:
    // Record states changed (the background check ended).
    void StatesChanged();
    // How far the background check got.
    void CheckProgress(qint64 done, qint64 total);

private:
    CTnSevrinerApp& m_app;
    std::unique_ptr<TnLog> m_log;
    std::unique_ptr<CTnBackgroundRead> m_check;
    bool m_background = false;
    bool m_opened = false;
    QString m_lastTemplate, m_lastOutput;
};

// The key file next to a register, or the one the user chooses after
// message 210; nothing when the user cancels.
std::optional<QString> FindKeyFile(const QString& log_path, QWidget* parent, const QString& given = {});
// An MFC file filter ("Text|*.x|All|*.*||") as a picker's filter.
QString PickerFilter(const QString& mfc_filter);

} // namespace sevrin
