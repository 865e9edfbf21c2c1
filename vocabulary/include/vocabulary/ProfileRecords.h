// The records of profile elements: plain values whose lists are copied deeply.
#pragma once

#include "vocabulary/KypPtr.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace vocabulary {

// One RDN of a name inside an extension, a general name or a clearance issuer.
struct CDlgRDNBase_DATA {
    QString attributeName;  // "countryName"
    QString value;
    QString charset;  // "utf8", "printable", "ia5"

    // Checks the value against the charset (and the country table for
    // countryName); an empty value passes with the text untouched. On
    // success value takes the value and text the summary row led by prefix.
    bool Validate(QString& text, QString& value, const QString& prefix) const;
    TypeValPtr ToTypeVal() const;
    friend bool operator==(const CDlgRDNBase_DATA&, const CDlgRDNBase_DATA&) = default;
};

// One subject RDN rule: what a request shows of one attribute and what may change.
struct CDlgRDN_DATA {
    QString label;
    QString attributeName;
    QString defaultValue;  // may hold placeholders such as $(ClientID)
    QString charset;
    int32_t required = 0;
    int32_t editable = 0;
    int32_t hidden = 0;
    bool mark = false;  // the value came from a PKCS#10 subject; copies keep it

    // Checks the default value by the rule; text is overwritten with the
    // message or the summary row, value takes the value that passed.
    bool Validate(QString& text, QString& value) const;
    // The attribute with the default value; null when the library refuses it.
    TypeValPtr ToTypeVal() const;
    friend bool operator==(const CDlgRDN_DATA&, const CDlgRDN_DATA&) = default;
};

// The name fields of a general name; Rdn is the RDN type of its directory name.
template <class Rdn>
struct GeneralNameFields {
    QString kindName;  // "rfc822Name", "directoryName", ...
    int32_t nameAssignerPresent = 0;
    QString nameAssigner, nameAssignerCharset;
    QString partyName, partyNameCharset;
    QString value;
    QString secondValue;  // permanentIdentifier assigner, or the OID of a DER otherName
    std::optional<std::vector<Rdn>> directoryName;
    int32_t otherNameForm = 0;  // 0 principalName, 1 GUID, 2 permanentIdentifier, 3 OID + DER
    QString derValue;           // hexadecimal

    // Checks one general name (no required flag: an empty part is refused);
    // on success appends the summary rows led by prefix to message, else
    // message is the reason.
    bool AppendRtf(QString& message, const QString& prefix) const;
    // The value as the name lists show it.
    QString GetValueText() const;
    // True when there is no value (for a directoryName: every RDN value empty).
    bool IsEmpty() const;
    // The library general name; null when it cannot be built.
    GnamePtr ToGname() const;
    friend bool operator==(const GeneralNameFields&, const GeneralNameFields&) = default;
};

using CExtDlgGNBase_DATA = GeneralNameFields<CDlgRDNBase_DATA>;

// One subjectAltName rule.
struct CExtDlgGN_DATA : GeneralNameFields<CDlgRDN_DATA> {
    QString label;
    int32_t required = 0;
    int32_t editable = 0;
    int32_t hidden = 0;
    int32_t mark = 0;

    CExtDlgGN_DATA() = default;
    CExtDlgGN_DATA(const CExtDlgGN_DATA& other) : GeneralNameFields(other), label(other.label),
        required(other.required), editable(other.editable), hidden(other.hidden) {}  // mark: 0
    CExtDlgGN_DATA& operator=(const CExtDlgGN_DATA& other)
    {
        GeneralNameFields::operator=(other);
        label = other.label;
        required = other.required;
        editable = other.editable;
        hidden = other.hidden;
        mark = 0;
        return *this;
    }
    // Checks the rule's value by its flags and writes the summary rows or the
    // message into text; false when the value does not pass.
    bool AppendRtf(QString& text) const;
    // "rfc822Name", ..., "otherName:principalName", ...
    QString GetTypeText() const;
    // Carriage returns and line feeds of a DER value are dropped.
    void SetDerValue(const QString& der)
    {
        derValue = der;
        derValue.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    }
};

// One security category (personal security clearance entry) of a clearance.
// The editor holds each bound as a date and a time; the reader stores the
// same UTC value in both.
struct CDlgSecurityCategory_DATA {
    QDateTime validFromDate, validFromTime;
    QDateTime validToDate, validToTime;
    QString secretOfficeEmail;
    std::vector<CDlgRDNBase_DATA> clearanceIssuer;
    friend bool operator==(const CDlgSecurityCategory_DATA&, const CDlgSecurityCategory_DATA&) = default;
};

// One subject directory attribute.
struct CDlgSdA_DATA {
    static constexpr std::array<const char*, 6> kClasses = {
        "unMarked", "Unclassified", "Restricted", "Confidential", "Secret", "TopSecret"};
    QString attributeName;  // as written in the profile
    int32_t attributeNumber = -1;
    QString value;
    QString charset;
    QDate dateOfBirth;  // a calendar date; null when not set
    QString genderText;
    int32_t genderCode = 0;  // 77 'M', 70 'F', 88 'X' when the profile gives none
    QString country;
    std::vector<CExtDlgGNBase_DATA> roleAuthority;
    std::vector<CExtDlgGNBase_DATA> roleName;
    QString policyId;
    std::array<int32_t, 6> classList = {};
    std::vector<CDlgSecurityCategory_DATA> securityCategories;
    // Each flag is set when its keyword is one of the text's words (exactly).
    void SetClassList(const QString& text);

    // The summary row (or block) of the attribute in text, or the reason in
    // text and false.
    bool GetSummaryLine(QString& text) const;
    // True for an empty text value of title, placeOfBirth, email and serialNumber.
    bool IsValueEmpty() const;
    // The library attribute; null when it cannot be built.
    AttribPtr ToAttrib() const;
    QString GetValueText() const;
    // The set classes joined by "," (long) or their letters (short).
    QString GetClassListText(bool longForm) const;
    friend bool operator==(const CDlgSdA_DATA&, const CDlgSdA_DATA&) = default;
};

// One qcStatement.
struct CDlgQcS_DATA {
    int32_t kind = -1;  // the QC statement table's identifier
    QString kindName;
    QString currency, amount, exponent;  // qcLimitValue
    int32_t selection = -1;
    QString signatureType;    // subjectSignatureType
    QString retentionPeriod;  // qcRetentionPeriod, in years
    // The value as the statement lists show it beside the kind: "PLN 1000:2"
    // for a limit, the period, the signature type, or empty.
    QString GetDisplayText() const;
    friend bool operator==(const CDlgQcS_DATA&, const CDlgQcS_DATA&) = default;
};

// Extension kinds of the records.
enum ExtKind : int32_t {
    ExtAIA = 1, ExtAKI = 2, ExtBC = 3, ExtCDP = 4, ExtCP = 5, ExtDER = 6, ExtEKU = 7, ExtFreshestCRL = 8,
    ExtHIC = 9, ExtIDP = 10, ExtKU = 11, ExtQcStatements = 12, ExtSDA = 13, ExtSIA = 14, ExtSKI = 15
};

// The base of the extension records. A copy keeps the critical flag.
class CExtDlgBase_DATA {
public:
    CExtDlgBase_DATA(int32_t kind, bool critical) : kind_(kind), critical_(critical) {}
    virtual ~CExtDlgBase_DATA() = default;
    int32_t GetKind() const { return kind_; }
    bool IsCritical() const { return critical_; }
    void SetCritical(bool critical) { critical_ = critical; }
    virtual std::unique_ptr<CExtDlgBase_DATA> Clone() const = 0;
    // The kind's short name: "AIA", "AKI" ... "SKI" for kinds 1 to 15.
    QString GetShortName() const;
    // What a summary row shows of the record: its title (by default the
    // short name) and its value ("Brak" where the record gives none).
    virtual QString GetTitle() const { return GetShortName(); }
    virtual QString GetValueText() const;
    // "Brak": no record describes itself.
    virtual QString GetDescription() const;
    // No details: the text becomes "brak" and the answer is false.
    virtual bool GetDetails(QString& text) const;

protected:
    CExtDlgBase_DATA(const CExtDlgBase_DATA&) = default;

private:
    int32_t kind_;
    bool critical_;
};

template <class Self, int32_t Kind>
class ExtRecord : public CExtDlgBase_DATA {
public:
    explicit ExtRecord(bool critical = false) : CExtDlgBase_DATA(Kind, critical) {}
    std::unique_ptr<CExtDlgBase_DATA> Clone() const override
    {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

// One AccessDescription: a general name with its access method.
struct CDlgAD_DATA : CExtDlgGNBase_DATA {
    QString accessMethod;  // "ocsp", "caIssuers", "timeStamp" or "caRepository"
    friend bool operator==(const CDlgAD_DATA&, const CDlgAD_DATA&) = default;
};

struct CExtDlgAIA_DATA : ExtRecord<CExtDlgAIA_DATA, ExtAIA> {
    std::vector<CDlgAD_DATA> accessDescriptions;
};

struct CExtDlgSIA_DATA : ExtRecord<CExtDlgSIA_DATA, ExtSIA> {
    std::vector<CDlgAD_DATA> accessDescriptions;
};

// One DistributionPoint of cRLDistributionPoints or freshestCRL.
struct CDlgDP_DATA {
    static constexpr std::array<const char*, 9> kReasons = {
        "unused", "keyCompromise", "cACompromise", "affiliationChanged", "superseded",
        "cessationOfOperation", "certificateHold", "privilegeWithdrawn", "aACompromise"};
    std::vector<CDlgRDNBase_DATA> relativeName;
    std::vector<CExtDlgGNBase_DATA> fullName;
    std::vector<CExtDlgGNBase_DATA> crlIssuer;
    int32_t hasName = 0;
    int32_t hasReasons = 0;
    int32_t hasCrlIssuer = 0;
    int32_t nameKind = 0;  // 0 fullName, 1 nameRelativeToCRLIssuer
    std::array<int32_t, 9> reasons = {};
    // Each flag is set when its reason is one of the text's words.
    void SetReasons(const QString& text);
    friend bool operator==(const CDlgDP_DATA&, const CDlgDP_DATA&) = default;
};

struct CExtDlgCDP_DATA : ExtRecord<CExtDlgCDP_DATA, ExtCDP> {
    std::vector<CDlgDP_DATA> distributionPoints;
};

struct CExtDlgfCRL_DATA : ExtRecord<CExtDlgfCRL_DATA, ExtFreshestCRL> {
    std::vector<CDlgDP_DATA> distributionPoints;
};

struct CExtDlgIDP_DATA : ExtRecord<CExtDlgIDP_DATA, ExtIDP> {
    static constexpr std::array<const char*, 4> kOptions = {"onlyContainsUserCerts", "onlyContainsCACerts",
                                                            "indirectCRL", "onlyContainsAttributeCerts"};
    std::vector<CDlgRDNBase_DATA> relativeName;
    std::vector<CExtDlgGNBase_DATA> fullName;
    int32_t hasName = 0;
    int32_t nameKind = 0;  // 0 fullName, 1 nameRelativeToCRLIssuer
    int32_t onlyContainsUserCerts = 0;
    int32_t onlyContainsCACerts = 0;
    int32_t hasReasons = 0;
    std::array<int32_t, 9> reasons = {};  // in the order of CDlgDP_DATA::kReasons
    int32_t indirectCRL = 0;
    int32_t onlyContainsAttributeCerts = 0;
    // Each flag is set when its name is one of the text's words.
    void SetOptions(const QString& text);
    void SetReasons(const QString& text);
};

struct CExtDlgQcStatement_DATA : ExtRecord<CExtDlgQcStatement_DATA, ExtQcStatements> {
    std::vector<CDlgQcS_DATA> statements;
};

struct CExtDlgSDA_DATA : ExtRecord<CExtDlgSDA_DATA, ExtSDA> {
    std::vector<CDlgSdA_DATA> attributes;
};

// One PolicyQualifierInfo.
struct CExtDlgCPQU_DATA {
    int32_t kind = 0;  // 0 cPSuri, 1 userNotice
    QString cpsUri;
    int32_t hasNoticeRef = 0;
    QString organization, organizationCharset;
    int32_t reserved = 0;
    int32_t hasExplicitText = 0;
    QString explicitText, explicitTextCharset;
    std::vector<QString> noticeNumbers;
    friend bool operator==(const CExtDlgCPQU_DATA&, const CExtDlgCPQU_DATA&) = default;
};

// One PolicyInformation.
struct CExtDlgCPPI_DATA {
    QString policyIdentifier;
    std::vector<CExtDlgCPQU_DATA> qualifiers;
    std::vector<QString> texts;
    friend bool operator==(const CExtDlgCPPI_DATA&, const CExtDlgCPPI_DATA&) = default;
};

struct CExtDlgCP_DATA : ExtRecord<CExtDlgCP_DATA, ExtCP> {
    std::vector<CExtDlgCPPI_DATA> policies;
};

struct CExtDlgAKI_DATA : ExtRecord<CExtDlgAKI_DATA, ExtAKI> {
    int32_t keyIdentifier = 0;
    int32_t issuerAndSerial = 0;
    // "keyIdentifier", "authorityCertIssuer" / "authorityCertSerialNumber" as whole words.
    void SetFromText(const QString& text);
};

struct CExtDlgBC_DATA : ExtRecord<CExtDlgBC_DATA, ExtBC> {
    int32_t cA = 0;
    QString pathLength;  // empty when none
};

struct CExtDlgKU_DATA : ExtRecord<CExtDlgKU_DATA, ExtKU> {
    static constexpr std::array<const char*, 9> kNames = {
        "digitalSignature", "nonRepudiation", "keyEncipherment", "dataEncipherment", "keyAgreement",
        "keyCertSign", "cRLSign", "encipherOnly", "decipherOnly"};
    std::array<int32_t, 9> flags = {};
    void SetFromText(const QString& text);
    // Bit n set for the n-th usage (digitalSignature 0x001 ... decipherOnly 0x100).
    int32_t GetBits() const
    {
        int32_t bits = 0;
        for (size_t i = 0; i < flags.size(); ++i)
            if (flags[i])
                bits |= 1 << i;
        return bits;
    }
};

struct CExtDlgEKU_DATA : ExtRecord<CExtDlgEKU_DATA, ExtEKU> {
    int32_t reserved = 0;
    std::vector<int32_t> selected;  // indexes into names
    std::vector<QString> names;
    void SetFromText(const QString& text);
};

struct CExtDlgHIC_DATA : ExtRecord<CExtDlgHIC_DATA, ExtHIC> {
    int32_t instruction = 0;  // 0 none, 1 callissuer, 2 reject
    void SetFromText(const QString& text);
};

struct CExtDlgSKI_DATA : ExtRecord<CExtDlgSKI_DATA, ExtSKI> {
    QString method;         // "hash" or "hex string"
    QString keyIdentifier;  // the hexadecimal value of "hex string"
    int32_t reserved = 0;
    void SetFromText(const QString& text);
};

struct CExtDlgDER_DATA : ExtRecord<CExtDlgDER_DATA, ExtDER> {
    CExtDlgDER_DATA() = default;
    CExtDlgDER_DATA(QString n, QString o, QString d, bool critical)
        : ExtRecord(critical), name(std::move(n)), oid(std::move(o)), der(std::move(d)) {}
    CExtDlgDER_DATA(const CExtDlgDER_DATA& other)
        : ExtRecord(other), name(other.name), oid(other.oid), der(other.der) {}  // not the editor text
    // The extension of the identifier, value and critical flag; null when
    // the identifier or the hexadecimal value does not parse.
    ExtensionPtr BuildExtension() const;
    // "%s : %s" with the name and the identifier.
    QString GetTitle() const override;
    // The hexadecimal value.
    QString GetValueText() const override { return der; }
    QString editorText;
    QString name;
    QString oid;
    QString der;  // hexadecimal
};

// The words of a profile's word list, split on blanks and commas.
std::vector<QString> SplitWords(const QString& text);

} // namespace vocabulary
