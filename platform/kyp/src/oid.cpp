/*
 * Translates between the library's numeric ids, dotted OID strings and long names by means of one
 * constant table. Three small search helpers find an entry, and the public functions return one of
 * its fields. Two further functions bridge to OpenSSL's ASN1_OBJECT by way of the dotted text, so
 * they do not depend on OpenSSL's numbering. A failed lookup gives 0 or null, never an error code.
 */
#include "asn1_internal.h"

#include "kyp/oid.h"

#include <openssl/objects.h>

#include <cstring>
#include <strings.h>

namespace {

// A macro rather than a constant, so that a literal such as ".3" written after it joins it into
// one string at compile time. The last component is far larger than 64 bits, so this OID can only
// be handled as text.
#define KYP_OWN_ARC "2.25.27537041920770452820244589530640856004"

// One row of the table. The strings are literals, so pointers to them can be handed to callers and
// stay valid for the life of the program.
struct OidEntry {
    int id;
    const char* dotted;
    const char* lname;
};

// Digest and cipher ids share this table with the OID ids, so the three groups must not overlap.
// Id 0 has to stay unused, because lookups return it for "not found". The dotted text must be in
// OpenSSL's own output form, without leading zeros, since OidId compares it character by
// character. Long names should differ by more than letter case, or the case-insensitive search can
// reach only the earlier row.
constexpr OidEntry kOids[] = {
    {KYP_MD_MD5, "1.2.840.113549.2.5", "md5"},
    {KYP_MD_SHA1, "1.3.14.3.2.26", "sha1"},
    {KYP_MD_SHA224, "2.16.840.1.101.3.4.2.4", "sha224"},
    {KYP_MD_SHA256, "2.16.840.1.101.3.4.2.1", "sha256"},
    {KYP_MD_SHA384, "2.16.840.1.101.3.4.2.2", "sha384"},
    {KYP_MD_SHA512, "2.16.840.1.101.3.4.2.3", "sha512"},

    {KYP_OID_RSA_ENCRYPTION, "1.2.840.113549.1.1.1", "rsaEncryption"},
    {KYP_OID_DSA, "1.2.840.10040.4.1", "dsaEncryption"},
    {KYP_OID_EC_PUBLIC_KEY, "1.2.840.10045.2.1", "id-ecPublicKey"},
    {KYP_OID_MD5_WITH_RSA, "1.2.840.113549.1.1.4", "md5WithRSAEncryption"},
    {KYP_OID_SHA1_WITH_RSA, "1.2.840.113549.1.1.5", "sha1WithRSAEncryption"},
    {KYP_OID_SHA224_WITH_RSA, "1.2.840.113549.1.1.14", "sha224WithRSAEncryption"},
    {KYP_OID_SHA256_WITH_RSA, "1.2.840.113549.1.1.11", "sha256WithRSAEncryption"},
    {KYP_OID_SHA384_WITH_RSA, "1.2.840.113549.1.1.12", "sha384WithRSAEncryption"},
    {KYP_OID_SHA512_WITH_RSA, "1.2.840.113549.1.1.13", "sha512WithRSAEncryption"},
    {KYP_OID_DSA_WITH_SHA1, "1.2.840.10040.4.3", "dsaWithSHA1"},
    {KYP_OID_DSA_WITH_SHA224, "2.16.840.1.101.3.4.3.1", "dsa_with_SHA224"},
    {KYP_OID_DSA_WITH_SHA256, "2.16.840.1.101.3.4.3.2", "dsa_with_SHA256"},
    {KYP_OID_ECDSA_WITH_SHA1, "1.2.840.10045.4.1", "ecdsa-with-SHA1"},
    {KYP_OID_ECDSA_WITH_SHA224, "1.2.840.10045.4.3.1", "ecdsa-with-SHA224"},
    {KYP_OID_ECDSA_WITH_SHA256, "1.2.840.10045.4.3.2", "ecdsa-with-SHA256"},
    {KYP_OID_ECDSA_WITH_SHA384, "1.2.840.10045.4.3.3", "ecdsa-with-SHA384"},
    {KYP_OID_ECDSA_WITH_SHA512, "1.2.840.10045.4.3.4", "ecdsa-with-SHA512"},

    {KYP_CIPHER_DES_EDE3_CBC, "1.2.840.113549.3.7", "des-ede3-cbc"},
    {KYP_CIPHER_AES128_CBC, "2.16.840.1.101.3.4.1.2", "aes-128-cbc"},
    {KYP_CIPHER_AES192_CBC, "2.16.840.1.101.3.4.1.22", "aes-192-cbc"},
    {KYP_CIPHER_AES256_CBC, "2.16.840.1.101.3.4.1.42", "aes-256-cbc"},

    {KYP_OID_COMMON_NAME, "2.5.4.3", "commonName"},
    {KYP_OID_SURNAME, "2.5.4.4", "surname"},
    {KYP_OID_SERIAL_NUMBER, "2.5.4.5", "serialNumber"},
    {KYP_OID_COUNTRY_NAME, "2.5.4.6", "countryName"},
    {KYP_OID_LOCALITY_NAME, "2.5.4.7", "localityName"},
    {KYP_OID_STATE_OR_PROVINCE_NAME, "2.5.4.8", "stateOrProvinceName"},
    {KYP_OID_STREET_ADDRESS, "2.5.4.9", "streetAddress"},
    {KYP_OID_ORGANIZATION_NAME, "2.5.4.10", "organizationName"},
    {KYP_OID_ORGANIZATIONAL_UNIT_NAME, "2.5.4.11", "organizationalUnitName"},
    {KYP_OID_TITLE, "2.5.4.12", "title"},
    {KYP_OID_DESCRIPTION, "2.5.4.13", "description"},
    {KYP_OID_POSTAL_ADDRESS, "2.5.4.16", "postalAddress"},
    {KYP_OID_POSTAL_CODE, "2.5.4.17", "postalCode"},
    {KYP_OID_POST_OFFICE_BOX, "2.5.4.18", "postOfficeBox"},
    {KYP_OID_PHYSICAL_DELIVERY_OFFICE_NAME, "2.5.4.19", "physicalDeliveryOfficeName"},
    {KYP_OID_TELEPHONE_NUMBER, "2.5.4.20", "telephoneNumber"},
    {KYP_OID_TELEX_NUMBER, "2.5.4.21", "telexNumber"},
    {KYP_OID_TELETEX_TERMINAL_IDENTIFIER, "2.5.4.22", "teletexTerminalIdentifier"},
    {KYP_OID_FACSIMILE_TELEPHONE_NUMBER, "2.5.4.23", "facsimileTelephoneNumber"},
    {KYP_OID_INTERNATIONAL_ISDN_NUMBER, "2.5.4.25", "internationalISDNNumber"},
    {KYP_OID_REGISTERED_ADDRESS, "2.5.4.26", "registeredAddress"},
    {KYP_OID_PRESENTATION_ADDRESS, "2.5.4.29", "presentationAddress"},
    {KYP_OID_MEMBER, "2.5.4.31", "member"},
    {KYP_OID_OWNER, "2.5.4.32", "owner"},
    {KYP_OID_NAME, "2.5.4.41", "name"},
    {KYP_OID_GIVEN_NAME, "2.5.4.42", "givenName"},
    {KYP_OID_INITIALS, "2.5.4.43", "initials"},
    {KYP_OID_PSEUDONYM, "2.5.4.65", "pseudonym"},
    {KYP_OID_USERID, "0.9.2342.19200300.100.1.1", "userid"},
    {KYP_OID_RFC822_MAILBOX, "0.9.2342.19200300.100.1.3", "rfc822Mailbox"},
    {KYP_OID_DOMAIN_COMPONENT, "0.9.2342.19200300.100.1.25", "domainComponent"},
    {KYP_OID_EMAIL_ADDRESS, "1.2.840.113549.1.9.1", "emailAddress"},
    {KYP_OID_ORGANIZATION_IDENTIFIER, "2.5.4.97", "organizationIdentifier"},

    {KYP_OID_DATA, "1.2.840.113549.1.7.1", "pkcs7-data"},
    {KYP_OID_SIGNED_DATA, "1.2.840.113549.1.7.2", "pkcs7-signedData"},
    {KYP_OID_ENVELOPED_DATA, "1.2.840.113549.1.7.3", "pkcs7-envelopedData"},

    {KYP_OID_CONTENT_TYPE, "1.2.840.113549.1.9.3", "contentType"},
    {KYP_OID_MESSAGE_DIGEST, "1.2.840.113549.1.9.4", "messageDigest"},
    {KYP_OID_SIGNING_TIME, "1.2.840.113549.1.9.5", "signingTime"},
    {KYP_OID_EXTENSION_REQUEST, "1.2.840.113549.1.9.14", "extensionRequest"},
    {KYP_OID_CHALLENGE_PASSWORD, "1.2.840.113549.1.9.7", "challengePassword"},
    {KYP_OID_FRIENDLY_NAME, "1.2.840.113549.1.9.20", "friendlyName"},
    {KYP_OID_LOCAL_KEY_ID, "1.2.840.113549.1.9.21", "localKeyID"},

    {KYP_OID_DATE_OF_BIRTH, "1.3.6.1.5.5.7.9.1", "dateOfBirth"},
    {KYP_OID_PLACE_OF_BIRTH, "1.3.6.1.5.5.7.9.2", "placeOfBirth"},
    {KYP_OID_GENDER, "1.3.6.1.5.5.7.9.3", "gender"},
    {KYP_OID_COUNTRY_OF_CITIZENSHIP, "1.3.6.1.5.5.7.9.4", "countryOfCitizenship"},
    {KYP_OID_COUNTRY_OF_RESIDENCE, "1.3.6.1.5.5.7.9.5", "countryOfResidence"},
    {KYP_OID_ROLE, "2.5.4.72", "role"},
    {KYP_OID_CLEARANCE, "2.5.4.55", "clearance"},
    {KYP_OID_PERSONAL_SECURITY, KYP_OWN_ARC ".3", "personalSecurityClearanceEntry"},
    {KYP_OID_QC_SIGNATURE_TYPE, KYP_OWN_ARC ".2", "subjectSignatureType"},

    {KYP_OID_QC_COMPLIANCE, "0.4.0.1862.1.1", "qcCompliance"},
    {KYP_OID_QC_LIMIT_VALUE, "0.4.0.1862.1.2", "qcLimitValue"},
    {KYP_OID_QC_RETENTION_PERIOD, "0.4.0.1862.1.3", "qcRetentionPeriod"},
    {KYP_OID_QC_SSCD, "0.4.0.1862.1.4", "qcSSCD"},

    {KYP_OID_SUBJECT_KEY_IDENTIFIER, "2.5.29.14", "subjectKeyIdentifier"},
    {KYP_OID_BASIC_CONSTRAINTS, "2.5.29.19", "basicConstraints"},
    {KYP_OID_PRIVATE_KEY_USAGE_PERIOD, "2.5.29.16", "privateKeyUsagePeriod"},
    {KYP_OID_AUTHORITY_KEY_IDENTIFIER, "2.5.29.35", "authorityKeyIdentifier"},
    {KYP_OID_KEY_USAGE, "2.5.29.15", "keyUsage"},
    {KYP_OID_EXT_KEY_USAGE, "2.5.29.37", "extKeyUsage"},
    {KYP_OID_CRL_DISTRIBUTION_POINTS, "2.5.29.31", "cRLDistributionPoints"},
    {KYP_OID_SUBJECT_ALT_NAME, "2.5.29.17", "subjectAltName"},
    {KYP_OID_CERTIFICATE_POLICIES, "2.5.29.32", "certificatePolicies"},
    {KYP_OID_ISSUER_ALT_NAME, "2.5.29.18", "issuerAltName"},
    {KYP_OID_AUTHORITY_INFO_ACCESS, "1.3.6.1.5.5.7.1.1", "authorityInfoAccess"},
    {KYP_OID_SUBJECT_INFO_ACCESS, "1.3.6.1.5.5.7.1.11", "subjectInfoAccess"},
    {KYP_OID_CRL_NUMBER, "2.5.29.20", "cRLNumber"},
    {KYP_OID_DELTA_CRL_INDICATOR, "2.5.29.27", "deltaCRLIndicator"},
    {KYP_OID_ISSUING_DISTRIBUTION_POINT, "2.5.29.28", "issuingDistributionPoint"},
    {KYP_OID_FRESHEST_CRL, "2.5.29.46", "freshestCRL"},
    {KYP_OID_CRL_REASON, "2.5.29.21", "cRLReason"},
    {KYP_OID_HOLD_INSTRUCTION_CODE, "2.5.29.23", "holdInstructionCode"},
    {KYP_OID_INVALIDITY_DATE, "2.5.29.24", "invalidityDate"},
    {KYP_OID_NAME_CONSTRAINTS, "2.5.29.30", "nameConstraints"},
    {KYP_OID_POLICY_CONSTRAINTS, "2.5.29.36", "policyConstraints"},
    {KYP_OID_POLICY_MAPPINGS, "2.5.29.33", "policyMappings"},
    {KYP_OID_INHIBIT_ANY_POLICY, "2.5.29.54", "inhibitAnyPolicy"},
    {KYP_OID_SUBJECT_DIRECTORY_ATTRIBUTES, "2.5.29.9", "subjectDirectoryAttributes"},
    {KYP_OID_QC_STATEMENTS, "1.3.6.1.5.5.7.1.3", "qcStatements"},

    {KYP_OID_SERVER_AUTH, "1.3.6.1.5.5.7.3.1", "serverAuth"},
    {KYP_OID_CLIENT_AUTH, "1.3.6.1.5.5.7.3.2", "clientAuth"},
    {KYP_OID_CODE_SIGNING, "1.3.6.1.5.5.7.3.3", "codeSigning"},
    {KYP_OID_EMAIL_PROTECTION, "1.3.6.1.5.5.7.3.4", "emailProtection"},
    {KYP_OID_TIME_STAMPING, "1.3.6.1.5.5.7.3.8", "timeStamping"},
    {KYP_OID_OCSP_SIGNING, "1.3.6.1.5.5.7.3.9", "OCSPSigning"},
    {KYP_OID_SMART_CARD_LOGON, "1.3.6.1.4.1.311.20.2.2", "smartCardLogon"},
    {KYP_OID_ANY_EXTENDED_KEY_USAGE, "2.5.29.37.0", "anyExtendedKeyUsage"},

    {KYP_OID_REQUEST_DECISION, KYP_OWN_ARC ".1", "requestDecision"},
};

// Scans in table order, so if an id were listed twice the later row could never be reached by id.
const OidEntry* ById(int id)
{
    for (const OidEntry& e : kOids)
        if (e.id == id)
            return &e;
    return nullptr;
}

// Searches twice: first for an exact match, then ignoring case. "SHA256" matches nothing in the
// first pass and finds "sha256" in the second.
const OidEntry* ByLname(const char* lname)
{
    if (!lname)
        return nullptr;
    // The exact pass covers the whole table before case is ignored, so an exact name wins even
    // over an earlier row that differs only in case.
    for (const OidEntry& e : kOids)
        if (std::strcmp(e.lname, lname) == 0)
            return &e;
    for (const OidEntry& e : kOids)
        if (strcasecmp(e.lname, lname) == 0)
            return &e;
    return nullptr;
}

const OidEntry* ByDotted(const char* dotted)
{
    if (!dotted)
        return nullptr;
    for (const OidEntry& e : kOids)
        if (std::strcmp(e.dotted, dotted) == 0)
            return &e;
    return nullptr;
}

} // namespace

namespace kyp_asn1 {

// Builds a new ASN1_OBJECT for an id, which the caller must free; typeval_new_str does so through
// ObjPtr. Null means the id is not in the table or the object could not be made.
ASN1_OBJECT* OidObject(int id)
{
    const OidEntry* e = ById(id);
    if (!e)
        return nullptr;
    // The final 1 restricts parsing to the numeric form, so OpenSSL does not try the text as a
    // name.
    ASN1_OBJECT* obj = OBJ_txt2obj(e->dotted, 1);
    // Empties the thread's OpenSSL error queue, so a failed conversion does not show up later as
    // someone else's error.
    ERR_clear_error();
    return obj;
}

// The reverse of OidObject: prints the object in dotted form and looks that text up. A null object
// or an OID outside the table gives 0.
int OidId(const ASN1_OBJECT* obj)
{
    char dotted[128];
    const int n = obj ? OBJ_obj2txt(dotted, sizeof dotted, obj, 1) : 0;
    // OBJ_obj2txt reports the full length even when it had to cut the text, so n of 128 or more
    // means the buffer holds only a prefix and must not be looked up. The longest table entries,
    // KYP_OWN_ARC with a two-character suffix, take 45 characters and fit easily.
    return n > 0 && n < static_cast<int>(sizeof dotted) ? oid_oid_to_id(dotted) : 0;
}

} // namespace kyp_asn1

// Letter case matters only if the exact spelling is also in the table; see ByLname.
extern "C" int oid_lname_to_id(const char* long_name)
{
    const OidEntry* e = ByLname(long_name);
    return e ? e->id : 0;
}

// Takes the short name from OpenSSL, as the table has none. "commonName" gives "CN". The result is
// null if the name is not in the table, if OpenSSL has no entry for the OID, or if the short name
// equals the long one, as with "title".
extern "C" const char* oid_lname_to_sname(const char* long_name)
{
    const OidEntry* e = ByLname(long_name);
    if (!e)
        return nullptr;
    const int nid = OBJ_txt2nid(e->dotted);
    ERR_clear_error();
    // The check is needed because OpenSSL has a printable short name even for NID_undef, which
    // would otherwise be returned as if it were real.
    const char* sn = nid != NID_undef ? OBJ_nid2sn(nid) : nullptr;
    // Compares with the table's spelling, not the caller's, so "TITLE" gives null just like
    // "title". The comparison is case-sensitive, so "md5" still yields "MD5".
    return sn && std::strcmp(sn, e->lname) != 0 ? sn : nullptr;
}

// The returned string belongs to the table and must not be freed; the same holds for the other
// functions here that return text.
extern "C" const char* oid_id_to_lname(int id)
{
    const OidEntry* e = ById(id);
    return e ? e->lname : nullptr;
}

// Works for digest and cipher ids as well: KYP_MD_SHA1 gives "1.3.14.3.2.26".
extern "C" const char* oid_id_to_oid(int id)
{
    const OidEntry* e = ById(id);
    return e ? e->dotted : nullptr;
}

// OidId relies on this function for its final step, so a change to how it matches also affects the
// ids read from parsed names.
extern "C" int oid_oid_to_id(const char* dotted)
{
    const OidEntry* e = ByDotted(dotted);
    return e ? e->id : 0;
}

// Goes straight from OID to name without passing through the id, and gives null for an OID outside
// the table even if OpenSSL knows it.
extern "C" const char* oid_oid_to_lname(const char* dotted)
{
    const OidEntry* e = ByDotted(dotted);
    return e ? e->lname : nullptr;
}
