// Menus that show toolbar images beside their commands, built from the
// program's menu and toolbar tables.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPixmap>

#include <cstdint>
#include <map>
#include <vector>

class QToolBar;

namespace sevrin {

// The program's command identifiers.
enum : uint32_t {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_MRU_FIRST = 57616,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_EXPORT = 32776,
    ID_CHECK_INTEGRITY = 32786,
    ID_FILTER = 32793,
    ID_FIND = 32794,
    ID_FILTER_OFF = 32795,
    ID_REGISTER_DETAILS = 32796,
    ID_RECORD_DETAILS = 32801,
    ID_SETTINGS = 32803,
};
// The menus: 128 while no register is open, 129 while one is.
inline constexpr uint32_t kDefaultMenu = 128, kDocumentMenu = 129;
// The toolbar (its bitmap has the same number).
inline constexpr uint32_t kToolbar = 128;

// The command ids of a toolbar's buttons (0: a separator).
const std::vector<uint32_t>& ToolbarButtons(uint32_t toolbar);
// The images of a toolbar's buttons by command id (16 pixels wide each).
std::map<uint32_t, QPixmap> ToolbarImages(uint32_t toolbar);

class Pictomenu {
public:
    Pictomenu() = default;
    Pictomenu(const Pictomenu&) = delete;
    Pictomenu& operator=(const Pictomenu&) = delete;
    ~Pictomenu();

    // Builds the menus of the table (their actions carry the command id
    // as data); false for an unknown menu.
    bool LoadMenu(uint32_t menu);
    // Gives each item the image of the toolbar button with its command id.
    bool LoadToolbar(uint32_t toolbar);
    bool LoadToolbars(const std::vector<uint32_t>& toolbars);
    // Hands the top-level menus out; the object no longer owns them.
    std::vector<QMenu*> Detach();
    // Whether the menu is one of those this object built (or handed out).
    bool IsMenu(const QMenu* menu) const;
    // Gives items added at run time the images of their commands.
    void PrepareMenu(QMenu* menu) const;
    // The item of the menu that a typed character selects (its "&" key),
    // or null.
    static QAction* FindKeyItem(const QMenu* menu, QChar key);

private:
    std::vector<QMenu*> m_menus;    // owned until Detach
    std::vector<QMenu*> m_built;    // every menu built, popups too
    std::map<uint32_t, QPixmap> m_images;
};

} // namespace sevrin
