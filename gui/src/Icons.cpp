#include "gui/Icons.h"

#include <QApplication>
#include <QStyle>

namespace gui {
namespace {

struct IconEntry {
    int id;
    const char* name;
};

// Icon number -> theme name.
constexpr IconEntry kIcons[] = {
    {501, "help-about"},          // about box
    {721, "document-properties"}, // dialogs' big icon
    {734, "preferences-system"},  // options sheet
};

} // namespace

const char* IconName(int id)
{
    for (const IconEntry& e : kIcons) {
        if (e.id == id)
            return e.name;
    }
    return "";
}

QIcon TarnelIcon(int id)
{
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon fallback = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const char* name = IconName(id);
    return *name ? QIcon::fromTheme(QLatin1String(name), fallback) : fallback;
}

} // namespace gui
