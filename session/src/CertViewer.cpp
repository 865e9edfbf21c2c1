#include "session/CertViewer.h"

#include "session/SessionOptions.h"

#include "gui/Seams.h"

#include <QProcess>

std::optional<ViewerCommand> CertViewerCommand(const QString& file, bool defaultViewer, const QString& configured)
{
    if (defaultViewer)
        return ViewerCommand{QStringLiteral("xdg-open"), {file}};
    QStringList words = QProcess::splitCommand(configured);
    if (words.isEmpty())
        return std::nullopt;
    ViewerCommand c{words.takeFirst(), {}};
    for (QString& w : words)
        c.args << w.replace(QLatin1String("%f"), file);
    return c;
}

bool StartCertViewer(const QString& file)
{
    const CRovOption& o = SessionOptions();
    const std::optional<ViewerCommand> c = CertViewerCommand(file, o.GetDefCertPreview(), o.GetPathCertPreview());
    return c && gui::StartProgram(c->program, c->args);
}
