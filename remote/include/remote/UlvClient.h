// Subscriber records: the current subscriber (CUlvClient) and one historical
// version of it (CUlvHistClient), with their attribute values. The values
// text and the five binary attributes of storage columns 101 to 105 are
// fields like the others; Reload turns them into the values by position.
#pragma once

#include "remote/CliAttrValueBase.h"
#include "remote/UlvRecord.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

class CSmartTag;
class CStrReplacer;

// A row of the subscriber history list: its label and item data.
struct SubscriberRowLabel {
    QString label;
    int itemData;
};

class CUlvClient : public remote::CUlvRecord<brixfn::GetClientByID>, public CliAttrValueBase {
public:
    // Storage columns of the binary attributes, outputs 8 to 12.
    static constexpr int kFirstBinaryColumn = remote::kFirstBinaryColumn;
    static constexpr int kBinaryColumns = remote::kBinaryColumns;
    // Merge: an attribute failed its check.
    static constexpr int kAttributeCheckFailed = 118;

    // Most users pass 0, 0 and 1 and only load.
    CUlvClient(IBrixDocument& document, int vspaceId, int raId, uint8_t loadFlag);

    // The byte input of the load is 1 when the load flag is 1, else 0; the
    // result is 1 while the call runs. After a success the profile is the
    // cached one of the loaded profile identifier. The values of an earlier
    // load are forgotten: Reload reads the new ones.
    void Load(int id);
    // Loads the subscriber of a node name and profile name; the same two
    // texts as last time (in any letter case) call nothing.
    void LoadByUnique(const QString& nodeName, const QString& profileName);
    // The values by position from the loaded values text and binary values;
    // false when the values text is malformed (the values before the fault stay).
    bool Reload();

    // 0 when the server found a subscriber (then the record's identifier);
    // 1 without a call when the record has no values, holds an identifier,
    // has no virtual space or holds a value RefusedText refuses; else the
    // call's result.
    int Find();
    // 0 when the subscriber was created with its binary attributes and its
    // PIN set; 1 when not ready as for Find; else the failing call's result.
    // When only the PIN call failed the subscriber exists: the record holds
    // its identifier (so the record is not ready for a second creation) and
    // IsCreatedWithoutPin tells it.
    int Create();
    bool IsCreatedWithoutPin() const { return m_createdWithoutPin; }
    // 0 when merged, the record then holding the subscriber as the server
    // keeps it (values read again); 1 without a call when the record has no
    // values, no virtual space or no profile; 118 when an attribute fails its
    // check (the message goes into errorText when given, else into a message
    // box); else the call's result.
    int Merge(QString* errorText);
    // The texts of the request wizard pages; see the description of each.
    void GetDescription(QString& subscriberText, QString& linkedText);

    // The subscriber placeholders; nothing unless the last call succeeded.
    void SetTags(CSmartTag& tags) const;
    void SetTagsNoPin(CStrReplacer& replacer) const;
    // Replaces every occurrence of each tag in the text by its value, tag by tag.
    void AddTags(QString& text) const;

    // Rows of the subscriber history list: the space, the RA and then the
    // profile's attributes (label, storage column).
    std::vector<SubscriberRowLabel> FillLabels() const;
    // One text per row of FillLabels in its order; nothing for a row left as it is.
    std::vector<std::optional<QString>> FillValues() const;

    int GetVspaceId() const { return m_vspaceId; }
    int GetRaId() const { return m_raId; }
    int GetClientVspaceId() const { return Out<"vspaceId">(); }
    int GetClientRaId() const { return Out<"raId">(); }
    // The subscriber this one is linked to; 0 when none.
    int GetLinkedId() const { return Out<"parentId">(); }
    int GetProfileId() const { return Out<"profileId">(); }
    void SetProfileId(int profileId) { Out<"profileId">() = profileId; }
    void SetLinkedId(int linkedId) { Out<"parentId">() = linkedId; }
    const char16_t* GetName() const { return Text<"displayName">(); }
    const char16_t* GetValueText() const { return Text<"attrValues">(); }
    // Column 101 to 105; null for another column.
    const CDynBuff* GetBinary(int column) const { return BytesAt<"column101", 5>(column - 101); }
    const char16_t* GetPin() const { return Text<"authPin">(); }
    int GetStatus() const { return Out<"clientStatus">(); }

    // Set by the subscriber import run.
    void SetFailed(bool failed) { m_failed = failed; }
    // -1 when the import run marked the record as failed, else 0.
    int GetFailureCode() const { return m_failed ? -1 : 0; }
    // A required attribute without a value, or a choice that is not one of
    // its dictionary's values, fails with its message; true when every
    // attribute passes (also without a profile).
    bool Validate(QString& message) const;
    // When set (the text must outlive the record), "$(ClientPin)" takes it instead of the loaded PIN.
    void SetPinOverride(const char16_t* pin) { m_pinOverride = pin; }
    const char16_t* GetPinOverride() const { return m_pinOverride; }

private:
    bool NotReady() const;
    // Loads into the fields; the result of the call.
    int CallLoad(int id, uint8_t flag);
    // The attribute records sent to the server.
    QString AttributeText(bool onlyDisplayName) const;
    // The message of the first attribute that fails its check.
    std::optional<QString> CheckValues() const;
    // The message refusing the first text value the records cannot carry
    // (AttrValueRefusal: a separator would write other columns, a NUL cut
    // the text); values from an import or an external system come here too.
    std::optional<QString> RefusedText() const;
    // The binary attributes of columns 101 to 105 into the send slots.
    void FillBinarySend();
    // The placeholders and their values.
    std::vector<std::pair<QString, QString>> Tags(int lastType, bool withProfileValues, bool withPin) const;

    int m_vspaceId;
    int m_raId;
    uint8_t m_loadFlag;
    bool m_failed = false;
    bool m_createdWithoutPin = false;
    const char16_t* m_pinOverride = nullptr;
    QString m_uniqueNode, m_uniqueProfile;
    // The binary attributes sent by Create and Merge, columns 101 to 105.
    std::array<QByteArray, kBinaryColumns> m_binarySend;
};

class CUlvHistClient : public remote::CUlvRecord<brixfn::GetClientByHistID>, public CliAttrValueBase {
public:
    explicit CUlvHistClient(IBrixDocument& document);

    // After a success the profile is the cached one of output 5.
    void Load(int histId);
    bool Reload();

    int GetVspaceId() const { return Out<"vspaceId">(); }
    int GetRaId() const { return Out<"raId">(); }
    int GetProfileId() const { return Out<"profileId">(); }
    const char16_t* GetValueText() const { return Text<"attrValues">(); }
    // Column 101 to 105; null for another column.
    const CDynBuff* GetBinary(int column) const { return BytesAt<"column101", 5>(column - 101); }
    // The rows of CUlvClient::FillLabels for this version.
    std::vector<std::optional<QString>> FillValues() const;
};
