// CA-management requests built with dask and signed by the operator: the
// demo CA issues, revokes and lists, and OpenSSL checks what it signed.
#include "DemoFixture.h"
#include "SignedRequest.h"
#include "Sql.h"
#include "Store.h"

#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/cipher.h"
#include "kyp/formats.h"
#include "kyp/name.h"
#include "kyp/oid.h"
#include "kyp/p10.h"
#include "kyp/p7.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>
#include <set>

using namespace demotest;
using testpki::Openssl;

namespace {

std::string BufText(buffer_t* b)
{
    return {reinterpret_cast<const char*>(buffer_data(b)), buffer_size(b)};
}

// The RSA private key of the key file enveloped for the certificate file, in
// a content-info, as a request archives it.
p7cinfo_t* ArchivedKey(const std::string& cert_pem, const std::string& key_pem)
{
    testpki::Own<x509cert_t, x509cert_free> to;
    testpki::Own<pkey_t, pkey_free> key;
    EXPECT_EQ(x509cert_new_file(&to, KYP_FORMAT_PEM, cert_pem.c_str()), KYP_OK);
    EXPECT_EQ(pkey_read_file(&key, KYP_KEY_RSA, KYP_FORMAT_PEM, key_pem.c_str()), KYP_OK);
    std::vector<unsigned char> der(10 * static_cast<size_t>(rsa_size(pkey_get_rsa(key))));
    auto len = static_cast<uint32_t>(der.size());
    EXPECT_EQ(rsa_write_mem_priv(pkey_get_rsa(key), der.data(), &len), KYP_OK);
    p7env_t* env = nullptr;
    p7cinfo_t* ci = nullptr;
    EXPECT_EQ(p7env_new(&env), KYP_OK);
    EXPECT_EQ(p7env_encrypt_data(env, to, KYP_CIPHER_AES256_CBC, der.data(), len), KYP_OK);
    EXPECT_EQ(p7cinfo_new(&ci, KYP_OID_DATA), KYP_OK);
    EXPECT_EQ(p7cinfo_set_content(ci, KYP_OID_ENVELOPED_DATA, env), KYP_OK);
    return ci;
}

// The demo key-archive certificate and key of the listed KA certificates.
std::string KaCert()
{
    return gateway_demo::TestServer::CredentialsDir() + "/key-archive.pem";
}
std::string KaKey()
{
    return gateway_demo::TestServer::CredentialsDir() + "/key-archive-key.pem";
}

// "YYYYMMDDhhmmssZ" of seconds since 1970.
std::string GeneralTime(int64_t when)
{
    const time_t t = static_cast<time_t>(when);
    struct tm utc = {};
    gmtime_r(&t, &utc);
    char text[32];
    strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &utc);
    return text;
}

// A request under the certificate policy for the terminal's key (its
// PKCS#10 written to the csr file), with the validity asked for (none when
// from is 0), for the subscriber (none when 0), signed by the credential
// (the test PKI's operator when none).
std::string PolicyCertRequest(const std::string& csr, int32_t policy, int64_t from, int64_t to, int32_t client = 0,
                              const std::string& cert = testpki::Shared().operator_cert,
                              const std::string& key = testpki::Shared().operator_key)
{
    Req req;
    EXPECT_EQ(dask_req_new(&req, DASK_REQ_CREATE_CERT), KYP_OK);
    EXPECT_EQ(dask_req_set_policy_id(req, policy), KYP_OK);
    if (client != 0) {
        EXPECT_EQ(dask_req_set_client_id(req, client), KYP_OK);
    }
    EXPECT_EQ(Openssl({"req", "-new", "-key", testpki::Shared().terminal_key, "-subj",
                       "/C=PL/O=Tarnel Demo/OU=Kadry/CN=Jan Kowalski", "-outform", "DER", "-out", csr}),
              0);
    p10req_t* p10 = nullptr; // the request takes it over
    EXPECT_EQ(p10req_new_file(&p10, KYP_FORMAT_DER, csr.c_str()), KYP_OK);
    EXPECT_EQ(dask_req_set_cert_request(req, p10), KYP_OK);
    if (from != 0) {
        EXPECT_EQ(dask_req_set_cert_validity_str(req, GeneralTime(from).c_str(), GeneralTime(to).c_str()), KYP_OK);
    }
    return Signed(req, cert, key);
}

std::string RevokeRequest(int32_t cert_id, int32_t reason, int64_t invalid_since = 0)
{
    Req req;
    EXPECT_EQ(dask_req_new(&req, DASK_REQ_REVOKE_CERT), KYP_OK);
    EXPECT_EQ(dask_req_set_cert_id(req, cert_id), KYP_OK);
    EXPECT_EQ(dask_req_set_reason_code(req, reason), KYP_OK);
    if (invalid_since != 0) {
        EXPECT_EQ(dask_req_set_revocation_date_str(req, GeneralTime(invalid_since).c_str()), KYP_OK);
    }
    return Signed(req, testpki::Shared().operator_cert, testpki::Shared().operator_key);
}

// A request about one certificate: a renewal or the end of a suspension.
std::string CertRequest(int type, int32_t cert_id)
{
    Req req;
    EXPECT_EQ(dask_req_new(&req, type), KYP_OK);
    EXPECT_EQ(dask_req_set_cert_id(req, cert_id), KYP_OK);
    return Signed(req, testpki::Shared().operator_cert, testpki::Shared().operator_key);
}

// A request for a full or a delta CRL of the CRL policy.
std::string PolicyCrlRequest(int32_t policy, bool delta)
{
    Req req;
    EXPECT_EQ(dask_req_new(&req, DASK_REQ_CREATE_CRL), KYP_OK);
    EXPECT_EQ(dask_req_set_policy_id(req, policy), KYP_OK);
    EXPECT_EQ(dask_req_set_delta_crl(req, delta ? 1 : 0), KYP_OK);
    return Signed(req, testpki::Shared().operator_cert, testpki::Shared().operator_key);
}

std::string CrlRequest()
{
    return CrlRequestOf(testpki::Shared().operator_cert, testpki::Shared().operator_key);
}

class DemoCa : public Demo {
protected:
    raw::Response Exchange(raw::Client& c, const char* name, const std::string& request)
    {
        std::vector<raw::Block> in;
        if (std::string(name) == "CreateCert")
            in.push_back(raw::U8(1));
        in.push_back(raw::Bin(request));
        return c.Call(name, in, c.user, c.session);
    }

    // The certificate of a reply written as PEM; its id (0 for none).
    int32_t ReplyCert(const raw::Response& r, const std::string& pem_file)
    {
        EXPECT_EQ(r.result, 0u);
        if (r.result != 0)
            return 0;
        Res res;
        ReadReply(r.outputs.at(0), res);
        int32_t cert_id = 0;
        x509cert_t* cert = nullptr;
        EXPECT_EQ(dask_res_get_cert_id(res, &cert_id), KYP_OK);
        EXPECT_EQ(dask_res_get_cert(res, &cert), KYP_OK);
        Buf pem(buffer_new());
        EXPECT_EQ(x509cert_write_buf(cert, KYP_FORMAT_PEM, pem), KYP_OK);
        const std::string text = BufText(pem);
        testpki::WriteBytes(pem_file, testpki::Bytes(text.begin(), text.end()));
        return cert_id;
    }

    // The subject and public key of a PEM certificate, as OpenSSL prints them.
    std::string SubjectAndKey(const std::string& pem_file)
    {
        std::string out;
        EXPECT_EQ(Openssl({"x509", "-in", pem_file, "-noout", "-subject", "-pubkey"}, &out), 0);
        return out;
    }

    const gateway_demo::Credential& CredentialOf(const std::string& name)
    {
        for (const auto& c : demo->Credentials())
            if (c.name == name)
                return c;
        throw std::runtime_error("no credential " + name);
    }

    // A new CRL written as PEM; its id.
    int32_t CreateCrl(raw::Client& c, const std::string& pem, const std::string& request = CrlRequest())
    {
        const raw::Response r = Exchange(c, "CreateCrl", request);
        EXPECT_EQ(r.result, 0u);
        Res res;
        ReadReply(r.outputs.at(0), res);
        int32_t crl_id = 0;
        EXPECT_EQ(dask_res_get_crl_id(res, &crl_id), KYP_OK);
        const raw::Response exported = c.Call("CrlExport", {raw::I32(crl_id)}, c.user, c.session);
        EXPECT_EQ(exported.result, 0u);
        testpki::WriteBytes(scratch("crl.der"), exported.outputs.at(0).value);
        EXPECT_EQ(Openssl({"crl", "-inform", "DER", "-in", scratch("crl.der"), "-out", pem}), 0);
        return crl_id;
    }
};

// A private key archived with a request is kept with its certificate, and
// the archive's key opens it to the key the certificate is for.
TEST_F(DemoCa, AnArchivedKeyIsKeptWithItsCertificate)
{
    auto op = As("operator");
    const std::string cert = scratch("archived-cert.pem");
    const int32_t id = ReplyCert(Exchange(*op, "CreateCert", CreateCertRequest("Jan Archiwalny", ArchivedKey(KaCert(), testpki::Shared().terminal_key))), cert);
    ASSERT_NE(id, 0);
    const std::string envelope = demo->ArchivedKey(id);
    ASSERT_FALSE(envelope.empty());
    testpki::WriteBytes(scratch("archived.der"), testpki::Bytes(envelope.begin(), envelope.end()));
    ASSERT_EQ(Openssl({"cms", "-decrypt", "-binary", "-inform", "DER", "-in", scratch("archived.der"), "-recip",
                       KaCert(), "-inkey", KaKey(), "-out", scratch("opened.der")}),
              0);
    std::string opened, issued;
    ASSERT_EQ(Openssl({"pkey", "-inform", "DER", "-in", scratch("opened.der"), "-pubout"}, &opened), 0);
    ASSERT_EQ(Openssl({"x509", "-in", cert, "-noout", "-pubkey"}, &issued), 0);
    EXPECT_EQ(opened, issued);
}

// The active KA certificate of a space goes to those who work there.
TEST_F(DemoCa, TheSpacesKaCertificateGoesToThoseWhoWorkThere)
{
    auto op = As("operator");
    auto ask = [&](raw::Client& c, int32_t vspace) {
        return c.Call("GetKaCertByVspaceID", {raw::I32(vspace)}, c.user, c.session);
    };
    const raw::Response own = ask(*op, 1);
    ASSERT_EQ(own.result, 0u);
    testpki::WriteBytes(scratch("ka.der"), own.outputs.at(0).value);
    std::string given, file;
    ASSERT_EQ(Openssl({"x509", "-inform", "DER", "-in", scratch("ka.der"), "-noout", "-fingerprint"}, &given), 0);
    ASSERT_EQ(Openssl({"x509", "-in", demo->KaCertFile(), "-noout", "-fingerprint"}, &file), 0);
    EXPECT_EQ(given, file);
    // Another space's, and a space without one.
    EXPECT_EQ(ask(*op, 2).result, 54u);
    EXPECT_EQ(ask(*As("trainer"), 2).result, 68u);
    demo->WithoutKaCertificate(1);
    EXPECT_EQ(ask(*op, 1).result, 68u);
}

TEST_F(DemoCa, IssuedCertificateVerifiesAndItsRevocationReachesTheCrl)
{
    auto op = As("operator");
    const raw::Response issued = Exchange(*op, "CreateCert", CreateCertRequest("Jan Kowalski"));
    ASSERT_EQ(issued.result, 0u);
    ASSERT_EQ(issued.outputs.size(), 2u);
    Res res;
    ReadReply(issued.outputs[0], res);
    int32_t cert_id = 0;
    ASSERT_EQ(dask_res_get_cert_id(res, &cert_id), KYP_OK);
    EXPECT_EQ(Number(issued.outputs[1]), cert_id);
    x509cert_t* cert = nullptr;
    ASSERT_EQ(dask_res_get_cert(res, &cert), KYP_OK);
    Buf pem(buffer_new());
    ASSERT_EQ(x509cert_write_buf(cert, KYP_FORMAT_PEM, pem), KYP_OK);
    const std::string cert_pem = scratch("cert.pem");
    const std::string text = BufText(pem);
    testpki::WriteBytes(cert_pem, testpki::Bytes(text.begin(), text.end()));
    const std::string ca = demo->CaCertFile();
    EXPECT_EQ(Openssl({"verify", "-CAfile", ca, cert_pem}), 0);

    // The certificate is in the list with its subject, and exported as issued.
    const raw::Response info = op->Call("CertInfo", {raw::I32(cert_id)}, op->user, op->session);
    ASSERT_EQ(info.result, 0u);
    EXPECT_EQ(Number(info.outputs[0]), 53);
    EXPECT_NE(Text(info.outputs[2]).find("CN=Jan Kowalski"), std::string::npos);
    const raw::Response exported = op->Call("CertExport", {raw::I32(cert_id)}, op->user, op->session);
    ASSERT_EQ(exported.result, 0u);
    Buf der(buffer_new());
    ASSERT_EQ(x509cert_write_buf(cert, KYP_FORMAT_DER, der), KYP_OK);
    EXPECT_EQ(Text(exported.outputs.at(1)), BufText(der));

    const std::string crl = scratch("crl.pem");
    CreateCrl(*op, crl);
    EXPECT_EQ(Openssl({"verify", "-crl_check", "-CAfile", ca, "-CRLfile", crl, cert_pem}), 0);

    const raw::Response revoked = Exchange(*op, "RevokeCert", RevokeRequest(cert_id, 1));
    ASSERT_EQ(revoked.result, 0u);
    EXPECT_EQ(Exchange(*op, "RevokeCert", RevokeRequest(cert_id, 1)).result, 41u); // once only
    CreateCrl(*op, crl);
    std::string out, err;
    EXPECT_NE(testpki::Run({"openssl", "verify", "-crl_check", "-CAfile", ca, "-CRLfile", crl, cert_pem}, &out, &err),
              0);
    EXPECT_NE((out + err).find("certificate revoked"), std::string::npos) << out << err;
    EXPECT_EQ(Number(op->Call("CertInfo", {raw::I32(cert_id)}, op->user, op->session).outputs.at(0)), 57);
}

// A CRL policy's CRL follows its profile; a delta CRL names the last full
// CRL as its base and is refused before there is one.
TEST_F(DemoCa, ADeltaCrlOfAPolicyNamesTheLastFullOne)
{
    auto op = As("operator");
    const std::string crl = scratch("policy-crl.pem");
    EXPECT_EQ(Exchange(*op, "CreateCrl", PolicyCrlRequest(2, true)).result, 41u);
    const int32_t full = CreateCrl(*op, crl, PolicyCrlRequest(2, false));
    std::string text;
    ASSERT_EQ(Openssl({"crl", "-in", crl, "-noout", "-text"}, &text), 0);
    EXPECT_EQ(text.find("Delta CRL Indicator"), std::string::npos) << text;
    CreateCrl(*op, crl, PolicyCrlRequest(2, true));
    ASSERT_EQ(Openssl({"crl", "-in", crl, "-noout", "-text"}, &text), 0);
    EXPECT_NE(text.find("X509v3 Delta CRL Indicator: critical\n                " + std::to_string(full) + "\n"),
              std::string::npos)
        << text;
    // A policy the operator's space does not hold is refused.
    EXPECT_NE(Exchange(*op, "CreateCrl", PolicyCrlRequest(99, false)).result, 0u);
}

// The demo CRL policies' CRLs are those RFC 5280 calls conforming: a number,
// the CA's key identifier, and each entry's reason and invalidity date.
TEST_F(DemoCa, ThePoliciesCrlCarriesItsNumberKeyIdentifierAndEntryReasons)
{
    auto op = As("operator");
    const std::string cert = scratch("revoked.pem");
    const int32_t id = ReplyCert(Exchange(*op, "CreateCert", PolicyCertRequest(scratch("revoked.csr"), 1, 0, 0)), cert);
    ASSERT_NE(id, 0);
    ASSERT_EQ(Exchange(*op, "RevokeCert", RevokeRequest(id, 1, 1767225600)).result, 0u); // 2026-01-01
    const std::string crl = scratch("policy-1.pem");
    for (const int32_t policy : {1, 2}) {
        const int32_t number = CreateCrl(*op, crl, PolicyCrlRequest(policy, false));
        std::string text, serial;
        ASSERT_EQ(Openssl({"crl", "-in", crl, "-noout", "-text"}, &text), 0);
        ASSERT_EQ(Openssl({"x509", "-in", cert, "-noout", "-serial"}, &serial), 0);
        for (const std::string& part :
             {"X509v3 CRL Number: \n                " + std::to_string(number) + "\n",
              std::string("X509v3 Authority Key Identifier:"), "Serial Number: " + serial.substr(serial.find('=') + 1, 4),
              std::string("X509v3 CRL Reason Code: \n                Key Compromise"),
              std::string("Invalidity Date: \n                Jan  1 00:00:00 2026 GMT")})
            EXPECT_NE(text.find(part), std::string::npos) << "policy " << policy << " misses " << part << "\n" << text;
        // The listed revoked certificates were given no invalidity date.
        EXPECT_EQ(text.find("Invalidity Date"), text.rfind("Invalidity Date")) << text;
        EXPECT_EQ(Openssl({"crl", "-in", crl, "-noout", "-CAfile", demo->CaCertFile()}), 0);
    }
}

// A certificate under a policy is issued for the validity requested within
// the policy's bounds (policy 1: two years), ending where the policy's ends
// when it asks for more, and for the policy's whole validity from now when
// none is requested.
TEST_F(DemoCa, ACertificateIsIssuedForTheRequestedValidityWithinThePolicy)
{
    constexpr int64_t kTwoYears = 63072000, kDay = 86400;
    const int64_t today = time(nullptr) / kDay * kDay;
    struct Row {
        const char* what;
        int32_t policy;
        int64_t from, to; // 0: none requested
        bool issued;
        int64_t end = 0;  // the certificate's end when not the requested one
    };
    const Row rows[] = {
        {"two years asked", 1, today, today + kTwoYears - 1, true},
        {"a month asked", 1, today + kDay, today + 31 * kDay, true},
        {"none asked", 1, 0, 0, true},
        {"a day past the policy", 1, today, today + kTwoYears + kDay, true, today + kTwoYears + 3600},
        {"started a week ago", 1, today - 7 * kDay, today + kDay, false},
        {"past the test policy's month", 3, today, today + 31 * kDay, true, today + 30 * kDay + 3600},
        {"the test policy's month", 3, today, today + 30 * kDay - 1, true},
    };
    auto op = As("operator");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int64_t before = time(nullptr);
        const raw::Response r = Exchange(*op, "CreateCert", PolicyCertRequest(scratch("valid.csr"), row.policy, row.from, row.to));
        if (!row.issued) {
            EXPECT_EQ(r.result, 41u);
            continue;
        }
        const std::string pem = scratch("valid.pem");
        ASSERT_NE(ReplyCert(r, pem), 0);
        std::string text;
        ASSERT_EQ(Openssl({"x509", "-in", pem, "-noout", "-startdate", "-enddate", "-dateopt", "iso_8601"}, &text), 0);
        if (row.from != 0) {
            EXPECT_NE(text.find("notBefore=" + GeneralTime(row.from).substr(0, 8).insert(4, "-").insert(7, "-")),
                      std::string::npos) << text;
            const std::string end = GeneralTime(row.end ? row.end : row.to);
            EXPECT_NE(text.find("notAfter=" + end.substr(0, 4) + "-" + end.substr(4, 2) + "-" + end.substr(6, 2) + " " +
                                end.substr(8, 2) + ":" + end.substr(10, 2) + ":" + end.substr(12, 2)),
                      std::string::npos) << text;
        } else {
            // Ends the policy's two years after the request.
            std::string check;
            EXPECT_EQ(Openssl({"x509", "-in", pem, "-noout", "-checkend", std::to_string(kTwoYears - (time(nullptr) - before) - 120)}, &check), 0) << text;
            EXPECT_NE(Openssl({"x509", "-in", pem, "-noout", "-checkend", std::to_string(kTwoYears + 120)}, &check), 0) << text;
        }
    }
}

// A certificate issued for a subscriber under a policy names both in its
// list cells and is among the subscriber's objects; its renewal keeps them.
// A subscriber or a policy of another space is refused.
TEST_F(DemoCa, AnIssuedCertificateNamesItsPolicyAndSubscriber)
{
    auto op = As("operator");
    const auto owned = [&](int32_t client) {
        std::set<int32_t> ids;
        const raw::Response r = op->Call("GetClientCerts", {raw::I32(client)}, op->user, op->session);
        EXPECT_EQ(r.result, 0u);
        for (const std::string& row : Split(r.result ? std::string() : Text(r.outputs.at(0)), kRecord))
            if (const auto fields = Split(row, kField);
                fields.size() > 1 && !fields[1].empty() && std::isdigit(static_cast<unsigned char>(fields[1][0])))
                ids.insert(std::stoi(fields[1]));
        return ids;
    };
    const int32_t id = ReplyCert(Exchange(*op, "CreateCert", PolicyCertRequest(scratch("owned.csr"), 1, 0, 0, 2)),
                                 scratch("owned.pem"));
    ASSERT_NE(id, 0);
    const int32_t renewed =
        ReplyCert(Exchange(*op, "RenewCert", CertRequest(DASK_REQ_RENEW_CERT, id)), scratch("renewed.pem"));
    ASSERT_NE(renewed, 0);
    for (const int32_t cert : {id, renewed}) {
        SCOPED_TRACE(cert);
        const auto row = demo->store().Get("Cert", cert);
        ASSERT_TRUE(row);
        ASSERT_EQ(row->cells.size(), 8u);
        EXPECT_EQ(row->cells[4], "Certyfikaty osobiste");
        EXPECT_EQ(row->cells[7], "Anna Nowak");
        EXPECT_TRUE(owned(2).count(cert));
    }
    EXPECT_FALSE(owned(1).count(id));
    EXPECT_NE(Exchange(*op, "CreateCert", PolicyCertRequest(scratch("other.csr"), 1, 0, 0, 6)).result, 0u);
    EXPECT_NE(Exchange(*op, "CreateCert", PolicyCertRequest(scratch("other.csr"), 99, 0, 0, 2)).result, 0u);
}

// A CRL of a policy is valid for the policy's validity of its kind (policy
// 2: a day for the full list, an hour for the delta list): its next update
// and its list cell say so.
TEST_F(DemoCa, APoliciesCrlIsValidForThePoliciesValidity)
{
    auto op = As("operator");
    for (const auto& [delta, seconds] : {std::pair{false, 86400}, std::pair{true, 3600}}) {
        SCOPED_TRACE(delta ? "delta" : "full");
        const std::string pem = scratch("valid-crl.pem");
        const int32_t id = CreateCrl(*op, pem, PolicyCrlRequest(2, delta));
        BIO* bio = BIO_new_file(pem.c_str(), "r");
        ASSERT_NE(bio, nullptr);
        std::unique_ptr<X509_CRL, decltype(&X509_CRL_free)> crl(PEM_read_bio_X509_CRL(bio, nullptr, nullptr, nullptr),
                                                                X509_CRL_free);
        BIO_free(bio);
        ASSERT_TRUE(crl);
        int days = 0, secs = 0;
        ASSERT_EQ(
            ASN1_TIME_diff(&days, &secs, X509_CRL_get0_lastUpdate(crl.get()), X509_CRL_get0_nextUpdate(crl.get())), 1);
        EXPECT_EQ(days * 86400 + secs, seconds);
        const auto row = demo->store().Get("Crl", id);
        ASSERT_TRUE(row);
        const int64_t made = row->created;
        const time_t next = static_cast<time_t>(made + seconds);
        struct tm local = {};
        gmtime_r(&next, &local);
        char date[16];
        strftime(date, sizeof date, "%Y-%m-%d", &local);
        EXPECT_EQ(row->cells.at(5).substr(0, 10), date);
    }
}

// The demo operator may make a CRL on demand (privilege 10).
TEST_F(DemoCa, TheOperatorMayMakeACrlOnDemand)
{
    auto op = As("operator");
    const raw::Response r = op->Call("AccountPrivList", {raw::I32(4)}, op->user, op->session);
    ASSERT_EQ(r.result, 0u);
    EXPECT_NE(("\x1e" + Text(r.outputs.at(0))).find("\x1e" "10\x1f" "Lista CRL na żądanie"), std::string::npos)
        << Text(r.outputs.at(0));
}

// A renewal gives a new certificate for the same subject and key; a revoked
// certificate is not renewed.
TEST_F(DemoCa, RenewalCertifiesTheSameSubjectAndKey)
{
    auto op = As("operator");
    const std::string ca = demo->CaCertFile();
    const int32_t first = ReplyCert(Exchange(*op, "CreateCert", CreateCertRequest("Anna Nowak")), scratch("first.pem"));
    const int32_t renewed =
        ReplyCert(Exchange(*op, "RenewCert", CertRequest(DASK_REQ_RENEW_CERT, first)), scratch("renewed.pem"));
    ASSERT_NE(renewed, 0);
    EXPECT_NE(renewed, first);
    EXPECT_EQ(Openssl({"verify", "-CAfile", ca, scratch("renewed.pem")}), 0);
    EXPECT_EQ(SubjectAndKey(scratch("renewed.pem")), SubjectAndKey(scratch("first.pem")));
    const raw::Response info = op->Call("CertInfo", {raw::I32(renewed)}, op->user, op->session);
    ASSERT_EQ(info.result, 0u);
    EXPECT_NE(Text(info.outputs[2]).find("CN=Anna Nowak"), std::string::npos);

    ASSERT_EQ(Exchange(*op, "RevokeCert", RevokeRequest(first, 1)).result, 0u);
    EXPECT_EQ(Exchange(*op, "RenewCert", CertRequest(DASK_REQ_RENEW_CERT, first)).result, 41u);
    EXPECT_EQ(Exchange(*op, "RenewCert", CertRequest(DASK_REQ_RENEW_CERT, 4040)).result, 41u);
    auto auditor = As("auditor");
    EXPECT_EQ(Exchange(*auditor, "RenewCert", CertRequest(DASK_REQ_RENEW_CERT, renewed)).result, 54u);
}

// A suspended certificate is in the CRL until its suspension is cancelled;
// only a suspension is cancelled.
TEST_F(DemoCa, CancelledSuspensionLeavesTheCrl)
{
    auto op = As("operator");
    const std::string ca = demo->CaCertFile(), cert = scratch("cert.pem"), crl = scratch("crl.pem");
    const int32_t id = ReplyCert(Exchange(*op, "CreateCert", CreateCertRequest("Piotr Wiśniewski")), cert);
    EXPECT_EQ(Exchange(*op, "CancelRevocationCert", CertRequest(DASK_REQ_CANCEL_REVOCATION_CERT, id)).result, 41u);
    ASSERT_EQ(Exchange(*op, "RevokeCert", RevokeRequest(id, 6)).result, 0u);
    CreateCrl(*op, crl);
    EXPECT_NE(Openssl({"verify", "-crl_check", "-CAfile", ca, "-CRLfile", crl, cert}), 0);

    ASSERT_EQ(Exchange(*op, "CancelRevocationCert", CertRequest(DASK_REQ_CANCEL_REVOCATION_CERT, id)).result, 0u);
    EXPECT_EQ(Number(op->Call("CertInfo", {raw::I32(id)}, op->user, op->session).outputs.at(0)), 53);
    CreateCrl(*op, crl);
    EXPECT_EQ(Openssl({"verify", "-crl_check", "-CAfile", ca, "-CRLfile", crl, cert}), 0);

    ASSERT_EQ(Exchange(*op, "RevokeCert", RevokeRequest(id, 1)).result, 0u);
    EXPECT_EQ(Exchange(*op, "CancelRevocationCert", CertRequest(DASK_REQ_CANCEL_REVOCATION_CERT, id)).result, 41u);
}

// The administrator of the CA has an operator's account certified from its
// PKCS#10 request and renews it; the export gives the current one, 68
// before there is one.
TEST_F(DemoCa, AccountCertificatesAreIssuedAndRenewed)
{
    const std::string csr = scratch("account.csr");
    ASSERT_EQ(Openssl({"req", "-new", "-key", testpki::Shared().terminal_key, "-subj", "/C=PL/CN=Olga Operator",
                       "-outform", "DER", "-out", csr}),
              0);
    const auto& admin_cred = CredentialOf("caadmin");
    auto admin = As("caadmin");
    const auto exported = [&](int32_t account) {
        return admin->Call("AccountCertExport", {raw::I32(account)}, admin->user, admin->session);
    };
    EXPECT_EQ(exported(4).result, 68u);
    EXPECT_EQ(exported(4040).result, 41u);
    EXPECT_EQ(Exchange(*admin, "RenewAccountCert",
                       AccountRequest(DASK_REQ_RENEW_ACCOUNT_CERT, 4, "", admin_cred.cert, admin_cred.key))
                  .result,
              41u);
    EXPECT_EQ(Exchange(*admin, "CreateAccountCert",
                       AccountRequest(DASK_REQ_CREATE_ACCOUNT_CERT, 4040, csr, admin_cred.cert, admin_cred.key))
                  .result,
              41u);

    const std::string ca = demo->CaCertFile(), first = scratch("first.pem"), renewed = scratch("renewed.pem");
    ASSERT_NE(ReplyCert(Exchange(*admin, "CreateAccountCert",
                                 AccountRequest(DASK_REQ_CREATE_ACCOUNT_CERT, 4, csr, admin_cred.cert, admin_cred.key)),
                        first),
              0);
    EXPECT_EQ(Openssl({"verify", "-CAfile", ca, first}), 0);
    EXPECT_NE(SubjectAndKey(first).find("CN = Olga Operator"), std::string::npos) << SubjectAndKey(first);
    ASSERT_NE(ReplyCert(Exchange(*admin, "RenewAccountCert",
                                 AccountRequest(DASK_REQ_RENEW_ACCOUNT_CERT, 4, "", admin_cred.cert, admin_cred.key)),
                        renewed),
              0);
    EXPECT_EQ(Openssl({"verify", "-CAfile", ca, renewed}), 0);
    EXPECT_EQ(SubjectAndKey(renewed), SubjectAndKey(first));
    const raw::Response current = exported(4);
    ASSERT_EQ(current.result, 0u);
    testpki::WriteBytes(scratch("current.der"), current.outputs.at(0).value);
    std::string a, b;
    ASSERT_EQ(Openssl({"x509", "-inform", "DER", "-in", scratch("current.der"), "-noout", "-serial"}, &a), 0);
    ASSERT_EQ(Openssl({"x509", "-in", renewed, "-noout", "-serial"}, &b), 0);
    EXPECT_EQ(a, b);
    // The account logs in with the certificate the demo CA gave it.
    raw::Client renewed_login;
    ASSERT_TRUE(renewed_login.Connect(gw->Port(), true, renewed, testpki::Shared().terminal_key));
    ASSERT_EQ(renewed_login.Greeting().size(), 12u);
    EXPECT_NE(renewed_login.Login(renewed, testpki::Shared().terminal_key), 0u);

    // Operators do not certify accounts, not even with their own signature
    // (another operator: Olga's credential of the demo data no longer logs in).
    auto op = As("caseoper");
    EXPECT_EQ(Exchange(*op, "CreateAccountCert",
                       AccountRequest(DASK_REQ_CREATE_ACCOUNT_CERT, 4, csr, CredentialOf("caseoper").cert,
                                      CredentialOf("caseoper").key))
                  .result,
              54u);
}

// An operator made as the CA's administrator makes one, into the group
// "Operatorzy Centrum", works at once: his session is listed the subscriber
// profiles and the certificate and token policies the group gives, and he
// issues a certificate from a PKCS#10 request under one of them. His
// account's own page still lists only what was granted to the account, and
// out of the group he holds none of it.
TEST_F(DemoCa, AnOperatorMadeInTheOperatorsGroupIssuesAtOnce)
{
    auto admin = As("caadmin");
    const auto& admin_cred = CredentialOf("caadmin");
    const auto as_admin = [&](const char* function, std::vector<raw::Block> in) {
        return admin->Call(function, std::move(in), admin->user, admin->session);
    };
    const raw::Response made = as_admin("CreateAccount", {raw::I32(1), raw::I32(7), raw::I32(1),
                                                          raw::Str("Ewa Nowa"), raw::Str("OPR-0100")});
    ASSERT_EQ(made.result, 0u);
    const auto id = static_cast<int32_t>(Number(made.outputs.at(0)));
    ASSERT_EQ(as_admin("CreateAccountGroup", {raw::I32(id), raw::I32(101)}).result, 0u);
    ASSERT_EQ(as_admin("ChangeAccountStatus", {raw::I32(id), raw::I32(12)}).result, 0u);
    const std::string key = testpki::Shared().terminal_key, csr = scratch("account.csr"), cert = scratch("account.pem");
    ASSERT_EQ(Openssl({"req", "-new", "-key", key, "-subj", "/C=PL/CN=Ewa Nowa", "-outform", "DER", "-out", csr}), 0);
    ASSERT_NE(ReplyCert(Exchange(*admin, "CreateAccountCert",
                                 AccountRequest(DASK_REQ_CREATE_ACCOUNT_CERT, id, csr, admin_cred.cert, admin_cred.key)),
                        cert),
              0);
    raw::Client op;
    ASSERT_TRUE(op.Connect(gw->Port(), true, cert, key));
    ASSERT_EQ(op.Greeting().size(), 12u);
    ASSERT_NE(op.user = op.Login(cert, key), 0u);
    ASSERT_NE(op.session = op.OpenSession(op.user), 0u);
    const auto listed = [](raw::Client& c, const char* function, std::vector<raw::Block> in) {
        const raw::Response r = c.Call(function, std::move(in), c.user, c.session);
        EXPECT_EQ(r.result, 0u) << function;
        return r.result == 0 ? Text(r.outputs.at(0)) : std::string();
    };
    const std::string employee = std::string("1") + kField + "Pracownik";
    const auto profiles = [&](raw::Client& c, uint8_t selection) {
        return listed(c, "AccountClientProfileList", {raw::I32(id), raw::U8(selection)});
    };
    // Selection 2: the subscriber list's profiles and the subscriber shown;
    // 0: the profiles a new subscriber is made in.
    EXPECT_NE(profiles(op, 2).find(employee), std::string::npos) << profiles(op, 2);
    EXPECT_NE(profiles(op, 0).find(employee), std::string::npos) << profiles(op, 0);
    EXPECT_NE(listed(op, "AccountCertPolicyList", {raw::I32(id), raw::I32(1), raw::U8(1), raw::U8(0)})
                  .find(std::string("1") + kField + "Certyfikaty osobiste"),
              std::string::npos);
    EXPECT_NE(listed(op, "AccountTokenPolicyList", {raw::I32(id)}).find("Legitymacja pracownicza"), std::string::npos);
    EXPECT_EQ(profiles(*admin, 2), "") << "the account's page";

    const std::string issued = scratch("issued.pem");
    ASSERT_NE(ReplyCert(Exchange(op, "CreateCert", PolicyCertRequest(scratch("subscriber.csr"), 1, 0, 0, 4, cert, key)),
                        issued),
              0);
    EXPECT_EQ(Openssl({"verify", "-CAfile", demo->CaCertFile(), issued}), 0);
    EXPECT_NE(SubjectAndKey(issued).find("CN = Jan Kowalski"), std::string::npos) << SubjectAndKey(issued);

    ASSERT_EQ(as_admin("RemoveAccountGroup", {raw::I32(id), raw::I32(101)}).result, 0u);
    EXPECT_EQ(profiles(op, 2), "") << "out of the group";
}

// A new certificate retires the one the account logged in with: the demo
// data's credential (the test PKI's operator, a credential made beside the
// store) or the demo CA's earlier certificate. That certificate no longer
// logs in, and its connection, open with a session, ends.
TEST_F(DemoCa, ANewCertificateRetiresTheOneItReplaces)
{
    const std::string csr = scratch("account.csr");
    const std::string key = testpki::Shared().terminal_key;
    ASSERT_EQ(Openssl({"req", "-new", "-key", key, "-subj", "/CN=Konto", "-outform", "DER", "-out", csr}), 0);
    const auto& admin_cred = CredentialOf("caadmin");
    auto admin = As("caadmin");
    const auto logs_in = [&](const std::string& cert, const std::string& cert_key, raw::Client& c) {
        return c.Connect(gw->Port(), true, cert, cert_key) && c.Greeting().size() == 12 &&
               (c.user = c.Login(cert, cert_key)) != 0 && (c.session = c.OpenSession(c.user)) != 0;
    };
    const struct {
        const char* what;
        int32_t account;
        std::string cert, key;
        int kind;
        const char* function;
    } cases[] = {
        {"the test PKI's operator", 4, CredentialOf("operator").cert, CredentialOf("operator").key,
         DASK_REQ_CREATE_ACCOUNT_CERT, "CreateAccountCert"},
        {"a demo credential", 5, CredentialOf("caauditor").cert, CredentialOf("caauditor").key,
         DASK_REQ_CREATE_ACCOUNT_CERT, "CreateAccountCert"},
        {"the demo CA's certificate, renewed", 4, scratch("4-CreateAccountCert.pem"), key,
         DASK_REQ_RENEW_ACCOUNT_CERT, "RenewAccountCert"},
    };
    for (const auto& c : cases) {
        raw::Client old;
        ASSERT_TRUE(logs_in(c.cert, c.key, old)) << c.what;
        const std::string made = scratch(std::to_string(c.account) + "-" + c.function + ".pem");
        ASSERT_NE(ReplyCert(Exchange(*admin, c.function,
                                     AccountRequest(c.kind, c.account, c.kind == DASK_REQ_CREATE_ACCOUNT_CERT ? csr : "",
                                                    admin_cred.cert, admin_cred.key)),
                            made),
                  0)
            << c.what;
        old.Write(raw::Encode({"StatusList", {}, old.NextOperation(), old.user, old.session}));
        EXPECT_TRUE(old.Read(9).empty()) << c.what << ": the connection of the replaced certificate is still open";
        raw::Client again, current;
        EXPECT_FALSE(logs_in(c.cert, c.key, again)) << c.what << ": the replaced certificate still logs in";
        EXPECT_TRUE(logs_in(made, key, current)) << c.what << ": the new certificate does not log in";
    }
}

// The certificates of the demo data were issued by the demo CA, and the
// revoked and suspended ones are in its next CRL.
TEST_F(DemoCa, ListedCertificatesAreIssuedAndTheRevokedOnesListed)
{
    auto op = As("operator");
    const raw::Response exported = op->Call("CertExport", {raw::I32(1)}, op->user, op->session);
    ASSERT_EQ(exported.result, 0u);
    testpki::WriteBytes(scratch("listed.der"), exported.outputs.at(1).value);
    ASSERT_EQ(Openssl({"x509", "-inform", "DER", "-in", scratch("listed.der"), "-out", scratch("listed.pem")}), 0);
    EXPECT_EQ(Openssl({"verify", "-CAfile", demo->CaCertFile(), scratch("listed.pem")}), 0);
    const raw::Response info = op->Call("CertInfo", {raw::I32(1)}, op->user, op->session);
    EXPECT_NE(Text(info.outputs.at(2)).find("1001"), std::string::npos); // its serial, 0x1001

    CreateCrl(*op, scratch("crl.pem"));
    std::string text;
    ASSERT_EQ(Openssl({"crl", "-in", scratch("crl.pem"), "-noout", "-text"}, &text), 0);
    EXPECT_EQ(text.find("Serial Number: 1001"), std::string::npos) << text;
    EXPECT_NE(text.find("Serial Number: 1002"), std::string::npos) << text;
    EXPECT_NE(text.find("Serial Number: 1003"), std::string::npos) << text;
    EXPECT_NE(text.find("Certificate Hold"), std::string::npos) << text;
}

struct BadRequest {
    const char* what;
    const char* credential; // who logs in
    const char* function;
    std::function<std::string()> request;
    uint32_t result;
};

void PrintTo(const BadRequest& b, std::ostream* os)
{
    *os << b.what;
}

class DemoCaRefusals : public DemoCa, public ::testing::WithParamInterface<BadRequest> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoCaRefusals,
    ::testing::Values(
        BadRequest{"auditor", "auditor", "CreateCert", [] { return CreateCertRequest("X"); }, 54},
        BadRequest{"signed by another than the operator", "admin", "CreateCert",
                   [] { return CreateCertRequest("X"); }, 54},
        BadRequest{"not signed data", "operator", "CreateCert", [] { return std::string("\x30\x03\x02\x01\x01"); },
                   41},
        BadRequest{"another request type", "operator", "CreateCert", [] { return CrlRequest(); }, 41},
        BadRequest{"an archived key not of the request's key", "operator", "CreateCert",
                   [] { return CreateCertRequest("X", ArchivedKey(KaCert(), testpki::Shared().operator_key)); }, 41},
        BadRequest{"an archived key the archive cannot open", "operator", "CreateCert",
                   [] {
                       const auto& pki = testpki::Shared();
                       return CreateCertRequest("X", ArchivedKey(pki.operator_cert, pki.terminal_key));
                   },
                   41},
        BadRequest{"unknown certificate", "operator", "RevokeCert", [] { return RevokeRequest(4040, 1); }, 41},
        BadRequest{"a renewal of another type", "operator", "RenewCert",
                   [] { return CertRequest(DASK_REQ_CANCEL_REVOCATION_CERT, 1); }, 41}),
    [](const auto& info) { return CaseName(info.param.what); });

TEST_P(DemoCaRefusals, AreRefusedWithTheServersResult)
{
    auto c = As(GetParam().credential);
    EXPECT_EQ(Exchange(*c, GetParam().function, GetParam().request()).result, GetParam().result);
}

} // namespace

namespace {

struct Step {
    int32_t reason; // a revocation's reason; kCancel for the end of a suspension
    uint32_t result;
};
constexpr int32_t kCancel = -1;

struct Sequence {
    const char* what;
    std::vector<Step> steps;
    int32_t status;        // in the list at the end
    const char* crl_reason; // in the CRL at the end; null: not listed
};

void PrintTo(const Sequence& s, std::ostream* os)
{
    *os << s.what;
}

class DemoCrl : public DemoCa, public ::testing::WithParamInterface<Sequence> {
protected:
    // The CRL entry of a serial (hexadecimal, as OpenSSL prints it): from
    // its line to the next entry; empty when it is not listed.
    static std::string Entry(const std::string& crl_text, const std::string& serial)
    {
        const size_t at = crl_text.find("Serial Number: " + serial + "\n");
        if (at == std::string::npos)
            return {};
        const size_t next = crl_text.find("Serial Number: ", at + 1);
        const size_t end = std::min(next, crl_text.find("Signature Algorithm", at));
        return crl_text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
};

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoCrl,
    ::testing::Values(
        Sequence{"suspended then revoked", {{6, 0}, {1, 0}, {kCancel, 41}}, 57, "Key Compromise"},
        Sequence{"suspended, cancelled, revoked", {{6, 0}, {kCancel, 0}, {4, 0}}, 57, "Superseded"},
        Sequence{"suspended twice", {{6, 0}, {6, 41}}, 56, "Certificate Hold"},
        Sequence{"suspended, cancelled, suspended", {{6, 0}, {kCancel, 0}, {6, 0}}, 56, "Certificate Hold"},
        Sequence{"suspended, cancelled", {{6, 0}, {kCancel, 0}}, 53, nullptr},
        Sequence{"revoked, then suspended", {{5, 0}, {6, 41}, {kCancel, 41}}, 57, "Cessation Of Operation"},
        Sequence{"reason 7", {{7, 41}}, 53, nullptr},
        Sequence{"reason 8 on a suspended one", {{6, 0}, {8, 41}}, 56, "Certificate Hold"}),
    [](const auto& info) { return CaseName(info.param.what); });

// The list and the next CRL agree after any sequence of suspensions, their
// ends and revocations; a suspension revoked for good is listed with its
// new reason and date.
TEST_P(DemoCrl, TheListAndTheCrlAgree)
{
    auto op = As("operator");
    const std::string cert = scratch("cert.pem"), crl = scratch("crl.pem");
    const int32_t id = ReplyCert(Exchange(*op, "CreateCert", CreateCertRequest("Ewa Zawieszona")), cert);
    ASSERT_NE(id, 0);
    std::string serial;
    ASSERT_EQ(Openssl({"x509", "-in", cert, "-noout", "-serial"}, &serial), 0);
    serial = serial.substr(serial.find('=') + 1);
    serial.erase(serial.find_last_not_of("\r\n") + 1);

    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.reason);
        const raw::Response r =
            step.reason == kCancel
                ? Exchange(*op, "CancelRevocationCert", CertRequest(DASK_REQ_CANCEL_REVOCATION_CERT, id))
                : Exchange(*op, "RevokeCert", RevokeRequest(id, step.reason));
        ASSERT_EQ(r.result, step.result);
        // A suspension is older than what follows it.
        std::lock_guard lock(demo->store().mutex());
        gateway_demo::sql::Statement(demo->store().db().handle(),
                                     "UPDATE issued SET revoked = 1000000000 WHERE cert_id = ? AND reason = 6")
            .Run({int64_t{id}});
    }

    const raw::Response info = op->Call("CertInfo", {raw::I32(id)}, op->user, op->session);
    ASSERT_EQ(info.result, 0u);
    EXPECT_EQ(Number(info.outputs.at(0)), GetParam().status);
    CreateCrl(*op, crl);
    std::string text;
    ASSERT_EQ(Openssl({"crl", "-in", crl, "-noout", "-text"}, &text), 0);
    const std::string entry = Entry(text, serial);
    if (!GetParam().crl_reason) {
        EXPECT_EQ(entry, "") << text;
        return;
    }
    EXPECT_NE(entry.find(GetParam().crl_reason), std::string::npos) << entry;
    const bool held = GetParam().status == 56;
    EXPECT_EQ(entry.find("2001 GMT") != std::string::npos, held) << entry;
}

} // namespace
