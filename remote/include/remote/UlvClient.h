// Subscriber records: the current subscriber (CUlvClient) and one historical
// version of it (CUlvHistClient). The attribute value text and the five
// binary attributes of storage columns 101 to 105 are fields like the others.
#pragma once

#include "remote/UlvRecord.h"

#include <QString>

class CUlvClient : public remote::CUlvRecord<brixfn::GetClientByID> {
public:
    // Storage columns of the binary attributes, outputs 8 to 12.
    static constexpr int kFirstBinaryColumn = 101;
    static constexpr int kBinaryColumns = 5;

    // Most users pass 0, 0 and 1 and only load.
    CUlvClient(IBrixDocument& document, int vspaceId, int raId, uint8_t loadFlag);

    // The byte input of the load is 1 when the load flag is 1, else 0; the
    // result is 1 while the call runs.
    void Load(int id);
    // Loads the subscriber of a node name and profile name; the same two
    // texts as last time (in any letter case) call nothing.
    void LoadByUnique(const QString& nodeName, const QString& profileName);

    int GetVspaceId() const { return m_vspaceId; }
    int GetRaId() const { return m_raId; }
    int GetClientVspaceId() const { return Out<1>(); }
    int GetClientRaId() const { return Out<2>(); }
    // The subscriber this one is linked to; 0 when none.
    int GetLinkedId() const { return Out<3>(); }
    int GetProfileId() const { return Out<4>(); }
    const char16_t* GetName() const { return Text<6>(); }
    const char16_t* GetValueText() const { return Text<7>(); }
    // Column 101 to 105; null for another column.
    const CDynBuff* GetBinary(int column) const { return BytesAt<8, 5>(column - 101); }
    const char16_t* GetPin() const { return Text<13>(); }
    int GetStatus() const { return Out<14>(); }

    // Set by the subscriber import run.
    void SetFailed(bool failed) { m_failed = failed; }
    // -1 when the import run marked the record as failed, else 0.
    int GetFailureCode() const { return m_failed ? -1 : 0; }
    bool Validate(QString& /*message*/) const { return true; }
    // When set (the text must outlive the record), "$(ClientPin)" takes it instead of the loaded PIN.
    void SetPinOverride(const char16_t* pin) { m_pinOverride = pin; }
    const char16_t* GetPinOverride() const { return m_pinOverride; }

private:
    int m_vspaceId;
    int m_raId;
    uint8_t m_loadFlag;
    bool m_failed = false;
    const char16_t* m_pinOverride = nullptr;
    QString m_uniqueNode, m_uniqueProfile;
};

class CUlvHistClient : public remote::CUlvRecord<brixfn::GetClientByHistID> {
public:
    explicit CUlvHistClient(IBrixDocument& document);

    int GetVspaceId() const { return Out<2>(); }
    int GetRaId() const { return Out<3>(); }
    int GetProfileId() const { return Out<5>(); }
    const char16_t* GetValueText() const { return Text<7>(); }
    // Column 101 to 105; null for another column.
    const CDynBuff* GetBinary(int column) const { return BytesAt<8, 5>(column - 101); }
};
