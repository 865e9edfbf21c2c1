// The request-content builder of one certificate policy: its items from the
// policy's profile, their checks and library objects, the validity dates,
// the request's subject and extensions, and the printout tags.
#pragma once

#include "vocabulary/KypPtr.h"
#include "vocabulary/ProfileRecords.h"

#include "core/SmartTag.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class CStrReplacer;
class IBrixDocument;
class IReportSink;

namespace vocabulary {

class CRovXmlParseInterface;

// One element of a request: a subject RDN rule, a general-name rule, a subject
// directory attribute, the subjectSignatureType text or an extension record.
enum ReqItemKind : int32_t { ItemRdn = 0, ItemGeneralName = 1, ItemSda = 2, ItemQcStatement = 3, ItemExtension = 4 };
struct ReqItem {
    int32_t row = -1;  // the owner's list row, -1 for none
    std::variant<CDlgRDN_DATA, CExtDlgGN_DATA, CDlgSdA_DATA, QString, std::unique_ptr<CExtDlgBase_DATA>> value;
    int32_t Kind() const { return int32_t(value.index()); }
};

// The local time now; a test installs a fixed one.
class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() const = 0;
};
const IClock& SystemClock();

// What a request builder reads of a token policy's certificate entry.
class ITokenCertEntry {
public:
    virtual ~ITokenCertEntry() = default;
    virtual int GetCertPolicyId() const = 0;
    virtual const QString& GetCaName() const = 0;
};

// The rows of the owner's list control that show the items.
class IReqItemRows {
public:
    virtual ~IReqItemRows() = default;
    // The value column of the row.
    virtual void SetValueText(int row, const QString& text) = 0;
    // 0 when the row's value passes its check, 1 when it does not.
    virtual void SetRowImage(int row, int image) = 0;
};

class IdReqInterface {
public:
    // The remote call that gives a policy's certificate and key periods (seconds).
    using PeriodsCall = std::function<int(int32_t policyId, int32_t* certPeriod, int32_t* keyPeriod)>;

    explicit IdReqInterface(const IClock& clock = SystemClock());
    virtual ~IdReqInterface() = default;

    // Reads the periods; the certificate period is cut to the key period. A
    // failed call leaves both 0 and returns false, so no request is made
    // with an empty validity.
    bool LoadPolicyPeriods(const PeriodsCall& call);
    // The remote call that gives a policy's publication number (not used)
    // and its key-archiving byte.
    using PublishCall = std::function<int(int32_t policyId, int32_t* number, uint8_t* archive)>;
    // Stores the archiving byte; false (and m_bArchive unchanged) when the call fails.
    bool LoadPublishAndArchive(const PublishCall& call);
    // The two above through the session's connection; false without a session.
    bool LoadPolicyPeriods();
    bool LoadPublishAndArchive();
    // Fetches the policy's profile and element map through the session's
    // connection and fills the builder from them (the profile kept in the
    // certificate-policy store). False without a session, when a fetch
    // fails, or as LoadPolicyProfile.
    bool LoadPolicyXml();

    // Sets the eight validity values from now and the periods (the offset
    // moves them all), the starts to the first moment (00:00:00 unless the
    // clock skips it) and the ends to 23:59:59 of their local days, and
    // writes the four bounds as UTC GeneralizedTime. Periods and offset count
    // in calendar time: a day is a date step whatever the clock change.
    // False, the texts unchanged, when a bound has no UTC form.
    [[nodiscard]] bool ComputeValidity(std::optional<int64_t> offsetSeconds = std::nullopt);

    // Fills the builder from the policy's profile (loaded into the store under
    // the policy identifier) and its element map (may be empty). False, with
    // GetLastError, when the profile or the map is refused or lacks what a
    // request needs. Shows its progress in the status bar and a profile that
    // cannot be stored or read in an error box.
    bool LoadPolicyProfile(CRovXmlParseInterface& store, const QString& profileXml, const QString& mapXml);
    QString GetLastError() const { return m_strError; }

    // Checks every item and builds its library object. On false, row is the
    // failing item's row and text and message explain it. The summary and
    // the subject tags are made afresh at every call.
    bool CheckItems(QString& text, int& row, QString& message, bool summarize);
    // Whether the item's value passes its check.
    bool ItemPasses(const ReqItem& item) const;
    // Drops the built objects; the items stay.
    void FreeItems();
    // Drops the items, the element map and the built objects.
    void Clear();

    // Fills the values of the active RDN and rfc822Name / principalName items
    // from their templates with the subscriber's placeholders; allValid is
    // false when a changed item with a row fails its check. Returns the
    // number of items.
    int AddSubjectAltNamesAndCheck(const CStrReplacer& subscriberTags, bool& allValid);
    // The same for a dialog's list, with dNSName and URI items too: each
    // filled item is counted, and its row shows the value and whether it
    // passes its check.
    void AddSubjectAltNames(const CStrReplacer& subscriberTags, IReqItemRows& rows, int& counter);
    // Puts the card identifiers (null: left as it is) into the values that
    // name them. Returns the number of items.
    int SetCardNames(const QString* cardSn, const QString* visualSn, const QString* mifareSn, const QString* tokenSn,
                     bool& allValid);

    // The request's parts from the objects of the last CheckItems; each
    // returns the library result (0 success) and reports a failed addition.
    int BuildSubject(DistnamePtr& subject, IReportSink* report);
    int BuildSubjectAltName(ExtensionsPtr& extensions, IReportSink* report);
    int BuildSubjectDirAttrs(ExtensionsPtr& extensions, IReportSink* report);
    // The same, a failed addition reported with the caller's line ("%d" the
    // item's index, "0x%X" the result).
    int BuildSubjectDirAttrs(ExtensionsPtr& extensions, IReportSink* report, uint32_t notAddedText);
    int BuildQcStatements(ExtensionsPtr& extensions, IReportSink* report);
    int AddDerExtensions(ExtensionsPtr& extensions, IReportSink* report);

    // The section of policy n (from 0) of a request printout appended to
    // text, and the policy's tags set in tags.
    void SetPolicyTags(int n, QString& text, CSmartTag* tags) const;
    void SetCommonTags(CStrReplacer* list) const;
    // The summary of a one-policy request (the policy's name, the item rows
    // when items is set, the validity and the consent) and its printout tags
    // without an index set in tags; "$(CERT_REQ)" holds the whole summary.
    QString SetRequestTags(bool items, CSmartTag& tags) const;
    // Binds the token policy's certificate entry this builder serves, with the
    // certificate's index, slot and reader; false, changing nothing, when the
    // entry is of another certificate policy.
    bool SetTokenCert(const ITokenCertEntry* entry, int index, int slot, int reader);
    // The first letter of every run of ASCII letters of a and then of b.
    static QString& MakeInitials(QString& result, const QString& a, const QString& b);

    int32_t m_iProfileKind = 0;
    int32_t m_iKeyAlgorithm = -1;  // 1 RSA, 2 DSA, 3 ECDSA
    int32_t m_iKeyLength = 0;
    QString m_strNamedCurve;
    std::vector<ReqItem> m_items;
    // Per element of the element map (which need not have one per item).
    std::vector<uint8_t> m_activity, m_modify;
    std::vector<QString> m_templates;
    QString m_strCvcType;
    bool m_bTr03110 = false;
    QString m_strCvcPadding, m_strCvcKeyUsageId, m_strCvcHatType, m_strCvcRole, m_strCvcAccessRights,
        m_strCvcDiscretionaryData, m_strCvcCountryCode, m_strCvcHolderMnemonic, m_strCvcSequenceNumber,
        m_strCvcHolderValue;

    bool m_bPublish = false;
    bool m_bArchive = false;
    QString m_strSummary;
    QString m_strCvcCommonName;
    CSmartTag m_tags;
    // Built by CheckItems; an object taken by the request is null here.
    std::vector<TypeValPtr> m_rdnValues;
    std::vector<GnamePtr> m_generalNames;
    std::vector<AttribPtr> m_attributes;
    std::vector<QcStmtsPtr> m_qcStatements;
    std::vector<ExtensionPtr> m_extensions;

    // The session whose connection the loads use; not owned.
    IBrixDocument* m_pDoc = nullptr;
    int32_t m_iPolicyId = 0;
    QString m_strPolicyName;
    // Not owned; null unless a token-policy entry is bound.
    const ITokenCertEntry* m_pTokenCert = nullptr;
    int m_iCertIndex = -1, m_iSlot = -1, m_iReader = -1;
    int32_t m_iCertPeriod = 0;
    int32_t m_iKeyPeriod = 0;
    // Local time; a bound is the date of its date value with the time of its time value.
    QDateTime m_keyFromDate, m_keyFromTime, m_keyToDate, m_keyToTime;
    QDateTime m_certFromDate, m_certFromTime, m_certToDate, m_certToTime;
    QString m_strKeyValidFrom, m_strKeyValidTo, m_strCertValidFrom, m_strCertValidTo;

private:
    bool LoadX509(const CRovXmlParseInterface& store, const class XmlDocument& doc);
    bool LoadCvc(const class XmlDocument& doc);
    bool LoadElementMap(const QString& mapXml);
    bool Refuse(const QString& error);
    void AppendValidityRows(QString& text) const;
    void SetBoundTags(const std::function<void(const QString&, const QString&)>& set) const;
    int AddExtension(ExtensionsPtr& extensions, int id, const std::function<int(buffer_t*)>& write);
    // Puts the templates of the active items into their values; rows null
    // is the form without a list. False when a filled item with a row fails.
    bool FillFromTemplates(const CStrReplacer& subscriberTags, IReqItemRows* rows, int* counter);

    const IClock& clock_;
    QString m_strError;
};

// "YYYYMMDDhhmmssZ" of the local bound (date of date, time of time) in UTC;
// nothing when the local time does not exist.
[[nodiscard]] std::optional<QString> LocalBoundToUtcText(const QDateTime& date, const QDateTime& time);

} // namespace vocabulary
