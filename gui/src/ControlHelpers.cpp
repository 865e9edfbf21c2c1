#include "gui/ControlHelpers.h"

#include "core/MessageBox.h"
#include "gui/Commands.h"
#include "resources/string_ids.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRect>

#include <arpa/inet.h>

#include <algorithm>

void SetSpinBuddyValue(QWidget* buddy, int value)
{
    const QString text = value == 32767 ? QString() : QString::number(value);
    if (auto* edit = qobject_cast<QLineEdit*>(buddy))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(buddy))
        label->setText(text);
}

void UpdateMenuUI(gui::CCmdTarget& target, QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        const int id = action->data().toInt();
        if (id == 0)
            continue;
        gui::CCmdUI ui(action, id);
        target.OnUpdateCmdUI(ui);
    }
}

bool IsCommandEnabled(gui::CCmdTarget& target, int id)
{
    QAction probe;
    probe.setEnabled(target.HasHandler(id));
    gui::CCmdUI ui(&probe, id);
    target.OnUpdateCmdUI(ui);
    return probe.isEnabled();
}

namespace {

bool IsIpAddress(const QString& text)
{
    return ::inet_addr(text.toLatin1().constData()) != INADDR_NONE;
}

}  // namespace

bool DDX_IpText(bool save, QLineEdit* edit, QString& text)
{
    if (!save) {
        if (IsIpAddress(text))
            edit->setText(text);
        return true;
    }
    text = edit->text();
    const bool digitsAndDots = std::all_of(text.begin(), text.end(),
                                           [](QChar c) { return c == QLatin1Char('.') || (c >= u'0' && c <= u'9'); });
    if (!digitsAndDots || !IsIpAddress(text)) {
        AfxMessageBox(digitsAndDots ? IDS_IP_INVALID : IDS_IP_BAD_CHARACTERS, MB_OK);
        edit->setFocus();
        return false;
    }
    return true;
}

namespace {

// Darkens one pixel of the band: d = 0 for the outermost line, 3 for the innermost.
QRgb Darker(QRgb pixel, int d)
{
    const int f = 93 - 5 * d;
    return qRgba(qRed(pixel) * f / 100, qGreen(pixel) * f / 100, qBlue(pixel) * f / 100, qAlpha(pixel));
}

}  // namespace

void DrawShadow(const QImage& source, QImage& target, const QRect& rect)
{
    constexpr int kBand = 4;
    const QRect bounds = source.rect() & target.rect();
    auto put = [&](int x, int y, int d) {
        if (bounds.contains(x, y))
            target.setPixel(x, y, Darker(source.pixel(x, y), d));
    };
    const int right = rect.x() + rect.width();    // first column right of the rectangle
    const int bottom = rect.y() + rect.height();  // first row below it
    // Along the bottom: rows bottom .. bottom+3, from four pixels right of the left edge.
    for (int i = 0; i < kBand; ++i) {
        const int y = bottom + i;
        const int d = kBand - 1 - i;  // the row next to the rectangle is the darkest
        for (int x = rect.x() + kBand; x < right + kBand; ++x) {
            // The ends taper: near either end of the band the line is lighter.
            const int fromStart = x - (rect.x() + kBand);
            const int fromEnd = right + kBand - 1 - x;
            put(x, y, std::min({d, fromStart, fromEnd}));
        }
    }
    // Along the right: columns right .. right+3, from four pixels below the top, above the bottom band.
    for (int i = 0; i < kBand; ++i) {
        const int x = right + i;
        const int d = kBand - 1 - i;
        for (int y = rect.y() + kBand; y < bottom; ++y) {
            const int fromStart = y - (rect.y() + kBand);
            put(x, y, std::min(d, fromStart));
        }
    }
}
