/*
 * Widgets for dialogs: a path edit with file system completion, a read-only view of a file's
 * encoded text, an image button and a gradient strip. The path edit keeps the full path apart from
 * the shortened text it displays, and Qt's modified flag decides which of the two
 * DDX_FilenameControl hands back. SetAutoComplete may be called again, since it first takes down
 * the earlier completer with its connections. The image button's setters only store a value and
 * ask for a repaint; position, transparency and the disabled look are worked out afresh in each
 * paint.
 */
#include "gui/SmallControls.h"

#include "gui/Controls.h"
#include "core/RegularFile.h"
#include "morva/ua_codec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The path as SetPath shows it.
constexpr char kShownPath[] = "shownPath";

} // namespace

NewGui_FilenameEdit::NewGui_FilenameEdit(QWidget* parent) : QLineEdit(parent)
{
    // Any text but the shown path is the operator's, also when a completion
    // put it there (Qt counts that as set, not typed).
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != property(kShownPath).toString())
            setModified(true);
    });
}

void NewGui_FilenameEdit::SetAutoComplete(unsigned flags)
{
    // The old completer is the context object of the connections made below, so they end with it
    // and a second call does not double the handlers.
    if (QCompleter* old = std::exchange(m_completer, nullptr)) {
        old->popup()->removeEventFilter(this);
        setCompleter(nullptr);  // deletes it: the edit is its parent
    }
    // Suggesting is on unless forced off, while appending needs its force flag and loses to the
    // off flag. Plain SHACF_DEFAULT counts as a file system request and so gives a popup list
    // without appending.
    const bool suggest = !(flags & SHACF_AUTOSUGGEST_FORCE_OFF);
    const bool append = (flags & SHACF_AUTOAPPEND_FORCE_ON) && !(flags & SHACF_AUTOAPPEND_FORCE_OFF);
    const bool fileSystem = (flags & (SHACF_FILESYSTEM | SHACF_FILESYS_ONLY | SHACF_FILESYS_DIRS)) || flags == SHACF_DEFAULT;
    if (!fileSystem || (!suggest && !append))
        return;

    m_useTab = flags & SHACF_USETAB;
    m_completer = new QCompleter(this);
    auto* model = new QFileSystemModel(m_completer);
    model->setFilter((flags & SHACF_FILESYS_DIRS) ? QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot
                                                  : QDir::AllEntries | QDir::Drives | QDir::NoDotAndDotDot);
    model->setRootPath(QString());
    m_completer->setModel(model);
    m_completer->setCompletionMode(suggest ? QCompleter::PopupCompletion : QCompleter::InlineCompletion);
    m_completer->popup()->setAccessibleName(tr("Podpowiedzi ścieżki"));
    m_completer->popup()->installEventFilter(this);
    // The model reads a folder only when asked; the completer then completes
    // again once the folder has been read.
    connect(this, &QLineEdit::textEdited, m_completer, [model](const QString& typed) {
        // For "C:/dir/fi" the folder is "C:/dir". canFetchMore keeps a folder that is already read
        // from being asked for on every key.
        const QModelIndex folder = model->index(QFileInfo(typed).path());
        if (folder.isValid() && model->canFetchMore(folder))
            model->fetchMore(folder);
    });
    setCompleter(m_completer);
    if (!(suggest && append))
        return;

    // A list and the first match appended: Qt's completer does one or the
    // other, so the appended part is added here, also once a folder's
    // entries have been read.
    auto appendMatch = [this] {
        const QString typed = text();
        // Appending is only right at the end of the text with nothing selected; elsewhere it would
        // disturb an edit in the middle.
        if (typed.isEmpty() || hasSelectedText() || cursorPosition() != typed.size())
            return;
        m_completer->setCompletionPrefix(typed);
        if (m_completer->completionCount() == 0)
            return;
        m_completer->setCurrentRow(0);
        const QString match = m_completer->currentCompletion();
        // A match must continue the typed text letter for letter, so that the appended part alone
        // can be selected and the typed part stays as it is.
        if (match.size() <= typed.size() || !match.startsWith(typed))
            return;
        // The selected remainder is replaced by the next typed character. setText does not emit
        // textEdited, so typedLength keeps the length that was really typed.
        setText(match);
        setSelection(typed.size(), match.size() - typed.size());
    };
    // Shared by both handlers below, which outlive this call; it holds the length of the text at
    // the last textEdited.
    auto typedLength = std::make_shared<int>(0);
    connect(this, &QLineEdit::textEdited, m_completer, [this, appendMatch, typedLength](const QString& typed) {
        // Only growing text gets a match appended. Otherwise Backspace over the selected remainder
        // would bring it straight back.
        const bool grew = typed.size() > *typedLength;
        *typedLength = typed.size();
        if (grew)
            appendMatch();
    });
    connect(model, &QFileSystemModel::directoryLoaded, m_completer, [this, appendMatch, typedLength] {
        // A folder may finish loading long after the key press. Equal lengths show that nothing
        // has been appended since, so the match is still wanted.
        if (text().size() == *typedLength)
            appendMatch();
    });
}

bool NewGui_FilenameEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Tab in the list: with Tab completion it takes the highlighted (or
    // first) suggestion and stays; without, it leaves the edit as typed.
    if (m_completer && watched == m_completer->popup() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Shift+Tab arrives as Key_Backtab and moves to the previous widget, even when Tab
        // completion is on. Returning true keeps the key from being handled a second time.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            QAbstractItemView* popup = m_completer->popup();
            if (m_useTab && key == Qt::Key_Tab && m_completer->completionCount() > 0) {
                const QModelIndex highlighted = popup->currentIndex();
                m_completer->setCurrentRow(highlighted.isValid() ? highlighted.row() : 0);
                const QString path = m_completer->currentCompletion();
                popup->hide();
                setText(path);
                // Sent by hand because setText does not emit it; the textEdited handlers then read
                // the folder of the new path and note its length.
                emit textEdited(path);
                return true;
            }
            popup->hide();
            focusNextPrevChild(key == Qt::Key_Tab);
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

// Cuts from the middle, so the start of the path and the end of the file name survive longest. A
// negative width is taken as 0.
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
    const QString shown = CompactPath(path, fontMetrics(), text.width() - 4);
    // Must be stored before setText, because the textChanged handler compares the new text with it
    // and would otherwise mark the edit as modified.
    setProperty(kShownPath, shown);
    setText(shown);
    setModified(false);
}

// Moves a file name between the variable and the control: into the control when save is false,
// back into value when it is true. Without a matching control value stays unchanged.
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
    // An untouched edit may show a path with its middle cut out, so the stored full path is
    // returned instead of the text.
    value = (edit->isModified() || !own) ? edit->text() : own->GetPathName();
    if (own && own->IsNameOnly()) {
        // Each pass drops everything up to the last separator of its kind: "C:\dir\a.txt" becomes
        // "\dir\a.txt", then "a.txt". If a separator is missing, lastIndexOf gives -1 and mid(0)
        // keeps the whole value.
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

// Shows the encoded content of a file. When reading or encoding fails, the earlier text and
// m_hasData stay as they were.
bool NewGui_BinHexCtl::LoadFile(const QString& path)
{
    QByteArray bytes;
    if (ReadRegularFile(path, kMaxInputFileBytes, bytes) != RegularFileResult::Ok)
        return false;
    // Two output characters per input byte plus 10 spare: a 100-byte file gets a buffer of 210.
    // The text is later read up to its first zero byte.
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

// Walks the focus chain to the next widget that takes Tab focus. The chain is a ring, so coming
// back to this widget means there is none, and the focus is just dropped.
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

// A file that cannot be loaded as an image leaves the current picture in place.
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

// Places image and label as one block, with a 5 pixel gap when there is a label. In a 100x24 area,
// a 16x16 image with 30 pixels of text is centred at x = (100 - 16 - 35) / 2 = 24 and y = 4;
// pressed moves it to (26, 6).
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
    // ARGB32 makes each scan line an array of QRgb, which the cast below depends on.
    QImage image = m_image.convertToFormat(QImage::Format_ARGB32);
    if (m_transparent && !image.isNull()) {
        // The top left pixel names the transparent colour, and every pixel equal to it is cleared,
        // also inside the picture.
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
    // A frameless button shows the image alone, placed within the whole widget.
    const QString label = m_frameless ? QString() : text();
    if (!m_frameless) {
        // Text and icon are emptied so the style draws only the bevel; the label is drawn further
        // down beside the image.
        option.text.clear();
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_PushButtonBevel, option);
        content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    }
    const int textWidth = label.isEmpty() ? 0 : fontMetrics().horizontalAdvance(label);
    const QPoint at = ImagePosition(content, m_image.size(), textWidth, m_align, pressed);
    painter.drawPixmap(at, ShownPixmap());
    if (!label.isEmpty()) {
        // The 5 pixels match the gap that ImagePosition reserved.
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
    // Same hue and saturation at 80 % of the lightness, so 0.9 becomes 0.72.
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
