// The demo CA: an EC P-256 key and a self-signed certificate kept in a
// folder (the key file readable by its owner only), which signs end-entity
// certificates and CRLs with OpenSSL.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct evp_pkey_st;

namespace gateway_demo {

// A certificate's validity: its first and last second, since 1970, UTC.
struct Validity {
    int64_t from = 0, to = 0;
    // From a minute ago for the days.
    static Validity Days(int days);
};

struct Revoked {
    int64_t serial = 0;
    int64_t when = 0; // seconds since 1970, UTC
    int reason = 0;   // CRL reason code
    int hold = 0;     // hold instruction of a suspension: 1 none, 2 call issuer, 3 reject; 0 not given
    int64_t invalidity = 0; // when the certificate became invalid, 0 not given
};

// The extensions of a certificate made by a profile: those written as an
// OpenSSL configuration (section "ext" lists them) and ready ones (DER
// Extension each).
struct CertExtensions {
    std::string config;
    std::vector<std::string> ready;
};

// What a CRL made by a profile carries: its own extensions as above (its
// number apart), and the extensions of its entries, each with its flag.
struct CrlExtensions {
    CertExtensions crl;
    bool number = false, numberCritical = false;
    int64_t deltaBase = -1; // the base CRL's number of a delta CRL
    bool reason = false, reasonCritical = false;
    bool invalidity = false, invalidityCritical = false;
    int holdInstruction = 0; // the NID of the instruction of entries on hold; 0 for none
    bool holdCritical = false;
    std::vector<std::string> entryReady; // DER Extension each, the same in every entry
};

class DemoCa {
public:
    // Loads the CA from the folder, making it there first when missing.
    // Throws std::runtime_error on failure.
    explicit DemoCa(const std::string& folder);
    ~DemoCa();
    DemoCa(const DemoCa&) = delete;
    DemoCa& operator=(const DemoCa&) = delete;

    const std::string& CertFile() const { return cert_file_; }
    std::string CertDer() const;
    // A certificate for the subject (DER Name) and public key (DER
    // SubjectPublicKeyInfo); empty when either does not parse or the
    // validity ends before it starts.
    // Without extensions the certificate gets the demo CA's own end-entity ones.
    std::string Issue(const std::string& subject_der, const std::string& spki_der, int64_t serial,
                      const Validity& validity, const CertExtensions* extensions = nullptr) const;
    // The same for a subject written "CN=...,O=...,C=..." and a key made for it.
    std::string IssueNew(const std::string& subject, int64_t serial, int days) const;
    // The CA's key, for the ceremonies of its own certificate.
    evp_pkey_st* SigningKey() const;
    // A CRL listing the revoked serials, whose next update is the seconds
    // after now. Without extensions it carries its number, the CA's key
    // identifier and the reasons of its entries.
    std::string Crl(const std::vector<Revoked>& revoked, int64_t number, const CrlExtensions* extensions = nullptr,
                    int64_t validity = 24 * 3600) const;

private:
    struct Keys;
    Keys* keys_ = nullptr;
    std::string cert_file_;
};

} // namespace gateway_demo
