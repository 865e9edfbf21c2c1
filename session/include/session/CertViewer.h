// Starting the certificate viewer on a certificate file: the system's viewer
// or the command the operator configured ("%f" stands for the file).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct ViewerCommand {
    QString program;
    QStringList args;
};

// The command for the file by the preview options; nothing when none is
// configured. The file always fills one argument.
std::optional<ViewerCommand> CertViewerCommand(const QString& file, bool defaultViewer, const QString& configured);
// Starts the viewer of the options on the file; false when nothing started.
bool StartCertViewer(const QString& file);
