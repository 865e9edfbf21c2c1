// Pictures of windows for a person to look at: saved as NAME.png in the
// folder TARNEL_SHOTS names, and not at all when it is not set.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

namespace gui_test {

template <class Picture>
void SaveShot(const Picture& picture, const char* name)
{
    const QByteArray dir = qgetenv("TARNEL_SHOTS");
    if (!dir.isEmpty())
        picture.save(QDir(QString::fromLocal8Bit(dir)).filePath(QLatin1String(name) + QLatin1String(".png")));
}

} // namespace gui_test
