// The caches of a server's subscriber profiles, token models and token
// policies with their entries. Records are shared with their holders: a
// record stays valid while it is held, also after its cache was emptied.
#pragma once

#include "session/Caches.h"
#include "session/ClientProfile.h"
#include "session/TokenModel.h"
#include "session/TokenPolicy.h"

class CRovDoc;

using CRovCacheClientProfile = CRovRecordCache<CClientProfile, 100>;

class CRovCacheTokenModel : public CRovRecordCache<CTokenModel, 100> {
public:
    // With reload, a cached model of that identifier is fetched again.
    std::shared_ptr<const CTokenModel> Get(IBrixDocument& doc, int id, bool reload = false)
    {
        return reload ? Reload(doc, id) : CRovRecordCache::Get(doc, id);
    }
};

class CRovCacheTokenPolicy {
public:
    explicit CRovCacheTokenPolicy(CRovObjectCaches& caches) : m_caches(caches) {}
    // A policy that is not complete is handed out but not kept, so the next
    // call fetches it again.
    std::shared_ptr<const CTokenPolicy> Get(IBrixDocument& doc, int id);
    std::shared_ptr<const CTokenPolicy> Find(int id) const { return m_map.Find(id).value_or(nullptr); }
    void Clear() { m_map.Clear(); }
    size_t Size() const { return m_map.Size(); }

private:
    CRovObjectCaches& m_caches;
    CRovCacheMap<std::shared_ptr<const CTokenPolicy>> m_map{100};
};

struct CRovObjectCaches {
    CRovCacheClientProfile clientProfile;
    CRovCacheTokenModel tokenModel;
    CRovCacheTokenPolicy tokenPolicy{*this};
    CRovCacheTokenPolicyCert tokenPolicyCert;
    CRovCacheTokenPolicyObj tokenPolicyObj;
    CRovCacheTokenPolicyNumber tokenPolicyNumber;
    CRovCacheTokenPolicyLayout tokenPolicyLayout;
    void Flush();
};

// The object caches of the document's server.
CRovObjectCaches& ObjectCaches(const CRovDoc& doc);
