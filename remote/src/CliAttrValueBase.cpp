/*
 * Turns the values text and the binary columns of a record into one value slot per profile
 * position, and the slots into display rows. A profile must be set before ReloadFrom, which sizes
 * the slots by its attributes; SetValue and SetBinaryValue then reach a slot through the attribute
 * that has the column. An empty slot means that no value came for it, which differs from a value
 * without text.
 */
#include "remote/CliAttrValueBase.h"

#include "core/Format.h"
#include "core/ListText.h"
#include "resources/string_ids.h"

namespace {

// A storage column in decimal; nothing for another text.
std::optional<int> ParseColumn(QStringView text)
{
    bool ok = false;
    const int column = text.toInt(&ok, 10);
    // toInt also takes a sign or leading spaces, so the first character must be a digit: "12"
    // passes, "+12" and " 12" do not.
    if (!ok || text.isEmpty() || !text.front().isDigit())
        return std::nullopt;
    return column;
}

} // namespace

QStringList remote::DictionaryChoices(const QString& dictionary)
{
    // The first character is the separator: ";A;B" gives A and B, while a text of one character
    // has no choices.
    if (dictionary.size() <= 1)
        return {};
    return dictionary.mid(1).split(dictionary.front(), Qt::SkipEmptyParts);
}

std::optional<QString> remote::AttrValueRefusal(const SubscriberAttr& attr, QStringView value)
{
    return TypedValueRefusal(attr.label, value, attr.dataType == 3 ? TypedValueKind::Text : TypedValueKind::Line);
}

void CliAttrValueBase::SetProfile(std::shared_ptr<const remote::ISubscriberProfile> profile)
{
    // A null profile is passed over and the one set before stays.
    if (profile)
        m_profile = std::move(profile);
}

const CliAttrValueBase::Value* CliAttrValueBase::GetValue(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_values.size()) || !m_values[position])
        return nullptr;
    return &*m_values[position];
}

CliAttrValueBase::Value* CliAttrValueBase::ValueOfColumn(int column)
{
    if (!m_profile || !m_hasValues)
        return nullptr;
    for (const remote::SubscriberAttr* attr : m_profile->GetAttrs()) {
        if (!attr || attr->column != column)
            continue;
        if (attr->position < 0 || attr->position >= static_cast<int>(m_values.size()))
            return nullptr;
        auto& slot = m_values[attr->position];
        // A fresh value replaces the old one, so when a column comes twice the last one counts.
        slot.emplace();
        slot->attr = attr;
        slot->binary = remote::IsBinaryType(attr->dataType);
        return &*slot;
    }
    return nullptr;
}

void CliAttrValueBase::SetValue(int column, std::optional<QString> text)
{
    if (Value* v = ValueOfColumn(column))
        v->text = std::move(text);
}

void CliAttrValueBase::SetBinaryValue(int column, QByteArray bytes)
{
    if (Value* v = ValueOfColumn(column)) {
        v->binary = true;
        v->bytes = std::move(bytes);
    }
}

void CliAttrValueBase::ClearValues()
{
    for (auto& v : m_values)
        v.reset();
}

// Without a profile there are no slots to fill, which counts as success. A malformed record ends
// the parsing with false, but the values before it stay and the binaries are still stored. With =
// and ; standing for the separators, "7=Ann;8=NULL;" gives column 7 the text Ann and column 8 a
// value without text.
bool CliAttrValueBase::ReloadFrom(const char16_t* valuesText,
                                  const std::array<QByteArray, remote::kBinaryColumns>& binaries)
{
    m_values.clear();
    m_hasValues = false;
    // New values: their pictures are encoded again when asked.
    m_encoded = false;
    m_base64 = {};
    if (!m_profile)
        return true;
    m_values.resize(m_profile->GetAttrs().size());
    m_hasValues = true;

    bool wellFormed = true;
    const QStringView text = valuesText ? QStringView(valuesText) : QStringView();
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf(kRecordSeparator, at);
        if (end < 0)
            end = text.size();
        const QStringView record = text.mid(at, end - at);
        at = end + 1;
        const qsizetype sep = record.indexOf(kFieldSeparator);
        const std::optional<int> column = sep < 0 ? std::nullopt : ParseColumn(record.left(sep));
        if (!column || record.indexOf(kFieldSeparator, sep + 1) >= 0) {
            wellFormed = false;
            break;
        }
        const QStringView value = record.mid(sep + 1);
        if (value == u"NULL")
            SetValue(*column, std::nullopt);
        else
            SetValue(*column, value.toString());
    }
    for (int i = 0; i < remote::kBinaryColumns; ++i)
        SetBinaryValue(remote::kFirstBinaryColumn + i, binaries[i]);
    return wellFormed;
}

// An empty slot gives nothing, a text value without text an empty string.
std::vector<std::optional<QString>> CliAttrValueBase::ValueColumn() const
{
    std::vector<std::optional<QString>> column;
    for (const auto& v : m_values) {
        if (!v || !v->attr)
            column.emplace_back();
        else if (remote::IsBinaryType(v->attr->dataType))
            column.push_back(v->bytes.isEmpty() ? GetResString(IDS_NONE) : FormatRes(IDS_SIZE_BYTES, v->bytes.size()));
        else
            column.push_back(v->text.value_or(QString()));
    }
    return column;
}
