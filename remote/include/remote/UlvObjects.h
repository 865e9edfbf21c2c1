// Records of operator accounts and their attributes, account types, CAs, CRL
// policies, registration points, virtual spaces and X.509 profile types.
// Fields that only an accessor below names are read by the program; the
// others are kept and read by nobody.
#pragma once

#include "remote/UlvRecord.h"

#include <QString>

class CUlvAccount : public remote::CUlvRecord<brixfn::GetAccountByID> {
public:
    explicit CUlvAccount(IBrixDocument& document) : CUlvRecord(document) {}
    int GetAccountTypeID() const { return Out<1>(); }
    int GetVspaceId() const { return Out<2>(); }
    // 0 when the account has no registration point.
    int GetRaId() const { return Out<3>(); }
    const char16_t* GetName() const { return Text<7>(); }
};

class CUlvAccountType : public remote::CUlvRecord<brixfn::GetAccountTypeByID> {
public:
    CUlvAccountType(brixapi_t* connection, uint32_t userContext, uint32_t sessionContext)
        : CUlvRecord(BrixSource(connection, userContext, sessionContext))
    {
    }
};

class CUlvAccountAttrType : public remote::CUlvRecord<brixfn::GetAccountAttrTypeByID> {
public:
    static constexpr int kOnce = 3;    // an account carries the attribute at most once
    static constexpr int kAnyNumber = 4;

    CUlvAccountAttrType(brixapi_t* connection, uint32_t userContext, uint32_t sessionContext)
        : CUlvRecord(BrixSource(connection, userContext, sessionContext))
    {
    }
    int GetOccurrence() const { return Out<2>(); }
    const char16_t* GetName() const { return Text<3>(); }
};

// Creates attributes of one account; nothing is loaded.
class CUlvAccountAttr {
public:
    CUlvAccountAttr(brixapi_t* connection, uint32_t userContext, uint32_t sessionContext, int accountId)
        : m_handles{connection, userContext, sessionContext}, m_accountId(accountId)
    {
    }
    virtual ~CUlvAccountAttr() = default;

    // Raises RovAPIException ("CreateAccountAttr" and the result) when the
    // server does not create it; the new identifier is not kept.
    void Create(int attrTypeId, const QString& value);
    int GetResult() const { return m_result; }

private:
    BrixHandles m_handles;
    int m_accountId;
    int m_result = 123;
};

class CUlvCa : public remote::CUlvRecord<brixfn::GetCaByID> {
public:
    explicit CUlvCa(IBrixDocument& document) : CUlvRecord(document) {}
    int GetVspaceId() const { return Out<1>(); }
    int GetType() const { return Out<3>(); }
    int GetSerialType() const { return Out<4>(); }
    int GetProfileId() const { return Out<5>(); }
    const char16_t* GetName() const { return Text<8>(); }
    const char16_t* GetDescription() const { return Text<9>(); }
    uint8_t GetOcspAllowed() const { return Out<10>(); }
    uint8_t GetKeyUniqueness() const { return Out<11>(); }
    const char16_t* GetInitialSerial() const { return Text<13>(); }
    const char16_t* GetAesKey() const { return Text<14>(); }
    const char16_t* GetAesIv() const { return Text<15>(); }
    int GetMaxSerialLength() const { return Out<16>(); }
};

class CUlvCrlPol : public remote::CUlvRecord<brixfn::GetCrlPolicyByID> {
public:
    explicit CUlvCrlPol(IBrixDocument& document) : CUlvRecord(document) {}
    int GetCaId() const { return Out<3>(); }
    int GetFullProfileId() const { return Out<4>(); }
    int GetDeltaProfileId() const { return Out<5>(); }
    const char16_t* GetName() const { return Text<8>(); }
    const char16_t* GetDescription() const { return Text<9>(); }
    int GetMode() const { return Out<10>(); }
    int GetRevocationReaction() const { return Out<11>(); }
    int GetDelay() const { return Out<12>(); }
    int GetEntryOrder() const { return Out<13>(); }
    int GetFullValidity() const { return Out<16>(); }
    int GetDeltaValidity() const { return Out<17>(); }
    int GetFullGenMode() const { return Out<20>(); }
    int GetFullGenPeriod() const { return Out<21>(); }
    const char16_t* GetFullGenSchedule() const { return Text<22>(); }
    int GetDeltaGenMode() const { return Out<23>(); }
    int GetDeltaGenPeriod() const { return Out<24>(); }
    const char16_t* GetDeltaGenSchedule() const { return Text<25>(); }
    uint8_t GetPublishAllowed() const { return Out<26>(); }
};

class CUlvRa : public remote::CUlvRecord<brixfn::GetRAByID> {
public:
    // The first of the 27 texts of a registration point, among the outputs.
    static constexpr std::size_t kFirstText = 5;

    CUlvRa(brixapi_t* connection, uint32_t userContext, uint32_t sessionContext)
        : CUlvRecord(BrixSource(connection, userContext, sessionContext))
    {
    }
    int GetType() const { return Out<1>(); }
    const char16_t* GetName() const { return Text<kFirstText>(); }
    // Text field 1 to 27 in their fixed order (1 is the name); null for another number.
    const char16_t* GetText(int field) const { return TextAt<kFirstText, 27>(field - 1); }
    // The permitted requests mask.
    int GetFlags() const { return Out<32>(); }
};

class CUlvVspace : public remote::CUlvRecord<brixfn::GetVspaceByID> {
public:
    explicit CUlvVspace(IBrixDocument& document) : CUlvRecord(document) {}
    const char16_t* GetName() const { return Text<2>(); }
    const char16_t* GetDescription() const { return Text<3>(); }
    const char16_t* GetCountry() const { return Text<4>(); }
    const char16_t* GetOrganization() const { return Text<5>(); }
    const char16_t* GetOrganizationalUnit() const { return Text<6>(); }
    uint8_t GetBuiltIn() const { return Out<9>(); }
    int GetStatus() const { return Out<12>(); }
};

class CUlvX509ProfType : public remote::CUlvRecord<brixfn::GetX509ProfTypeByID> {
public:
    CUlvX509ProfType(brixapi_t* connection, uint32_t userContext, uint32_t sessionContext)
        : CUlvRecord(BrixSource(connection, userContext, sessionContext))
    {
    }
    int64_t GetCreated() const { return Out<1>(); }
    const char16_t* GetName() const { return Text<2>(); }
    const char16_t* GetDescription() const { return Text<3>(); }
};
