// The picture attributes of a value set and their base64 texts.
#include "remote/CliAttrValueBase.h"

namespace {

constexpr int kPictureType = 9;

bool IsPicture(const CliAttrValueBase::Value* v)
{
    return v && v->attr && v->attr->dataType == kPictureType;
}

// Gives -1 for a column outside the binary range, so the result must be checked before it indexes
// m_base64.
int BinaryIndex(int column)
{
    const int i = column - remote::kFirstBinaryColumn;
    return i >= 0 && i < remote::kBinaryColumns ? i : -1;
}

} // namespace

// A negative column matches the first picture by position; the GetFirstPicture functions pass -1
// for that.
const CliAttrValueBase::Value* CliAttrValueBase::Picture(int column) const
{
    for (int i = 0; i < static_cast<int>(m_values.size()); ++i) {
        const Value* v = GetValue(i);
        if (IsPicture(v) && (column < 0 || v->attr->column == column))
            return v;
    }
    return nullptr;
}

// The result -1 means no profile or no value set, 0 a value set without pictures.
int CliAttrValueBase::CountPictures() const
{
    if (!m_profile || !m_hasValues)
        return -1;
    int count = 0;
    for (int i = 0; i < static_cast<int>(m_values.size()); ++i)
        count += IsPicture(GetValue(i)) ? 1 : 0;
    return count;
}

QByteArray CliAttrValueBase::GetFirstPictureData() const
{
    return GetValueByKey(-1);
}

int CliAttrValueBase::GetFirstPictureSize() const
{
    return GetSizeByKey(-1);
}

QString CliAttrValueBase::GetFirstPictureLabel() const
{
    return GetNameByKey(-1);
}

QByteArray CliAttrValueBase::GetValueByKey(int column) const
{
    const Value* v = Picture(column);
    return v ? v->bytes : QByteArray();
}

// The result -1 means no such picture and 0 a picture without bytes; GetValueByKey gives an empty
// array for both.
int CliAttrValueBase::GetSizeByKey(int column) const
{
    const Value* v = Picture(column);
    return v ? static_cast<int>(v->bytes.size()) : -1;
}

QString CliAttrValueBase::GetNameByKey(int column) const
{
    const Value* v = Picture(column);
    return v ? v->attr->label : QString();
}

QString CliAttrValueBase::GetTagByKey(int column) const
{
    const Value* v = Picture(column);
    return v ? v->attr->tag : QString();
}

// Looks in the profile, not in the values, so a picture column gives a text that stays empty until
// EncodeBinaries has filled it. The pointer leads into this object, and ReloadFrom empties the
// text it points to.
const QByteArray* CliAttrValueBase::GetBase64ByKey(int column) const
{
    const int i = BinaryIndex(column);
    if (i < 0 || !m_profile)
        return nullptr;
    for (const remote::SubscriberAttr* attr : m_profile->GetAttrs())
        if (attr && attr->dataType == kPictureType && attr->column == column)
            return &m_base64[i];
    return nullptr;
}

// Encodes once per ReloadFrom; later calls return true at once. A picture without bytes keeps an
// empty text.
bool CliAttrValueBase::EncodeBinaries()
{
    if (m_encoded)
        return true;
    if (!m_profile || !m_hasValues)
        return false;
    for (int p = 0; p < static_cast<int>(m_values.size()); ++p) {
        const Value* v = GetValue(p);
        const int i = IsPicture(v) ? BinaryIndex(v->attr->column) : -1;
        if (i >= 0 && !v->bytes.isEmpty())
            m_base64[i] = v->bytes.toBase64();
    }
    m_encoded = true;
    return true;
}
