/*
 * Turns the XML of a card layout into pixels on a painter, in an image or in an image file. The
 * file renderer builds on the image renderer, which takes the card's size from the layout,
 * prepares a canvas and hands it to DrawTokenLayout; that draws the texts first and the pictures
 * over them. No parsed layout is kept between calls. Results are 1 for success and 0 for failure,
 * or a null image where an image is returned.
 */
#include "card_layout/Render.h"

#include "card_layout/Layout.h"
#include "card_layout/LayoutXmlText.h"

#include "MorvaHolders.h"

#include <morva/morva.h>

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QFile>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace card_layout {
namespace {


bool GetInt(const ua_xpath_t* doc, const std::string& path, long& value)
{
    return ua_xpath_contains_value(doc, path.c_str()) && ua_xpath_get_long(doc, path.c_str(), 0, &value) == 0;
}

bool GetText(const ua_xpath_t* doc, const std::string& path, std::string& value)
{
    return ReadXmlValue(doc, path, value) == 0;
}

// Largest text height drawn, in pixels.
constexpr int kMaxTextPixels = 2048;

// The size is in points and y is the top of the text, while Qt wants pixels and a baseline. 12
// points at 96 dots an inch make 12 * 96 / 72 = 16 pixels, and the baseline lies the font's ascent
// below y.
void DrawText(QPainter& painter, long x, long y, const std::string& fontName, long fontSize, const std::string& style,
              const std::string& text)
{
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    QFont font(QString::fromStdString(fontName).left(31));
    const double pixels = std::round(double(fontSize) * dpi / 72.0);
    // Below one pixel the font keeps Qt's default size, since a pixel size has to be above zero.
    // The cap is applied to the double, so a huge font size is cut before it becomes an int.
    if (pixels >= 1)
        font.setPixelSize(int(std::min<double>(pixels, kMaxTextPixels)));
    font.setBold(style.find("bold") != std::string::npos);
    font.setItalic(style.find("italic") != std::string::npos);
    painter.save();
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(font, painter.device());
    painter.drawText(QPointF(double(x), double(y) + metrics.ascent()), QString::fromStdString(text));
    painter.restore();
}

void DrawFrame(QPainter& painter, const QRect& box)
{
    // r and b lie one past QRect::right() and bottom(): x 5 and width 10 make r 15, not 14. The
    // blue lines come last and own the corners shared with the red ones.
    const int x = box.x(), y = box.y(), r = box.x() + box.width(), b = box.y() + box.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.drawLine(x, y, r, y);
    painter.drawLine(x, y, x, b);
    painter.setPen(QPen(QColor(0, 0, 255), 1));
    painter.drawLine(x, b, r, b);
    painter.drawLine(r, y, r, b);
    painter.restore();
}

// The picture with one colour left out: the given one, else that of its
// top-left pixel.
QImage WithoutColour(const QImage& image, std::optional<QColor> transparent)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    // The key is read before the loop, because the loop may clear the top-left pixel itself.
    // Opaque alpha is forced on both sides of the comparison, so only red, green and blue count,
    // and a match becomes fully transparent.
    const QRgb key = (transparent ? transparent->rgb() : out.pixel(0, 0)) | 0xFF000000u;
    for (int row = 0; row < out.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int col = 0; col < out.width(); ++col)
            if ((line[col] | 0xFF000000u) == key)
                line[col] = 0;
    }
    return out;
}

// Decodes an image element's base64 text; empty when it is not base64.
QByteArray DecodeBase64(const std::string& text)
{
    // Four characters carry three bytes; the extra 3 cover an unfinished group, so 10 characters
    // get 2 * 3 + 3 = 9 bytes. The buffer starts uninitialised and is cut to the decoded length
    // below.
    QByteArray bytes(qsizetype(text.size() / 4 * 3 + 3), Qt::Uninitialized);
    long length = 0;
    if (ua_base64_decode(text.data(), long(text.size()), reinterpret_cast<unsigned char*>(bytes.data()),
                         long(bytes.size()), &length) != 0)
        return {};
    bytes.truncate(length);
    return bytes;
}

// The card the fields must lie on.
struct CardSize {
    long width = 0, height = 0;
};

// Walks text[1], text[2] and on until one has no readable x, which is the normal end. A field that
// is refused stops the walk with 0, but those drawn before it stay on the painter.
int DrawTexts(QPainter& painter, const ua_xpath_t* doc, CardSize card)
{
    for (int n = 1;; ++n) {
        const std::string p = "/ulv:tokenLayout/text[" + std::to_string(n) + "]";
        long x = 0, y = 0, width = 0, height = 0, fontSize = 0;
        std::string fontName, style, text;
        if (!GetInt(doc, p + "/@x", x))
            return 1;
        if (!GetInt(doc, p + "/@y", y))
            return 0;
        if (!GetInt(doc, p + "/@width", width))
            return 1;
        if (!GetInt(doc, p + "/@height", height) || !GetText(doc, p + "/@fontName", fontName) ||
            !GetInt(doc, p + "/@fontSize", fontSize) || !GetText(doc, p + "/@fontStyle", style) ||
            !GetText(doc, p, text))
            return 0;
        if (!IsFieldOnCard(x, y, width, height, card.width, card.height))
            return 0;
        if (!text.empty())
            DrawText(painter, x, y, fontName, fontSize, style, text);
    }
}

// Walks like DrawTexts. A picture that cannot be decoded is no failure: it is passed over, and in
// preview its box is framed instead.
int DrawImages(QPainter& painter, const ua_xpath_t* doc, CardSize card, bool preview, bool frame)
{
    for (int n = 1;; ++n) {
        const std::string p = "/ulv:tokenLayout/image[" + std::to_string(n) + "]";
        long x = 0, y = 0, width = 0, height = 0;
        if (!GetInt(doc, p + "/@x", x))
            return 1;
        if (!GetInt(doc, p + "/@y", y) || !GetInt(doc, p + "/@width", width) || !GetInt(doc, p + "/@height", height))
            return 0;
        std::string transparent, base64;
        const bool isTransparent = GetText(doc, p + "/@transparent", transparent) && transparent == "yes";
        if (width < 1 || height < 1 || !IsFieldOnCard(x, y, width, height, card.width, card.height))
            return 0;
        if (!GetText(doc, p, base64))
            return 0;
        const QByteArray bytes = DecodeBase64(base64);
        const QRect box{int(x), int(y), int(width), int(height)};
        QImage image;
        QRect fitted;
        const bool drawable = !bytes.isEmpty() && LoadImageFromMemory(image, bytes.constData(), long(bytes.size())) &&
                              FitImageRect(image.size(), box, &fitted);
        if (!drawable && preview)
            frame = true;
        if (frame)
            DrawFrame(painter, box);
        if (drawable)
            DrawImageFitted(painter, isTransparent ? WithoutColour(image, std::nullopt) : image, box);
    }
}

} // namespace

int GetTokenLayoutSize(QRect& rect, const char* layout, long length)
{
    rect = QRect();
    const XpathPtr doc = ParseXml(layout, length);
    long width = 0, height = 0;
    // The limits are tested while the values are still long, before the casts to int could change
    // them. A side of 0 passes here and is refused by RenderTokenLayoutImage.
    if (!doc || !GetInt(doc.get(), "/ulv:tokenLayout/header/width", width) ||
        !GetInt(doc.get(), "/ulv:tokenLayout/header/height", height) || width < 0 || height < 0 ||
        width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return 0;
    rect = QRect(0, 0, int(width), int(height));
    return 1;
}

int DrawTokenLayout(QPainter& painter, const char* layout, long length, bool preview, bool frame)
{
    const XpathPtr doc = ParseXml(layout, length);
    CardSize card;
    if (!doc || !ua_xpath_get_root(doc.get()) || !GetInt(doc.get(), "/ulv:tokenLayout/header/width", card.width) ||
        !GetInt(doc.get(), "/ulv:tokenLayout/header/height", card.height))
        return 0;
    // A failure here leaves what was already drawn; RenderTokenLayoutImage copes with that by
    // dropping its canvas.
    if (DrawTexts(painter, doc.get(), card) == 0)
        return 0;
    return DrawImages(painter, doc.get(), card, preview, frame);
}

QImage RenderTokenLayoutImage(const char* layout, long length, bool preview, bool frame)
{
    QRect size;
    if (!GetTokenLayoutSize(size, layout, length) || size.width() < 1 || size.height() < 1 ||
        size.width() > kMaxCardSide || size.height() > kMaxCardSide)
        return {};
    QImage image(size.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Text heights follow the resolution of a display.
    image.setDotsPerMeterX(3780);
    // 3780 dots a metre are 3780 * 0.0254, about 96 an inch, which DrawText reads back as the
    // device's logical resolution.
    image.setDotsPerMeterY(3780);
    image.fill(preview ? Qt::white : Qt::black);
    QPainter painter(&image);
    // DrawText sets no pen of its own, so this is the colour of the card's texts.
    painter.setPen(Qt::black);
    const int drawn = DrawTokenLayout(painter, layout, length, preview, frame);
    painter.end();
    return drawn == 1 ? image : QImage();
}

int RenderTokenLayout(const QString& path, CardImageFormat format, const char* layout, long length, bool preview,
                      bool frame)
{
    // Rendered before the file is opened, so a refused layout leaves an existing file untouched.
    const QImage image = RenderTokenLayoutImage(layout, length, preview, frame);
    if (image.isNull())
        return 0;
    const char* kind = format == CardImageFormat::Bmp ? "BMP" : format == CardImageFormat::Jpeg ? "JPEG" : "PNG";
    // Card images are scratch files: written straight, removed when incomplete.
    QFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       (format == CardImageFormat::Bmp ? image.convertToFormat(QImage::Format_RGB888) : image)
                           .save(&file, kind, format == CardImageFormat::Jpeg ? 90 : -1) &&
                       file.flush();
    file.close();
    if (!saved || file.error() != QFileDevice::NoError) {
        file.remove();
        return 0;
    }
    return 1;
}

int LoadImageFromMemory(QImage& image, const char* bytes, long length)
{
    image = QImage();
    if (!bytes || length <= 0)
        return 0;
    return image.loadFromData(reinterpret_cast<const uchar*>(bytes), int(std::min<long>(length, INT_MAX))) ? 1 : 0;
}

int LoadImageFromFile(QImage& image, const QString& path)
{
    image = QImage();
    return image.load(path) ? 1 : 0;
}

int DrawImageFitted(QPainter& painter, const QImage& image, const QRect& box)
{
    QRect fitted;
    if (image.isNull() || !FitImageRect(image.size(), box, &fitted))
        return 0;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(fitted, image);
    painter.restore();
    return 1;
}

// Draws a piece of the given size from source, unscaled. Without a given colour the key is the
// top-left pixel of the whole bitmap, not of the piece.
int DrawBitmapTransparent(QPainter& painter, QPoint position, QSize size, const QImage& bitmap, QPoint source,
                          std::optional<QColor> transparent)
{
    if (bitmap.isNull() || size.isEmpty())
        return 0;
    painter.drawImage(position, WithoutColour(bitmap, transparent), QRect(source, size));
    return 1;
}

// Finds the largest rectangle of the picture's proportions inside the box, centred along the side
// with room left. For 100 x 200 in a box of 300 x 400 the ratio is 2, the full height gives a
// width of 200, which fits, and the left edge moves in by 50.
int FitImageRect(QSize image, const QRect& box, QRect* fitted)
{
    if (!fitted || box.width() < 1 || box.height() < 1 || image.width() < 1 || image.height() < 1)
        return 0;
    const double iw = image.width(), ih = image.height();
    const int bw = box.width(), bh = box.height();
    if (iw < ih) {
        const double ratio = ih / iw;
        const int w = int(bh / ratio);
        if (bw < w) {
            const int h = int(ratio * bw);
            *fitted = QRect(box.left(), box.top() + (bh - h) / 2, bw, h);
        } else {
            *fitted = QRect(box.left() + (bw - w) / 2, box.top(), w, bh);
        }
    } else {
        // Square pictures come here too, with a ratio of 1.
        const double ratio = iw / ih;
        const int h = int(bw / ratio);
        if (bh < h) {
            const int w = int(ratio * bh);
            *fitted = QRect(box.left() + (bw - w) / 2, box.top(), w, bh);
        } else {
            *fitted = QRect(box.left(), box.top() + (bh - h) / 2, bw, h);
        }
    }
    return 1;
}

} // namespace card_layout
