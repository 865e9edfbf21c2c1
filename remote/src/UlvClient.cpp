/*
 * Loads a subscriber record by id or by node and profile name, looks one up by its attribute
 * values, and creates or merges one on the server. Load fills the fields and sets the profile,
 * after which Reload parses the attribute values. Find, Create and Merge send the values as one
 * record text, the last two with the binary ones beside it. m_result keeps a call's outcome, and
 * the descriptions and tags depend on it. The history record is loaded in the same two steps and
 * gives display rows.
 */
#include "remote/UlvClient.h"

#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/SmartTag.h"
#include "core/StrReplacer.h"
#include "resources/string_ids.h"

namespace {

// The pointer leads into the string's own buffer, so the string must outlive the call and stay
// unchanged; the callers pass a member or a named local, not a temporary.
const char16_t* Utf16(const QString& s)
{
    return reinterpret_cast<const char16_t*>(s.utf16());
}

QString Record(int column, const QString* value)
{
    QString r = QString::number(column) + kFieldSeparator;
    if (value)
        r += *value;
    return r + kRecordSeparator;
}

// The history rows after the space and the RA.
void AppendValueRows(std::vector<std::optional<QString>>& rows, const CliAttrValueBase& values)
{
    for (auto& v : values.ValueColumn())
        rows.push_back(std::move(v));
}

} // namespace

CUlvClient::CUlvClient(IBrixDocument& document, int vspaceId, int raId, uint8_t loadFlag)
    : CUlvRecord(document), m_vspaceId(vspaceId), m_raId(raId), m_loadFlag(loadFlag)
{
    // Find and Create require the id to be 0, which stands for a subscriber not yet found or
    // created.
    m_id = 0;
}

// Drops the old values and fields before the call, so they do not outlive a failure. The result is
// returned and not put in m_result, which lets Merge keep its own outcome.
int CUlvClient::CallLoad(int id, uint8_t flag)
{
    ClearValues();
    remote::ReleaseFields(m_fields);
    return remote::CallWith<brixfn::GetClientByID>(
        m_source.Get(), std::tuple_cat(std::make_tuple(id, flag), remote::OutputArgs<brixfn::GetClientByID>(m_fields)));
}

void CUlvClient::Load(int id)
{
    m_id = id;
    m_result = 1;
    m_result = CallLoad(id, m_loadFlag == 1 ? 1 : 0);
    if (m_result != 0)
        return;
    remote::SetBytesLengths(m_fields);
    if (IBrixDocument* document = m_source.GetDocument())
        SetProfile(document->GetSubscriberProfile(GetProfileId()));
}

// Names equal to the last ones but for case send nothing and leave m_result as it was. They are
// stored before the call, so a failed lookup is not repeated for them either.
void CUlvClient::LoadByUnique(const QString& nodeName, const QString& profileName)
{
    if (nodeName.compare(m_uniqueNode, Qt::CaseInsensitive) == 0 &&
        profileName.compare(m_uniqueProfile, Qt::CaseInsensitive) == 0)
        return;
    m_uniqueNode = nodeName;
    m_uniqueProfile = profileName;
    ClearValues();
    remote::ReleaseFields(m_fields);
    // The identifier first, then the outputs of a load.
    m_result = remote::CallWith<brixfn::GetClientNodeByUnique>(
        m_source.Get(), std::tuple_cat(std::make_tuple(Utf16(m_uniqueNode), Utf16(m_uniqueProfile), &m_id),
                                       remote::OutputArgs<brixfn::GetClientByID>(m_fields)));
}

bool CUlvClient::Reload()
{
    return ReloadFromBuffers(GetValueText(), [this](int c) { return GetBinary(c); });
}

bool CUlvClient::NotReady() const
{
    return !HasValues() || !m_source.GetDocument() || m_id != 0 || m_vspaceId == 0;
}

// The profile must be set. With onlyDisplayName every text attribute gets a record, an empty one
// if it is outside the display name; otherwise only attributes that have a text get one. With Ann
// in column 1 inside the display name and Oslo in column 2 outside it, true gives Ann and an empty
// column 2, false gives both texts.
QString CUlvClient::AttributeText(bool onlyDisplayName) const
{
    QString text;
    for (const remote::SubscriberAttr* attr : GetProfile()->GetAttrs()) {
        if (!attr || remote::IsBinaryType(attr->dataType))
            continue;
        const Value* v = GetValue(attr->position);
        const QString* value = v && v->text ? &*v->text : nullptr;
        if (onlyDisplayName)
            text += Record(attr->column, attr->inDisplayName ? value : nullptr);
        else if (value)
            text += Record(attr->column, value);
    }
    return text;
}

std::optional<QString> CUlvClient::RefusedText() const
{
    for (const remote::SubscriberAttr* attr : GetProfile()->GetAttrs()) {
        if (!attr || remote::IsBinaryType(attr->dataType))
            continue;
        const Value* v = GetValue(attr->position);
        if (v && v->text)
            if (std::optional<QString> refusal = remote::AttrValueRefusal(*attr, *v->text))
                return refusal;
    }
    return std::nullopt;
}

// Returns 1 without a call, and leaves m_result alone, when the record is not ready or a text is
// refused. On success m_id takes the found id; if that is not 0, a later Create on this object
// returns 1.
int CUlvClient::Find()
{
    if (NotReady() || !GetProfile() || RefusedText())
        return 1;
    const QString text = AttributeText(true);
    if (GetProfileId() == 0)
        SetProfileId(GetProfile()->GetId());
    const BrixHandles h = m_source.Get();
    int found = 0, second = 0, third = 0;
    m_result = brix_FindClient(h.connection, h.userContext, h.sessionContext, m_vspaceId, m_raId, GetProfileId(),
                               Utf16(text), &found, &second, &third);
    if (m_result == 0)
        m_id = found;
    return m_result;
}

std::optional<QString> CUlvClient::CheckValues() const
{
    if (!GetProfile())
        return std::nullopt;
    if (std::optional<QString> refusal = RefusedText())
        return refusal;
    for (const remote::SubscriberAttr* attr : GetProfile()->GetAttrs()) {
        if (!attr)
            continue;
        const Value* v = GetValue(attr->position);
        // For a value that is not binary, HasData must imply a text, because the text is
        // dereferenced right after it.
        if (attr->required && (!v || !v->HasData() || (!v->binary && v->text->isEmpty())))
            return FormatRes(IDS_REQUIRED_ATTR_MISSING, attr->label);
        // A choice is one whole value of the dictionary, split at its own separator.
        if (attr->dataType == 2 && v && v->text && !v->text->isEmpty() &&
            !remote::DictionaryChoices(attr->dictionary).contains(*v->text))
            return FormatRes(IDS_DICT_VALUE_MISSING, *v->text, attr->label);
    }
    return std::nullopt;
}

bool CUlvClient::Validate(QString& message) const
{
    const std::optional<QString> failure = CheckValues();
    if (failure)
        message = *failure;
    return !failure;
}

// The bytes are kept in a member because Create and Merge pass raw pointers to them into the call.
void CUlvClient::FillBinarySend()
{
    for (const remote::SubscriberAttr* attr : GetProfile()->GetAttrs()) {
        if (!attr || !remote::IsBinaryType(attr->dataType))
            continue;
        const Value* v = GetValue(attr->position);
        if (v && v->HasData() && attr->column >= kFirstBinaryColumn && attr->column < kFirstBinaryColumn + kBinaryColumns)
            m_binarySend[attr->column - kFirstBinaryColumn] = v->bytes;
    }
}

// Works in two calls: the first creates the subscriber and gives m_id, the second sets the PIN. If
// the second fails, its code is returned although the subscriber exists; m_createdWithoutPin marks
// this case, and a repeated Create returns 1 because m_id is no longer 0.
int CUlvClient::Create()
{
    if (NotReady() || !GetProfile() || RefusedText())
        return 1;
    m_createdWithoutPin = false;
    const QString text = AttributeText(false);
    FillBinarySend();
    const auto& b = m_binarySend;
    const BrixHandles h = m_source.Get();
    int created = 0;
    m_result = brix_CreateClient(h.connection, h.userContext, h.sessionContext, m_vspaceId, 0, GetProfile()->GetId(),
                                 Utf16(text), b[0].constData(), b[0].size(), b[1].constData(), b[1].size(),
                                 b[2].constData(), b[2].size(), b[3].constData(), b[3].size(), b[4].constData(),
                                 b[4].size(), &created);
    if (m_result == 0)
        m_id = created;
    // A new subscriber has no PIN yet; the empty text sets none.
    if (m_result == 0 && m_id != 0) {
        m_result = brix_ChangeClientPinCode(h.connection, h.userContext, h.sessionContext, m_id, u"");
        m_createdWithoutPin = m_result != 0;
    }
    return m_result;
}

// Unlike Create, this accepts a record that already has an id, and it also checks required
// attributes and dictionary choices. A failed check goes to errorText, or to a message box when
// that is null, and nothing is sent.
int CUlvClient::Merge(QString* errorText)
{
    if (!HasValues() || !m_source.GetDocument() || m_vspaceId == 0 || !GetProfile())
        return 1;
    if (const std::optional<QString> failure = CheckValues()) {
        if (errorText)
            *errorText = *failure;
        else
            AfxMessageBox(*failure, MB_OK);
        return kAttributeCheckFailed;
    }
    const QString text = AttributeText(false);
    FillBinarySend();
    const auto& b = m_binarySend;
    const BrixHandles h = m_source.Get();
    int merged = 0;
    m_result = brix_MergeClient(h.connection, h.userContext, h.sessionContext, m_vspaceId, GetLinkedId(),
                                GetProfile()->GetId(), Utf16(text), b[0].constData(), b[0].size(), b[1].constData(),
                                b[1].size(), b[2].constData(), b[2].size(), b[3].constData(), b[3].size(),
                                b[4].constData(), b[4].size(), &merged);
    if (m_result != 0)
        return m_result;
    // The merge has succeeded from here on. If the reload below fails, m_result stays 0 although
    // the old values and fields are gone.
    m_id = merged;
    // The record as the server now keeps it: fields, binary lengths, profile and values.
    if (CallLoad(m_id, 1) == 0) {
        remote::SetBytesLengths(m_fields);
        if (IBrixDocument* document = m_source.GetDocument())
            SetProfile(document->GetSubscriberProfile(GetProfileId()));
        // Comes after SetProfile because the profile decides the slot of each value.
        Reload();
    }
    return m_result;
}

// After a failed call both texts say that there is no data. Otherwise subscriberText is written
// only with a profile and linkedText only with a linked id, so the caller's strings can come back
// unchanged.
void CUlvClient::GetDescription(QString& subscriberText, QString& linkedText)
{
    if (m_result != 0) {
        subscriberText = FormatRes(IDS_CLIENT_NO_DATA, m_id);
        linkedText = GetResString(IDS_NO_DATA);
        return;
    }
    if (const remote::ISubscriberProfile* profile = GetProfile()) {
        const char16_t* name = GetName();
        subscriberText = name && *name ? FormatRes(IDS_CLIENT_DESC_NAMED, m_id, profile->GetName(), name)
                                       : FormatRes(IDS_CLIENT_DESC, m_id, profile->GetName());
    }
    if (GetLinkedId() == 0 || !m_source.GetDocument())
        return;
    // A separate object keeps this record's fields and m_result untouched. Only its id and name
    // are read, so its values are not parsed.
    CUlvClient linked(*m_source.GetDocument(), 0, 0, 1);
    linked.Load(GetLinkedId());
    linkedText = linked.GetLastResult() == 0 ? FormatRes(IDS_LINKED_CLIENT_DESC, linked.GetId(), linked.GetName())
                                             : FormatRes(IDS_LINKED_CLIENT_NO_DATA, QString::number(GetLinkedId()));
}

// Gives nothing after a failed call. lastType is the highest attribute type that gets a tag, and
// withProfileValues holds back the profile and attribute tags while there are no values. With a
// profile but no values, (3, true, false) gives only the id and the display name; (8, false, true)
// adds the profile's id and name and the PIN.
std::vector<std::pair<QString, QString>> CUlvClient::Tags(int lastType, bool withProfileValues, bool withPin) const
{
    std::vector<std::pair<QString, QString>> tags;
    if (m_result != 0)
        return tags;
    const char16_t* name = GetName();
    tags.emplace_back(QStringLiteral("$(ClientID)"), QString::number(m_id));
    tags.emplace_back(QStringLiteral("$(ClientDisplayName)"), name ? QString::fromUtf16(name) : QString());
    const remote::ISubscriberProfile* profile = GetProfile();
    if (profile && (!withProfileValues || HasValues())) {
        tags.emplace_back(QStringLiteral("$(ClientProfileID)"), QString::number(profile->GetId()));
        tags.emplace_back(QStringLiteral("$(ClientProfileName)"), profile->GetName());
        for (const remote::SubscriberAttr* attr : profile->GetAttrs()) {
            if (!attr || attr->dataType < 1 || attr->dataType > lastType)
                continue;
            if (const Value* v = GetValue(attr->position); v && v->text)
                tags.emplace_back(attr->tag, *v->text);
        }
    }
    if (withPin) {
        const char16_t* pin = m_pinOverride ? m_pinOverride : GetPin();
        tags.emplace_back(QStringLiteral("$(ClientPin)"), pin ? QString::fromUtf16(pin) : QString());
    }
    return tags;
}

void CUlvClient::SetTags(CSmartTag& store) const
{
    // Type 8 as the limit leaves out the pictures, which are type 9.
    for (const auto& [tag, value] : Tags(8, false, true))
        store.SetTag(tag, value);
}

void CUlvClient::SetTagsNoPin(CStrReplacer& replacer) const
{
    for (const auto& [tag, value] : Tags(3, true, false))
        replacer.Add(tag, value);
}

void CUlvClient::AddTags(QString& text) const
{
    // Each replacement works on the text left by the one before, in the order that Tags gives.
    for (const auto& [tag, value] : Tags(3, true, false))
        text.replace(tag, value);
}

// Column -1 marks the two rows that belong to no attribute; FillValues starts with the same two.
std::vector<SubscriberRowLabel> CUlvClient::FillLabels() const
{
    std::vector<SubscriberRowLabel> rows{{GetResString(IDS_ROW_VSPACE), -1}, {GetResString(IDS_ROW_RA), -1}};
    if (const remote::ISubscriberProfile* profile = GetProfile())
        for (const remote::SubscriberAttr* attr : profile->GetAttrs())
            if (attr)
                rows.push_back({attr->label, attr->column});
    return rows;
}

// After the two ids come the values by position, with nothing in a row whose slot is empty.
std::vector<std::optional<QString>> CUlvClient::FillValues() const
{
    std::vector<std::optional<QString>> rows{QString::number(GetClientVspaceId()), QString::number(GetClientRaId())};
    AppendValueRows(rows, *this);
    return rows;
}

CUlvHistClient::CUlvHistClient(IBrixDocument& document) : CUlvRecord(document)
{
    for (int* field : {&Out<"out1">(), &Out<"vspaceId">(), &Out<"raId">(), &Out<"out4">(), &Out<"profileId">(),
                       &Out<"out6">()})
        *field = -1;
}

// The old values are cleared first, so they do not survive a failed load. Reload has to follow to
// fill the new ones.
void CUlvHistClient::Load(int histId)
{
    ClearValues();
    CUlvRecord::Load(histId);
    if (m_result != 0)
        return;
    if (IBrixDocument* document = m_source.GetDocument())
        SetProfile(document->GetSubscriberProfile(GetProfileId()));
}

bool CUlvHistClient::Reload()
{
    return ReloadFromBuffers(GetValueText(), [this](int c) { return GetBinary(c); });
}

std::vector<std::optional<QString>> CUlvHistClient::FillValues() const
{
    std::vector<std::optional<QString>> rows{QString::number(GetVspaceId()), QString::number(GetRaId())};
    AppendValueRows(rows, *this);
    return rows;
}
