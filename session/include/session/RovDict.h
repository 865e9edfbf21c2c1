// Server dictionaries: the small code lists of a server (statuses,
// privileges, types, reasons...), each an identifier-to-name list in the
// server's order. A set of them belongs to one server: sessions to the
// same server share it, a session to another server has its own. A worker
// loads the set after a login; a dictionary whose list call failed stays
// empty and is loaded again when the next session to that server opens.
//
// Reading: an operation on a dictionary that is not loaded first waits
// while the set's worker runs (the window thread keeps handling its events
// meanwhile), then reads what there is. The maps of a loaded dictionary are
// never written again.
#pragma once

#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"

#include "core/ListText.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QComboBox;
class QListWidget;
class QTreeWidget;
class CRovDictionaries;

using DictListFn = int (*)(brixapi_t*, uint32_t, uint32_t, char16_t**);

class CRovDictBase {
public:
    virtual ~CRovDictBase() = default;

    // Fetches and parses the list through the document; 1 when loaded (now
    // or before), 0 when the list call failed. Run by the loader only.
    int Load(IBrixDocument* doc);
    // Turns a list text into the maps.
    virtual bool Parse(QString& text);

    bool IsLoaded() const { return m_loaded.load(std::memory_order_acquire); }
    QString GetName(int id) const;
    void GetStartPosition(int& position) const { position = 0; }
    // The entry at the position (the second name in a dictionary that has
    // them); the position advances also when it fails.
    bool GetNext(int& position, int& id, QString& text) const;
    // Replaces the combo box's items; the first item (data -1) when given,
    // the identifier to select when present.
    bool FillCombo(QComboBox* combo, int select = -1, const QString* firstItem = nullptr) const;
    // Replaces the items of a list view: text and identifier (item data).
    bool FillList(QTreeWidget* list) const;
    bool GetIds(std::vector<int>& ids) const;
    const char* RemoteName() const { return m_remoteName; }

protected:
    CRovDictBase(CRovDictionaries* owner, bool secondName, const char* remoteName)
        : m_owner(owner), m_secondName(secondName), m_remoteName(remoteName)
    {
    }
    CRovDictBase(const CRovDictBase& other);
    CRovDictBase& operator=(const CRovDictBase& other);
    virtual int CallList(const BrixHandles& h, CDynBuff& text) = 0;
    // Waits for the loader while not loaded; true when the maps may be read.
    bool WaitLoaded() const;
    // Fills a combo with the entries the filter lets through.
    template <class Filter>
    bool FillFiltered(QComboBox* combo, Filter keep, int select = -1, const QString* firstItem = nullptr) const;

    CRovDictionaries* m_owner;
    IdNameMap m_names;
    IdOrderMap m_order;
    IdNameMap m_secondNames;
    bool m_parsed = false;
    std::atomic<bool> m_loaded{false};
    bool m_secondName;
    const char* m_remoteName;
};

template <DictListFn Fn, int SecondName>
class CRovDictTemplate : public CRovDictBase {
public:
    CRovDictTemplate(CRovDictionaries* owner, const char* remoteName)
        : CRovDictBase(owner, SecondName != 0, remoteName)
    {
    }

protected:
    int CallList(const BrixHandles& h, CDynBuff& text) override
    {
        return Fn(h.connection, h.userContext, h.sessionContext, reinterpret_cast<char16_t**>(text.GetDataRef()));
    }
};

// The privilege lists of the three account families.
int PrivListRaOper(brixapi_t* api, uint32_t user, uint32_t sess, char16_t** text);
int PrivListOperator(brixapi_t* api, uint32_t user, uint32_t sess, char16_t** text);
int PrivListClient(brixapi_t* api, uint32_t user, uint32_t sess, char16_t** text);

#define TARNEL_DICT(Name, Fn, Second, Remote)                                                      \
    class Name : public CRovDictTemplate<Fn, Second> {                                             \
    public:                                                                                        \
        explicit Name(CRovDictionaries* owner) : CRovDictTemplate<Fn, Second>(owner, Remote) {}    \
        using CRovDictTemplate<Fn, Second>::FillCombo;

TARNEL_DICT(CRovStatus, brix_StatusList, 1, "StatusList") };
TARNEL_DICT(CRovPrivRaOper, PrivListRaOper, 0, "PrivList") };
TARNEL_DICT(CRovPrivOperator, PrivListOperator, 0, "PrivList") };
TARNEL_DICT(CRovPrivClient, PrivListClient, 0, "PrivList") };
TARNEL_DICT(CRovCaTypes, brix_CaTypesList, 0, "CaTypesList") };
TARNEL_DICT(CRovProfTypes, brix_ProfTypesList, 0, "ProfTypesList") };
TARNEL_DICT(CRovProfFormats, brix_ProfFormatsList, 0, "ProfFormatsList") };
TARNEL_DICT(CRovAccountTypes, brix_AccountTypesList, 0, "AccountTypesList") };
TARNEL_DICT(CRovHic, brix_HoldCodeList, 0, "HoldCodeList") };
TARNEL_DICT(CRovCrlPubType, brix_CrlPublishTypeList, 0, "CrlPublishTypeList") };
TARNEL_DICT(CRovCrlReason, brix_CrlReasonList, 0, "CrlReasonList") };
TARNEL_DICT(CRovRevReason, brix_RevReasonList, 0, "RevReasonList")
    // Never reasons 8 and 10; reason 2 only for a CA certificate.
    bool FillReasonCombo(bool caCertificate, QComboBox* combo) const;
};
TARNEL_DICT(CRovCrlMode, brix_CrlModeList, 0, "CrlModeList") };
TARNEL_DICT(CRovCrlSort, brix_CrlSortList, 0, "CrlSortList") };
TARNEL_DICT(CRovObjectType, brix_TokenObjectType, 0, "TokenObjectType") };
TARNEL_DICT(CRovACLType, brix_TokenObjectClass, 0, "TokenObjectClass") };
TARNEL_DICT(CRovDocFormat, brix_DocFormatList, 0, "DocFormatList") };
TARNEL_DICT(CRovDocType, brix_DocTypeList, 0, "DocTypeList") };
TARNEL_DICT(CRovRaType, brix_RaTypeList, 0, "RATypesList") };
TARNEL_DICT(CRovCertPublish, brix_CertPublishList, 0, "CertPublishList") };
TARNEL_DICT(CRovTokenDist, brix_TokenDistList, 0, "TokenDistList")
    // The distribution statuses that may follow the current one.
    bool FillNextStatusCombo(QComboBox* combo, int current, bool raOperator) const;
    // The identifiers FillNextStatusCombo shows, in ascending order.
    static std::vector<int> NextStatuses(int current, bool raOperator);
};
TARNEL_DICT(CRovTokenApi, brix_TokenApiList, 0, "TokenApiList") };
TARNEL_DICT(CRovTokenMifareType, brix_TokenMifareTypeList, 0, "TokenMifareTypeList") };
TARNEL_DICT(CRovTokenPrinterType, brix_TokenPrinterTypeList, 0, "TokenPrinterTypeList") };
TARNEL_DICT(CRovTokenType, brix_TokenTypeList, 0, "TokenTypeList") };
TARNEL_DICT(CRovTokenGenTypes, brix_TokenGenTypeList, 0, "TokenGenTypeList") };
TARNEL_DICT(CRovCaSerialTypes, brix_CaSerialTypesList, 0, "CaSerialTypesList") };
TARNEL_DICT(CRovCaseType, brix_CaseTypeList, 0, "CaseTypeList")
    // Only 3, 4 and 5, or only 199 with the flag.
    bool FillCaseCombo(QComboBox* combo, bool inspector, int select, const QString* firstItem) const;
};
TARNEL_DICT(CRovCrlGenTypes, brix_CrlGenTypeList, 0, "CrlGenTypeList") };
TARNEL_DICT(CRovPubModeType, brix_PubModeTypeList, 0, "PubModeTypeList") };
TARNEL_DICT(CRovPubType, brix_PubTypeList, 0, "PubTypeList") };
TARNEL_DICT(CRovClientAttrType, brix_ClientAttrTypeList, 0, "ClientAttrTypeList") };
TARNEL_DICT(CRovClientProfileType, brix_ClientProfileTypeList, 0, "ClientProfileTypeList") };
TARNEL_DICT(CRovTokenRequestTypes, brix_TokenRequestTypesList, 0, "TokenRequestTypesList") };

#undef TARNEL_DICT

// The virtual token handles; the editors take copies and remove entries.
class CRovAHandle : public CRovDictTemplate<brix_TokenHandle, 0> {
public:
    explicit CRovAHandle(CRovDictionaries* owner) : CRovDictTemplate(owner, "TokenHandle") {}
    CRovAHandle(const CRovAHandle& other);
    CRovAHandle& operator=(const CRovAHandle& other);

    bool FillCombo(QComboBox* combo) const { return CRovDictBase::FillCombo(combo); }
    // One line per handle: name, suffix and, when the map holds a value
    // other than -1 for its position, that value.
    bool FillList(QListWidget* list, const QString& suffix, const std::map<int, int>* slotMap) const;
    // Removes the identifier and renumbers the positions that remain.
    bool RemoveId(int id);
    int GetCount() const { return static_cast<int>(m_names.size()); }
};

// The dictionaries of one server and their loader.
class CRovDictionaries {
public:
    CRovDictionaries();
    ~CRovDictionaries();
    CRovDictionaries(const CRovDictionaries&) = delete;
    CRovDictionaries& operator=(const CRovDictionaries&) = delete;

    CRovStatus status{this};
    CRovPrivRaOper privRaOper{this};
    CRovPrivOperator privOperator{this};
    CRovPrivClient privClient{this};
    CRovCaTypes caTypes{this};
    CRovProfTypes profTypes{this};
    CRovProfFormats profFormats{this};
    CRovAccountTypes accountTypes{this};
    CRovHic holdCodes{this};
    CRovCrlPubType crlPublishTypes{this};
    CRovCrlReason crlReasons{this};
    CRovRevReason revReasons{this};
    CRovCrlMode crlModes{this};
    CRovCrlSort crlSorts{this};
    CRovObjectType objectTypes{this};
    CRovACLType objectClasses{this};
    CRovAHandle tokenHandles{this};
    CRovDocFormat docFormats{this};
    CRovDocType docTypes{this};
    CRovRaType raTypes{this};
    CRovCertPublish certPublish{this};
    CRovTokenDist tokenDist{this};
    CRovTokenApi tokenApis{this};
    CRovTokenMifareType mifareTypes{this};
    CRovTokenPrinterType printerTypes{this};
    CRovTokenType tokenTypes{this};
    CRovTokenGenTypes tokenGenTypes{this};
    CRovCaSerialTypes caSerialTypes{this};
    CRovCaseType caseTypes{this};
    CRovCrlGenTypes crlGenTypes{this};
    CRovPubModeType pubModeTypes{this};
    CRovPubType pubTypes{this};
    CRovClientAttrType clientAttrTypes{this};
    CRovClientProfileType clientProfileTypes{this};
    CRovTokenRequestTypes tokenRequestTypes{this};

    // All 35 in the order they are loaded.
    std::vector<CRovDictBase*> All();
    bool AllLoaded();

    // Starts the worker that loads every dictionary not loaded yet through
    // the document (nothing when all are loaded or a worker runs). The
    // document must outlive the worker: it waits for it before it closes.
    bool StartLoader(IBrixDocument* doc);
    bool IsLoading() const;
    // Returns when the worker has ended; on the window thread its events
    // keep being handled meanwhile.
    void WaitForWorkers() const;

private:
    void Run(IBrixDocument* doc);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    bool m_loading = false;
    std::thread m_worker;
};

// The dictionaries of a server, made on first use; the key tells the server
// apart (host, port and pinned certificate).
std::shared_ptr<CRovDictionaries> DictionariesFor(const QString& serverKey);
// Forgets every server's dictionaries (tests).
void ResetDictionaries();
