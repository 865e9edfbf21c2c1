/*
 * Turns a profile's attributes into property grid rows and the edited rows back into what the
 * remote calls take. CAttrItems builds the rows and hangs a pointer to its attribute on each one;
 * the other functions get the row ids and find the attribute again through AttrOf. The attributes
 * are not owned here, so they must outlive the rows. Types 1 to 8 leave as one delimited text,
 * binary types as an array with one slot per binary column. CheckAttributes is the test before
 * sending, while TakeBinaryValues reads the binary rows and reports one that can't be read.
 */
#include "subscribers/AttrValues.h"

#include "subscribers/Texts.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/StrConv.h"
#include "core/XmlChars.h"
#include "gui/PropertyGridItems.h"
#include "gui/PropertyGridModel.h"
#include "resources/string_ids.h"
#include "session/AttrValueGrid.h"
#include "ulv/ulv.h"

#include <QRegularExpression>

namespace subscribers {
namespace {

// A field separator stands between column number and value, a record separator after each value.
constexpr char16_t kFieldSep = u'\x1F';
constexpr char16_t kRecordSep = u'\x1E';

// These are percent-style patterns for the grid's date items, not the patterns QDateTime::toString
// takes.
const QString kDateTimeFormat = QStringLiteral("%Y-%m-%d %H:%M:%S");
const QString kDateFormat = QStringLiteral("%Y-%m-%d");
const QString kTimeFormat = QStringLiteral("%H:%M:%S");

// The text an item yields for the server; nothing when it yields none.
std::optional<QString> ValueText(const CPropertyGridModel& grid, int32_t item, int dataType)
{
    // Booleans are read as a state, so the server gets 1 or 0 whatever wording the row displays.
    if (dataType == 5) {
        bool value = false;
        if (!grid.GetBoolValue(item, value))
            return std::nullopt;
        return value ? QStringLiteral("1") : QStringLiteral("0");
    }
    QString text;
    if (!grid.GetItemText(item, text))
        return std::nullopt;
    return text;
}

QByteArray BytesOf(const CDynBuff& b)
{
    // The bytes are copied, so the result stays good after the buffer changes or goes away.
    return b.GetSize() > 0 ? QByteArray(reinterpret_cast<const char*>(b.GetBytes()), b.GetSize()) : QByteArray();
}

// The value in the system's code page, when it holds it without loss.
std::optional<QByteArray> Ansi(const QString& value)
{
    // Converts to the code page and back and compares. A letter the code page lacks comes back as
    // something else, such as a question mark, and the value then counts as not convertible.
    CStrConv wide(value);
    const char* ansi = wide.GetAnsi();
    if (!ansi)
        return std::nullopt;
    CStrConv back(ansi);
    const char16_t* again = back.GetWide();
    if (!again || QString::fromUtf16(again) != value)
        return std::nullopt;
    return QByteArray(ansi);
}

} // namespace

int TemplateClientProfile()
{
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\TemplateClient"));
    return static_cast<int>(reg.ReadDword(u"", u"m_iCbxProfile", 0));
}

const remote::SubscriberAttr* CAttrItems::AttrOf(const CPropertyGridModel& grid, int32_t item)
{
    return static_cast<const remote::SubscriberAttr*>(grid.GetItemValue(item));
}

// Adds an empty row for each attribute in profile order. Ids are appended to m_items, so a grid
// being rebuilt needs Clear first, or ids of removed rows stay in the list.
void CAttrItems::BuildNew(CPropertyGridModel& grid, const remote::ISubscriberProfile& profile)
{
    const int32_t section = grid.AddSection(QStringLiteral("AllItems"));
    // Date and time rows start in the Null state, so a new form doesn't suggest a date nobody
    // entered.
    const GridDateTime empty{QDateTime(), GridDateTime::Null};
    for (const remote::SubscriberAttr* a : profile.GetAttrs()) {
        if (!a)
            continue;
        const bool req = a->required;
        int32_t id = -1;
        switch (a->dataType) {
        case 1: id = grid.AddStringItem(section, a->label, QString(), req, true); break;
        case 2: id = grid.AddListItem(section, a->label, remote::DictionaryChoices(a->dictionary), -1, req, true, false); break;
        case 3: id = grid.AddMultiLineItem(section, a->label, QString(), req, true); break;
        case 4: id = grid.AddIntegerItem(section, a->label, 0, QString(), req, true, true); break;
        case 5: id = grid.AddBoolItem(section, a->label, false, req, true, false); break;
        case 6: id = grid.AddDateTimeItem(section, a->label, empty, kDateTimeFormat, req, true, true); break;
        case 7: id = grid.AddDateItem(section, a->label, empty, kDateFormat, req, true, true); break;
        case 8: id = grid.AddTimeItem(section, a->label, empty, kTimeFormat, req, true, true); break;
        case 9:
        case 10: {
            std::unique_ptr<ICustomItem> custom;
            if (a->dataType == 9)
                custom = std::make_unique<CPictItem>();
            else
                custom = std::make_unique<CBinaryItem>();
            // The grid gets a bare pointer while m_custom keeps the ownership. If no row was made,
            // the item is not kept and is freed at the end of this block.
            id = grid.AddCustomItem(section, a->label, custom.get(), req, true);
            if (id >= 0)
                m_custom.push_back(std::move(custom));
            break;
        }
        // This continues the attribute loop, not just the switch: an unknown type gets no row and
        // no entry in m_items.
        default: continue;
        }
        if (id < 0)
            continue;
        // The grid's value slot takes a non-const pointer, hence the cast; AttrOf hands it back as
        // const, and nothing here writes through it.
        grid.SetItemValue(id, const_cast<remote::SubscriberAttr*>(a));
        m_items.push_back(id);
    }
}

void CAttrItems::BuildFrom(CPropertyGridModel& grid, const CliAttrValueBase& values, bool readOnly)
{
    BuildAttrGrid(values, grid, m_items, m_custom, readOnly);
    // The file items hold the stored bytes, so a change keeps them.
    const remote::ISubscriberProfile* profile = values.GetProfile();
    if (!profile)
        return;
    for (int position = 0; position < static_cast<int>(profile->GetAttrs().size()); ++position) {
        const CliAttrValueBase::Value* v = values.GetValue(position);
        if (!v || !v->attr || v->attr->dataType != 10 || v->bytes.isEmpty())
            continue;
        // Rows are matched by the address of the attribute, not by label or position, since
        // BuildAttrGrid need not make a row for every position. Only type 10 values with bytes get
        // here; if Alloc fails, nothing is copied into that row.
        for (int32_t item : m_items)
            if (AttrOf(grid, item) == v->attr)
                if (auto* file = dynamic_cast<CBinaryItem*>(grid.GetCustomItem(item));
                    file && file->m_content.Alloc(static_cast<int32_t>(v->bytes.size())))
                    std::memcpy(file->m_content.GetBytes(), v->bytes.constData(), static_cast<size_t>(v->bytes.size()));
    }
}

void CAttrItems::Clear(CPropertyGridModel& grid)
{
    // The grid goes first because its rows point at the items m_custom owns; freeing those earlier
    // would leave rows with dangling pointers.
    grid.ResetContents();
    m_items.clear();
    m_custom.clear();
}

// Joins the values of types 1 to 8, keyed by column number. Column 4 with "Oslo" and column 7
// ticked give 4, U+001F, Oslo, U+001E, 7, U+001F, 1, U+001E. A row that yields no value is left
// out, while one that yields an empty text is sent with nothing after its field separator.
QString BuildAttributeText(const CPropertyGridModel& grid, std::span<const int32_t> items)
{
    QString text;
    for (int32_t item : items) {
        const remote::SubscriberAttr* a = CAttrItems::AttrOf(grid, item);
        if (!a || a->dataType < 1 || a->dataType > 8)
            continue;
        if (const std::optional<QString> value = ValueText(grid, item, a->dataType))
            text += QString::number(a->column) + kFieldSep + *value + kRecordSep;
    }
    return text;
}

// An empty slot means no bytes for that column. A missing result means a file could not be read,
// and only then is failure filled in.
std::optional<std::array<QByteArray, remote::kBinaryColumns>>
CollectBinaryValues(const CPropertyGridModel& grid, std::span<const int32_t> items, AttrFailure& failure)
{
    std::array<QByteArray, remote::kBinaryColumns> values;
    for (int32_t item : items) {
        const remote::SubscriberAttr* a = CAttrItems::AttrOf(grid, item);
        if (!a || !remote::IsBinaryType(a->dataType))
            continue;
        // Slots count from the first binary column: that column is slot 0, the one two further on
        // is slot 2. The range test keeps a column outside the block from writing past the array.
        const int slot = a->column - remote::kFirstBinaryColumn;
        if (slot < 0 || slot >= remote::kBinaryColumns)
            continue;
        QByteArray bytes;
        ICustomItem* custom = grid.GetCustomItem(item);
        // A picture's bytes are taken only once m_loaded is set.
        if (auto* picture = dynamic_cast<CPictItem*>(custom); picture && picture->m_loaded) {
            bytes = BytesOf(picture->m_content);
        } else if (auto* file = dynamic_cast<CBinaryItem*>(custom)) {
            QString why;
            std::optional<QByteArray> value = file->Value(&why);
            if (!value) {
                // One unreadable file ends the whole collection, so the caller can't send a
                // partial set as if it were complete.
                failure = AttrFailure{item, why};
                return std::nullopt;
            }
            bytes = std::move(*value);
        }
        values[static_cast<size_t>(slot)] = bytes;
    }
    return values;
}

// Returns the first refusal in row order. Rows that yield no value are passed over; a missing
// required value is the business of ValidateItems in CheckAttributes.
std::optional<AttrFailure> FindRefusedValue(const CPropertyGridModel& grid, std::span<const int32_t> items)
{
    for (int32_t item : items) {
        const remote::SubscriberAttr* a = CAttrItems::AttrOf(grid, item);
        if (!a || a->dataType < 1 || a->dataType > 8)
            continue;
        const std::optional<QString> value = ValueText(grid, item, a->dataType);
        if (!value)
            continue;
        if (std::optional<QString> refusal = remote::AttrValueRefusal(*a, *value))
            return AttrFailure{item, std::move(*refusal)};
    }
    return std::nullopt;
}

// The first table word found anywhere in the rule decides, and REGEX is looked for only after
// those. A rule with none of the words accepts every value. The keyword is written as soon as it
// is found, so it is set for a passed check too and untouched when no word fits.
bool CheckRule(const QString& rule, const QString& value, QString* keyword)
{
    using Check = int (*)(const char*);
    struct Keyword {
        const char* word;
        Check check;
    };
    static constexpr Keyword kKeywords[] = {
        {"PESEL", ulv_verify_pesel}, {"NIP", ulv_verify_nip}, {"REGON", ulv_verify_regon}, {"EMAIL", ulv_verify_email}};
    // A control character (a NUL ends the text a check reads) fits no rule.
    const bool text = IsXmlText(value);
    const std::optional<QByteArray> ansi = text ? Ansi(value) : std::nullopt;
    for (const Keyword& k : kKeywords) {
        if (!rule.contains(QLatin1String(k.word)))
            continue;
        if (keyword)
            *keyword = QLatin1String(k.word);
        // The checks return 0 for a good value and read code page bytes, so a value that doesn't
        // convert fails here.
        return ansi && k.check(ansi->constData()) == 0;
    }
    if (!rule.contains(QLatin1String("REGEX")))
        return true;
    if (keyword)
        *keyword = QStringLiteral("REGEX");
    if (!text)
        return false;
    // "REGEX", one separator, then the expression.
    const QString expression = rule.mid(6);
    // From a rule "REGEX:[0-9]+" the expression is "[0-9]+". The library does the matching when
    // both it and the value fit the code page; otherwise Qt matches the Unicode text.
    const std::optional<QByteArray> ansiExpression = Ansi(expression);
    if (ansi && ansiExpression)
        return ulv_verify_regex(ansiExpression->constData(), ansi->constData()) == 0;
    // Anchoring makes the expression cover the whole value: "[0-9]+" takes "123" but not "12a". An
    // expression Qt can't parse refuses every value.
    const QRegularExpression re(QRegularExpression::anchoredPattern(expression),
                                QRegularExpression::UseUnicodePropertiesOption);
    return re.isValid() && re.match(value).hasMatch();
}

std::optional<AttrFailure> ValidateAttributeRules(const CPropertyGridModel& grid, std::span<const int32_t> items,
                                                  RuleMode mode)
{
    for (int32_t item : items) {
        const remote::SubscriberAttr* a = CAttrItems::AttrOf(grid, item);
        if (!a || a->rule.isEmpty())
            continue;
        // Node mode checks every row that has a rule. The other modes skip dictionary rows, and
        // ModifySubscriber also skips attributes that are part of the uniqueness.
        if (mode != RuleMode::Node && (a->dataType == 2 || (mode == RuleMode::ModifySubscriber && a->inUniqueness)))
            continue;
        const std::optional<QString> value = ValueText(grid, item, a->dataType);
        // An empty value breaks no rule; whether it may be empty is settled by the required check.
        if (!value || value->isEmpty())
            continue;
        QString keyword;
        if (CheckRule(a->rule, *value, &keyword))
            continue;
        // In Node mode the message quotes the entire rule, expression included, instead of the
        // bare word REGEX.
        if (mode == RuleMode::Node && keyword == u"REGEX")
            keyword = a->rule;
        return AttrFailure{item, FormatRes(IDS_CLIENT_RULE_FAILED, *value, keyword)};
    }
    return std::nullopt;
}

void ShowAttrFailure(CPropertyGridModel& grid, const AttrFailure& failure)
{
    AfxMessageBox(failure.message, MB_OK | MB_ICONERROR);
    grid.SetFocusedItem(failure.item);
}

// An empty result means the user has already seen the message and the row has the focus, so the
// caller only has to stop.
std::optional<std::array<QByteArray, remote::kBinaryColumns>> TakeBinaryValues(CPropertyGridModel& grid,
                                                                               std::span<const int32_t> items)
{
    AttrFailure unread;
    auto values = CollectBinaryValues(grid, items, unread);
    if (!values)
        ShowAttrFailure(grid, unread);
    return values;
}

// Runs from cheap to specific: required rows, then refused values, then rules. The required check
// must come first, because the later two skip rows without a value. Only the first failure is
// shown, and its row gets the focus. The contents of binary rows are not read here.
bool CheckAttributes(CPropertyGridModel& grid, std::span<const int32_t> items, RuleMode mode)
{
    QString label;
    if (!grid.ValidateItems(label)) {
        AfxMessageBox(FormatRes(IDS_REQUIRED_ATTR_MISSING, label), MB_OK | MB_ICONERROR);
        return false;
    }
    std::optional<AttrFailure> failure = FindRefusedValue(grid, items);
    if (!failure)
        failure = ValidateAttributeRules(grid, items, mode);
    if (!failure)
        return true;
    AfxMessageBox(failure->message, MB_OK | MB_ICONERROR);
    grid.SetFocusedItem(failure->item);
    return false;
}

} // namespace subscribers
