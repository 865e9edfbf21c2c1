// The card layout: one card face of a given size with text and image fields,
// and its layout XML file.
#pragma once

#include <QColor>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct ua_xpath_s ua_xpath_t;
typedef struct ua_buffer_s ua_buffer_t;
class QPainter;

namespace card_layout {

// Namespace of the layout XML's root element.
inline constexpr const char* kLayoutNamespace = "urn:halvor:ulv-config:4.0.2";

enum class LayoutUnit { Pixels = 1, Millimetres = 2 };

class CLayout;

// A rectangle as left, top, right and bottom edges; right and bottom lie
// outside it.
struct LayoutRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
    LayoutRect Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const LayoutRect&) const = default;
};

// Margin around the card in the editor's drawing, in card pixels.
inline constexpr int kLayoutMargin = 25;

// Corners are card pixels; right and bottom are exclusive.
class CLayoutObject {
public:
    enum Type { TypeText = 1, TypeImage = 2 };

    virtual ~CLayoutObject() = default;
    CLayoutObject(const CLayoutObject&) = delete;
    CLayoutObject& operator=(const CLayoutObject&) = delete;

    virtual std::unique_ptr<CLayoutObject> Clone() const = 0;
    // Reads the element at path; false as soon as one query fails.
    virtual bool ReadXml(const ua_xpath_t* doc, const std::string& path);
    // Appends the object's line of the file after the given number of tabs.
    virtual bool WriteXml(int tabs, ua_buffer_t* buffer) const = 0;
    QSize GetSize() const { return QSize(m_right - m_left, m_bottom - m_top); }

    QString GetTypeName() const;
    void SetId(const QString& id) { m_id = id; }
    void SetValue(const QString& value) { m_value = value; }
    const QString& GetId() const { return m_id; }
    const QString& GetValue() const { return m_value; }
    int GetType() const { return m_type; }
    QRect GetRect() const { return QRect(QPoint(m_left, m_top), QPoint(m_right - 1, m_bottom - 1)); }
    const LayoutRect& GetFrameRect() const { return m_frameRect; }
    // Grip 1 to 8 in drawing coordinates (margin included).
    const LayoutRect& GetGrip(int grip) const { return m_grips[size_t(grip - 1)]; }
    // Number of the first grip holding the point (drawing coordinates), else 0.
    int HitTestGrip(QPoint point) const;
    // Moves inside the card; an axis whose move would leave the card stays.
    void Move(int dx, int dy);
    // Moves the edges of the grip, then holds the object inside the card and
    // at least 2 pixels wide and high.
    void Resize(int grip, int dx, int dy);
    // Draws the field as the editor shows it (drawing coordinates).
    virtual void Draw(QPainter& painter) const;
    QPen CreateFramePen() const;
    // Sets the corners (normalised) and the frame rectangle.
    void SetCorners(QPoint a, QPoint b);
    void CopyTo(CLayoutObject& other) const;
    // Recomputes the frame rectangle from the top-left corner and the given
    // right and bottom.
    void UpdateGeometry(int right, int bottom);

    CLayout* m_owner = nullptr;
    int m_type = 0;
    QString m_id;
    QString m_value;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    LayoutRect m_frameRect;
    std::array<LayoutRect, 8> m_grips{};
    QColor m_fillColor;
    QColor m_frameColor{133, 133, 133};
    QColor m_selectionColor{51, 153, 255};
    bool m_selected = false;
    int m_frameWidth = 1;

protected:
    CLayoutObject(CLayout* owner, int type, QColor fill) : m_owner(owner), m_type(type), m_fillColor(fill) {}
    // The attributes shared by both kinds, up to and including height.
    std::string CommonAttributes() const;
};

// The font record of a text field: the height holds points; weight 700 is bold.
struct LayoutFont {
    QString faceName = QStringLiteral("Arial");  // at most 31 characters
    int height = 12;
    int weight = 400;
    bool italic = false;
    int charSet = 238;
};

class CLayoutText : public CLayoutObject {
public:
    explicit CLayoutText(CLayout* owner);
    CLayoutText(CLayout* owner, QPoint a, QPoint b);
    std::unique_ptr<CLayoutObject> Clone() const override;
    bool ReadXml(const ua_xpath_t* doc, const std::string& path) override;
    bool WriteXml(int tabs, ua_buffer_t* buffer) const override;
    void Draw(QPainter& painter) const override;
    void SetDefaults();

    LayoutFont m_font;
    QColor m_textColor{0, 0, 0};
    int m_alignment = 0;  // 0 left, 1 center, 2 right
};

class CLayoutImage : public CLayoutObject {
public:
    explicit CLayoutImage(CLayout* owner);
    CLayoutImage(CLayout* owner, QPoint a, QPoint b);
    std::unique_ptr<CLayoutObject> Clone() const override;
    bool ReadXml(const ua_xpath_t* doc, const std::string& path) override;
    bool WriteXml(int tabs, ua_buffer_t* buffer) const override;
    void Draw(QPainter& painter) const override;
};

// Orders two corners into top-left and bottom-right, at least 2 pixels apart.
void NormalizeCorners(QPoint& a, QPoint& b);

// "%1 has a bad format."
inline constexpr uint32_t kMsgBadLayoutFile = 61877;

// Positions and sizes beyond this many pixels are no card's: refused before
// any arithmetic on them.
inline constexpr long kMaxLayoutCoordinate = 1L << 24;
// True when position, size, right and bottom edge of a field are all in that
// range: what the reader and the renderer of layouts take.
bool IsLayoutBox(long x, long y, long width, long height);
// True when the field is a layout box that lies wholly on the card of that
// size: what a card face draws; a field partly or wholly off the card fails it.
bool IsFieldOnCard(long x, long y, long width, long height, long cardWidth, long cardHeight);
// A layout file larger than this is not read.
inline constexpr qint64 kMaxLayoutFileBytes = 16 << 20;

class CLayout {
public:
    CLayout() = default;
    CLayout(const QString& name, int resolution, int width, int height);
    // The layout of the file; a file that cannot be read as one throws
    // CArchiveException (badIndex, the path, kMsgBadLayoutFile, or the
    // message saying why the file was not read: not a regular file, too
    // large).
    explicit CLayout(const QString& path);
    CLayout(const CLayout&) = delete;
    CLayout& operator=(const CLayout&) = delete;

    void Reset();
    // Reads a layout XML file (a regular file of at most kMaxLayoutFileBytes)
    // or the bytes of one; true on success. On
    // failure the objects read before the failing one stay.
    bool Load(const QString& path);
    bool LoadFromMemory(const char* data, long length);
    // Writes the layout XML file; true when it was written whole. A value
    // holding a character XML cannot carry (a control character other than
    // tab, LF and CR) writes nothing.
    bool Save(const QString& path) const;
    // The file's bytes; empty when a value cannot be written.
    std::string ToXml() const;

    void SetName(const QString& name) { m_name = name; }
    const QString& GetName() const { return m_name; }
    int GetResolution() const { return m_resolution; }
    void SetResolution(int dpi) { m_resolution = dpi; }
    const QRect& GetCardRect() const { return m_cardRect; }
    int GetWidth() const { return m_cardRect.width(); }
    int GetHeight() const { return m_cardRect.height(); }

    // Appends the object; one without identifier is named "Obiekt <n>" first.
    CLayoutObject* AddObject(std::unique_ptr<CLayoutObject> object);
    void RemoveObject(CLayoutObject* object);
    void RemoveAllObjects();
    void Select(CLayoutObject* object);
    CLayoutObject* GetSelected() const;
    const std::vector<std::unique_ptr<CLayoutObject>>& GetObjects() const { return m_objects; }
    int GetNextObjectNumber() const { return m_nextObjectNumber; }
    std::unique_ptr<CLayout> Clone() const;
    // First object whose frame holds the point (drawing coordinates), else null.
    CLayoutObject* HitTest(QPoint point) const;
    // The card, the background picture and the objects, shifted by the margin.
    void Draw(QPainter& painter) const;
    // Remembers and loads the picture shown behind the objects when the file
    // exists (nothing changes when it does not); true when it loaded. A named
    // pipe, a device or a file over the bound changes nothing either, and
    // why says so.
    bool SetBackgroundImage(const QString& path, QString* why = nullptr);
    const QString& GetBackgroundImage() const { return m_backgroundImagePath; }

    LayoutUnit m_unit = LayoutUnit::Pixels;
    QColor m_frameColor{0, 0, 0};
    QColor m_backgroundColor{255, 255, 255};
    int m_frameWidth = 1;
    QString m_backgroundImagePath;
    QImage m_backgroundImage;
    bool m_showBackgroundImage = true;

private:
    bool LoadDocument(const ua_xpath_t* doc);

    QString m_name;
    int m_resolution = 0;
    // Card rectangle: left and top 0, right the width, bottom the height.
    QRect m_cardRect{0, 0, 0, 0};
    std::vector<std::unique_ptr<CLayoutObject>> m_objects;
    int m_nextObjectNumber = 1;
};

} // namespace card_layout
