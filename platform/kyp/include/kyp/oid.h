// Object identifiers of the crypto library. Every identifier the library
// knows has one number; the same number names it wherever the library takes
// an algorithm, a content type, an attribute, an extension or a statement.
//
// The numbers 235, 236 and 1250 name identifiers of this system's own arc
// 2.25.27537041920770452820244589530640856004 (a UUID arc, X.667); every
// other number names a public identifier.
#pragma once

#include "kyp/cipher.h"
#include "kyp/md.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    // Digests: KYP_MD_MD5 (41) to KYP_MD_SHA512 (46) of kyp/md.h.

    // Public-key algorithms.
    KYP_OID_RSA_ENCRYPTION = 50,
    KYP_OID_DSA = 51,
    KYP_OID_EC_PUBLIC_KEY = 52,
    // Signature algorithms.
    KYP_OID_MD5_WITH_RSA = 53,
    KYP_OID_SHA1_WITH_RSA = 54,
    KYP_OID_SHA224_WITH_RSA = 55,
    KYP_OID_SHA256_WITH_RSA = 56,
    KYP_OID_SHA384_WITH_RSA = 57,
    KYP_OID_SHA512_WITH_RSA = 58,
    KYP_OID_DSA_WITH_SHA1 = 59,
    KYP_OID_DSA_WITH_SHA224 = 60,
    KYP_OID_DSA_WITH_SHA256 = 61,
    KYP_OID_ECDSA_WITH_SHA1 = 62,
    KYP_OID_ECDSA_WITH_SHA224 = 63,
    KYP_OID_ECDSA_WITH_SHA256 = 64,
    KYP_OID_ECDSA_WITH_SHA384 = 65,
    KYP_OID_ECDSA_WITH_SHA512 = 66,

    // Content-encryption ciphers: KYP_CIPHER_* (91 to 94) of kyp/cipher.h.

    // Name attributes: 100 + their place in the list of name attributes.
    KYP_OID_COMMON_NAME = 101,
    KYP_OID_SURNAME = 102,
    KYP_OID_SERIAL_NUMBER = 103,
    KYP_OID_COUNTRY_NAME = 104,
    KYP_OID_LOCALITY_NAME = 105,
    KYP_OID_STATE_OR_PROVINCE_NAME = 106,
    KYP_OID_STREET_ADDRESS = 107,
    KYP_OID_ORGANIZATION_NAME = 108,
    KYP_OID_ORGANIZATIONAL_UNIT_NAME = 109,
    KYP_OID_TITLE = 110,
    KYP_OID_DESCRIPTION = 111,
    KYP_OID_POSTAL_ADDRESS = 112,
    KYP_OID_POSTAL_CODE = 113,
    KYP_OID_POST_OFFICE_BOX = 114,
    KYP_OID_PHYSICAL_DELIVERY_OFFICE_NAME = 115,
    KYP_OID_TELEPHONE_NUMBER = 116,
    KYP_OID_TELEX_NUMBER = 117,
    KYP_OID_TELETEX_TERMINAL_IDENTIFIER = 118,
    KYP_OID_FACSIMILE_TELEPHONE_NUMBER = 119,
    KYP_OID_INTERNATIONAL_ISDN_NUMBER = 120,
    KYP_OID_REGISTERED_ADDRESS = 121,
    KYP_OID_PRESENTATION_ADDRESS = 122,
    KYP_OID_MEMBER = 123,
    KYP_OID_OWNER = 124,
    KYP_OID_NAME = 125,
    KYP_OID_GIVEN_NAME = 126,
    KYP_OID_INITIALS = 127,
    KYP_OID_PSEUDONYM = 128,
    KYP_OID_USERID = 129,
    KYP_OID_RFC822_MAILBOX = 130,
    KYP_OID_DOMAIN_COMPONENT = 131,
    KYP_OID_EMAIL_ADDRESS = 132,
    KYP_OID_ORGANIZATION_IDENTIFIER = 133,

    // PKCS#7 content types.
    KYP_OID_DATA = 171,
    KYP_OID_SIGNED_DATA = 172,
    KYP_OID_ENVELOPED_DATA = 173,

    // PKCS#9 attributes.
    KYP_OID_CONTENT_TYPE = 211,
    KYP_OID_MESSAGE_DIGEST = 212,
    KYP_OID_SIGNING_TIME = 213,
    KYP_OID_EXTENSION_REQUEST = 214,
    KYP_OID_CHALLENGE_PASSWORD = 215,
    KYP_OID_FRIENDLY_NAME = 225,
    KYP_OID_LOCAL_KEY_ID = 226,

    // Subject directory attributes.
    KYP_OID_DATE_OF_BIRTH = 227,
    KYP_OID_PLACE_OF_BIRTH = 228,
    KYP_OID_GENDER = 229,
    KYP_OID_COUNTRY_OF_CITIZENSHIP = 230,
    KYP_OID_COUNTRY_OF_RESIDENCE = 231,
    KYP_OID_ROLE = 232,
    KYP_OID_CLEARANCE = 233,
    // Own arc: the policy of a security category of a clearance, whose
    // value is a personal security clearance entry (personalsec_t).
    KYP_OID_PERSONAL_SECURITY = 235,
    // Own arc: the QC statement of the subject's signature type, whose value
    // is ENUMERATED (1 inPerson, 2 qualifiedAgent, 3 organsMember,
    // 4 organOfGovernment, 0 none of them).
    KYP_OID_QC_SIGNATURE_TYPE = 236,

    // QC statements (ETSI EN 319 412-5).
    KYP_OID_QC_COMPLIANCE = 240,
    KYP_OID_QC_LIMIT_VALUE = 241,
    KYP_OID_QC_RETENTION_PERIOD = 242,
    KYP_OID_QC_SSCD = 243,

    // Certificate, CRL and CRL entry extensions.
    KYP_OID_SUBJECT_KEY_IDENTIFIER = 701,
    KYP_OID_BASIC_CONSTRAINTS = 702,
    KYP_OID_PRIVATE_KEY_USAGE_PERIOD = 703,
    KYP_OID_AUTHORITY_KEY_IDENTIFIER = 704,
    KYP_OID_KEY_USAGE = 705,
    KYP_OID_EXT_KEY_USAGE = 706,
    KYP_OID_CRL_DISTRIBUTION_POINTS = 707,
    KYP_OID_SUBJECT_ALT_NAME = 708,
    KYP_OID_CERTIFICATE_POLICIES = 709,
    KYP_OID_ISSUER_ALT_NAME = 710,
    KYP_OID_AUTHORITY_INFO_ACCESS = 711,
    KYP_OID_SUBJECT_INFO_ACCESS = 712,
    KYP_OID_CRL_NUMBER = 713,
    KYP_OID_DELTA_CRL_INDICATOR = 714,
    KYP_OID_ISSUING_DISTRIBUTION_POINT = 715,
    KYP_OID_FRESHEST_CRL = 716,
    KYP_OID_CRL_REASON = 717,
    KYP_OID_HOLD_INSTRUCTION_CODE = 718,
    KYP_OID_INVALIDITY_DATE = 719,
    KYP_OID_NAME_CONSTRAINTS = 720,
    KYP_OID_POLICY_CONSTRAINTS = 721,
    KYP_OID_POLICY_MAPPINGS = 722,
    KYP_OID_INHIBIT_ANY_POLICY = 723,
    KYP_OID_SUBJECT_DIRECTORY_ATTRIBUTES = 727,
    KYP_OID_QC_STATEMENTS = 741,

    // Extended key usages.
    KYP_OID_SERVER_AUTH = 761,
    KYP_OID_CLIENT_AUTH = 762,
    KYP_OID_CODE_SIGNING = 763,
    KYP_OID_EMAIL_PROTECTION = 764,
    KYP_OID_TIME_STAMPING = 765,
    KYP_OID_OCSP_SIGNING = 766,
    KYP_OID_SMART_CARD_LOGON = 767,
    KYP_OID_ANY_EXTENDED_KEY_USAGE = 768,

    // Own arc: the signed attribute of a CA-management request that carries
    // the operator's decision (INTEGER, 1 accept, 0 reject).
    KYP_OID_REQUEST_DECISION = 1250,
};

// Number of the attribute or identifier with the long name ("commonName"),
// compared exactly and then without regard to case; 0 when unknown.
int oid_lname_to_id(const char* long_name);
// Short name of the identifier with the long name ("CN" for "commonName"),
// null when it has none apart from its long name or is unknown.
const char* oid_lname_to_sname(const char* long_name);
// Long name of a number; null when unknown.
const char* oid_id_to_lname(int id);
// Dotted text of a number ("2.5.4.3"); null when unknown.
const char* oid_id_to_oid(int id);
// Number of dotted text; 0 when unknown.
int oid_oid_to_id(const char* dotted);
// Long name of dotted text; null when unknown.
const char* oid_oid_to_lname(const char* dotted);

#ifdef __cplusplus
}
#endif
