#include "gui/SmallControls.h"

#include "gui/Controls.h"
#include "morva/ua_codec.h"

#include <QApplication>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <vector>

NewGui_FilenameEdit::NewGui_FilenameEdit(QWidget* parent) : QLineEdit(parent) {}

QString NewGui_FilenameEdit::CompactPath(const QString& path, const QFontMetrics& metrics, int width)
{
    return metrics.elidedText(path, Qt::ElideMiddle, std::max(0, width));
}

void NewGui_FilenameEdit::SetPath(const QString& path)
{
    m_path = path;
    if (m_pathTip)
        setToolTip(path);
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect text = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    setText(CompactPath(path, fontMetrics(), text.width() - 4));
    setModified(false);
}

void DDX_FilenameControl(bool save, QWidget* dialog, int id, QString& value)
{
    auto* edit = gui::ctrl<QLineEdit>(dialog, id);
    if (!edit)
        return;
    auto* own = qobject_cast<NewGui_FilenameEdit*>(edit);
    if (!save) {
        if (own)
            own->SetPath(value);
        else
            edit->setText(value);
        return;
    }
    value = (edit->isModified() || !own) ? edit->text() : own->GetPathName();
    if (own && own->IsNameOnly()) {
        for (QChar separator : {QChar(':'), QChar('\\'), QChar('/')})
            value = value.mid(value.lastIndexOf(separator) + 1);
    }
}

// ---------------------------------------------------------------------------

NewGui_BinHexCtl::NewGui_BinHexCtl(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::ClickFocus);  // tabbing skips it
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
}

bool NewGui_BinHexCtl::LoadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    std::vector<char> hex(2 * static_cast<size_t>(bytes.size()) + 10);
    if (ua_binhex_encode(bytes.constData(), bytes.size(), hex.data(), static_cast<long>(hex.size())) != 0)
        return false;
    setPlainText(QString::fromLatin1(hex.data()));
    m_hasData = true;
    return true;
}

void NewGui_BinHexCtl::Clear()
{
    m_hasData = false;
    update();
}

void NewGui_BinHexCtl::MoveFocusOn()
{
    QWidget* next = nextInFocusChain();
    while (next && next != this && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    if (next && next != this)
        next->setFocus(Qt::TabFocusReason);
    else
        clearFocus();
}

// ---------------------------------------------------------------------------

NewGui_ImgButton::NewGui_ImgButton(QWidget* parent) : QPushButton(parent) {}

bool NewGui_ImgButton::SetBitmap(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        return false;
    SetImage(image);
    return true;
}

void NewGui_ImgButton::SetImage(const QImage& image)
{
    m_image = image;
    update();
}

void NewGui_ImgButton::SetFrameless(bool on)
{
    m_frameless = on;
    update();
}

void NewGui_ImgButton::SetTransparentImage(bool on)
{
    m_transparent = on;
    update();
}

QPoint NewGui_ImgButton::ImagePosition(const QRect& r, const QSize& size, int textWidth, Qt::Alignment align,
                                       bool pressed)
{
    const int t = textWidth > 0 ? textWidth + 5 : 0;
    int x = align & Qt::AlignLeft    ? r.left() + 5
            : align & Qt::AlignRight ? r.left() + r.width() - size.width() - t - 5
                                     : r.left() + (r.width() - size.width() - t) / 2;
    int y = align & Qt::AlignTop      ? r.top()
            : align & Qt::AlignBottom ? r.top() + r.height() - size.height()
                                      : r.top() + (r.height() - size.height()) / 2;
    return pressed ? QPoint(x + 2, y + 2) : QPoint(x, y);
}

QPixmap NewGui_ImgButton::ShownPixmap() const
{
    QImage image = m_image.convertToFormat(QImage::Format_ARGB32);
    if (m_transparent && !image.isNull()) {
        const QRgb key = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (line[x] == key)
                    line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    if (!isEnabled()) {
        QStyleOption option;
        option.initFrom(this);
        pixmap = style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    }
    return pixmap;
}

void NewGui_ImgButton::paintEvent(QPaintEvent* event)
{
    if (m_image.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool pressed = isDown() || isChecked();
    QRect content = rect();
    const QString label = m_frameless ? QString() : text();
    if (!m_frameless) {
        option.text.clear();
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_PushButtonBevel, option);
        content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    }
    const int textWidth = label.isEmpty() ? 0 : fontMetrics().horizontalAdvance(label);
    const QPoint at = ImagePosition(content, m_image.size(), textWidth, m_align, pressed);
    painter.drawPixmap(at, ShownPixmap());
    if (!label.isEmpty()) {
        QRect textRect(at.x() + m_image.width() + 5, content.top(), textWidth + 1, content.height());
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextShowMnemonic, label);
    }
    if (hasFocus() && !m_frameless) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = content;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// ---------------------------------------------------------------------------

NewGui_GradientCtrl::NewGui_GradientCtrl(QWidget* parent) : QWidget(parent)
{
    m_start = QApplication::palette().color(QPalette::Button);
    float h, s, l, a;
    m_start.getHslF(&h, &s, &l, &a);
    m_end = QColor::fromHslF(h, s, l * 0.8f, a);
}

void NewGui_GradientCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    painter.fillRect(rect(), gradient);
}
