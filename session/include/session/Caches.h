// Caches of server objects: small facts many windows need (account and
// group types, hashes of certificates and CRLs, certificate policies),
// fetched once through a session and kept by identifier. A cache over its
// limit is emptied whole on the next miss; every cache is emptied when a
// session ends.
//
// Each server has its own caches: a session to another server never sees
// this server's objects. A record handed out is shared: it stays valid for
// its holder after the cache was emptied.
#pragma once

#include "remote/BrixTraits.h"
#include "remote/UlvRecord.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

// A certificate issuing policy as the server keeps it.
class CCertPolicy : public remote::CUlvRecord<brixfn::GetCertPolicyByID> {
public:
    explicit CCertPolicy(IBrixDocument& doc) : CUlvRecord(doc) {}
    // Fetches the policy; false when the remote call failed.
    bool Load(int id)
    {
        CUlvRecord::Load(id);
        return GetResult() == 0;
    }
    int GetClientProfileId() const { return Out<"clientProfileId">(); }
    int GetX509ProfileId() const { return Out<"x509ProfileId">(); }
    int GetCaId() const { return Out<"caId">(); }
    int GetCrlPolicyId() const { return Out<"crlPolicyId">(); }
    const char16_t* GetName() const { return Text<"name">(); }
    const char16_t* GetDescription() const { return Text<"description">(); }
};

// The identifier to value map of a cache with its limit: over the limit on
// a miss it is emptied whole. Thread-safe.
template <class Value>
class CRovCacheMap {
public:
    explicit CRovCacheMap(size_t limit) : m_limit(limit) {}
    std::optional<Value> Find(int id) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_map.find(id);
        if (it == m_map.end())
            return std::nullopt;
        return it->second;
    }
    // Before a fetch: empties the map when it holds more than the limit.
    void MakeRoom()
    {
        std::lock_guard lock(m_mutex);
        if (m_map.size() > m_limit)
            m_map.clear();
    }
    void Forget(int id)
    {
        std::lock_guard lock(m_mutex);
        m_map.erase(id);
    }
    void Store(int id, Value value)
    {
        std::lock_guard lock(m_mutex);
        m_map[id] = std::move(value);
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_map.clear();
    }
    size_t Size() const
    {
        std::lock_guard lock(m_mutex);
        return m_map.size();
    }

private:
    size_t m_limit;
    mutable std::mutex m_mutex;
    std::map<int, Value> m_map;
};

using IntFetch = int (*)(brixapi_t*, uint32_t, uint32_t, int, int*);
using HashFetch = int (*)(brixapi_t*, uint32_t, uint32_t, const char16_t*, char16_t**);

// Account or group type by identifier; -1 when it cannot be fetched.
template <IntFetch Fetch>
class CRovIntCache {
public:
    int Get(IBrixDocument& doc, int id);
    void Clear() { m_map.Clear(); }
    size_t Size() const { return m_map.Size(); }

private:
    CRovCacheMap<int> m_map{100};
};

// The hash of a CA certificate or a CRL; empty when it cannot be fetched.
template <HashFetch Fetch>
class CRovHashTemplate {
public:
    QString Get(IBrixDocument& doc, const int& id);
    void Clear() { m_map.Clear(); }
    size_t Size() const { return m_map.Size(); }

private:
    CRovCacheMap<QString> m_map{1000};
};

// Certificate hashes: by certificate, or (edition mode) by the token
// edition's certificate entry, which the server answers with the hash and
// the certificate's own identifier.
class CRovCacheCertHash {
public:
    // Edition mode replaces id with the certificate identifier the server
    // reported for the entry, on a hit as on a fetch.
    QString Get(IBrixDocument& doc, int& id, bool edition);
    void Clear();
    size_t Size(bool edition) const { return edition ? m_editions.Size() : m_certs.Size(); }

private:
    CRovCacheMap<QString> m_certs{1000};
    // Entry id to (hash, certificate id).
    CRovCacheMap<std::pair<QString, int>> m_editions{1000};
};

// Records by identifier, shared with their holders.
template <class Record, size_t Limit>
class CRovRecordCache {
public:
    std::shared_ptr<const Record> Get(IBrixDocument& doc, int id)
    {
        if (std::optional<std::shared_ptr<const Record>> hit = m_map.Find(id))
            return *hit;
        m_map.MakeRoom();
        auto record = std::make_shared<Record>(doc);
        if (!record->Load(id))
            return nullptr;
        m_map.Store(id, record);
        return record;
    }
    // Fetches the record again in place of the cached one (after a change on
    // the server): later Gets see the new record, holders of the old one keep
    // theirs. Null, and nothing cached, when it cannot be fetched.
    std::shared_ptr<const Record> Reload(IBrixDocument& doc, int id)
    {
        Forget(id);
        return Get(doc, id);
    }
    // The cached record or null; never fetches.
    std::shared_ptr<const Record> Find(int id) const { return m_map.Find(id).value_or(nullptr); }
    void Forget(int id) { m_map.Forget(id); }
    void Clear() { m_map.Clear(); }
    size_t Size() const { return m_map.Size(); }

private:
    CRovCacheMap<std::shared_ptr<const Record>> m_map{Limit};
};

using CRovCacheAccountType = CRovIntCache<brix_GetAccountType>;
using CRovCacheGroupType = CRovIntCache<brix_GetGroupType>;
using CRovCacheCaCertHash = CRovHashTemplate<brix_GetCaCertHash>;
using CRovCacheCrlHash = CRovHashTemplate<brix_GetCrlHash>;
using CRovCacheCertPolicy = CRovRecordCache<CCertPolicy, 100>;

struct CRovObjectCaches;

// The caches of one server.
struct CRovCaches {
    CRovCaches();
    CRovCacheAccountType accountType;
    CRovCacheGroupType groupType;
    CRovCacheCaCertHash caCertHash;
    CRovCacheCrlHash crlHash;
    CRovCacheCertHash certHash;
    CRovCacheCertPolicy certPolicy;
    // Subscriber profiles, token models and token policies.
    std::shared_ptr<CRovObjectCaches> objects;
    void Flush();
};

// The caches of a server (same key as its dictionaries), made on first use.
std::shared_ptr<CRovCaches> CachesFor(const QString& serverKey);
// Empties every server's caches (the end of any session, and the exit).
void FlushCaches();

// The hash text of a reply: every U+001F at its end cut off.
QString TrimHash(QStringView text);
