// The CV runs' test material: a CV profile for a policy and a holder's CV
// request made with the CV library.
#pragma once

#include "issuance/KeyCvRun.h"

#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/md.h"
#include "kyp/pkey.h"
#include "pexo/pexo.h"

#include <string>

namespace issuance_test {

inline const std::string kCvProfile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cvcProfile><type>tr03110</type>"
    "<algorithm>ECDSA</algorithm><namedCurve>secp256r1</namedCurve>"
    "<holderAuthorizationTemplate><type>id-IS</type><role>CVCA</role>"
    "<accessRights>00</accessRights></holderAuthorizationTemplate><holderReference>"
    "<countryCode>PL</countryCode><holderMnemonic>TARNEL</holderMnemonic>"
    "<sequenceNumber>00001</sequenceNumber></holderReference></cvcProfile>";

// The CV request of the holder reference, self-signed with the EC key of
// keyFile (PEM), written to out; false when it cannot be made.
inline bool MakeCvRequest(const std::string& keyFile, const char* holder, const std::string& out)
{
    pkey_t* k = nullptr;
    cvreq_t* req = nullptr;
    const bool made = pkey_read_file(&k, KYP_KEY_EC, KYP_FORMAT_PEM, keyFile.c_str()) == 0 && cvreq_new(&req) == 0 &&
                      cvreq_set_chr(req, holder) == 0 && cvreq_set_pubkey(req, k, KYP_MD_SHA256) == 0 &&
                      cvreq_sign(req, k, KYP_MD_SHA256) == 0 && cvreq_write_file(req, out.c_str()) == 0;
    cvreq_free(&req);
    pkey_free(&k);
    return made;
}

// The DER SubjectPublicKeyInfo of a CV certificate file's key; empty when
// it cannot be read.
inline std::string CvCertKeyDer(const std::string& certFile)
{
    cvcert_t* cert = nullptr;
    pkey_t* key = nullptr;
    buffer_t* buf = buffer_new();
    std::string der;
    if (buf && cvcert_new_file(&cert, certFile.c_str()) == 0 && cvcert_get_key(cert, &key) == 0 &&
        pkey_write_pubkey_buf(key, buf) == 0)
        der.assign(reinterpret_cast<const char*>(buffer_data(buf)), buffer_size(buf));
    buffer_free(&buf);
    pkey_free(&key);
    cvcert_free(&cert);
    return der;
}

// The key pair CV run's options: policy 1 and the key, CV certificate and
// public key files named by the certificate id.
inline issuance::KeyCvRunOptions KeyPairCvOptions()
{
    issuance::KeyCvRunOptions o;
    o.policyName = QStringLiteral("Karty CV");
    o.policyId = 1;
    o.keyName = QStringLiteral("key_$(CertID).pem");
    o.certName = QStringLiteral("cv_$(CertID).cvcert");
    o.savePublic = true;
    o.publicName = QStringLiteral("pub_$(CertID).pem");
    o.subscriberText = QStringLiteral("Jan Kowalski");
    return o;
}

} // namespace issuance_test
