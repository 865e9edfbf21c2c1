// Token personalization policies of a server and their entries: certificate
// configurations, additional objects, number generators and card graphics.
#pragma once

#include "session/Caches.h"

#include "remote/BrixTraits.h"
#include "remote/UlvRecord.h"

#include <QString>

#include <memory>
#include <vector>

class CSmartTag;
struct CRovObjectCaches;

// An entry of a policy: one remote call, true when it succeeded.
template <class F>
class CTokenEntry : public remote::CUlvRecord<F> {
public:
    bool Load(int id)
    {
        remote::CUlvRecord<F>::Load(id);
        return this->GetResult() == 0;
    }

protected:
    explicit CTokenEntry(IBrixDocument& doc) : remote::CUlvRecord<F>(doc) {}
};

class CTokenCert : public remote::CUlvRecord<brixfn::GetTokenPolicyCert> {
public:
    explicit CTokenCert(IBrixDocument& doc) : CUlvRecord(doc) {}
    // The entry and the name of its CA; false when either cannot be fetched.
    bool Load(int id);
    int GetTokenPolicyId() const { return Out<1>(); }
    int GetCaId() const { return Out<2>(); }
    int GetCertPolicyId() const { return Out<3>(); }
    int GetHandleId() const { return Out<4>(); }
    int GetKeyGenKind() const { return Out<6>(); }
    bool NeedsProofOfPossession() const { return Out<7>() == 1; }
    int GetKeyValidity() const { return Out<8>(); }
    int GetKeyUsage() const { return Out<9>(); }
    int GetCertValidity() const { return Out<10>(); }
    QString GetPkcs11Label() const { return Str(Text<11>()); }
    QString GetPkcs11Id() const { return Str(Text<12>()); }
    int GetCspKeyType() const { return Out<13>(); }
    QString GetCspContainer() const { return Str(Text<14>()); }
    const QString& GetCaName() const { return m_caName; }

private:
    static QString Str(const char16_t* t) { return t ? QString::fromUtf16(t) : QString(); }
    QString m_caName;
};

class CTokenObj : public CTokenEntry<brixfn::GetTokenPolicyObject> {
public:
    explicit CTokenObj(IBrixDocument& doc) : CTokenEntry(doc) {}
    int GetTokenPolicyId() const { return Out<1>(); }
    int GetObjectType() const { return Out<2>(); }
    int GetAclClass() const { return Out<3>(); }
    int GetHandleId() const { return Out<4>(); }
    QString GetLabel() const { return Text<6>() ? QString::fromUtf16(Text<6>()) : QString(); }
    const CDynBuff& GetValue() const { return Out<7>().buffer; }
};

class CTokenNumber : public CTokenEntry<brixfn::GetTokenPolicyNumber> {
public:
    explicit CTokenNumber(IBrixDocument& doc) : CTokenEntry(doc) {}
    int GetTokenPolicyId() const { return Out<1>(); }
    int GetNumberId() const { return Out<2>(); }
    QString GetTag() const { return Text<4>() ? QString::fromUtf16(Text<4>()) : QString(); }
};

class CTokenLayout : public CTokenEntry<brixfn::GetTokenPolicyLayout> {
public:
    explicit CTokenLayout(IBrixDocument& doc) : CTokenEntry(doc) {}
    int GetTokenPolicyId() const { return Out<1>(); }
    int GetPrinterType() const { return Out<2>(); }
    const CDynBuff& GetFront() const { return Out<4>().buffer; }
    const CDynBuff& GetBack() const { return Out<5>().buffer; }
};

// The entries of one kind by identifier; IdFn lists a policy's entries of that kind.
template <class Record, class IdFn>
class CRovEntryCache : public CRovRecordCache<Record, 100> {
public:
    // Fetches the policy's entry identifiers (big-endian 32-bit words) and,
    // unless idsOnly, loads each entry. The list holds the identifiers read
    // up to a failure; false when the list or an entry could not be fetched
    // (on a failed list call the list is left as it was).
    bool LoadIds(IBrixDocument& doc, int policyId, std::vector<int>& ids, bool idsOnly = false);
};

using CRovCacheTokenPolicyCert = CRovEntryCache<CTokenCert, brixfn::GetTokenPolicyCertID>;
using CRovCacheTokenPolicyObj = CRovEntryCache<CTokenObj, brixfn::GetTokenPolicyObjID>;
using CRovCacheTokenPolicyNumber = CRovEntryCache<CTokenNumber, brixfn::GetTokenPolicyNumberID>;
using CRovCacheTokenPolicyLayout = CRovEntryCache<CTokenLayout, brixfn::GetTokenPolicyLayoutID>;

class CTokenPolicy : public remote::CUlvRecord<brixfn::GetTokenPolicyByID> {
public:
    explicit CTokenPolicy(IBrixDocument& doc) : CUlvRecord(doc) {}
    // The policy, its entries (into the entry caches) and its certificate
    // policies; false only when the policy itself cannot be fetched. A
    // policy whose entries or certificate policies failed is not complete.
    bool Load(int id, CRovObjectCaches& caches);
    bool IsComplete() const { return m_complete; }

    int GetVspaceId() const { return Out<1>(); }
    QString GetGuid() const { return Str(Text<2>()); }
    int GetClientProfileId() const { return Out<3>(); }
    int64_t GetCreated() const { return Out<4>(); }
    int64_t GetAccepted() const { return Out<5>(); }
    QString GetName() const { return Str(Text<6>()); }
    QString GetDescription() const { return Str(Text<7>()); }
    bool IsBuiltIn() const { return Out<8>() == 1; }
    int GetDefaultCertHandle() const { return Out<11>(); }
    int GetTokenValidity() const { return Out<12>(); }
    QString GetTokenIdPattern() const { return Str(Text<13>()); }
    bool PrintsPinEnvelope() const { return Out<15>() == 1; }
    int GetLabelCopies() const { return Out<17>(); }
    int GetDocCopies() const { return Out<19>(); }
    bool IsSinglePersonalization() const { return Out<21>() == 1; }
    bool IsStockOnly() const { return Out<22>() == 1; }
    int GetMaxRemoteUnblocks() const { return Out<27>(); }
    int GetMaxErrors() const { return Out<28>(); }
    // The code e-mail texts FROM, TO, CC, BCC, subject, body (k from 0).
    QString GetMailText(int k) const { return Str(TextAt<34, 6>(k)); }

    const std::vector<int>& GetCertIds() const { return m_certIds; }
    const std::vector<int>& GetObjectIds() const { return m_objIds; }
    const std::vector<int>& GetNumberIds() const { return m_numberIds; }
    const std::vector<int>& GetLayoutIds() const { return m_layoutIds; }
    const std::vector<int>& GetCertPolicyIds() const { return m_certPolicyIds; }
    const QStringList& GetCertPolicyNames() const { return m_certPolicyNames; }

    // The layout entry for the card printer type (first in server order), or null.
    std::shared_ptr<const CTokenLayout> FindLayout(int printerType) const;
    // Whether the layout for the printer type has a front and a back; false when none.
    bool GetLayoutSides(int printerType, bool& front, bool& back) const;
    bool HasLayouts() const { return !m_layoutIds.empty(); }
    bool HasTokenContents() const { return !m_certIds.empty() || !m_objIds.empty(); }
    // "$(TokenPolicyID)", "$(TokenPolicyName)", "$(TokenPolicyValidTime)".
    void SetTags(CSmartTag& tags) const;

private:
    static QString Str(const char16_t* t) { return t ? QString::fromUtf16(t) : QString(); }
    bool LoadCertPolicies();

    bool m_complete = false;
    std::vector<int> m_certIds, m_objIds, m_numberIds, m_layoutIds, m_certPolicyIds;
    QStringList m_certPolicyNames;
    // The layouts as loaded with the policy: they stay with it whatever the cache does.
    std::vector<std::shared_ptr<const CTokenLayout>> m_layouts;
};
