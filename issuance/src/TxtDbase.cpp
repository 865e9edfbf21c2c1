/*
 * Reads a tab-separated import file, checks its header against a subscriber profile, and turns
 * records into subscribers on the server and into the content of certificate requests. Outside
 * list mode the profile must be set before Load, which decodes the lines, parses the header and
 * checks the field counts; import, request filling and tag replacement then find values by their
 * column's place. These calls number records from 1. The undecoded bytes are kept beside the
 * decoded text, so that reports can repeat header and records as they stood.
 */
#include "issuance/TxtDbase.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/OwnerOnly.h"
#include "core/RegularFile.h"
#include "core/SmartTag.h"
#include "core/StrConv.h"
#include "core/StrReplacer.h"
#include "core/TextHelpers.h"
#include "core/TypedValue.h"
#include "gui/TxtConversion.h"
#include "remote/CliAttrValueBase.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "vocabulary/IdReqInterface.h"

#include "remote/BrixFunctions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace issuance {

namespace {

using namespace Qt::Literals::StringLiterals;

// The first three columns of a header, in this order; they also serve as labels in refusals and as
// tag names.
const QString kFixedColumns[] = {u"parentNodeName"_s, u"parentNodeProfileName"_s, u"clientProfileName"_s};

// The line without its end (the line feed and a carriage return before it).
QByteArray Chomp(QByteArray line)
{
    // Loops, so that "a\r\n" loses both characters; a carriage return inside the line stays.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

QByteArray ToAnsi(const QString& text)
{
    CStrConv conv(text);
    const char* ansi = conv.GetAnsi();
    // A null result of the conversion becomes an empty array.
    return ansi ? QByteArray(ansi) : QByteArray();
}

// Opens the file anew for each call, and takes a short write as a failure just like a failed open.
bool AppendBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::Append)
{
    QFile f(path);
    if (!OpenOwnerOnly(f, mode))
        return false;
    return f.write(bytes) == bytes.size();
}

// The record's values, split at every tab; every value keeps its place.
QStringList SplitRecord(const QString& record)
{
    // Empty pieces are kept, because values are matched to columns by place: "a", tab, tab, "b"
    // gives three values with an empty one in the middle. Even an empty record gives one empty
    // value.
    QStringList values = record.split(QLatin1Char('\t'));
    for (QString& v : values)
        v.remove(QChar(0x08));
    return values;
}

// The attribute text of the record's values for the server: storage column,
// U+001F and value, records separated by U+001E.
QString AttributeText(const remote::ISubscriberProfile& profile, const CliAttrValueBase& values)
{
    // For example, "Ann" in column 5 and "Lee" in column 7 become 5, U+001F, Ann, U+001E, 7,
    // U+001F, Lee. Binary attributes are left out, as the modify call takes them as separate
    // arrays, and so are attributes without a text.
    QString text;
    for (const remote::SubscriberAttr* attr : profile.GetAttrs()) {
        if (!attr || remote::IsBinaryType(attr->dataType))
            continue;
        const CliAttrValueBase::Value* v = values.GetValue(attr->position);
        if (!v || !v->text)
            continue;
        if (!text.isEmpty())
            text += QChar(0x1E);
        text += QString::number(attr->column) + QChar(0x1F) + *v->text;
    }
    return text;
}

// Whether the server's record holds the file's values of every attribute.
bool SameValues(const remote::ISubscriberProfile& profile, const CliAttrValueBase& file, const CliAttrValueBase& held)
{
    for (const remote::SubscriberAttr* attr : profile.GetAttrs()) {
        if (!attr)
            continue;
        const CliAttrValueBase::Value* a = file.GetValue(attr->position);
        const CliAttrValueBase::Value* b = held.GetValue(attr->position);
        // An attribute with no data on either side counts as equal, with data on one side only as
        // different.
        const bool aHas = a && a->HasData(), bHas = b && b->HasData();
        if (aHas != bHas)
            return false;
        if (!aHas)
            continue;
        // The file's value decides the comparison: bytes for a binary value, text otherwise.
        if (a->binary ? a->bytes != b->bytes : a->text != b->text)
            return false;
    }
    return true;
}

} // namespace

CTxtDbase::CTxtDbase(IBrixDocument* doc, const QString& path, bool listMode)
    : m_doc(doc), m_path(path), m_listMode(listMode)
{
    SetFolder(path);
}

CTxtDbase::~CTxtDbase()
{
    ClearColumns();
}

// Takes over the file's content, but not the document, the subscriber profile, the last error or
// the certificate tags, which stay this object's own. The other object must not be this one, since
// the lists are cleared first.
void CTxtDbase::Copy(const CTxtDbase& other)
{
    ClearColumns();
    m_path = other.m_path;
    m_folder = other.m_folder;
    m_header = other.m_header;
    m_rawHeader = other.m_rawHeader;
    m_highestCert = other.m_highestCert;
    m_recordCount = other.m_recordCount;
    m_columnCount = other.m_columnCount;
    m_certColumns = other.m_certColumns;
    m_fieldNames = other.m_fieldNames;
    m_records = other.m_records;
    m_rawRecords = other.m_rawRecords;
    m_recordLines = other.m_recordLines;
    m_listMode = other.m_listMode;
    m_conversion = other.m_conversion;
}

// Empties the lists but leaves the counts, the header text and the first column names alone.
void CTxtDbase::ClearColumns()
{
    m_fieldNames.clear();
    m_records.clear();
    m_rawRecords.clear();
    m_recordLines.clear();
    for (QStringList& columns : m_certColumns)
        columns.clear();
}

void CTxtDbase::SetFolder(const QString& path)
{
    // Accepts both kinds of separator and keeps the last one: "in/list.txt" gives "in/". A path
    // without a separator leaves the folder as it was, and an empty folder is later read as the
    // current one.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        m_folder = path.left(cut + 1);
}

void CTxtDbase::SetSubscriberProfile(std::shared_ptr<const remote::ISubscriberProfile> profile)
{
    m_profile = std::move(profile);
}

bool CTxtDbase::Fail(const QString& text)
{
    // Keeps the text and also shows it at once. The result is always false, so that a caller can
    // report and leave in one statement.
    m_error = text;
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return false;
}

// Gives no value when the line cannot be read in the chosen encoding, which Load turns into a
// failure of the whole file. The line end must already be gone.
std::optional<QString> CTxtDbase::Decode(const QByteArray& line) const
{
    using Conversion = NewGui_TxtConversion;
    // Bytes that are no UTF-8 are refused as the other encodings refuse
    // theirs, not read as replacement characters.
    if (m_conversion == kUtf8)
        return TextFromUtf8(line);
    if (m_conversion == Conversion::kNoConversion) {
        // Piece by piece: a NUL stays in its value, for the import to refuse.
        QString text;
        // WideFromAnsi gets a plain pointer and so no length, hence the split: the bytes "ab",
        // NUL, "c" are converted as "ab" and "c" and joined again with a NUL between them.
        const QList<QByteArray> pieces = line.split('\0');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            QString piece;
            WideFromAnsi(piece, pieces[i].constData());
            text += i > 0 ? QChar(0) + piece : piece;
        }
        return text;
    }
    // A file of bytes in the encoding the option names; an id the table does
    // not know (and Unicode, whose lines are not byte lines) cannot be used.
    QString text = QString::fromLatin1(line);
    if (m_conversion == Conversion::kUnicode || !Conversion().ConvertText(text, m_conversion, Conversion::kUnicode))
        return std::nullopt;
    return text;
}

// Reads the whole file into memory within a size bound, then the header, then the records. List
// mode takes every line as a record and skips header, profile and field checks. The header is
// parsed after the records are read, so an undecodable record is reported before a wrong column
// name.
bool CTxtDbase::Load()
{
    m_error.clear();
    if (!m_profile && !m_listMode)
        return Fail(GetResString(IDS_IMPORT_NO_PROFILE));
    m_firstNames.clear();
    QByteArray bytes;
    if (const RegularFileResult read = ReadRegularFile(m_path, kMaxImportFileBytes, bytes);
        read != RegularFileResult::Ok)
        return Fail(read == RegularFileResult::OpenFailed ? GetResString(IDS_PROFILE_FILE_OPEN_FAILED)
                                                          : RegularFileMessage(read, m_path));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    if (!m_listMode) {
        if (file.atEnd())
            return Fail(GetResString(IDS_IMPORT_NO_HEADER));
        // The first line is the header even when it starts with '#'; its raw bytes are kept for
        // CreateReportFile.
        m_rawHeader = file.readLine();
        const auto header = Decode(Chomp(m_rawHeader));
        if (!header)
            return Fail(GetResString(IDS_IMPORT_CONVERSION));
        m_header = *header;
    }
    m_recordCount = 0;
    int line = m_listMode ? 0 : 1;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        ++line;
        if (raw.startsWith('#'))
            continue;
        // The raw line, its number and its decoded text go into three parallel lists: the same
        // index must mean the same record in each. A '#' line enters none of them.
        m_rawRecords.append(raw);
        m_recordLines.append(line);
        const auto record = Decode(Chomp(raw));
        if (!record)
            return Fail(GetResString(IDS_IMPORT_CONVERSION));
        m_records.append(*record);
        ++m_recordCount;
    }
    if (m_listMode)
        return true;
    if (!ParseHeader())
        return false;
    for (int k = 0; k < m_recordCount; ++k) {
        // A record needs one tab fewer than there are columns: 5 columns need 4 tabs. A blank line
        // counts as a record with one field and is refused here, since a valid header has at least
        // three columns.
        const int tabs = static_cast<int>(m_records[k].count(QLatin1Char('\t')));
        if (tabs != m_columnCount - 1)
            return Fail(FormatRes(IDS_IMPORT_RECORD_FIELDS, k + 1, tabs + 1, m_columnCount));
    }
    return true;
}

// Sorts the header's names into the fixed, subscriber and certificate columns, then checks the
// fixed names and compares the subscriber names with the profile's attributes in order. Empty
// names are skipped and not counted.
bool CTxtDbase::ParseHeader()
{
    m_columnCount = 0;
    for (const QString& piece : m_header.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        // The number starts after the 5 characters of "Cert_". "Cert_2_email" has its next
        // underscore at 6, so the number is 2, the field is "email" and it goes into
        // m_certColumns[1]. Later underscores belong to the field.
        if (piece.startsWith(u"Cert_"_s)) {
            // "Cert_<n>_<field>", the field ending at white space.
            const qsizetype sep = piece.indexOf(QLatin1Char('_'), 5);
            bool numeric = false;
            const int n = sep > 5 ? piece.mid(5, sep - 5).toInt(&numeric) : 0;
            QString field = sep > 0 ? piece.mid(sep + 1) : QString();
            if (const qsizetype ws = field.indexOf(QRegularExpression(u"\\s"_s)); ws >= 0)
                field.truncate(ws);
            if (!numeric || field.isEmpty())
                return Fail(FormatRes(IDS_IMPORT_CERT_COLUMN, piece));
            // Numbers run from 1 to kMaxCertificates - 1; both bounds must be checked before n - 1
            // is used as an index.
            if (n >= kMaxCertificates)
                return Fail(GetResString(IDS_IMPORT_TOO_MANY_CERTS));
            if (n < 1)
                return Fail(FormatRes(IDS_IMPORT_CERT_NUMBER, piece));
            m_certColumns[n - 1].append(field);
        } else if (m_columnCount < 3) {
            m_firstNames.append(piece);
        } else {
            m_fieldNames.append(piece);
        }
        // Certificate columns count too, so one that stands among the first three takes the place
        // of a fixed column, and the check of the fixed names below fails.
        ++m_columnCount;
    }
    // Searches from the top, so the highest number counts even when lower ones are not used:
    // columns for 1 and 3 give 3.
    for (int n = kMaxCertificates; n >= 1; --n)
        if (!m_certColumns[n - 1].isEmpty()) {
            m_highestCert = n;
            break;
        }
    const uint32_t fixedErrors[] = {IDS_IMPORT_FIRST_COLUMN, IDS_IMPORT_SECOND_COLUMN, IDS_IMPORT_THIRD_COLUMN};
    for (int i = 0; i < 3; ++i)
        if (i >= m_firstNames.size() || m_firstNames[i].compare(kFixedColumns[i], Qt::CaseInsensitive) != 0)
            return Fail(GetResString(fixedErrors[i]));
    const auto attrs = m_profile->GetAttrs();
    // Equal sizes are required first, because the loop below uses one index for both lists.
    if (m_fieldNames.size() != static_cast<qsizetype>(attrs.size()))
        return Fail(GetResString(IDS_IMPORT_FIELD_COUNT));
    for (int j = 0; j < m_fieldNames.size(); ++j) {
        const remote::SubscriberAttr* attr = attrs[j];
        if (!attr)
            return Fail(FormatRes(IDS_IMPORT_NO_ATTRIBUTE, j + 1));
        // The order matters as well as the name: field j must carry the label of attribute j,
        // though upper and lower case may differ.
        if (m_fieldNames[j].compare(attr->label, Qt::CaseInsensitive) != 0)
            return Fail(FormatRes(IDS_IMPORT_FIELD_NAME, m_fieldNames[j], attr->description));
    }
    return true;
}

// Counts from 0, unlike the record numbers of the import and request calls. An index out of range
// gives an empty string.
QString CTxtDbase::GetRecord(int index) const
{
    if (index < 0 || index >= m_recordCount || index >= m_records.size())
        return {};
    return m_records[index];
}

QString CTxtDbase::GetSubscriberFieldName(int index) const
{
    return index >= 0 && index < m_fieldNames.size() ? m_fieldNames[index] : QString();
}

// Counts from 1, as in the column names; any other number gives an empty list.
QStringList CTxtDbase::GetCertificateColumns(int number) const
{
    return number >= 1 && number < kMaxCertificates ? m_certColumns[number - 1] : QStringList();
}

QStringList CTxtDbase::Values(int record) const
{
    // Turns the record number, which starts at 1, into the index, which starts at 0.
    return SplitRecord(GetRecord(record - 1));
}

// Reads the file that a binary column names. The value is taken relative to the import file's
// folder, with backslashes read as slashes: folder "/data/in" and value "pics\a.png" give
// "/data/in/pics/a.png".
std::optional<QByteArray> CTxtDbase::ReadRecordFile(const QString& value, QString& error) const
{
    // Only a file inside the import file's folder: no absolute path, no way up.
    const QString folder = QDir::cleanPath(QFileInfo(m_folder.isEmpty() ? u"."_s : m_folder).absoluteFilePath());
    const QString name = QString(value).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString full = QDir::cleanPath(folder + QLatin1Char('/') + name);
    const QFileInfo info(full);
    // Names are checked as text first; for an existing file the canonical paths are compared too,
    // since a link inside the folder may lead out of it. The slash added to the folder keeps
    // "/data/in2" from passing as part of "/data/in".
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.split(QLatin1Char('/')).contains(u".."_s) ||
        !full.startsWith(folder + QLatin1Char('/')) ||
        (info.exists() &&
         !info.canonicalFilePath().startsWith(QFileInfo(folder).canonicalFilePath() + QLatin1Char('/')))) {
        error = FormatRes(IDS_IMPORT_FILE_OUTSIDE, value);
        return std::nullopt;
    }
    // Only a regular file within the bound: a named pipe would hold the run.
    QByteArray bytes;
    const RegularFileResult read = ReadRegularFile(full, kMaxInputFileBytes, bytes);
    if (read != RegularFileResult::Ok) {
        error = RegularFileMessage(read, value, FormatRes(IDS_IMPORT_FILE_READ, value));
        return std::nullopt;
    }
    return bytes;
}

// Checks a record's values, loads the parent node, and fills the client from the columns.
// Check-only ends there; otherwise the mode decides whether an existing subscriber is looked for
// and whether a missing one may be created. An existing one is left alone when it holds the same
// values, and updated or refused when it differs.
bool CTxtDbase::ImportSubscriber(bool checkOnly, int record, CUlvClient& client, CUlvClient& node, int mode,
                                 bool stopWhenDifferent, bool& created, bool& updated, QString& error)
{
    if (!m_profile || (!checkOnly && !m_doc))
        return false;
    error.clear();
    QStringList values = Values(record);
    for (QString& v : values)
        v = v.trimmed();
    const auto attrs = m_profile->GetAttrs();
    // The attribute of a subscriber column, by the column's name.
    const auto attrOf = [&](qsizetype column) -> const remote::SubscriberAttr* {
        // The three fixed columns have no attribute and give null. From 3 on the field name at
        // column - 3 is looked up: column 5 is m_fieldNames[2].
        const remote::SubscriberAttr* attr = nullptr;
        for (const remote::SubscriberAttr* a : attrs)
            if (a && column >= 3 && a->label.compare(m_fieldNames[column - 3], Qt::CaseInsensitive) == 0)
                attr = a;
        return attr;
    };
    // A separator would write other columns and a NUL would cut the text:
    // nothing of a record with a refused value is sent. An attribute's value
    // is checked as the forms check it, by the attribute's type.
    const QStringList labels = QStringList(kFixedColumns, kFixedColumns + 3) + m_fieldNames;
    // Covers the fixed and subscriber columns, whose labels these are, not the certificate
    // columns. All of them are checked before the first value is put into the client.
    for (qsizetype i = 0; i < labels.size() && i < values.size(); ++i) {
        const remote::SubscriberAttr* attr = attrOf(i);
        if (const std::optional<QString> refusal =
                attr ? remote::AttrValueRefusal(*attr, values[i]) : TypedValueRefusal(labels[i], values[i])) {
            // Names the line in the file instead of the record number, as the two differ by the
            // header and any '#' lines.
            error = GetResString(IDS_IMPORT_RECORD_LINE).arg(m_recordLines.value(record - 1)).arg(*refusal);
            return false;
        }
    }
    client.SetProfile(m_profile);
    client.SetProfileId(m_profile->GetId());
    client.Reload();
    const int columns = static_cast<int>(m_fieldNames.size()) + 3;
    for (int i = 0; i < columns; ++i) {
        const QString v = i < values.size() ? values[i] : QString();
        // The node is found by name and profile name together, so column 0 has no step of its own
        // and is read here.
        if (i == 1) {
            node.LoadByUnique(values.value(0), v);
            if (node.GetLastResult() != 0)
                return false;
        } else if (i == 2) {
            // The record must name the very profile the header was checked against, as its columns
            // are that profile's attributes.
            if (v.compare(m_profile->GetName(), Qt::CaseInsensitive) != 0) {
                error = GetResString(IDS_IMPORT_PROFILE_NAME);
                return false;
            }
        } else if (i >= 3) {
            const remote::SubscriberAttr* attr = attrOf(i);
            if (!attr)
                return false;
            if (remote::IsBinaryType(attr->dataType)) {
                // An empty file name means no binary value and is not an error; the client gets no
                // value for that column.
                if (v.isEmpty())
                    continue;
                std::optional<QByteArray> bytes = ReadRecordFile(v, error);
                if (!bytes)
                    return false;
                client.SetBinaryValue(attr->column, *bytes);
            } else {
                client.SetValue(attr->column, v);
            }
        }
    }
    // Ties the subscriber to the node loaded from the first two columns. This is done before the
    // search and the creation, which both use this client.
    client.SetLinkedId(node.GetId());
    if (checkOnly)
        return true;
    if (mode != kFindOrCreate && mode != kCreate && mode != kMustExist) {
        error = GetResString(IDS_IMPORT_BAD_PARAMETER);
        return false;
    }
    // Set after the early returns: on a check, a refused value or an unknown mode the caller's
    // flags keep what they held.
    created = updated = false;
    // kCreate skips the search and goes straight to creation; the other two modes look for the
    // subscriber first.
    if (mode != kCreate) {
        if (client.Find() == 0) {
            const int id = client.GetId();
            // The subscriber as the server holds it.
            CUlvClient held(*m_doc, client.GetVspaceId(), client.GetRaId(), 1);
            held.Load(id);
            // The profile is set before the reload, within the same condition. A held record that
            // cannot be loaded counts as different, not as equal.
            const bool same = held.GetLastResult() == 0 && (held.SetProfile(m_profile), held.Reload()) &&
                              SameValues(*m_profile, client, held);
            if (same)
                return true;
            // Lets the caller refuse a record that would change existing data, before anything is
            // sent.
            if (stopWhenDifferent) {
                error = FormatRes(IDS_IMPORT_DATA_MISMATCH, id);
                return false;
            }
            const BrixHandles h = m_doc->GetHandles();
            const QString text = AttributeText(*m_profile, client);
            std::array<QByteArray, remote::kBinaryColumns> b;
            // Binary values travel apart from the text, one array per column: b[0] belongs to
            // kFirstBinaryColumn, b[1] to the next.
            for (int c = 0; c < remote::kBinaryColumns; ++c)
                b[c] = client.GetValueByKey(remote::kFirstBinaryColumn + c);
            // The call gets bare pointers into text and b, so both must stay alive and unchanged
            // until it returns.
            if (brix_ModifyClient(h.connection, h.userContext, h.sessionContext, id,
                                  reinterpret_cast<const char16_t*>(text.utf16()), b[0].constData(),
                                  b[0].size(), b[1].constData(), b[1].size(), b[2].constData(), b[2].size(),
                                  b[3].constData(), b[3].size(), b[4].constData(), b[4].size()) != 0) {
                error = FormatRes(IDS_IMPORT_UPDATE_FAILED, id);
                return false;
            }
            updated = true;
            return true;
        }
        // Nothing was found: kMustExist ends here, while kFindOrCreate goes on to create the
        // subscriber.
        if (mode == kMustExist) {
            error = GetResString(IDS_IMPORT_NO_ACCOUNT);
            return false;
        }
    }
    created = true;
    updated = false;
    // The flag set before the call is taken back on failure, so created stays true only for a
    // subscriber that was really made.
    if (client.Create() != 0) {
        created = false;
        error = GetResString(IDS_IMPORT_CREATE_FAILED);
        return false;
    }
    return true;
}

// Takes the values of one certificate set, stores them as "$$" tags, and hands them to the
// builder's items in order. The set counts from 0, the record from 1. False means that the index
// is out of range, or that an item found no value or one of the wrong form; items before it are
// already filled by then.
bool CTxtDbase::FillCertificateRequest(vocabulary::IdReqInterface& builder, int certIndex, int record)
{
    if (!m_certTags)
        m_certTags = std::make_unique<CStrReplacer>();
    // Cleared before the index is checked, so that a refused call leaves no tags of an earlier
    // record behind.
    m_certTags->RemoveAll();
    builder.FreeItems();
    builder.m_strSummary.clear();
    if (certIndex < 0 || certIndex + 1 >= kMaxCertificates)
        return false;
    const QStringList values = Values(record);
    // The set's values start after the fixed columns, the subscriber fields and all earlier sets.
    // With 4 fields and 2 columns in set 0, set 1 starts at 3 + 4 + 2 = 9. This relies on the
    // header listing its columns in that order.
    qsizetype skip = 3 + m_fieldNames.size();
    for (int c = 0; c < certIndex; ++c)
        skip += m_certColumns[c].size();
    QStringList taken;
    const QStringList& columns = m_certColumns[certIndex];
    for (qsizetype k = 0; k < columns.size() && skip + k < values.size(); ++k) {
        QString v = values[skip + k];
        // Line breaks are removed also from inside the value, then blanks from its ends; tag and
        // request item get the same text.
        v.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        v = v.trimmed();
        m_certTags->Add(u"$$"_s + columns[k], v);
        taken.append(v);
    }
    // Points to the next unused value. The items take values strictly in order, so the set's
    // columns must follow the order of the builder's items.
    qsizetype cursor = 0;
    for (vocabulary::ReqItem& item : builder.m_items) {
        if (auto* rdn = std::get_if<vocabulary::CDlgRDN_DATA>(&item.value)) {
            if (cursor >= taken.size())
                return false;
            if (rdn->editable)
                rdn->defaultValue = taken[cursor];
            // Moves on for a fixed entry too: its column is used up though the value is not taken.
            ++cursor;
        } else if (auto* gn = std::get_if<vocabulary::CExtDlgGN_DATA>(&item.value)) {
            static const QStringList kSimple = {u"rfc822Name"_s, u"dNSName"_s, u"uniformResourceIdentifier"_s,
                                                u"iPAddress"_s, u"registeredID"_s};
            if (kSimple.contains(gn->kindName)) {
                if (cursor >= taken.size())
                    return false;
                if (gn->editable)
                    gn->value = taken[cursor];
                ++cursor;
            } else if (gn->kindName == u"otherName"_s) {
                if (cursor >= taken.size())
                    return false;
                // An other name may pack several parts into one column, separated by colons; empty
                // parts are dropped.
                const QStringList parts = taken[cursor].split(QLatin1Char(':'), Qt::SkipEmptyParts);
                ++cursor;
                switch (gn->otherNameForm) {
                case 0:
                    if (parts.isEmpty())
                        return false;
                    if (gn->editable)
                        gn->value = parts[0];
                    else
                        --cursor;
                    break;
                case 1:
                case 2:
                    if (!gn->editable) {
                        // A fixed name of these forms uses no column: the value is given back, so
                        // the next item takes it.
                        --cursor;
                        break;
                    }
                    // Form 2 needs exactly two parts: "x:y" puts x into value and y into
                    // secondValue.
                    if (gn->otherNameForm == 1 ? parts.isEmpty() : parts.size() != 2)
                        return false;
                    gn->value = parts[0];
                    if (gn->otherNameForm == 2)
                        gn->secondValue = parts[1];
                    break;
                default:
                    if (!gn->editable)
                        --cursor;
                    // The last part is the DER value, and the parts before it fill the other
                    // fields: one part sets the DER value alone, two add secondValue, and three
                    // add value and secondValue. No part or more than three is refused.
                    if (parts.size() == 1) {
                        gn->SetDerValue(parts[0]);
                    } else if (parts.size() == 2) {
                        gn->secondValue = parts[0];
                        gn->SetDerValue(parts[1]);
                    } else if (parts.size() == 3) {
                        gn->value = parts[0];
                        gn->secondValue = parts[1];
                        gn->SetDerValue(parts[2]);
                    } else {
                        return false;
                    }
                    break;
                }
            }
        }
    }
    return true;
}

void CTxtDbase::ReplaceCertificateTags(QString& text) const
{
    // Uses the tags of the latest FillCertificateRequest call; before the first one the text stays
    // unchanged.
    if (m_certTags)
        m_certTags->Replace(text);
}

// Builds its own tags from the whole record, independent of any request filled before. Certificate
// tags carry their set number here, as in "$$Cert_2_email", whereas FillCertificateRequest names
// them by the field alone.
void CTxtDbase::ReplaceRecordTags(QString& text, int record, bool path) const
{
    const QStringList values = Values(record);
    QStringList names = QStringList(kFixedColumns, kFixedColumns + 3) + m_fieldNames;
    // The names must be added in the order of the record's values, since the loop below pairs them
    // by index: fixed, subscriber, then the sets by number.
    for (int n = 1; n < kMaxCertificates; ++n)
        for (const QString& field : m_certColumns[n - 1])
            names.append(u"Cert_%1_%2"_s.arg(n).arg(field));
    CStrReplacer tags;
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        tags.Add(u"$$"_s + names[i], values[i].trimmed());
    // Text that is to become a path goes through the replacer's own path variant.
    if (path)
        tags.ReplaceInPath(text);
    else
        tags.Replace(text);
}

// Creates the report or empties an existing one. The header is written from its raw bytes, so it
// keeps the import file's encoding, and gets a line feed if the import file ended without one.
bool CTxtDbase::CreateReportFile(const QString& path, bool header) const
{
    QFile f(path);
    if (!OpenOwnerOnly(f, QIODevice::Truncate))
        return false;
    if (header && !m_rawHeader.isEmpty()) {
        QByteArray line = m_rawHeader;
        if (!line.endsWith('\n'))
            line += '\n';
        return f.write(line) == line.size();
    }
    return true;
}

bool CTxtDbase::AppendRecordLine(const QString& path, int record) const
{
    if (record < 1 || record > m_rawRecords.size())
        return false;
    // Copies the undecoded line, so the report can be read as an import file in the same encoding.
    // The last line of a file may lack its line feed, which would join it to the next record.
    QByteArray line = m_rawRecords[record - 1];
    if (!line.endsWith('\n'))
        line += '\n';
    return AppendBytes(path, line);
}

// Replaces the tags in the caller's format string itself, so the caller has the finished text
// afterwards. Either store may be null. The first store goes first, so tag names brought in by its
// values can still be replaced from the second.
bool CTxtDbase::AppendReport(const QString& path, CSmartTag* a, CSmartTag* b, QString& format, bool utf8) const
{
    for (CSmartTag* store : {a, b}) {
        if (!store)
            continue;
        // The store keeps its own reading position, which must go back to the start or tags
        // already read would be passed over.
        store->ResetIterator();
        while (const CSmartTag::Tag* tag = store->GetNextTag())
            format.replace(tag->name, tag->value);
    }
    const QString line = format + QLatin1Char('\n');
    return AppendBytes(path, utf8 ? line.toUtf8() : ToAnsi(line));
}

bool CTxtDbase::AppendUtf16Text(const QString& path, const QString& text) const
{
    QFile f(path);
    if (!OpenOwnerOnly(f, QIODevice::Append))
        return false;
    QByteArray bytes;
    // An empty file gets the byte order mark first; later calls find a size above 0 and add text
    // alone.
    if (f.size() == 0)
        bytes.append("\xFF\xFE", 2);
    for (const QChar c : text) {
        // Low byte first, to match the mark, whatever the machine's byte order: U+20AC is written
        // as AC 20. Characters beyond U+FFFF go out as their two surrogate units.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return f.write(bytes) == bytes.size();
}

} // namespace issuance
