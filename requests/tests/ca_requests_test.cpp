// The CA-level requests against the demo server, in an administrator's
// session: what each sender puts in its signed envelope (as the server
// received it), each outcome of a reply through the readers, and what the
// server makes of revocations, renewals, CRLs and the CA ceremonies.
#include "AdminSession.h"
#include "SessionFixture.h"
#include "ServerDb.h"
#include "../../lists/tests/ShownList.h"

#include "requests/CaRequests.h"
#include "administration/AccountKeys.h"
#include "requests/Commands.h"

#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"

#include "core/Format.h"
#include "core/KypCert.h"
#include "core/KypP7.h"
#include "core/ResString.h"
#include "core/StatusText.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"

#include "dask/dask.h"
#include "kyp/asn1.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/gname.h"
#include "kyp/name.h"
#include "kyp/oid.h"
#include "kyp/p10.h"

#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <regex>
#include <set>

using namespace sessiontest;
using requests::Exchange;

namespace {

constexpr int kPublishAll = 1150;
// Times are written as year, month, day, hour, minute and second followed by Z. A validity field
// joins two of them with a hyphen, so this pair travels as "20270101000000Z-20370101000000Z".
constexpr const char* kKeyFrom = "20270101000000Z";
constexpr const char* kKeyTo = "20370101000000Z";

struct ReqFree {
    // The library's free function takes the address of the pointer, so unique_ptr needs this
    // adapter. It clears only the local copy, which is enough because the unique_ptr drops its
    // own.
    void operator()(dask_req_t* r) const { dask_req_free(&r); }
};
using ReqPtr = std::unique_ptr<dask_req_t, ReqFree>;

// One subject attribute as the request dialogs make them.
typeval_t* Attr(const char* longName, const char* value)
{
    // The new attribute belongs to the caller. The tests put it in an Attrs, which frees whatever
    // a sender didn't take.
    typeval_t* tv = nullptr;
    typeval_new_str(&tv, oid_lname_to_id(longName), 12, value, static_cast<int>(strlen(value)));
    return tv;
}

gname_t* DnsName(const char* text)
{
    // The name returned belongs to the caller. The senders only borrow the names they are given,
    // which is why the sub-CA case frees its name after sending.
    gname_t* name = nullptr;
    asn1_str_t* value = nullptr;
    gname_new(&name);
    asn1_str_new_str(&value, KYP_ASN1_IA5STRING, text, static_cast<int>(strlen(text)));
    gname_set_value_obj(name, KYP_GN_DNS_NAME, value);
    return name;
}

// Answers every message box and keeps its text and type.
struct AnyBox : IMessageBox {
    int Show(const QString& text, uint32_t type) override
    {
        // Both the text and the type are kept, and IDOK lets the sender go on as if the user had
        // closed the box.
        shown.push_back({text, type});
        return IDOK;
    }
    std::vector<std::pair<QString, uint32_t>> shown;
};

// The status-bar texts in order.
struct StatusLog : IStatusTextSink {
    void SetStatusText(const QString& text) override
    {
        // The lock protects the append in case texts are set from more than one thread.
        std::lock_guard lock(mutex);
        texts.push_back(text);
    }
    std::mutex mutex;
    QStringList texts;
};

// What is left of the caller's arrays is the caller's to free.
struct Attrs {
    std::vector<typeval_t*> v;
    ~Attrs()
    {
        // A sender takes the attributes by reference and sets the entries it took to null, as the
        // root CA case checks. What is still set here was never taken, for instance because the
        // request failed early.
        for (typeval_t*& tv : v)
            typeval_free(&tv);
    }
};

class CaRequests : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("admin", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        // The workstation trusts the demo CA, which issues the accounts' certificates.
        ProfileKey("admin").WriteString(u"SSL", u"ExtFile0", QString::fromStdString(server->demo->CaCertFile()));
        // The expectation comes before Open because the message appears while the session opens.
        // Awaiting it afterwards leaves the script empty for the test's own boxes and dialogs.
        ExpectWorkTokenMessage(script);
        doc = Open("admin");
        AwaitWorkTokenMessage(script);
    }

    // The hash the server reports for an object.
    std::string Hash(int (*get)(brixapi_t*, uint32_t, uint32_t, const char16_t*, char16_t**), int id)
    {
        const BrixHandles h = doc->GetHandles();
        // The key is the number in decimal followed by the separator U+001F, so object 3 is asked
        // for as "3" plus that character. It stays in a named variable because utf16() points into
        // the string and the pointer must stay valid during the call.
        const QString key = QString::number(id) + QChar(0x1F);
        CDynBuff out;
        // A failed call and a reply without text both give an empty hash. A test that needs a real
        // hash should check for that before it uses the result.
        if (get(h.connection, h.userContext, h.sessionContext, reinterpret_cast<const char16_t*>(key.utf16()),
                reinterpret_cast<char16_t**>(out.GetDataRef())) != 0 ||
            !out.GetString())
            return {};
        return QString::fromUtf16(out.GetString()).toStdString();
    }
    std::string CertHash(int id) { return Hash(brix_GetCertHash, id); }

    // The request the server received last through the function, out of its
    // envelope as `openssl cms -verify` gives it against the operators' CA.
    ReqPtr Received(const char* function)
    {
        // The gateway keeps the inputs of the last call for each function. Read them before
        // another request goes through the same function, or the earlier envelope is lost.
        const auto inputs = server->gw->LastInputs(function);
        if (inputs.empty())
            return nullptr;
        const std::string in = scratch("envelope.der"), out = scratch("content.der");
        testpki::WriteBytes(in, inputs[0].bytes);
        // The check proves the signature and the chain to the operators' CA, and writes out the
        // signed content. "-binary" prevents line-ending conversion, which would damage DER, and
        // "-purpose any" accepts the signer's certificate whatever use it was issued for.
        if (testpki::Openssl({"cms", "-verify", "-inform", "DER", "-in", in, "-binary", "-CAfile", Pki().ca_cert,
                              "-purpose", "any", "-out", out}) != 0)
            return nullptr;
        const testpki::Bytes content = testpki::ReadBytes(out);
        dask_req_t* req = nullptr;
        // No call, a bad signature and unreadable content all end in a null pointer, so callers
        // assert on the result before they read fields.
        if (dask_req_new_mem(&req, content.data(), static_cast<uint32_t>(content.size())) != KYP_OK)
            return nullptr;
        return ReqPtr(req);
    }

    std::vector<std::vector<std::string>> Query(const std::string& sql)
    {
        return QueryServerDb(scratch("server.db"), sql);
    }

    // The order matters when the fixture is destroyed. The session goes first, then the script,
    // then the seam that points to the status log, and the log itself last, so nothing writes to a
    // log that is gone.
    StatusLog status;
    ScopedSeam<IStatusTextSink> statusSeam{status};
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

// An absent field gives nullopt and not 0, so a request that leaves a field out can be told from
// one that carries a zero.
std::optional<int32_t> IntOf(const dask_req_t* r, int field)
{
    int32_t v = 0;
    return dask_req_get_int(r, field, &v) == KYP_OK ? std::optional(v) : std::nullopt;
}

std::optional<std::string> TextOf(const dask_req_t* r, int field)
{
    // As with integers, a missing field gives nullopt while an empty text gives an empty string.
    // The revocation case depends on this: an empty authorisation code must leave the field out,
    // not send it empty.
    char text[512] = {};
    return dask_req_get_text(r, field, text, sizeof text, nullptr) == KYP_OK ? std::optional(std::string(text))
                                                                              : std::nullopt;
}

bool HasObject(const dask_req_t* r, int field)
{
    // A field counts as present only if it encodes to at least one byte.
    testpki::Own<buffer_t, buffer_free> buf(buffer_new());
    return dask_req_get_der(r, field, buf) == KYP_OK && buffer_size(buf) > 0;
}

// The subject of a request as one line, "CN=...,O=..." in RDN order.
std::string SubjectOf(const dask_req_t* r)
{
    testpki::Own<buffer_t, buffer_free> buf(buffer_new());
    if (dask_req_get_der(r, DASK_F_SUBJECT, buf) != KYP_OK)
        return {};
    // d2i_X509_NAME moves the pointer it is given, so it works on a separate one and the buffer's
    // own start isn't touched.
    const auto* p = static_cast<const unsigned char*>(buffer_data(buf));
    X509_NAME* name = d2i_X509_NAME(nullptr, &p, static_cast<long>(buffer_size(buf)));
    std::string text;
    // If the name can't be decoded the loop doesn't run and the result is empty, which then fails
    // the comparison with the expected subject.
    for (int i = 0; name && i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* e = X509_NAME_get_entry(name, i);
        const ASN1_STRING* v = X509_NAME_ENTRY_get_data(e);
        // The attribute's short name is joined to its raw value, with a comma before each entry
        // but the first. Attributes PL, Tarnel and Tarnel Root give "C=PL,O=Tarnel,CN=Tarnel
        // Root", so a changed order shows up as a different string.
        text += (text.empty() ? "" : ",") + std::string(OBJ_nid2sn(OBJ_obj2nid(X509_NAME_ENTRY_get_object(e)))) + "=" +
                std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(v)),
                            static_cast<size_t>(ASN1_STRING_length(v)));
    }
    X509_NAME_free(name);
    return text;
}

// What one request kind must carry.
struct Carried {
    std::map<int, int32_t> ints;
    std::map<int, std::string> texts;
    std::vector<int> absent;
    std::string subject;
    std::vector<int> objects;
    int certIds = -1;
};

// The function names the gateway call whose input is read back, and the type is what the request
// inside must say. Both are needed because functions are shared: a root recertification travels
// through CreateRootCACert but has a type of its own.
struct KindCase {
    const char* name;
    const char* function;
    int32_t type;
    std::function<int(CRovDoc&, Exchange&, const std::string& hash)> send;
    Carried carried;
};

std::string DemoCaFile()
{
    return gateway_demo::TestServer::CredentialsDir() + "/demo-ca.pem";
}

} // namespace

TEST_F(CaRequests, EveryKindSignsAndSendsTheFieldsOfItsKind)
{
    // The CA import case sends this DER copy while the sub-CA import sends the PEM original, so
    // both file formats pass through the senders.
    const std::string caDer = scratch("ca.der");
    ASSERT_EQ(testpki::Openssl({"x509", "-in", DemoCaFile(), "-outform", "DER", "-out", caDer}), 0);
    const std::string certHash = CertHash(1);
    ASSERT_FALSE(certHash.empty());
    const QString kf = QString::fromLatin1(kKeyFrom), kt = QString::fromLatin1(kKeyTo);
    const QString cf = QStringLiteral("20270201000000Z"), ct = QStringLiteral("20320201000000Z");
    const std::string keyValidity = std::string(kKeyFrom) + "-" + kKeyTo;
    const std::string certValidity = "20270201000000Z-20320201000000Z";
    // A hold code belongs to this reason alone. The first revocation case passes hold code 2 with
    // reason 1 and expects the field to be absent; the next passes 2 with reason 6 and expects it
    // to be present.
    const int reason6 = 6;

    const std::vector<KindCase> cases = {
        {"CRL", "CreateCrl", DASK_REQ_CREATE_CRL,
         [](CRovDoc& d, Exchange& ex, auto&) { return ReqCrl_Send(d, 1, 1, ex); },
         {{{DASK_F_POLICY_ID, 1}, {DASK_F_DELTA_CRL, 1}}, {}, {}, {}, {}}},
        {"revocation: no hold code without reason 6, an empty code is none", "RevokeCert", DASK_REQ_REVOKE_CERT,
         [](CRovDoc& d, Exchange& ex, auto& h) {
             // The empty authorisation code and the hold code 2 are both given on purpose, and
             // neither may appear in the request. The date and the hash must arrive exactly as
             // passed.
             return ReqRevocation_Send(d, 1, "", h.c_str(), "20260301120000Z", 1, "Utrata klucza", 2, ex);
         },
         {{{DASK_F_CERT_ID, 1}, {DASK_F_REASON_CODE, 1}},
          {{DASK_F_SHA256, certHash}, {DASK_F_REVOCATION_DATE, "20260301120000Z"}},
          {DASK_F_HOLD_CODE, DASK_F_AUTH_CODE},
          {},
          {}}},
        {"suspension with its hold code and code, no date or justification", "RevokeCert", DASK_REQ_REVOKE_CERT,
         [&](CRovDoc& d, Exchange& ex, auto& h) {
             // Null for the date and for the justification must leave both fields out, while the
             // code "1234" is carried as text.
             return ReqRevocation_Send(d, 1, "1234", h.c_str(), nullptr, reason6, nullptr, 2, ex);
         },
         {{{DASK_F_CERT_ID, 1}, {DASK_F_REASON_CODE, 6}, {DASK_F_HOLD_CODE, 2}},
          {{DASK_F_AUTH_CODE, "1234"}},
          {DASK_F_REVOCATION_DATE, DASK_F_REVOCATION_DESCR},
          {},
          {}}},
        {"cancelled suspension without a code", "CancelRevocationCert", DASK_REQ_CANCEL_REVOCATION_CERT,
         [](CRovDoc& d, Exchange& ex, auto& h) { return ReqCancelRevocation_Send(d, 1, nullptr, h.c_str(), ex); },
         {{{DASK_F_CERT_ID, 1}}, {{DASK_F_SHA256, certHash}}, {DASK_F_AUTH_CODE}, {}, {}}},
        {"renewal", "RenewCert", DASK_REQ_RENEW_CERT,
         [](CRovDoc& d, Exchange& ex, auto& h) { return ReqRenewSubscriberCertificate_Send(d, 1, h.c_str(), 1, ex); },
         {{{DASK_F_CERT_ID, 1}, {DASK_F_PUBLISH_ACCEPT, 1}}, {{DASK_F_SHA256, certHash}}, {}, {}, {}}},
        {"CRL publication", "PublishCrl", DASK_REQ_PUBLISH_CRL,
         [](CRovDoc& d, Exchange& ex, auto&) { return ReqCrlPublish_Send(d, 1, "AB12", ex); },
         {{{DASK_F_CRL_ID, 1}}, {{DASK_F_SHA256, "AB12"}}, {}, {}, {}}},
        {"certificate publication", "PublishCert", DASK_REQ_PUBLISH_CERT,
         [](CRovDoc& d, Exchange& ex, auto& h) { return ReqCertPublish_Send(d, 1, h.c_str(), ex, false); },
         {{{DASK_F_CERT_ID, 1}}, {{DASK_F_SHA256, certHash}}, {}, {}, {}}},
        {"publication of a policy", "PublishAllCerts", DASK_REQ_PUBLISH_ALL_CERTS,
         [](CRovDoc& d, Exchange& ex, auto&) { return ReqAllCertPublish_Send(d, 1, ex); },
         {{{DASK_F_POLICY_ID, 1}}, {}, {}, {}, {}}},
        {"list suspension", "RevokeAllCerts", DASK_REQ_REVOKE_ALL_CERTS,
         [&](CRovDoc& d, Exchange& ex, auto& h) {
             // Numbers and hashes are parallel lists, so 1 goes with the real hash and 3 with
             // "FF". The request must then name two certificates, which certIds checks.
             return ReqAllCertRevocation_Send(d, {1, 3}, {QString::fromStdString(h), QStringLiteral("FF")}, nullptr,
                                              reason6, nullptr, 3, ex);
         },
         {{{DASK_F_REASON_CODE, 6}, {DASK_F_HOLD_CODE, 3}}, {}, {DASK_F_REVOCATION_DATE}, {}, {}, 2}},
        {"account renewal", "RenewAccountCert", DASK_REQ_RENEW_ACCOUNT_CERT,
         [](CRovDoc& d, Exchange& ex, auto&) { return ReqRenewAccountCert_Send(d, 4, ex); },
         {{{DASK_F_ACCOUNT_ID, 4}}, {}, {}, {}, {}}},
        {"CA suspension", "RevokeCACert", DASK_REQ_REVOKE_CA_CERT,
         [&](CRovDoc& d, Exchange& ex, auto&) {
             // "CD34" is a made-up hash. The server may refuse the request, but the envelope has
             // been sent and recorded by then, and its fields are what this case checks.
             return ReqCaRevocation_Send(d, 1, "CD34", nullptr, reason6, "Przegląd", 1, ex);
         },
         {{{DASK_F_CERT_ID, 1}, {DASK_F_REASON_CODE, 6}, {DASK_F_HOLD_CODE, 1}},
          {{DASK_F_SHA256, "CD34"}},
          {DASK_F_REVOCATION_DATE},
          {},
          {}}},
        {"CA cancelled suspension", "CancelRevocationCACert", DASK_REQ_CANCEL_REVOCATION_CA_CERT,
         [](CRovDoc& d, Exchange& ex, auto&) { return ReqCancelCaRevocation_Send(d, 1, "CD34", ex); },
         {{{DASK_F_CERT_ID, 1}}, {{DASK_F_SHA256, "CD34"}}, {}, {}, {}}},
        {"root CA: three attributes, three RDNs in order, no key", "CreateRootCACert", DASK_REQ_CREATE_ROOT_CA_CERT,
         [&](CRovDoc& d, Exchange& ex, auto&) {
             Attrs subject{{Attr("countryName", "PL"), Attr("organizationName", "Tarnel"),
                            Attr("commonName", "Tarnel Root")}};
             const int rc = ReqRootCa_Send(d, 1, 1, nullptr, kf, kt, cf, ct, subject.v, ex);
             // All three entries must be null after the call, which shows that the sender took the
             // attributes. If an entry kept its pointer, Attrs would free an attribute that the
             // request had also taken.
             EXPECT_EQ(subject.v, std::vector<typeval_t*>(3, nullptr));
             return rc;
         },
         {{{DASK_F_CA_ID, 1}, {DASK_F_HSM_ID, 1}},
          {{DASK_F_KEY_VALIDITY, keyValidity}, {DASK_F_CERT_VALIDITY, certValidity}},
          {DASK_F_KEY_ID},
          "C=PL,O=Tarnel,CN=Tarnel Root",
          {}}},
        {"CV root CA of kind tr03110", "CreateRootCACert", DASK_REQ_CREATE_ROOT_CA_CERT,
         [&](CRovDoc& d, Exchange& ex, auto&) {
             // For tr03110 the common name is built from the country, the name and the sequence:
             // "PL", "CAROOT" and "00001" give "PLCAROOT00001". The holder is passed as well but
             // plays no part in the subject.
             return ReqCVCRootCa_Send(d, 1, 1, "klucz-1", kf, kt, cf, ct, QStringLiteral("PL"),
                                      QStringLiteral("CAROOT"), QStringLiteral("00001"), QStringLiteral("HOLDER"),
                                      QStringLiteral("tr03110"), ex);
         },
         {{{DASK_F_CA_ID, 1}}, {{DASK_F_KEY_ID, "klucz-1"}}, {}, "CN=PLCAROOT00001", {}}},
        {"CV root CA of kind cwa14890", "CreateRootCACert", DASK_REQ_CREATE_ROOT_CA_CERT,
         [&](CRovDoc& d, Exchange& ex, auto&) {
             // For cwa14890 the same arguments give a different subject: the holder alone becomes
             // the common name, and the country, name and sequence are left out of it.
             return ReqCVCRootCa_Send(d, 1, 1, nullptr, kf, kt, cf, ct, QStringLiteral("PL"), QStringLiteral("CAROOT"),
                                      QStringLiteral("00001"), QStringLiteral("HOLDER"), QStringLiteral("cwa14890"),
                                      ex);
         },
         {{{DASK_F_CA_ID, 1}}, {}, {}, "CN=HOLDER", {}}},
        {"sub-CA with an alternative name", "CreateSubCAReq", DASK_REQ_CREATE_SUB_CA_REQ,
         [](CRovDoc& d, Exchange& ex, auto&) {
             Attrs subject{{Attr("commonName", "Tarnel Sub")}};
             std::vector<gname_t*> names{DnsName("sub.example.pl")};
             const int rc = ReqSubCaBegin_Send(d, 1, 1, "klucz-2", 44, subject.v, names, ex);
             // The alternative names stay the caller's after sending, unlike the subject
             // attributes, so this one is freed by hand.
             gname_free(&names[0]);
             return rc;
         },
         {{{DASK_F_CA_ID, 1}, {DASK_F_HSM_ID, 1}, {DASK_F_HASH_ALGORITHM, 44}},
          {{DASK_F_KEY_ID, "klucz-2"}},
          {},
          "CN=Tarnel Sub",
          {DASK_F_EXTENSIONS}}},
        {"sub-CA without alternative names: no extensions, no subject", "CreateSubCAReq", DASK_REQ_CREATE_SUB_CA_REQ,
         [](CRovDoc& d, Exchange& ex, auto&) {
             // Empty lists must leave the fields out altogether. An empty subject or an empty
             // extension block would still be a field, and the check for absent fields would find
             // it.
             std::vector<typeval_t*> subject;
             std::vector<gname_t*> names;
             return ReqSubCaBegin_Send(d, 1, 1, nullptr, 45, subject, names, ex);
         },
         {{{DASK_F_HASH_ALGORITHM, 45}}, {}, {DASK_F_EXTENSIONS, DASK_F_SUBJECT, DASK_F_KEY_ID}, {}, {}}},
        {"CV sub-CA", "CreateSubCAReq", DASK_REQ_CREATE_SUB_CA_REQ,
         [](CRovDoc& d, Exchange& ex, auto&) {
             return ReqCVCSubCaBegin_Send(d, 1, 1, nullptr, 44, QStringLiteral("PL"), QStringLiteral("CASUB"),
                                          QStringLiteral("00002"), ex);
         },
         {{{DASK_F_CA_ID, 1}}, {}, {}, "CN=PLCASUB00002", {}}},
        {"sub-CA import keeps the open key start", "CACertImport", DASK_REQ_CA_CERT_IMPORT,
         [&](CRovDoc& d, Exchange& ex, auto&) {
             // Only the end of the key's validity is given here. The start is filled with zeros in
             // the same fourteen-digit form, so the field reads "00000000000000Z-20370101000000Z".
             return ReqSubCaEnd_Send(d, 1, QString::fromLatin1(kKeyTo), DemoCaFile().c_str(), ex);
         },
         {{{DASK_F_CA_ID, 1}}, {{DASK_F_KEY_VALIDITY, std::string("00000000000000Z-") + kKeyTo}}, {}, {}, {DASK_F_CERT}}},
        {"CA import of a DER file", "CertImport", DASK_REQ_CERT_IMPORT,
         [&](CRovDoc& d, Exchange& ex, auto&) {
             return ReqCaImport_Send(d, 1, 1, "klucz-3", kf, kt, caDer.c_str(), ex);
         },
         {{{DASK_F_CA_ID, 1}, {DASK_F_HSM_ID, 1}},
          {{DASK_F_KEY_ID, "klucz-3"}, {DASK_F_KEY_VALIDITY, keyValidity}},
          {},
          {},
          {DASK_F_CERT}}},
        {"cross-certification", "CrossCertifyCAReq", DASK_REQ_CROSS_CERTIFY_CA,
         [](CRovDoc& d, Exchange& ex, auto&) {
             Attrs subject{{Attr("commonName", "Tarnel Cross")}};
             return ReqCrossCertifyCa_Send(d, 1, "EF56", 2, 46, subject.v, ex);
         },
         {{{DASK_F_CERT_ID, 1}, {DASK_F_PROFILE_ID, 2}, {DASK_F_HASH_ALGORITHM, 46}},
          {{DASK_F_SHA256, "EF56"}},
          {},
          "CN=Tarnel Cross",
          {}}},
        {"root recertification", "CreateRootCACert", DASK_REQ_RECERTIFY_ROOT_CA,
         [&](CRovDoc& d, Exchange& ex, auto&) { return ReqRecertifyRootCa_Send(d, 1, "EF56", kf, kt, cf, ct, ex); },
         {{{DASK_F_CERT_ID, 1}},
          {{DASK_F_KEY_VALIDITY, keyValidity}, {DASK_F_CERT_VALIDITY, certValidity}},
          {DASK_F_SUBJECT},
          {},
          {}}},
        {"sub-CA recertification", "RecertifySubCAReq", DASK_REQ_RECERTIFY_SUB_CA,
         [](CRovDoc& d, Exchange& ex, auto&) { return ReqRecertifySubCa_Send(d, 1, "EF56", 43, ex); },
         {{{DASK_F_CERT_ID, 1}, {DASK_F_HASH_ALGORITHM, 43}}, {{DASK_F_SHA256, "EF56"}}, {}, {}, {}}},
    };

    // Refusals of the server show their boxes; what was sent is the point here.
    AnyBox boxes;
    // The seam is declared after the box it points to, so it is removed first when the test ends.
    // While it is in place, a refusal can't stop the loop or fail the script.
    ScopedSeam<IMessageBox> answered(boxes);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange ex;
        const int sent = c.send(*doc, ex, certHash);
        // The sender's result is added to the trace and not asserted, because a refusal is allowed
        // here. If a field check fails, the output shows the case and the code it returned.
        SCOPED_TRACE(sent);
        // Quiet kinds leave a blank on the status bar, the others say how the server took the request.
        static const std::set<int32_t> quiet{DASK_REQ_CREATE_CRL, DASK_REQ_CREATE_ROOT_CA_CERT,
                                             DASK_REQ_CREATE_SUB_CA_REQ, DASK_REQ_CROSS_CERTIFY_CA,
                                             DASK_REQ_RECERTIFY_ROOT_CA};
        // Each sender must write to the status bar, so the list can't be empty after the first
        // case.
        ASSERT_FALSE(status.texts.isEmpty());
        if (quiet.count(c.type)) {
            EXPECT_EQ(status.texts.last(), QStringLiteral(" "));
        } else {
            // The expected text follows the result of this very call: 0 means accepted and
            // anything else means rejected.
            EXPECT_EQ(status.texts.last(), GetResString(sent == 0 ? IDS_REQUEST_ACCEPTED : IDS_REQUEST_REJECTED));
        }
        // A wait cursor set during sending must be gone again, after a refusal as well. One left
        // behind would stay over the whole application.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // This must happen before the next case runs. Several cases in a row use CreateRootCACert
        // or CreateSubCAReq, and the gateway gives back only the last input of each.
        const ReqPtr req = Received(c.function);
        ASSERT_TRUE(req);
        int32_t type = 0;
        ASSERT_EQ(dask_req_get_type(req.get(), &type), KYP_OK);
        EXPECT_EQ(type, c.type);
        for (const auto& [field, value] : c.carried.ints)
            EXPECT_EQ(IntOf(req.get(), field), value) << "field " << field;
        for (const auto& [field, value] : c.carried.texts)
            EXPECT_EQ(TextOf(req.get(), field), value) << "field " << field;
        // The field is tried as a number, as a text and as an object, so it is caught in whichever
        // form it was sent.
        for (int field : c.carried.absent)
            EXPECT_FALSE(IntOf(req.get(), field) || TextOf(req.get(), field) || HasObject(req.get(), field))
                << "field " << field;
        // An empty subject in the table means "not checked". A case that needs the request to have
        // none lists DASK_F_SUBJECT among the absent fields.
        if (!c.carried.subject.empty()) {
            EXPECT_EQ(SubjectOf(req.get()), c.carried.subject);
        }
        for (int field : c.carried.objects)
            EXPECT_TRUE(HasObject(req.get(), field)) << "field " << field;
        if (c.carried.certIds >= 0) {
            EXPECT_EQ(dask_req_get_cert_id_count(req.get()), c.carried.certIds);
        }
    }
}

namespace {

// A reply as the server signs it: the response of the type with the
// result, description and identifier, naming the request it answers.
std::string SignedReply(std::span<const uint8_t> request, int32_t type, int32_t result, const char* descr, int32_t id)
{
    testpki::Own<dask_res_t, dask_res_free> res;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // The digest is taken over the request exactly as the server received it, envelope included.
    // It ties the reply to that one request, so a reply can't be prepared before the request is
    // known.
    EVP_Digest(request.data(), request.size(), digest, &n, EVP_sha256(), nullptr);
    if (dask_res_new(&res, type) != KYP_OK || dask_res_set_result(res, result) != KYP_OK ||
        dask_res_set_request_digest(res, digest, n) != KYP_OK)
        return {};
    // The description is optional. Without it the reply still carries its result code, which is
    // what the "rejected without a description" case needs.
    if (descr)
        dask_res_set_error_descr(res, descr, static_cast<uint32_t>(strlen(descr)));
    // The same number is set as the CRL's and as the certificate's, so one helper serves the
    // readers of both kinds. Zero leaves both fields out.
    if (id) {
        dask_res_set_crl_id(res, id);
        dask_res_set_cert_id(res, id);
    }
    testpki::Own<buffer_t, buffer_free> der(buffer_new());
    if (dask_res_write_buf(res, der) != KYP_OK)
        return {};
    BIO* cb = BIO_new_file(Pki().server_cert.c_str(), "r");
    BIO* kb = BIO_new_file(Pki().server_key.c_str(), "r");
    X509* cert = cb ? PEM_read_bio_X509(cb, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY* key = kb ? PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr) : nullptr;
    BIO* data = BIO_new_mem_buf(buffer_data(der), static_cast<int>(buffer_size(der)));
    // The content is embedded in the signature because the detached flag isn't given, so the
    // reader gets both in one block. CMS_BINARY keeps the DER from being converted as text.
    CMS_ContentInfo* cms = cert && key && data ? CMS_sign(cert, key, nullptr, data, CMS_BINARY) : nullptr;
    unsigned char* p = nullptr;
    // With a null output pointer OpenSSL allocates the buffer itself, which is why it is released
    // with OPENSSL_free below.
    const int len = cms ? i2d_CMS_ContentInfo(cms, &p) : 0;
    std::string out = len > 0 ? std::string(reinterpret_cast<char*>(p), static_cast<size_t>(len)) : std::string();
    OPENSSL_free(p);
    // OpenSSL's free functions accept null, so a step that failed above needs no path of its own:
    // all the objects are released here and an empty string is returned.
    CMS_ContentInfo_free(cms);
    BIO_free(data);
    EVP_PKEY_free(key);
    X509_free(cert);
    BIO_free(kb);
    BIO_free(cb);
    return out;
}

// How the server answers in a reply-outcome case.
struct Answer {
    // The defaults describe an accepted reply of the right type, so a case names only what
    // differs. {} is plain success, and {0, 0x1A2B} is a rejection without a description.
    int32_t type = 0; // 0: the request's own
    int32_t result = 0;
    const char* descr = nullptr;
    bool garbage = false;
};

// The function says which gateway call to answer, and the send and read members are the two halves
// of one exchange. A non-empty error means three things at once: a box is shown, the reader
// reports it as seen, and it returns this text.
struct OutcomeCase {
    const char* name;
    const char* function;
    int32_t requestType;
    std::function<int(CRovDoc&, Exchange&)> send;
    std::function<int(const Exchange&, bool&, QString&)> read;
    Answer answer;
    int expected; // -2: any non-zero
    QString error; // the rejection shown, empty for none
};

std::string CrlText(const std::string& file, std::set<std::string>* serials)
{
    std::string text;
    if (testpki::Openssl({"crl", "-inform", "DER", "-in", file, "-noout", "-text"}, &text) != 0)
        return {};
    // Each revoked entry in openssl's listing has a line such as "Serial Number: 1001", and the
    // group keeps the hexadecimal digits alone. The set drops duplicates and sorts them, so their
    // order in the CRL doesn't matter.
    const std::regex serial("Serial Number: ([0-9A-F]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), serial); it != std::sregex_iterator(); ++it)
        serials->insert((*it)[1]);
    return text;
}

} // namespace

TEST_F(CaRequests, EachReplyOutcomeReachesTheCallerThroughTheReaders)
{
    const auto crl = [](CRovDoc& d, Exchange& ex) { return ReqCrl_Send(d, 1, 0, ex); };
    const auto readCrl = [](const Exchange& ex, bool& seen, QString& error) {
        // The outcome table needs one signature for all readers, so this wrapper takes the number
        // and drops it.
        int32_t id = 0;
        return ReqCrl_Reply(ex, id, seen, error);
    };
    const auto listRevocation = [](CRovDoc& d, Exchange& ex) {
        // The list is empty because only the reply is under test. An empty list is a valid
        // request, as the test of edge cases shows.
        return ReqAllCertRevocation_Send(d, {}, {}, nullptr, 1, nullptr, 0, ex);
    };
    const auto accountRenewal = [](CRovDoc& d, Exchange& ex) { return ReqRenewAccountCert_Send(d, 4, ex); };
    const auto readAccount = [](const Exchange& ex, bool& seen, QString& error) {
        int32_t id = 0;
        Cx509cert cert;
        return ReqRenewAccountCert_Reply(ex, id, cert, seen, error);
    };
    // The texts show how a rejection is built: the operation, the code in upper-case hexadecimal,
    // then the description and a full stop. With 0x1A2B and no description the last part is empty,
    // which leaves "0x1A2B. ." at the end.
    const std::vector<OutcomeCase> cases = {
        {"accepted", "CreateCrl", DASK_REQ_CREATE_CRL, crl, readCrl, {}, 0, {}},
        {"a response of another type", "CreateCrl", DASK_REQ_CREATE_CRL, crl, readCrl, {DASK_REQ_PUBLISH_CRL}, 9479, {}},
        {"rejected with a description", "CreateCrl", DASK_REQ_CREATE_CRL, crl, readCrl, {0, 0x1A2B, "Brak polityki"},
         0x1A2B,
         QStringLiteral("Zlecenie generacji listy CRL zostało odrzucone. Błąd numer: 0x1A2B. Brak polityki.")},
        {"rejected without a description", "CreateCrl", DASK_REQ_CREATE_CRL, crl, readCrl, {0, 0x1A2B}, 0x1A2B,
         QStringLiteral("Zlecenie generacji listy CRL zostało odrzucone. Błąd numer: 0x1A2B. .")},
        {"garbage", "CreateCrl", DASK_REQ_CREATE_CRL, crl, readCrl, {0, 0, nullptr, true}, -2, {}},
        {"list revocation rejected", "RevokeAllCerts", DASK_REQ_REVOKE_ALL_CERTS, listRevocation,
         ReqAllCertRevocation_Reply, {0, 7, "x"}, 7,
         QStringLiteral("Zlecenie zawieszenie wszytkich certyfikatów tokenu zostało odrzucone. Błąd numer: 0x7. x.")},
        {"account renewal rejected", "RenewAccountCert", DASK_REQ_RENEW_ACCOUNT_CERT, accountRenewal, readAccount,
         {0, 0xFF, "y"}, 0xFF,
         QStringLiteral("Zlecenie Odnowienie certyfikatu konta zostało odrzucone. Błąd numer: 0xFF. y.")},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler below keeps its own copies of the answer and the type, because it stays
        // registered with the gateway after this pass of the loop.
        const Answer answer = c.answer;
        const int32_t type = answer.type ? answer.type : c.requestType;
        // The reply is built when the call arrives, since it needs the digest of the request
        // bytes. A type of 0 in the table was replaced above by the request's own type.
        server->gw->On(c.function, [=](const gateway::Call& call) {
            const std::string reply = answer.garbage ? std::string("not a reply")
                                                     : SignedReply(call.inputs.at(0).bytes, type, answer.result,
                                                                   answer.descr, 5);
            return gateway::Reply{0, {gateway::Value::Binary(reply)}};
        });
        // A box is scripted only for a rejection by the server. A wrong type or an unreadable
        // reply must show none, and an unexpected box would fail the case.
        if (!c.error.isEmpty())
            script.MessageBox(IDOK, c.error, MB_OK);
        Exchange ex;
        ASSERT_EQ(c.send(*doc, ex), 0);
        // The flag starts as true so that the reader has to clear it when it showed nothing.
        // Starting from false would hide a reader that never sets it.
        bool seen = true;
        QString error;
        const int rc = c.read(ex, seen, error);
        // The code for garbage comes from whichever step fails to read it, so only failure is
        // required, not a certain number.
        if (c.expected == -2) {
            EXPECT_NE(rc, 0);
        } else {
            EXPECT_EQ(rc, c.expected);
        }
        EXPECT_EQ(seen, !c.error.isEmpty());
        EXPECT_EQ(error, c.error);
        script.CheckDone();
    }
    // The reply of another type gives 9479 without a box, and the status bar is the one place
    // where the user is told. The check comes after the loop because later cases add texts of
    // their own.
    EXPECT_TRUE(status.texts.contains(GetResString(IDS_REPLY_WRONG_TYPE)));
}

TEST_F(CaRequests, RevocationSuspensionCancelAndRenewalMakeTheNextCrl)
{
    // The request is sent while the arguments are evaluated, so the exchange is filled before this
    // body runs. The reader comes as a lambda over the same exchange and is called only here,
    // after the result of sending was checked.
    const auto checked = [](int sent, auto read) {
        EXPECT_EQ(sent, 0);
        bool seen = false;
        QString error;
        EXPECT_EQ(read(seen, error), 0) << error.toStdString();
    };
    Exchange ex;
    checked(ReqRevocation_Send(*doc, 1, nullptr, CertHash(1).c_str(), "20260301120000Z", 1, "Utrata klucza", 0, ex),
            [&](bool& s, QString& e) { return ReqRevocation_Reply(ex, s, e); });
    // Certificate 3 starts out suspended. The suspension is lifted here and set again with hold
    // code 2 in the next step, so the CRL must show the new suspension.
    checked(ReqCancelRevocation_Send(*doc, 3, nullptr, CertHash(3).c_str(), ex),
            [&](bool& s, QString& e) { return ReqCancelRevocation_Reply(ex, s, e); });
    checked(ReqRevocation_Send(*doc, 3, "", CertHash(3).c_str(), nullptr, 6, nullptr, 2, ex),
            [&](bool& s, QString& e) { return ReqRevocation_Reply(ex, s, e); });
    // A certificate named by another's hash is not touched.
    script.MessageBox(IDOK, GetResString(IDS_REVOCATION_FAILED), MB_OK | MB_ICONERROR);
    // The number says 4 but the hash is that of certificate 1, so the server refuses. Certificate
    // 4 must stay untouched, because it is renewed right after this.
    EXPECT_NE(ReqRevocation_Send(*doc, 4, nullptr, CertHash(1).c_str(), nullptr, 1, nullptr, 0, ex), 0);

    int32_t renewed = 0;
    Cx509cert cert;
    checked(ReqRenewSubscriberCertificate_Send(*doc, 4, CertHash(4).c_str(), 1, ex),
            [&](bool& s, QString& e) { return ReqRenewSubscriberCertificate_Reply(ex, renewed, cert, s, e); });
    // A renewal makes a new certificate with a number of its own and doesn't replace number 4.
    ASSERT_GT(renewed, 4);
    const std::string renewedFile = scratch("renewed.pem");
    ASSERT_TRUE(cert.WriteFile(renewedFile.c_str(), KYP_FORMAT_PEM));
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", DemoCaFile(), renewedFile}), 0);

    int32_t crlId = 0;
    // The CRL is requested after all the changes, because it lists the state at the moment it is
    // made.
    checked(ReqCrl_Send(*doc, 1, 0, ex), [&](bool& s, QString& e) { return ReqCrl_Reply(ex, crlId, s, e); });
    ASSERT_GT(crlId, 0);
    const BrixHandles h = doc->GetHandles();
    const std::string file = scratch("crl.der");
    ASSERT_EQ(brix_CrlExport(h.connection, h.userContext, h.sessionContext, crlId, file.c_str()), 0);
    std::set<std::string> serials;
    const std::string text = CrlText(file, &serials);
    // Certificate 2 was revoked before; 1 revoked now, 3 suspended again.
    EXPECT_EQ(serials, (std::set<std::string>{"1001", "1002", "1003"}));
    // The two texts come from different entries: the hold instruction from hold code 2 on
    // certificate 3, and the invalidity date from the date given when certificate 1 was revoked.
    EXPECT_NE(text.find("Hold Instruction Call Issuer"), std::string::npos) << text;
    EXPECT_NE(text.find("Invalidity Date"), std::string::npos) << text;

    // The new CRL is published by its hash; certificates are recorded as published.
    checked(ReqCrlPublish_Send(*doc, crlId, Hash(brix_GetCrlHash, crlId).c_str(), ex),
            [&](bool& s, QString& e) { return ReqCrlPublish_Reply(ex, s, e); });
    checked(ReqCertPublish_Send(*doc, renewed, CertHash(renewed).c_str(), ex, false),
            [&](bool& s, QString& e) { return ReqCertPublish_Reply(ex, s, e); });
    // The comparison covers the whole table, so it also shows that the revocations, the renewal
    // and the CRL's creation leave no record there.
    EXPECT_EQ(Query("SELECT function, object FROM ca_records ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"PublishCrl", std::to_string(crlId)},
                                                      {"PublishCert", std::to_string(renewed)}}));

    // A CRL superseded by a newer one is no longer published.
    const std::string oldHash = Hash(brix_GetCrlHash, crlId);
    int32_t newer = 0;
    checked(ReqCrl_Send(*doc, 1, 0, ex), [&](bool& s, QString& e) { return ReqCrl_Reply(ex, newer, s, e); });
    script.MessageBox(IDOK, GetResString(IDS_CRL_PUBLISH_FAILED), MB_OK | MB_ICONERROR);
    // The number and the hash are still correct, and this CRL was published without trouble a
    // moment ago. The newer one is the only change, so it is the reason for the refusal with 41.
    EXPECT_EQ(ReqCrlPublish_Send(*doc, crlId, oldHash.c_str(), ex), 41);
    script.CheckDone();
}

TEST_F(CaRequests, EdgeCasesOfTheSenders)
{
    Exchange ex;
    // A refused publication: silent, only the status bar says so.
    const std::string revokedHash = CertHash(2);
    // The last argument asks for silence. No box is scripted, so one that appeared would be
    // unexpected. The same call with false, below, returns the same 41 but must show its box.
    EXPECT_EQ(ReqCertPublish_Send(*doc, 2, revokedHash.c_str(), ex, true), 41);
    ASSERT_FALSE(status.texts.isEmpty());
    EXPECT_EQ(status.texts.last(), GetResString(IDS_REQUEST_REJECTED));
    script.CheckDone();
    script.MessageBox(IDOK, GetResString(IDS_CERT_PUBLISH_FAILED), MB_OK | MB_ICONERROR);
    EXPECT_EQ(ReqCertPublish_Send(*doc, 2, revokedHash.c_str(), ex, false), 41);
    script.CheckDone();

    // An empty list is sent as a request without certificates.
    EXPECT_EQ(ReqAllCertRevocation_Send(*doc, {}, {}, nullptr, 1, nullptr, 0, ex), 0);
    const ReqPtr empty = Received("RevokeAllCerts");
    ASSERT_TRUE(empty);
    EXPECT_EQ(dask_req_get_cert_id_count(empty.get()), 0);

    // Ids without their hashes, and a certificate file of neither format, send nothing.
    const int calls = server->gw->Calls("RevokeAllCerts");
    // Two numbers with one hash can't be paired, so the sender refuses before it calls the server.
    EXPECT_EQ(ReqAllCertRevocation_Send(*doc, {1, 3}, {QStringLiteral("AA")}, nullptr, 1, nullptr, 0, ex),
              KYP_ERR_INVALID_ARG);
    EXPECT_EQ(server->gw->Calls("RevokeAllCerts"), calls);
    const std::string junk = scratch("junk.pem");
    testpki::WriteBytes(junk, {'n', 'o'});
    EXPECT_EQ(ReqSubCaEnd_Send(*doc, 1, QString::fromLatin1(kKeyTo), junk.c_str(), ex), requests::kUnreadableCertFile);
    EXPECT_EQ(ReqCaImport_Send(*doc, 1, 1, nullptr, kKeyFrom, kKeyTo, junk.c_str(), ex),
              requests::kUnreadableCertFile);
    // Both imports read the file before sending. A sum of zero shows that neither reached the
    // server.
    EXPECT_EQ(server->gw->Calls("CACertImport") + server->gw->Calls("CertImport"), 0);

    // An empty authorisation code and none give the same request.
    std::vector<std::string> contents;
    for (const char* code : {"", static_cast<const char*>(nullptr)}) {
        // "AA" is not the hash of certificate 1, so the server refuses and a box appears. Its text
        // doesn't matter here, because the request has been recorded by then.
        script.MessageBox(IDOK);
        ReqCancelRevocation_Send(*doc, 1, code, "AA", ex);
        const std::string in = scratch("env.der"), out = scratch("content.der");
        testpki::WriteBytes(in, server->gw->LastInputs("CancelRevocationCert").at(0).bytes);
        ASSERT_EQ(testpki::Openssl({"cms", "-verify", "-inform", "DER", "-in", in, "-binary", "-CAfile",
                                    Pki().ca_cert, "-purpose", "any", "-out", out}),
                  0);
        const testpki::Bytes bytes = testpki::ReadBytes(out);
        // The signed contents are compared and not the envelopes, since a signature can differ
        // from one run to the next even when the content is the same.
        contents.emplace_back(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(contents[0], contents[1]);

    // A certificate with a revocation code is revoked only with that code.
    const BrixHandles h = doc->GetHandles();
    ASSERT_EQ(brix_ChangeCertRevokeCode(h.connection, h.userContext, h.sessionContext, 1, u"12345678"), 0);
    script.MessageBox(IDOK, GetResString(IDS_REVOCATION_FAILED), MB_OK | MB_ICONERROR);
    // The hash is right and only the code is wrong, so the refusal comes from the code. The
    // accepted call after it shows that a failed attempt doesn't block the certificate.
    EXPECT_EQ(ReqRevocation_Send(*doc, 1, "0000", CertHash(1).c_str(), nullptr, 1, nullptr, 0, ex), 41);
    script.CheckDone();
    EXPECT_EQ(ReqRevocation_Send(*doc, 1, "12345678", CertHash(1).c_str(), nullptr, 1, nullptr, 0, ex), 0);
}

TEST_F(CaRequests, CaCeremoniesAreAnsweredAndRecorded)
{
    Exchange ex;
    bool seen = false;
    QString error;
    // A sub-CA request comes back as a PKCS#10 request that openssl verifies.
    Attrs subject{{Attr("organizationName", "Tarnel"), Attr("commonName", "Tarnel Sub CA")}};
    std::vector<gname_t*> names{DnsName("sub.example.pl")};
    ASSERT_EQ(ReqSubCaBegin_Send(*doc, 1, 1, nullptr, 44, subject.v, names, ex), 0);
    Cp10req request;
    ASSERT_EQ(ReqSubCaBegin_Reply(ex, request, seen, error), 0) << error.toStdString();
    const std::string req = scratch("sub.der");
    ASSERT_EQ(p10req_write_file(request.GetHandle(), KYP_FORMAT_DER, req.c_str()), KYP_OK);
    std::string text;
    // "-verify" checks the request's signature with the key inside it, which shows that the server
    // signed with the private key it made for this sub-CA.
    ASSERT_EQ(testpki::Openssl({"req", "-inform", "DER", "-in", req, "-verify", "-noout", "-text"}, &text), 0);
    EXPECT_NE(text.find("DNS:sub.example.pl"), std::string::npos) << text;
    EXPECT_NE(text.find("CN = Tarnel Sub CA"), std::string::npos) << text;

    // The parent CA answers it; the import keeps the certificate of that key.
    const std::string ext = scratch("ext.cnf"), sub = scratch("sub.pem");
    testpki::WriteBytes(ext, testpki::Bytes{'b', 'a', 's', 'i', 'c', 'C', 'o', 'n', 's', 't', 'r', 'a', 'i', 'n',
                                            't', 's', '=', 'C', 'A', ':', 'T', 'R', 'U', 'E', '\n'});
    // The demo CA plays the parent and signs the server's request, so the certificate holds the
    // key the server is waiting for. The extension file marks it as a CA certificate, and a fixed
    // serial number spares openssl a serial file.
    ASSERT_EQ(testpki::Openssl({"x509", "-req", "-inform", "DER", "-in", req, "-CA", DemoCaFile(), "-CAkey",
                                gateway_demo::TestServer::CredentialsDir() + "/demo-ca-key.pem", "-set_serial", "77",
                                "-days", "365", "-extfile", ext, "-out", sub}),
              0);
    ASSERT_EQ(ReqSubCaEnd_Send(*doc, 1, QString::fromLatin1(kKeyTo), sub.c_str(), ex), 0);
    int32_t subId = 0;
    ASSERT_EQ(ReqSubCaEnd_Reply(ex, subId, seen, error), 0);
    // Certificate 1 is the demo CA's own, so the imported one must have a higher number.
    ASSERT_GT(subId, 1);

    // Its recertification asks for the same subject and key.
    ASSERT_EQ(ReqRecertifySubCa_Send(*doc, subId, Hash(brix_GetCaCertHash, subId).c_str(), 45, ex), 0);
    Cp10req again;
    ASSERT_EQ(ReqRecertifySubCa_Reply(ex, again, seen, error), 0);
    const std::string againFile = scratch("again.der");
    ASSERT_EQ(p10req_write_file(again.GetHandle(), KYP_FORMAT_DER, againFile.c_str()), KYP_OK);
    std::string key1, key2;
    ASSERT_EQ(testpki::Openssl({"req", "-inform", "DER", "-in", againFile, "-verify", "-noout", "-pubkey"}, &key2), 0);
    // The public key printed from the issued certificate is compared with the one in the new
    // request. Both are PEM texts of the key alone, so different signatures or subjects don't
    // affect the result.
    ASSERT_EQ(testpki::Openssl({"x509", "-in", sub, "-noout", "-pubkey"}, &key1), 0);
    EXPECT_EQ(key1, key2);

    // Cross-certification of the demo CA: a request of its key for the subject asked.
    Attrs cross{{Attr("commonName", "Tarnel Cross")}};
    ASSERT_EQ(ReqCrossCertifyCa_Send(*doc, 1, Hash(brix_GetCaCertHash, 1).c_str(), 1, 44, cross.v, ex), 0);
    Cp10req crossReq;
    ASSERT_EQ(ReqCrossCertifyCa_Reply(ex, crossReq, seen, error), 0);
    const std::string crossFile = scratch("cross.der");
    ASSERT_EQ(p10req_write_file(crossReq.GetHandle(), KYP_FORMAT_DER, crossFile.c_str()), KYP_OK);
    std::string crossKey, caKey;
    ASSERT_EQ(testpki::Openssl({"req", "-inform", "DER", "-in", crossFile, "-verify", "-noout", "-pubkey"}, &crossKey),
              0);
    // The cross-certification request asks for a new subject, but its key must be that of the
    // existing CA. Comparing the keys shows that no new pair was made.
    ASSERT_EQ(testpki::Openssl({"x509", "-in", DemoCaFile(), "-noout", "-pubkey"}, &caKey), 0);
    EXPECT_EQ(crossKey, caKey);

    // A root self-certificate, its recertification, suspension and its end.
    Attrs root{{Attr("commonName", "Tarnel Root 2")}};
    const QString kf = QString::fromLatin1(kKeyFrom), kt = QString::fromLatin1(kKeyTo);
    // The same period is used for the key and for the certificate, as this part tests the order of
    // steps and not the validity fields.
    ASSERT_EQ(ReqRootCa_Send(*doc, 1, 1, nullptr, kf, kt, kf, kt, root.v, ex), 0);
    int32_t rootId = 0, recertified = 0;
    ASSERT_EQ(ReqRootCa_Reply(ex, rootId, seen, error), 0);
    // The hash is read once and used for each later request on this certificate. Recertifying
    // makes another certificate, so the first one keeps its number and its hash.
    const std::string rootHash = Hash(brix_GetCaCertHash, rootId);
    ASSERT_EQ(ReqRecertifyRootCa_Send(*doc, rootId, rootHash.c_str(), kf, kt, kf, kt, ex), 0);
    ASSERT_EQ(ReqRecertifyRootCa_Reply(ex, recertified, seen, error), 0);
    EXPECT_NE(recertified, rootId);
    // Reason 6 makes this a suspension. Only a suspension can be cancelled, so another reason
    // would make the next step fail.
    ASSERT_EQ(ReqCaRevocation_Send(*doc, rootId, rootHash.c_str(), nullptr, 6, nullptr, 1, ex), 0);
    EXPECT_EQ(ReqCaRevocation_Reply(ex, seen, error), 0);
    ASSERT_EQ(ReqCancelCaRevocation_Send(*doc, rootId, rootHash.c_str(), ex), 0);
    EXPECT_EQ(ReqCancelCaRevocation_Reply(ex, seen, error), 0);
    // A second cancellation finds no suspension.
    script.MessageBox(IDOK, GetResString(IDS_CA_CANCEL_REVOCATION_FAILED), MB_OK | MB_ICONERROR);
    EXPECT_NE(ReqCancelCaRevocation_Send(*doc, rootId, rootHash.c_str(), ex), 0);

    std::vector<std::string> functions;
    for (const auto& row : Query("SELECT function FROM ca_records ORDER BY id"))
        functions.push_back(row[0]);
    // The recertification of the root appears as a second CreateRootCACert, since it uses the same
    // function. The refused second cancellation left no record, so CancelRevocationCACert stands
    // there once.
    EXPECT_EQ(functions, (std::vector<std::string>{"CreateSubCAReq", "CACertImport", "RecertifySubCAReq",
                                                   "CrossCertifyCAReq", "CreateRootCACert", "CreateRootCACert",
                                                   "RevokeCACert", "CancelRevocationCACert"}));
}

// The confirmation dialog with its code retyped and confirmed.
int RetypeCode(QDialog& d)
{
    // The code is read from the dialog's own label, so the test works whatever code is shown. The
    // click then closes the dialog through its normal check, and the result tells the script how
    // it ended.
    d.findChild<QLineEdit*>(QStringLiteral("codeEdit"))->setText(d.findChild<QLabel*>(QStringLiteral("codeText"))->text());
    d.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    return d.result();
}

TEST_F(CaRequests, PublishAllOfAPolicyAsksForTheCodeThenSendsTheRequest)
{
    lists::ClearListCommandHandlers();
    requests::RegisterCommands();
    ShownList list(*doc, 0x1005);
    // Without a selected policy the command is disabled; selecting one enables it.
    EXPECT_FALSE(list.Enabled(kPublishAll));
    ASSERT_TRUE(list.Select(1));
    ASSERT_TRUE(list.Enabled(kPublishAll));

    // Without the code retyped nothing is sent.
    script.Dialog(QStringLiteral("CDlgAckOper"), [](QDialog& d) {
        // The name of the selected policy must appear in the dialog, so the user can see what is
        // about to be published.
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("nameText"))->text(), QStringLiteral("Certyfikaty osobiste"));
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(list.Run(kPublishAll));
    script.CheckDone();
    // Run still returns true after a cancelled dialog, as the command was handled. The call count
    // is what proves that nothing was sent.
    EXPECT_EQ(server->gw->Calls("PublishAllCerts"), 0);

    // With it the request goes out and, accepted, shows nothing more.
    script.Dialog(QStringLiteral("CDlgAckOper"), RetypeCode);
    ASSERT_TRUE(list.Run(kPublishAll));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("PublishAllCerts"), 1);
    const auto recorded = Query("SELECT function, object, detail FROM ca_records");
    // The table must hold exactly one row, so the cancelled attempt left no trace either.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (std::vector<std::string>{"PublishAllCerts", "1", "1"})); // the one valid certificate

    // A refused request says so once.
    server->gw->On("PublishAllCerts", [](const gateway::Call&) { return gateway::Reply{54, {}}; });
    script.Dialog(QStringLiteral("CDlgAckOper"), RetypeCode);
    // Two boxes are expected, in this order: first the failed call, then the rejected operation.
    // The script checks both texts and their sequence.
    script.MessageBox(IDOK, GetResString(IDS_ALL_CERT_PUBLISH_FAILED), MB_OK | MB_ICONERROR);
    script.MessageBox(IDOK, GetResString(IDS_ALL_CERT_PUBLISH_REJECTED), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(list.Run(kPublishAll));
    script.CheckDone();

    // A reply that does not verify is reported as such.
    server->gw->On("PublishAllCerts", [](const gateway::Call&) {
        // The call itself succeeds with 0, so sending reports no error. The failure comes only
        // when the reply is read, which is why a different message is expected than for a refusal.
        return gateway::Reply{0, {gateway::Value::Binary(std::string_view("junk"))}};
    });
    script.Dialog(QStringLiteral("CDlgAckOper"), RetypeCode);
    script.MessageBox(IDOK, GetResString(IDS_ALL_CERT_PUBLISH_UNVERIFIED), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(list.Run(kPublishAll));
    script.CheckDone();
}

TEST_F(CaRequests, ACaCertificateIsSuspendedThroughItsDialog)
{
    lists::ClearListCommandHandlers();
    requests::RegisterCommands();
    ShownList list(*doc, 0x1002);
    ASSERT_TRUE(list.Select(1));
    script.Dialog(QStringLiteral("CDlgReqRevCert"), [](QDialog& d) {
        // Pending events are processed first, so that the dialog's controls have their final
        // visibility before it is checked.
        QCoreApplication::processEvents();
        // This field is not offered when the certificate belongs to a CA.
        EXPECT_FALSE(gui::ctrl<QLineEdit>(&d, 21178)->isVisible());
        auto* reasons = gui::ctrl<QComboBox>(&d, 21160);
        // The reason is looked up by its value and not by its position, so the order of the
        // entries can change. It is chosen before the hold code because the hold code applies to
        // this reason only.
        reasons->setCurrentIndex(reasons->findData(6));
        auto* holds = gui::ctrl<QComboBox>(&d, 21162);
        holds->setCurrentIndex(0);
        gui::ctrl<QPushButton>(&d, 1)->click();
        return d.result();
    });
    script.MessageBox(IDOK, FormatRes(IDS_CA_REVOCATION_ACCEPTED, 1), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(list.Run(1113));
    script.CheckDone();
    // The status is read from the database, so the test shows that the suspension was stored and
    // not just confirmed in a box.
    EXPECT_EQ(Query("SELECT status FROM objects WHERE kind = 'CACert' AND id = 1"),
              (std::vector<std::vector<std::string>>{{"37"}}));
}

// Command 1339 on the token list: the revocation dialog cancelled is an
// error, and nothing is sent.
TEST_F(CaRequests, CancellingTheRevocationOfATokensCertificatesIsAnError)
{
    constexpr int kRevokeTokenCerts = 1339;
    lists::ClearListCommandHandlers();
    requests::RegisterCommands();
    // A prepared answer gives the token a certificate, so the command gets as far as asking for
    // the revocation details.
    server->gw->On("GetTokenUniqueCertHash", [](const gateway::Call&) {
        return gateway::Reply{
            0, {gateway::Value::WString("ABCDEF"), gateway::Value::WString("1"), gateway::Value::I32(1)}};
    });
    ShownList list(*doc, 0x2003);
    ASSERT_TRUE(list.Select(1));
    script.Dialog(QStringLiteral("CDlgReqRevCert"), [](QDialog&) { return int(QDialog::Rejected); });
    // The box is scripted after the dialog because cancelling is what brings it up.
    script.MessageBox(IDOK, GetResString(IDS_OPERATION_CANCELLED), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(list.Run(kRevokeTokenCerts));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("RevokeAllCerts"), 0);
}

// A space administrator's certificate renewed from the account list by the
// system administrator: not without a certificate; with one, a new
// certificate from the demo CA.
TEST_F(CaRequests, AnAccountCertificateIsRenewedFromTheAccountList)
{
    constexpr int kRenewAccountCert = 1475;
    lists::ClearListCommandHandlers();
    requests::RegisterCommands();
    ShownList list(*doc, 0x1009);
    // Account 8 has no certificate yet. The first run must therefore stop with a message before
    // anything is sent, as the call count of 0 confirms.
    ASSERT_TRUE(list.Select(8));
    script.MessageBox(IDOK, GetResString(IDS_ACCOUNT_HAS_NO_CERT), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(list.Run(kRenewAccountCert));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("RenewAccountCert"), 0);

    const std::string request = scratch("konto.p10");
    ASSERT_EQ(testpki::Run({"openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", scratch("konto.key"),
                            "-subj", "/CN=Stefan Administrator przestrzeni", "-out", request}),
              0);
    administration::AccountCert first;
    // This gives the account its first certificate, which the renewal needs. It is kept in memory
    // so that its serial number can be compared with the new one at the end.
    ASSERT_EQ(administration::RequestAccountCertFromP10(*doc, 8, QString::fromStdString(request), first), 0);

    script.MessageBox(IDOK, GetResString(IDS_ACCOUNT_CERT_RENEWED), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(list.Run(kRenewAccountCert));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("RenewAccountCert"), 1);
    const std::string renewed = scratch("renewed.cer");
    // The certificate is fetched from the server after the renewal, so what is checked is the one
    // now stored for the account, not the one in the reply.
    ASSERT_EQ(administration::ExportAccountCert(*doc, 8, QString::fromStdString(renewed)), 0);
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", DemoCaFile(), renewed}), 0);
    std::string firstSerial, renewedSerial;
    const std::string firstFile = scratch("first.cer");
    ASSERT_TRUE(first.cert.WriteFile(firstFile.c_str(), KYP_FORMAT_DER));
    testpki::Run({"openssl", "x509", "-noout", "-serial", "-in", firstFile}, &firstSerial);
    testpki::Run({"openssl", "x509", "-noout", "-serial", "-in", renewed}, &renewedSerial);
    // Without this check an openssl run that printed nothing would leave the serial empty, and the
    // comparison below would still find the two different.
    EXPECT_FALSE(renewedSerial.empty());
    EXPECT_NE(firstSerial, renewedSerial);
}
