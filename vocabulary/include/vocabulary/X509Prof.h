// The X.509 profiles of the profile editor and the policy dialogs: each
// profile read once into its header values, rules, extension records with
// their names and critical flags, and the placeholder tags its forms offer.
#pragma once

#include "vocabulary/ProfileRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class IBrixDocument;

namespace vocabulary {

class XmlDocument;

// One parsed profile.
class X509Elem {
public:
    X509Elem() = default;
    X509Elem(const X509Elem&) = delete;
    X509Elem& operator=(const X509Elem&) = delete;
    virtual ~X509Elem() = default;

    // Empties every list, sets the key-usage bits to 0 and marks the element
    // stale; the texts and numbers stay.
    void Reset();

    int32_t m_iType = -1;
    int32_t m_iVersion = -1;
    QString m_strSignatureAlgorithm;
    QString m_strAlgorithm;
    int32_t m_iKeyLength = -1;
    QString m_strNamedCurve;
    QString m_strName;
    QString m_strDescription;
    std::vector<QString> m_tagNames;
    std::vector<CDlgRDN_DATA> m_rdnRules;
    std::vector<CExtDlgGN_DATA> m_sanRules;
    // One entry per recognised extension element; null for the elements
    // that carry no record (subjectAltName, privateKeyUsagePeriod, cRLNumber, ...).
    std::vector<std::unique_ptr<CExtDlgBase_DATA>> m_certExtensions, m_crlExtensions, m_crlEntryExtensions;
    std::vector<QString> m_certExtensionNames, m_crlExtensionNames, m_crlEntryExtensionNames;
    std::vector<uint8_t> m_certExtensionCritical, m_crlExtensionCritical, m_crlEntryExtensionCritical;
    int32_t m_iKeyUsageBits = 0;
    bool m_bStale = true;
};

class CRovX509Prof {
public:
    // What the server gives for a profile identifier.
    struct Fetched {
        QString xml;
        int32_t type = 0;
        QString name, description;
    };
    // The remote call; non-zero for a failure.
    using FetchCall = std::function<int(int32_t id, Fetched& out)>;

    CRovX509Prof() = default;
    CRovX509Prof(const CRovX509Prof&) = delete;
    CRovX509Prof& operator=(const CRovX509Prof&) = delete;
    virtual ~CRovX509Prof() = default;

    // Makes the element of the identifier current: a current element is
    // taken as it is, otherwise the profile is fetched and read (a failed
    // fetch is shown in an error box). A profile that reads only in part is
    // refused (false, GetLastError names the element) and its element stays
    // stale. xml receives the fetched text.
    bool Load(const FetchCall& fetch, int32_t id, QString& xml);
    // The element (owned by the store), null for an identifier not loaded.
    X509Elem* Get(int32_t id);
    // Copies of the n-th rule (from 1), null past the end.
    std::unique_ptr<CDlgRDN_DATA> GetRdn(int32_t id, int n) const;
    std::unique_ptr<CExtDlgGN_DATA> GetGeneralName(int32_t id, int n) const;
    // The element's placeholder tags; false for an identifier not loaded.
    bool FillTagList(int32_t id, std::vector<QString>& tags) const;
    void Invalidate(int32_t id);
    void Clear();
    // Reads a text into a caller's element (type 0); false with GetLastError when refused.
    bool ParseText(X509Elem& elem, const QString& xml);
    QString GetLastError() const { return m_strError; }

private:
    std::map<int32_t, std::unique_ptr<X509Elem>> m_elements;
    QString m_strError;
};

// The store of the process, emptied by the cache flush.
extern CRovX509Prof g_RovX509Prof;

// Load's fetch through the session's connection; the session outlives it.
CRovX509Prof::FetchCall X509ProfFetch(IBrixDocument& doc);

} // namespace vocabulary
