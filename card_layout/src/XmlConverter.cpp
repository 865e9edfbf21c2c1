/*
 * Fills a card layout with tag values and subscriber pictures, renders it to a BMP and a JPEG and,
 * on request, converts the BMP to ribbon data for a printer. The two convert methods share Prepare
 * and MakeJpeg, which work through files in a temporary folder and leave their results in member
 * buffers. MakeRibbonData reads the bitmap file, so a conversion or LoadBitmapFile has to succeed
 * before it. A new run first deletes the files of the last one, and a failed inspection copy does
 * not change a result.
 */
#include "card_layout/XmlConverter.h"
#include "core/XmlChars.h"
#include "core/RegularFile.h"

#include "card_layout/LayoutXmlText.h"
#include "card_layout/Render.h"

#include <core/StrReplacer.h>
#include "MorvaHolders.h"

#include <morva/morva.h>
#include <tintra/tintra.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstring>
#include <string_view>

namespace card_layout {
namespace {


bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool ReadFile(const QString& path, QByteArray& bytes)
{
    return ReadRegularFile(path, kMaxLayoutFileBytes, bytes) == RegularFileResult::Ok;
}

void Remove(QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
    path.clear();
}

// The tag list with every value escaped, so that no value changes the
// layout's structure wherever its tag stands (element text or attribute).
void ReplaceTagsEscaped(QString& text, CStrReplacer& tags)
{
    // The caller's list is only read; the escaped values go into a second replacer, and a null
    // value counts as empty.
    ua_keyval_t* pairs = tags.GetKeyValueList();
    CStrReplacer escaped;
    for (int i = 0; i < ua_keyval_size(pairs); ++i) {
        const char* value = ua_keyval_value_at(pairs, i);
        escaped.Add(QString::fromUtf8(ua_keyval_key_at(pairs, i)),
                    QString::fromStdString(EscapeXmlAttribute(value ? value : "")));
    }
    escaped.Replace(text);
}

// MakeRibbonData requires these bytes around the printer file and cuts them off: 14 for colour or
// 10 for mono in front, and 4 at the end.
constexpr std::string_view kColourOpening = "\033Pr;ymcko\r\033Ss\r";
constexpr std::string_view kMonoOpening = "\033Pr;k\r\033Ss\r";
constexpr std::string_view kClosing = "\033Se\r";

} // namespace

CXmlConverter::CXmlConverter() = default;

CXmlConverter::~CXmlConverter()
{
    Reset();
    RemoveInspectionCopies();
}

// Deletes files only. The buffers keep their last content until Prepare or another step clears or
// fills them.
void CXmlConverter::Reset()
{
    Remove(m_layoutFile);
    Remove(m_bitmapFile);
    Remove(m_jpegFile);
    Remove(m_printerFile);
}

// One folder, made at the first call, serves the converter from then on. If it cannot be made it
// is dropped, so that the next call tries again; callers test for the empty path.
QString CXmlConverter::TempPath(const char* file)
{
    if (!m_tempDir) {
        m_tempDir = std::make_unique<QTemporaryDir>();
        if (!m_tempDir->isValid()) {
            m_tempDir.reset();
            return {};
        }
    }
    return m_tempDir->filePath(QString::fromLatin1(file));
}

// Asking for the folder also creates it, at the first call. An empty inspection folder means no
// copies are wanted.
QString CXmlConverter::GetInspectionCopyFolder()
{
    if (m_inspectionFolder.isEmpty())
        return {};
    if (!m_copyDir) {
        // The operator's folder stays as it is; the copies go into a
        // subfolder of our own that only we can enter.
        if (!QDir().mkpath(m_inspectionFolder))
            return {};
        m_copyDir = std::make_unique<QTemporaryDir>(QDir(m_inspectionFolder).filePath(QStringLiteral("demo-XXXXXX")));
        if (!m_copyDir->isValid()) {
            m_copyDir.reset();
            return {};
        }
    }
    return m_copyDir->path();
}

// A copy that fails is silently given up. A slash in the name becomes an underscore, so a/b with
// the suffix .xml is written as demo_a_b.xml inside the folder.
void CXmlConverter::WriteInspectionCopy(const QString& suffix, const QByteArray& bytes)
{
    const QString folder = GetInspectionCopyFolder();
    if (folder.isEmpty())
        return;
    QString name = m_name;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString path = QDir(folder).filePath(QStringLiteral("demo_") + name + suffix);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Set before the first byte is written, so the content does not sit in a file with wider
    // permissions.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(bytes);
    if (file.commit() && std::find(m_copies.begin(), m_copies.end(), path) == m_copies.end())
        m_copies.push_back(path);
}

void CXmlConverter::RemoveInspectionCopies()
{
    for (const QString& path : m_copies)
        QFile::remove(path);
    m_copies.clear();
}

int CXmlConverter::ConvertLayout(const QString& path, const std::vector<SubscriberPicture>& pictures,
                                 CStrReplacer* tags, bool preview, bool frame)
{
    Reset();
    if (path.isEmpty())
        return NoLayout;
    QByteArray layout;
    if (!ReadFile(path, layout))
        return UA_ERR_FILE_READ;
    if (layout.isEmpty())
        return NoLayout;
    const int rc = Prepare(layout, pictures, tags, false, preview, frame);
    return rc != Ok ? rc : MakeJpeg(preview, frame);
}

int CXmlConverter::ConvertLayoutData(const char* data, long length, const std::vector<SubscriberPicture>& pictures,
                                     CStrReplacer* tags, bool preview, bool frame)
{
    Reset();
    if (!data || length <= 0)
        return NoLayout;
    int rc = Prepare(QByteArray(data, qsizetype(length)), pictures, tags, true, preview, frame);
    if (rc == Ok)
        rc = MakeJpeg(preview, frame);
    // Written only after the JPEG step has succeeded too; ConvertLayout makes no bitmap copy.
    if (rc == Ok)
        WriteInspectionCopy(QStringLiteral(".bmp"), m_bitmap);
    return rc;
}

// Replaces the tags in the text first and puts the pictures into the parsed tree second, so a
// tag's value can itself name a picture. The tree is then printed back to m_xml, which the
// renderers and DrawLayout use.
int CXmlConverter::Prepare(const QByteArray& layout, const std::vector<SubscriberPicture>& pictures,
                           CStrReplacer* tags, bool byLabel, bool preview, bool frame)
{
    m_bitmap.clear();
    m_jpeg.clear();
    m_ribbon.clear();
    QString text = QString::fromUtf8(layout);
    if (tags)
        ReplaceTagsEscaped(text, *tags);
    m_xml = text.toUtf8();

    ua_xpath_t* raw = nullptr;
    int rc = ua_xpath_new_mem_fl(&raw, m_xml.constData(), long(m_xml.size()), __FILE__, __LINE__);
    if (rc != 0)
        return rc;
    XpathPtr doc(raw);
    if (!ua_xpath_get_root(doc.get()))
        return NoLayout;
    // Layout data is matched by label for five keys, a layout file by name for key 101 alone. For
    // each key the first picture with content is used, and later ones with that key are ignored.
    const std::vector<int> keys = byLabel ? std::vector<int>{101, 102, 103, 104, 105} : std::vector<int>{101};
    for (int key : keys)
        for (const SubscriberPicture& picture : pictures)
            if (picture.key == key && !picture.base64.isEmpty()) {
                rc = PutImage(ua_xpath_get_root(doc.get()), picture.base64, byLabel ? picture.label : picture.name);
                if (rc != Ok)
                    return rc;
                break;
            }
    ua_buffer_t* rawBuffer = nullptr;
    if ((rc = ua_buffer_new_fl(&rawBuffer, __FILE__, __LINE__)) != 0)
        return rc;
    BufferPtr out(rawBuffer);
    if ((rc = ua_xpath_print(doc.get(), out.get())) != 0)
        return rc;
    m_xml = QByteArray(ua_buffer_data(out.get()), qsizetype(ua_buffer_size(out.get())));
    // A value with a character no XML reader takes makes no card.
    if (!IsXmlText(std::string_view(m_xml.constData(), size_t(m_xml.size())))) {
        // Cleared so that neither DrawLayout nor a caller gets the refused text; no file has been
        // written yet.
        m_xml.clear();
        return NoLayout;
    }

    m_layoutFile = TempPath("layout.xml");
    m_bitmapFile = TempPath("card.bmp");
    if (m_layoutFile.isEmpty() || m_bitmapFile.isEmpty() || !WriteFile(m_layoutFile, m_xml))
        return FileFailed;
    WriteInspectionCopy(QStringLiteral(".xml"), m_xml);
    if (RenderTokenLayout(m_bitmapFile, CardImageFormat::Bmp, m_xml.constData(), long(m_xml.size()), preview,
                          frame) != 1)
        return NoLayout;
    return ReadBitmap();
}

int CXmlConverter::ReadBitmap()
{
    return ReadFile(m_bitmapFile, m_bitmap) ? Ok : int(UA_ERR_FILE_READ);
}

// Goes through the whole tree, children first, so every image element with an id whose text equals
// lookFor gets the picture, not just the first. The element name ignores case, the text does not.
int CXmlConverter::PutImage(ua_tree_t* node, const QByteArray& base64, const QString& lookFor)
{
    if (!node)
        return Ok;
    const int count = ua_tree_count_children(node);
    for (int i = 0; i < count; ++i)
        if (const int rc = PutImage(ua_tree_get_child(node, i), base64, lookFor); rc != Ok)
            return rc;
    auto* elem = static_cast<ua_xpath_elem_t*>(ua_tree_get_data(node));
    if (!elem || !elem->name || qstricmp(elem->name, "image") != 0 || ua_keyval_size(elem->attrs) == 0 ||
        !ua_keyval_has_key(elem->attrs, "id"))
        return Ok;
    const std::string text = elem->text ? elem->text : "";
    if (QString::fromStdString(text) != lookFor)
        return Ok;
    // Only these attributes survive the exchange, and all five must be there; transparent, for
    // one, is dropped.
    static const char* const kKept[] = {"id", "x", "y", "width", "height"};
    ua_keyval_t* attrs = nullptr;
    if (const int rc = ua_keyval_new_fl(&attrs, __FILE__, __LINE__); rc != 0)
        return rc;
    ua_keyval_set_flags(attrs, UA_KEYVAL_NOCASE);
    for (const char* name : kKept) {
        if (!ua_keyval_has_key(elem->attrs, name)) {
            ua_keyval_free(&attrs);
            return ImageAttributes;
        }
        ua_keyval_put_str(attrs, name, ua_keyval_get(elem->attrs, name));
    }
    // Both replacements are ready before the old values are freed, so a failure leaves the element
    // as it was. Afterwards the element owns the new attributes and text.
    char* newText = ua_rel_strdup(base64.constData());
    if (!newText) {
        ua_keyval_free(&attrs);
        return UA_ERR_MEMORY;
    }
    ua_keyval_free(&elem->attrs);
    elem->attrs = attrs;
    ua_rel_free(elem->text);
    elem->text = newText;
    return Ok;
}

// Renders m_xml a second time instead of converting the bitmap, so Prepare must have run.
int CXmlConverter::MakeJpeg(bool preview, bool frame)
{
    m_jpegFile = TempPath("card.jpg");
    if (m_jpegFile.isEmpty())
        return FileFailed;
    if (RenderTokenLayout(m_jpegFile, CardImageFormat::Jpeg, m_xml.constData(), long(m_xml.size()), preview,
                          frame) != 1)
        return NoLayout;
    if (!ReadFile(m_jpegFile, m_jpeg))
        return UA_ERR_FILE_READ;
    WriteInspectionCopy(QStringLiteral(".jpg"), m_jpeg);
    return Ok;
}

int CXmlConverter::LoadBitmapFile(const QString& path)
{
    Reset();
    QByteArray bytes;
    if (!ReadFile(path, bytes))
        return UA_ERR_FILE_READ;
    // The bytes go into a file of the converter's own, since Reset deletes m_bitmapFile and must
    // not take the caller's file with it.
    m_bitmapFile = TempPath("card.bmp");
    if (m_bitmapFile.isEmpty() || !WriteFile(m_bitmapFile, bytes))
        return FileFailed;
    m_bitmap = bytes;
    return Ok;
}

int CXmlConverter::MakeRibbonData(bool colour)
{
    // The old data and file go first, so a failed conversion cannot leave earlier ones to be taken
    // for new.
    m_ribbon.clear();
    Remove(m_printerFile);
    m_printerFile = TempPath("card.prn");
    if (m_printerFile.isEmpty() || m_bitmapFile.isEmpty())
        return FileFailed;
    const QByteArray bitmap = QFile::encodeName(m_bitmapFile), printer = QFile::encodeName(m_printerFile);
    const int converted = colour ? YMCKO(bitmap.constData(), printer.constData(), 0, 1)
                                 : K(bitmap.constData(), printer.constData(), 0);
    if (converted != TINTRA_OK)
        return FileFailed;
    QByteArray whole;
    if (!ReadFile(m_printerFile, whole))
        return UA_ERR_FILE_READ;
    const std::string_view opening = colour ? kColourOpening : kMonoOpening;
    const std::string_view bytes(whole.constData(), size_t(whole.size()));
    // The length test keeps opening and closing from overlapping and the difference below from
    // wrapping. A mono file of 82319 bytes loses 10 and 4 and leaves 82305.
    if (bytes.size() < opening.size() + kClosing.size() || !bytes.starts_with(opening) || !bytes.ends_with(kClosing))
        return FileFailed;
    m_ribbon = whole.mid(qsizetype(opening.size()), qsizetype(bytes.size() - opening.size() - kClosing.size()));
    WriteInspectionCopy(QStringLiteral("_org.prn"), whole);
    WriteInspectionCopy(QStringLiteral(".prn"), m_ribbon);
    return Ok;
}

bool CXmlConverter::DrawBitmap(QPainter& painter) const
{
    QImage image;
    if (m_bitmap.isEmpty() || !image.loadFromData(m_bitmap, "BMP"))
        return false;
    painter.drawImage(QPoint(0, 0), image);
    return true;
}

// Text takes its size and colour from this painter's resolution and pen, so it can differ from the
// stored bitmap.
bool CXmlConverter::DrawLayout(QPainter& painter, bool preview) const
{
    return DrawTokenLayout(painter, m_xml.constData(), long(m_xml.size()), preview, false) == 1;
}

} // namespace card_layout
