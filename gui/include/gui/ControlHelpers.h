// Small helpers of dialogs and menus: the number beside an up-down control,
// the update pass over a menu, and the shadow of popup windows.
#pragma once

#include <QString>

class QImage;
class QLineEdit;
class QMenu;
class QRect;
class QWidget;

namespace gui {
class CCmdTarget;
}

// Writes the value in decimal into the buddy field (QLineEdit or QLabel) of
// an up-down control; 32767 empties it; no buddy, nothing.
void SetSpinBuddyValue(QWidget* buddy, int value);

// Runs the target's updaters for every item of the menu with a command
// identifier, so they enable, disable or check the items.
void UpdateMenuUI(gui::CCmdTarget& target, QMenu* menu);

// Whether the target's updater enables the command; without an updater,
// whether the target has a handler for it.
bool IsCommandEnabled(gui::CCmdTarget& target, int id);

// Exchanges an IPv4 address between an edit field and a text. Saving takes
// the field's text and refuses (message, focus back on the field, false) a
// text with anything but digits and dots, or one inet_addr does not read as
// an address other than 255.255.255.255; loading shows only such a text.
bool DDX_IpText(bool save, QLineEdit* edit, QString& text);

// A shadow band along the bottom and right edges of the rectangle: the
// pixels of the source under the band, darkened, go into the target (both
// images in the same coordinates). The band is four pixels wide, offset four
// pixels right and down, darker towards the rectangle, tapered at its ends.
void DrawShadow(const QImage& source, QImage& target, const QRect& rect);
