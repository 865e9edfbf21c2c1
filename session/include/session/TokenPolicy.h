// Token personalization policies of a server and their entries: certificate
// configurations, additional objects, number generators and card graphics.
#pragma once

#include "session/Caches.h"

#include "remote/BrixTraits.h"
#include "remote/UlvRecord.h"
#include "vocabulary/IdReqInterface.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class CSmartTag;
class CRovDictionaries;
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

// A request builder of the personalization run is bound to the entry it serves.
class CTokenCert : public remote::CUlvRecord<brixfn::GetTokenPolicyCert>, public vocabulary::ITokenCertEntry {
public:
    explicit CTokenCert(IBrixDocument& doc) : CUlvRecord(doc) {}
    // The entry and the name of its CA; false when either cannot be fetched.
    bool Load(int id);
    int GetTokenPolicyId() const { return Out<"tokenPolicyId">(); }
    int GetCaId() const { return Out<"caId">(); }
    int GetCertPolicyId() const override { return Out<"certPolicyId">(); }
    int GetHandleId() const { return Out<"handleId">(); }
    int GetKeyGenKind() const { return Out<"keyGenKind">(); }
    bool NeedsProofOfPossession() const { return Out<"proofOfPossession">() == 1; }
    int GetKeyValidity() const { return Out<"keyValidity">(); }
    int GetKeyUsage() const { return Out<"keyUsage">(); }
    int GetCertValidity() const { return Out<"certValidity">(); }
    QString GetPkcs11Label() const { return Str(Text<"pkcs11Label">()); }
    QString GetPkcs11Id() const { return Str(Text<"pkcs11Id">()); }
    int GetCspKeyType() const { return Out<"cspKeyType">(); }
    QString GetCspContainer() const { return Str(Text<"cspContainer">()); }
    const QString& GetCaName() const override { return m_caName; }

private:
    static QString Str(const char16_t* t) { return t ? QString::fromUtf16(t) : QString(); }
    static QByteArray Bytes(const CDynBuff& b)
    {
        return b.GetSize() > 0 ? QByteArray(reinterpret_cast<const char*>(b.GetBytes()), b.GetSize()) : QByteArray();
    }
    QString m_caName;
};

class CTokenObj : public CTokenEntry<brixfn::GetTokenPolicyObject> {
public:
    explicit CTokenObj(IBrixDocument& doc) : CTokenEntry(doc) {}
    int GetTokenPolicyId() const { return Out<"tokenPolicyId">(); }
    int GetObjectType() const { return Out<"objectType">(); }
    int GetAclClass() const { return Out<"aclClass">(); }
    int GetHandleId() const { return Out<"handleId">(); }
    QString GetLabel() const { return Text<"label">() ? QString::fromUtf16(Text<"label">()) : QString(); }
    const CDynBuff& GetValue() const { return Out<"value">().buffer; }
};

class CTokenNumber : public CTokenEntry<brixfn::GetTokenPolicyNumber> {
public:
    explicit CTokenNumber(IBrixDocument& doc) : CTokenEntry(doc) {}
    int GetTokenPolicyId() const { return Out<"tokenPolicyId">(); }
    int GetNumberId() const { return Out<"numberId">(); }
    QString GetTag() const { return Text<"tag">() ? QString::fromUtf16(Text<"tag">()) : QString(); }
};

class CTokenLayout : public CTokenEntry<brixfn::GetTokenPolicyLayout> {
public:
    explicit CTokenLayout(IBrixDocument& doc) : CTokenEntry(doc) {}
    int GetTokenPolicyId() const { return Out<"tokenPolicyId">(); }
    int GetPrinterType() const { return Out<"printerType">(); }
    const CDynBuff& GetFront() const { return Out<"frontLayout">().buffer; }
    const CDynBuff& GetBack() const { return Out<"backLayout">().buffer; }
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

    int GetVspaceId() const { return Out<"vspaceId">(); }
    QString GetGuid() const { return Str(Text<"guid">()); }
    int GetClientProfileId() const { return Out<"clientProfileId">(); }
    int64_t GetCreated() const { return Out<"created">(); }
    int64_t GetAccepted() const { return Out<"accepted">(); }
    QString GetName() const { return Str(Text<"name">()); }
    QString GetDescription() const { return Str(Text<"description">()); }
    bool IsBuiltIn() const { return Out<"builtIn">() == 1; }
    int GetDefaultCertHandle() const { return Out<"defaultCertHandle">(); }
    int GetTokenValidity() const { return Out<"tokenValidity">(); }
    QString GetTokenIdPattern() const { return Str(Text<"tokenIdPattern">()); }
    bool PrintsPinEnvelope() const { return Out<"printPinEnvelope">() == 1; }
    int GetLabelCopies() const { return Out<"labelCopies">(); }
    int GetDocCopies() const { return Out<"docCopies">(); }
    // The document templates as stored.
    QByteArray GetPinEnvelopeTemplate() const { return Bytes(Out<"pinEnvelopeTemplate">().buffer); }
    QByteArray GetLabelTemplate() const { return Bytes(Out<"labelTemplate">().buffer); }
    QByteArray GetDocTemplate() const { return Bytes(Out<"docTemplate">().buffer); }
    bool IsSinglePersonalization() const { return Out<"singlePersonalization">() == 1; }
    bool IsStockOnly() const { return Out<"stockCardsOnly">() == 1; }
    int GetMaxRemoteUnblocks() const { return Out<"maxRemoteUnblocks">(); }
    int GetMaxErrors() const { return Out<"maxErrors">(); }
    // The code e-mail texts FROM, TO, CC, BCC, subject, body (k from 0).
    QString GetMailText(int k) const { return Str(TextAt<"mailFrom", 6>(k)); }
    bool MailsCodes() const { return Out<"mailCodes">() == 1; }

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
    // Appends the description of the policy and of its entries still cached;
    // names come from the server's dictionaries. True.
    bool GetInfoText(QString& text, const CRovDictionaries& dicts, const CRovObjectCaches& caches) const;

private:
    static QString Str(const char16_t* t) { return t ? QString::fromUtf16(t) : QString(); }
    static QByteArray Bytes(const CDynBuff& b)
    {
        return b.GetSize() > 0 ? QByteArray(reinterpret_cast<const char*>(b.GetBytes()), b.GetSize()) : QByteArray();
    }
    bool LoadCertPolicies();

    bool m_complete = false;
    std::vector<int> m_certIds, m_objIds, m_numberIds, m_layoutIds, m_certPolicyIds;
    QStringList m_certPolicyNames;
    // The layouts as loaded with the policy: they stay with it whatever the cache does.
    std::vector<std::shared_ptr<const CTokenLayout>> m_layouts;
};
