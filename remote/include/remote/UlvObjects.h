// Records of operator accounts and their attributes, account types, CAs, CRL
// policies, registration points, virtual spaces and X.509 profile types.
// Fields that only an accessor below names are read by the program; the
// others are kept and read by nobody.
#pragma once

#include "remote/UlvRecord.h"

#include <QString>

// Wraps remote "ByID" calls as typed records: the base's Load(id) frees the old text buffers,
// makes one call and stores its result, and the getters then read the fields that call filled. A
// getter names its output as a template argument, so a name missing from the catalogue stops the
// build. Callers load first, check GetResult for 0 and only then read. One class here stands
// outside this pattern and creates objects instead of loading them.
class CUlvAccount : public remote::CUlvRecord<brixfn::GetAccountByID> {
public:
    // The record keeps a pointer to the document and asks it for handles at every Load, so the
    // document must outlive the record.
    explicit CUlvAccount(IBrixDocument& document) : CUlvRecord(document) {}
    // Load frees only buffers and does not reset numbers. If Load(7) succeeds and Load(8) fails,
    // GetId gives 8 while this can still give the value of 7, unless the call overwrote it.
    int GetAccountTypeID() const { return Out<"accountType">(); }
    int GetVspaceId() const { return Out<"vspaceId">(); }
    // 0 when the account has no registration point.
    int GetRaId() const { return Out<"raId">(); }
    // The text belongs to the record, and the next Load frees its buffer; copy it to keep it
    // longer.
    const char16_t* GetName() const { return Text<"accountName">(); }
    const char16_t* GetIdentifier() const { return Text<"accountIdText">(); }
};

class CUlvAccountType : public remote::CUlvRecord<brixfn::GetAccountTypeByID> {
public:
    // With no document behind it the source returns these same three handles at every Load.
    // Contexts renewed by a reconnect do not reach this record; make a new one then.
    CUlvAccountType(brixapi_t* connection, uint32_t userContext, uint32_t sessionContext)
        : CUlvRecord(BrixSource(connection, userContext, sessionContext))
    {
    }
    const char16_t* GetName() const { return Text<"name">(); }
};

class CUlvAccountAttrType : public remote::CUlvRecord<brixfn::GetAccountAttrTypeByID> {
public:
    static constexpr int kOnce = 3;    // an account carries the attribute at most once
    static constexpr int kAnyNumber = 4;

    // Three handles need an explicit BrixSource to form the base's single argument, whereas a
    // document converts to one implicitly.
    CUlvAccountAttrType(brixapi_t* connection, uint32_t userContext, uint32_t sessionContext)
        : CUlvRecord(BrixSource(connection, userContext, sessionContext))
    {
    }
    int GetOccurrence() const { return Out<"occurrence">(); }
    const char16_t* GetName() const { return Text<"name">(); }
};

// Creates attributes of one account; nothing is loaded.
class CUlvAccountAttr {
public:
    // Only stores its arguments; the server is not reached before Create.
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
    // Fixed for the object's life, so attributes of another account need another object.
    int m_accountId;
    // The same starting value as CUlvRecord::kNotLoaded, repeated because this class has no such
    // base. It keeps an object that has created nothing from reading as result 0.
    int m_result = 123;
};

class CUlvCa : public remote::CUlvRecord<brixfn::GetCaByID> {
public:
    explicit CUlvCa(IBrixDocument& document) : CUlvRecord(document) {}
    int GetVspaceId() const { return Out<"vspaceId">(); }
    int GetType() const { return Out<"caType">(); }
    int GetSerialType() const { return Out<"serialKind">(); }
    int GetProfileId() const { return Out<"profileId">(); }
    const char16_t* GetName() const { return Text<"name">(); }
    const char16_t* GetDescription() const { return Text<"description">(); }
    uint8_t GetOcspAllowed() const { return Out<"ocspAllowed">(); }
    uint8_t GetKeyUniqueness() const { return Out<"keyUniqueness">(); }
    const char16_t* GetInitialSerial() const { return Text<"initialSerial">(); }
    // Read through Text, so it arrives as characters and not as a bytes output with a length of
    // its own.
    const char16_t* GetAesKey() const { return Text<"aesKey">(); }
    const char16_t* GetAesIv() const { return Text<"aesIv">(); }
    int GetMaxSerialLength() const { return Out<"maxSerialLength">(); }
};

class CUlvCrlPol : public remote::CUlvRecord<brixfn::GetCrlPolicyByID> {
public:
    explicit CUlvCrlPol(IBrixDocument& document) : CUlvRecord(document) {}
    int GetCaId() const { return Out<"caId">(); }
    int GetFullProfileId() const { return Out<"fullProfileId">(); }
    int GetDeltaProfileId() const { return Out<"deltaProfileId">(); }
    const char16_t* GetName() const { return Text<"name">(); }
    const char16_t* GetDescription() const { return Text<"description">(); }
    int GetMode() const { return Out<"mode">(); }
    int GetRevocationReaction() const { return Out<"revocationReaction">(); }
    int GetDelay() const { return Out<"delay">(); }
    int GetEntryOrder() const { return Out<"entryOrder">(); }
    int GetFullValidity() const { return Out<"fullValidity">(); }
    int GetDeltaValidity() const { return Out<"deltaValidity">(); }
    int GetFullGenMode() const { return Out<"fullGenMode">(); }
    int GetFullGenPeriod() const { return Out<"fullGenPeriod">(); }
    const char16_t* GetFullGenSchedule() const { return Text<"fullGenSchedule">(); }
    int GetDeltaGenMode() const { return Out<"deltaGenMode">(); }
    int GetDeltaGenPeriod() const { return Out<"deltaGenPeriod">(); }
    const char16_t* GetDeltaGenSchedule() const { return Text<"deltaGenSchedule">(); }
    uint8_t GetPublishAllowed() const { return Out<"publishAllowed">(); }
};

class CUlvRa : public remote::CUlvRecord<brixfn::GetRAByID> {
public:
    CUlvRa(brixapi_t* connection, uint32_t userContext, uint32_t sessionContext)
        : CUlvRecord(BrixSource(connection, userContext, sessionContext))
    {
    }
    int GetType() const { return Out<"raType">(); }
    // The same field as GetText(1): field 1 becomes index 0, counted from the output "name", and
    // field 27 becomes index 26, the last. Fields 0 and 28 give null. The 27 texts must stay
    // adjacent in the catalogue, since an output inserted among them would shift the later
    // numbers.
    const char16_t* GetName() const { return Text<"name">(); }
    // Text field 1 to 27 in their fixed order, the name to the additional
    // information; null for another number.
    const char16_t* GetText(int field) const { return TextAt<"name", 27>(field - 1); }
    // The permitted requests mask.
    int GetFlags() const { return Out<"permittedRequests">(); }
};

// Like every record it cannot be copied, so pass it by reference or hold it through a pointer.
class CUlvVspace : public remote::CUlvRecord<brixfn::GetVspaceByID> {
public:
    explicit CUlvVspace(IBrixDocument& document) : CUlvRecord(document) {}
    const char16_t* GetName() const { return Text<"name">(); }
    const char16_t* GetDescription() const { return Text<"description">(); }
    const char16_t* GetCountry() const { return Text<"country">(); }
    const char16_t* GetOrganization() const { return Text<"organization">(); }
    const char16_t* GetOrganizationalUnit() const { return Text<"organizationalUnit">(); }
    // The operating period, seconds since 1970 (UTC); 0 leaves that end open.
    int64_t GetValidFrom() const { return Out<"validFrom">(); }
    // Also 0 before the first load, which would read as an open end; check GetResult before
    // judging the period.
    int64_t GetValidTo() const { return Out<"validTo">(); }
    uint8_t GetBuiltIn() const { return Out<"builtIn">(); }
    int GetStatus() const { return Out<"status">(); }
};

class CUlvX509ProfType : public remote::CUlvRecord<brixfn::GetX509ProfTypeByID> {
public:
    CUlvX509ProfType(brixapi_t* connection, uint32_t userContext, uint32_t sessionContext)
        : CUlvRecord(BrixSource(connection, userContext, sessionContext))
    {
    }
    // Keep the full 64 bits; it is 0 until a load fills it.
    int64_t GetCreated() const { return Out<"created">(); }
    const char16_t* GetName() const { return Text<"name">(); }
    const char16_t* GetDescription() const { return Text<"description">(); }
};
