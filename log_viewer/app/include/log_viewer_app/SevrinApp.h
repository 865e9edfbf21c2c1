// The log viewer program: its settings, the token with the PIN dialog, the
// saved queries and the register windows.
#pragma once

#include "log_viewer_app/RecentFiles.h"
#include "log_viewer_core/query.h"

#include "core/Registry.h"

#include "kyp/pkcs11.h"
#include "kyp/x509.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace win {
struct EventSource;
}

namespace sevrin {

class CTnSevrinerDoc;

// Event-log categories and events of the program.
enum : uint16_t { kEventStartStop = 1, kEventConfiguration = 2, kEventGeneral = 3, kEventHsm = 4 };
enum : uint32_t {
    kEventStarted = 100,
    kEventStopped = 101,
    kEventRegisterOpened = 301,
    kEventRegisterClosed = 302,
    kEventRegisterExported = 303,
    kEventPreviousChecked = 304,
    kEventPinEntered = 500,
};

// The settings of the program's registry key.
struct TnSettings {
    int language = 0x0415;
    QString module_path;
    int slot = -1; // none set: slot 0
    QString key_label;
    QString mru_key_labels;
    QString ca_cert;
    QString log_server_cert;
    QString export_command;
    bool run_export_command = false;
};

// The program's registry key under the current user.
class CTnAppRegistry : public CRegistry {
public:
    CTnAppRegistry();
};

// The token's texts of a report: its type and serial number, and the
// subject and serial number of the certificate of the key that opens key files.
struct TnTokenTexts {
    QString card_serial, cert_subject, cert_serial;
};

class CTnSevrinerApp : public QObject {
    Q_OBJECT
public:
    CTnSevrinerApp();
    ~CTnSevrinerApp() override;

    // The registry key of the program under the current user.
    static QString RegistryKey();
    // Reads the settings and the recent-file list, warns about missing
    // certificates and opens the token when a module is set.
    bool InitInstance();
    // Reads the list of the registers opened last.
    void LoadStdProfileSettings();
    TnSettings& settings() { return m_settings; }
    void SaveSettings();

    // The token, opened first when needed; null after message 204.
    pkcs11_t* Token();
    const std::string& key_label() const { return m_keyLabel; }
    TnTokenTexts TokenTexts();

    // The event log: the program's source and one event of it, reported
    // with the process identifier as its first text.
    bool RegisterEventLogSource();
    bool ReportLogEvent(uint16_t category, uint32_t id, const QStringList& texts = {});
    // Reports the program's end.
    void ExitInstance();

    // The shown fields of the record list, in field order.
    std::vector<int> ShownFields() const;
    void SetFieldShown(int field, bool shown);

    // The registers opened last, newest first.
    const CRecentFileList& recent_files() const { return m_recent; }
    // Puts an opened register first in the list and stores the list.
    void AddToRecentFileList(const QString& path);
    // Takes an entry that no longer opens off the list and stores the list.
    void RemoveFromRecentFileList(int index);

    // The queries saved in the user's query folder.
    TnQueryList& saved_queries() { return m_queries; }
    QString QueryFolder() const;

    // The window that parents the program's dialogs.
    void SetMainWindow(QWidget* window) { m_window = window; }
    QWidget* MainWindow() const { return m_window; }

    // Shows the certificate in the certificate viewer through a file of its
    // own in the temporary folder, removed when the viewer ends.
    void ViewCertificate(const x509cert_t* cert);
    // Shows a certificate file in the certificate viewer.
    void ViewCertificateFile(const QString& path);
    // The certificate viewer program; it gets the file as its one argument.
    void SetCertificateViewer(const QString& program) { m_viewer = program; }

    // The PIN callback handed to the token library.
    static int PinCallback(pkcs11_t* ctx, int slot, const char* label, int kind, char* pin, uint32_t size,
                           uint32_t* pin_len, void* arg);

signals:
    // The viewer of the file ended (or could not start).
    void ViewerClosed(const QString& file);

private:
    void RunViewer(const QString& path, bool remove);

    TnSettings m_settings;
    std::string m_keyLabel;
    pkcs11_t* m_token = nullptr;
    TnQueryList m_queries;
    CRecentFileList m_recent;
    QWidget* m_window = nullptr;
    QString m_viewer;
    win::EventSource* m_eventSource = nullptr;
    QString m_processId;
    QStringList m_viewerFiles; // written for a viewer still running
};

} // namespace sevrin
