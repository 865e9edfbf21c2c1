// The viewer's bitmaps and the image list that cuts them into images:
// 32-bit bitmaps keep their alpha, others have magenta as transparent.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <vector>

namespace sevrin {

// The bytes of the program's bitmap resource (a BMP file); empty when the
// program has no bitmap of that number.
QByteArray LoadBitmapResource(uint32_t id);
// A bitmap's pixels with transparency: the alpha of a 32-bit bitmap when
// keep_alpha is set, else magenta pixels transparent. Null when the bytes
// are no bitmap.
QImage DecodeBitmap(const QByteArray& bmp, bool keep_alpha = true);

class CAlphaImageList {
public:
    static constexpr uint32_t kMaskColour = 0xFF00FF; // 0x00BBGGRR, magenta either way
    enum Kind { kSixteenColours = 0, kAlpha = 1 };

    CAlphaImageList() = default;
    virtual ~CAlphaImageList();

    // Kind 1 gives a list that keeps alpha (32 bits a pixel; Qt draws alpha
    // everywhere), any other a 16-colour list.
    bool Create(int width, int height, int kind, int initial);
    // Adds the images of the bitmap resource, cut left to right.
    bool LoadBitmap(uint32_t id);
    // The same with the bytes of a bitmap.
    bool AddBitmap(const QByteArray& bmp);
    const std::vector<QPixmap>& GetImageList(int which = 0) const;

    int depth() const { return m_depth; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    std::vector<QPixmap> m_images;
    int m_depth = 0;
    int m_width = -1;
    int m_height = -1;
};

} // namespace sevrin
