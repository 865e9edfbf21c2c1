// Certificates of the server shown in a viewer or saved to a file. The
// viewer is the system's or the command the operator configured ("%f"
// stands for the file).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Cx509cert;
class IBrixDocument;

struct ViewerCommand {
    QString program;
    QStringList args;
};

// The command for the file by the preview options; nothing when none is
// configured. The file always fills one argument.
std::optional<ViewerCommand> CertViewerCommand(const QString& file, bool defaultViewer, const QString& configured);
// Starts the viewer of the options on the file; false when nothing started.
bool StartCertViewer(const QString& file);

// Fetches the certificate into a temporary file of this user and starts
// the viewer on it; the file stays until the program ends, so the viewer
// can read it whenever it opens. False (after a message) when it cannot be
// fetched; true also when no viewer is configured.
bool ShowCertificate(int certId, IBrixDocument& doc);
bool ShowEditionCertificate(int editionId, IBrixDocument& doc);
// Asks for a file and saves the certificate there: an X.509 certificate as
// PEM when a ".cer" or ".pem" entry was chosen, else as the server sends it.
// The file is written whole or not at all. False when cancelled or failed.
bool SaveCertificateAs(int certId, IBrixDocument& doc);
// The subscriber's X.509 certificate as the server keeps it; false when it
// cannot be fetched or is no X.509 certificate.
bool FetchCertificate(int certId, IBrixDocument& doc, Cx509cert& cert);
bool SaveEditionCertificateAs(int editionId, IBrixDocument& doc);
// An operator account's certificate, the same ways ("account_cert_N" offered).
bool ShowAccountCertificate(int accountId, IBrixDocument& doc);
bool SaveAccountCertificateAs(int accountId, IBrixDocument& doc);
// A CA certificate and a KA service's certificate, the same ways ("cacert_N",
// "kacert_N" offered); these say when no viewer is configured.
bool ShowCaCertificate(int caCertId, IBrixDocument& doc);
bool SaveCaCertificateAs(int caCertId, IBrixDocument& doc);
bool ShowKaCertificate(int kaCertId, IBrixDocument& doc);
bool SaveKaCertificateAs(int kaCertId, IBrixDocument& doc);
