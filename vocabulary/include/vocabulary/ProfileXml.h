// Profile XML documents kept per identifier, and the element records read
// from them once.
#pragma once

#include "vocabulary/ProfileRecords.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct ua_xpath_s;

namespace vocabulary {

// A malformed element: the text names the element and what is wrong.
class ProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A parsed XML document (UTF-8), read through path queries.
class XmlDocument {
public:
    // Parses the text; nothing when the reader refuses it.
    static std::unique_ptr<XmlDocument> FromText(const QString& xml);
    static std::unique_ptr<XmlDocument> FromUtf8(const std::string& xml);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    bool Exists(const std::string& path) const;
    // The node's text (empty when it has none); nothing when the node is missing.
    std::optional<QString> Text(const std::string& path) const;
    const ua_xpath_s* Handle() const { return doc_; }

private:
    explicit XmlDocument(ua_xpath_s* doc) : doc_(doc) {}
    ua_xpath_s* doc_;
};

enum ProfileKind : int32_t { ProfileNone = 0, ProfileX509 = 1, ProfileCvc = 2 };

class CRovXmlParseInterface {
public:
    CRovXmlParseInterface() = default;
    CRovXmlParseInterface(const CRovXmlParseInterface&) = delete;
    CRovXmlParseInterface& operator=(const CRovXmlParseInterface&) = delete;
    virtual ~CRovXmlParseInterface() = default;

    // Stores the document of the identifier; a loaded identifier keeps its first document.
    bool Load(int32_t id, const QString& xml);
    // Reads the element records once. A profile with a malformed element is
    // refused whole (false, GetLastError names the element) and never used.
    bool Parse(int32_t id);
    const XmlDocument* GetDocument(int32_t id) const;
    int32_t GetKind(int32_t id) const;
    // Copies of the records; positions count from 1.
    std::unique_ptr<CDlgRDN_DATA> GetRdn(int32_t id, int pos) const;
    std::unique_ptr<CExtDlgGN_DATA> GetGeneralName(int32_t id, int pos) const;
    std::unique_ptr<CDlgSdA_DATA> GetSda(int32_t id, int pos) const;
    std::unique_ptr<CExtDlgBase_DATA> GetExtension(int32_t id, int pos) const;
    QString GetQcSignatureType(int32_t id) const;
    // The holder reference of a CVC profile: "tr03110" (country code, holder
    // mnemonic, sequence number) or "cwa14890" (the holder value whole).
    QString GetCvcType(int32_t id) const;
    QString GetCvcCountryCode(int32_t id) const;
    QString GetCvcHolderMnemonic(int32_t id) const;
    QString GetCvcSequenceNumber(int32_t id) const;
    QString GetCvcHolderValue(int32_t id) const;
    void Clear();
    QString GetLastError() const { return lastError_; }

    // The element parsers. Each returns nothing when the element is absent and
    // raises ProfileError when it is present but malformed.
    static std::optional<CDlgRDN_DATA> ParseRdn(const XmlDocument& doc, const std::string& path);
    static std::optional<CDlgRDNBase_DATA> ParseRdnBase(const XmlDocument& doc, const std::string& path);
    static std::optional<CExtDlgGN_DATA> ParseGeneralNameRule(const XmlDocument& doc, const std::string& path);
    static std::optional<CExtDlgGNBase_DATA> ParseGeneralName(const XmlDocument& doc, const std::string& path);
    // The n-th child of the subjectDirectoryAttributes element at base.
    static std::optional<CDlgSdA_DATA> ParseSda(const XmlDocument& doc, const std::string& base, int n);
    static std::optional<CDlgSecurityCategory_DATA> ParseSecurityCategory(const XmlDocument& doc,
                                                                          const std::string& path);
    // The n-th child of the qcStatements element at base.
    static std::optional<CDlgQcS_DATA> ParseQcStatements(const XmlDocument& doc, const std::string& base, int n);
    // The n-th access description of the authorityInfoAccess or subjectInfoAccess element at base.
    static std::optional<CDlgAD_DATA> ParseAccessDescription(const XmlDocument& doc, const std::string& base, int n);
    // The n-th distribution point of the cRLDistributionPoints or freshestCRL element at base.
    static std::optional<CDlgDP_DATA> ParseDistributionPoint(const XmlDocument& doc, const std::string& base, int n);
    // The n-th policy information of the certificatePolicies element at base.
    static std::optional<CExtDlgCPPI_DATA> ParsePolicyInformation(const XmlDocument& doc, const std::string& base, int n);
    static std::optional<CExtDlgCPQU_DATA> ParsePolicyQualifier(const XmlDocument& doc, const std::string& path);
    static std::unique_ptr<CExtDlgDER_DATA> ParseExtensionDer(const XmlDocument& doc, const std::string& path);
    static std::unique_ptr<CExtDlgBC_DATA> ParseBasicConstraints(const XmlDocument& doc, const std::string& path);
    static std::unique_ptr<CExtDlgAKI_DATA> ParseAki(const XmlDocument& doc, const std::string& path);
    static std::unique_ptr<CExtDlgKU_DATA> ParseKeyUsage(const XmlDocument& doc, const std::string& path);
    static std::unique_ptr<CExtDlgEKU_DATA> ParseEku(const XmlDocument& doc, const std::string& path);
    static std::unique_ptr<CExtDlgSKI_DATA> ParseSki(const XmlDocument& doc, const std::string& path);
    static std::unique_ptr<CExtDlgHIC_DATA> ParseHoldInstruction(const XmlDocument& doc, const std::string& path);
    // The issuingDistributionPoint element at path; its options and
    // onlySomeReasons are required.
    static std::unique_ptr<CExtDlgIDP_DATA> ParseIdp(const XmlDocument& doc, const std::string& path);

private:
    struct Parsed {
        std::vector<CDlgRDN_DATA> rdns;
        std::vector<CExtDlgGN_DATA> generalNames;
        std::vector<CDlgSdA_DATA> sdas;
        std::vector<std::unique_ptr<CExtDlgBase_DATA>> extensions;
        QString qcSignatureType;
        QString cvcType, cvcCountryCode, cvcHolderMnemonic, cvcSequenceNumber, cvcHolderValue;
    };
    struct Entry {
        std::unique_ptr<XmlDocument> doc;
        QString refusal;  // ProfileTextProblem of the text
        int32_t kind = ProfileNone;
        std::optional<Parsed> parsed;
    };
    const Parsed* ParsedOf(int32_t id) const;
    static Parsed ParseX509(const XmlDocument& doc);
    static Parsed ParseCvc(const XmlDocument& doc);
    QString TextOf(int32_t id, QString Parsed::*field) const;

    std::map<int32_t, Entry> entries_;
    QString lastError_;
};

// The stores per CA, per certificate policy and per X.509 profile.
class CRovXmlCa : public CRovXmlParseInterface {};
class CRovXmlCertPolicy : public CRovXmlParseInterface {};
class CRovXmlX509Prof : public CRovXmlParseInterface {};

// The stores of the process; used by one thread at a time.
extern CRovXmlCa g_RovXmlCa;
extern CRovXmlCertPolicy g_RovXmlCertPolicy;
extern CRovXmlX509Prof g_RovXmlX509Prof;
// Empties the three stores (the cache flush at the close of a session and at exit).
void ClearProfileStores();

// Whether the text is a dotted object identifier.
bool IsOidText(const QString& text);

// Why a profile text is refused although the tolerant reader takes it: a
// document type declaration, an entity reference, a CDATA section, a NUL, an
// element left open, a value over the length limit or anything else that is
// not well-formed XML, or a document or element over its bound below. Names
// the element; empty for a sound text.
QString ProfileTextProblem(const QString& xml);
// The longest text or attribute value of a profile, in characters.
inline constexpr qsizetype kMaxProfileValue = qsizetype(1) << 20;
// The longest profile, in characters (a profile file, in bytes), and the most
// attributes one element has.
inline constexpr qsizetype kMaxProfileDocument = qsizetype(4) << 20;
inline constexpr int kMaxProfileAttributes = 64;

} // namespace vocabulary
