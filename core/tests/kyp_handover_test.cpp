// Hand-overs between the wrappers and the library objects that take their
// objects: content-infos, key parts, CA-management requests and the objects
// taken out of responses. Built to be run under AddressSanitizer too, where
// a lost or doubled hand-over is a leak or a double free.
#include "KypTestSupport.h"

#include "core/KypDask.h"
#include "core/KypP7.h"

#include "dask/dask.h"
#include "kyp/p7.h"

#include <functional>

namespace {

// Encodes a content-info of type data. The bytes are copied out before the local wrappers go, and
// the reading case below uses them as valid input of a type other than the one its owner holds.
Bytes DataInfoBytes()
{
    Cbuffer data;
    data.Create();
    Cp7cinfo info;
    info.p7cinfo_new(KYP_OID_DATA);
    info.p7cinfo_set_data(data);
    Cbuffer out;
    out.Create();
    info.p7cinfo_write_buf(out);
    return BytesOf(out);
}

// A content-info that looks at another owner's object.
void LookAt(Cp7cinfo& view, Cp7cinfo& owner)
{
    *view.GetHandleRef() = owner.GetHandle();
    // Without this flag both wrappers would free the same object when they are destroyed.
    view.SetNotOwned(true);
}

TEST(KypHandOver, ContentInfosAndKeyParts)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    const Bytes dataInfo = DataInfoBytes();
    // Each case builds its own objects inside its lambda, so they are destroyed before the next
    // case starts. That destruction is part of the test: a doubled free happens there and not at
    // an EXPECT.
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"a content handed over after a kept one is freed with the content-info",
         [] {
             Cp7cinfo outer;
             outer.p7cinfo_new(KYP_OID_SIGNED_DATA);
             Cp7signed kept;
             kept.Create();
             // Keep turns the hand-over into a loan: the content-info points to the object, but
             // the wrapper still frees it. IsContentShared tells the content-info not to.
             kept.SetKeep(true);
             outer.p7cinfo_set_content(kept);
             EXPECT_TRUE(outer.IsContentShared());
             // Drops the borrowed content without freeing it. The shared mark has to go with it;
             // if it stayed, the next content, which is really handed over, would never be freed.
             outer.UnlinkContent();
             Cp7signed given;
             given.Create();
             outer.p7cinfo_set_content(given);
             EXPECT_FALSE(given.IsSet());
             EXPECT_FALSE(outer.IsContentShared());
             kept.p7signed_set_version(2); // still the kept wrapper's
         }},
        {"a kept content replaced by another stays with its wrapper",
         [] {
             Cp7signed kept;
             kept.Create();
             kept.SetKeep(true);
             {
                 // The inner block destroys the content-info while the kept wrapper is still
                 // alive, so the use after the block would touch freed memory if the content-info
                 // had freed the borrowed object.
                 Cp7cinfo outer;
                 outer.p7cinfo_new(KYP_OID_SIGNED_DATA);
                 outer.p7cinfo_set_content(kept);
                 Cp7env env;
                 env.Create();
                 // Replaces the borrowed signed data directly, with no UnlinkContent before it.
                 // The setter itself has to see that the old content is not its own to free, while
                 // the new one is.
                 outer.SetEnvelopedContent(env);
                 EXPECT_FALSE(env.IsSet());
             }
             kept.p7signed_set_version(2);
         }},
        {"a not-owned content-info creates without freeing the owner's object",
         [] {
             Cp7cinfo owner, view;
             owner.p7cinfo_new(KYP_OID_DATA);
             LookAt(view, owner);
             // Creating over a borrowed handle must forget it, not free it. The wrapper then owns
             // the new object, so the not-owned mark has to be cleared or the new object would
             // leak.
             view.p7cinfo_new(KYP_OID_SIGNED_DATA);
             EXPECT_NE(view.GetHandle(), owner.GetHandle());
             EXPECT_FALSE(view.IsNotOwned());
             EXPECT_EQ(owner.p7cinfo_get_type_id(), KYP_OID_DATA);
         }},
        {"a not-owned content-info reads without freeing the owner's object",
         [&] {
             Cp7cinfo owner, view;
             owner.p7cinfo_new(KYP_OID_SIGNED_DATA);
             LookAt(view, owner);
             // Reading follows the same rule as creating: the view gets a new object of type data
             // and the owner still holds its signed data.
             view.p7cinfo_new_mem(KYP_FORMAT_DER, dataInfo.data(), static_cast<uint32_t>(dataInfo.size()));
             EXPECT_EQ(view.p7cinfo_get_type_id(), KYP_OID_DATA);
             EXPECT_EQ(owner.p7cinfo_get_type_id(), KYP_OID_SIGNED_DATA);
         }},
        {"a not-owned content-info released leaves the owner's object",
         [] {
             Cp7cinfo owner, view;
             owner.p7cinfo_new(KYP_OID_DATA);
             LookAt(view, owner);
             // Release on a borrowed handle only lets go of it; asking the owner for its type
             // afterwards reads the object and would show a wrong free.
             view.Release();
             EXPECT_EQ(owner.p7cinfo_get_type_id(), KYP_OID_DATA);
         }},
        {"signed data is not taken as enveloped data",
         [] {
             Cp7cinfo outer;
             outer.p7cinfo_new(KYP_OID_SIGNED_DATA);
             Cp7signed content;
             content.Create();
             outer.p7cinfo_set_content(content);
             Cp7env env;
             try {
                 // TakeContent checks the type before it takes anything. Treating signed data as a
                 // p7env_t would read and later free it as the wrong type.
                 env.TakeContent(outer);
                 ADD_FAILURE() << "no exception";
             } catch (const RovAPIException& e) {
                 // The exception names the library function and not the wrapper's method, so code
                 // that sorts errors by name must use the library's names.
                 EXPECT_EQ(e.GetFunctionName(), QStringLiteral("p7cinfo_get_content"));
                 EXPECT_EQ(e.GetResultCode(), KYP_ERR_UNSUPPORTED);
             }
             EXPECT_FALSE(env.IsSet());
             // After the refusal the content is still in its content-info, which therefore still
             // frees it.
             void* held = nullptr;
             EXPECT_EQ(p7cinfo_get_content(outer.GetHandle(), &held), KYP_OK);
         }},
        {"enveloped data is taken out",
         [] {
             Cp7cinfo outer;
             outer.p7cinfo_new(KYP_OID_ENVELOPED_DATA);
             Cp7env content;
             content.Create();
             // The address is noted before the hand-over, since the wrapper is emptied by it.
             // Comparing it later shows that the same object comes out and not a copy.
             p7env_t* object = content.GetHandle();
             outer.SetEnvelopedContent(content);
             Cp7env env;
             env.TakeContent(outer);
             EXPECT_EQ(env.GetHandle(), object);
             void* held = nullptr;
             // Once taken, the content is absent from the content-info, so only the taking wrapper
             // frees it.
             EXPECT_EQ(p7cinfo_get_content(outer.GetHandle(), &held), KYP_ERR_ABSENT);
         }},
        {"an empty RSA part over a held one frees it",
         [] {
             Cpkey key;
             ASSERT_TRUE(key.GenerateInSoftware(kKeyAlgRsa, 1024, 65537, {}, nullptr));
             Crsa empty;
             // An empty wrapper is accepted and clears the part: the key keeps its RSA kind but
             // has no RSA object any more. The generated one must be freed here, as nothing else
             // points to it.
             key.SetRsa(empty);
             EXPECT_EQ(pkey_get_kind(key.GetHandle()), KYP_KEY_RSA);
             EXPECT_EQ(key.GetRsa(), nullptr);
         }},
        {"an empty DSA part over a held RSA one frees it",
         [] {
             Cpkey key;
             ASSERT_TRUE(key.GenerateInSoftware(kKeyAlgRsa, 1024, 65537, {}, nullptr));
             Cdsa empty;
             key.SetDsa(empty);
             // The kind follows the setter that was called even when the part given is empty. The
             // old part must be freed as RSA, by the kind the key had before the change.
             EXPECT_EQ(pkey_get_kind(key.GetHandle()), KYP_KEY_DSA);
             EXPECT_EQ(pkey_get_rsa(key.GetHandle()), nullptr);
         }},
        {"an empty EC part over a held one frees it",
         [] {
             Cpkey key;
             // The size and the exponent are zero because the curve name determines an EC key.
             ASSERT_TRUE(key.GenerateInSoftware(kKeyAlgEcdsa, 0, 0, QStringLiteral("secp256r1"), nullptr));
             Cecc empty;
             key.SetEcc(empty);
             EXPECT_EQ(pkey_get_kind(key.GetHandle()), KYP_KEY_EC);
             EXPECT_EQ(pkey_get_ecc(key.GetHandle()), nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

} // namespace

namespace {

// The objects the request operations are given.
struct RequestObjects {
    // Fills the objects before the first operation runs. The checks are EXPECTs because gtest's
    // ASSERT macros return from the function and cannot be used in a constructor. The two CV
    // objects are created but left without content, so a request that holds one of them cannot be
    // encoded.
    explicit RequestObjects(const std::string& csr)
    {
        p10.p10req_new_fileA(csr.c_str());
        cvreq.Create();
        subject.Create();
        AddRdns(subject, {{KYP_OID_COMMON_NAME, KYP_ASN1_UTF8STRING, "Jan Kowalski"}});
        extensions.Create();
        Cextension basicConstraints;
        buffer_t* value = buffer_new_mem("\x30\x00", 2);
        EXPECT_EQ(extension_new_id(basicConstraints.GetHandleRef(), KYP_OID_BASIC_CONSTRAINTS, 0, value), KYP_OK);
        buffer_free(&value);
        // Hands the extension over to the list, so the local wrapper is empty when it goes out of
        // scope.
        extensions.AddExt(basicConstraints);
        EXPECT_TRUE(certId.Set(5, "0A0B"));
        EXPECT_TRUE(cert.NewFile(Pki().operator_cert.c_str()));
        EXPECT_TRUE(wrapping.NewFile(Pki().server_cert.c_str()));
        cvcert.Create();
        written.Create();
    }
    OperatorCredentials op;
    Cp10req p10;
    CVCreq cvreq;
    Cdistname subject;
    Cextensions extensions;
    Cdask_certid certId;
    Cx509cert cert, wrapping;
    CVCert cvcert;
    Cbuffer written;
};

using RequestCheck = std::function<void(const dask_req_t*, RequestObjects&)>;

// Makes a check that reads a number back from the request. The arguments are captured by value
// because the check runs long after this function has returned. Starting from -1 means that an
// output left untouched does not pass for one of the small numbers set below.
RequestCheck Number(int field, int32_t value)
{
    return [=](const dask_req_t* r, RequestObjects&) {
        int32_t got = -1;
        EXPECT_EQ(dask_req_get_int(r, field, &got), KYP_OK);
        EXPECT_EQ(got, value);
    };
}

// Makes the same kind of check for a text. The longest text expected is a validity range, 15 + 1 +
// 15 = 31 characters, so 64 bytes leave room for it and its terminator.
RequestCheck TextCheck(int field, const std::string& value)
{
    return [=](const dask_req_t* r, RequestObjects&) {
        char got[64] = {};
        EXPECT_EQ(dask_req_get_text(r, field, got, sizeof got, nullptr), KYP_OK);
        EXPECT_EQ(std::string(got), value);
    };
}

// The object is the request's now (present in it when it can be encoded).
template <class Wrapper>
RequestCheck HandedOver(Wrapper RequestObjects::*object, int field = -1)
{
    // The member pointer lets one function check any wrapper in RequestObjects. First the wrapper
    // must be empty. With a field given, the request must also yield a non-empty DER for it; the
    // default of -1 leaves that out for the CV objects, which cannot be encoded.
    return [=](const dask_req_t* r, RequestObjects& o) {
        EXPECT_FALSE((o.*object).IsSet());
        if (field < 0)
            return;
        Cbuffer der;
        der.Create();
        EXPECT_EQ(dask_req_get_der(r, field, der.GetHandle()), KYP_OK);
        EXPECT_GT(der.Size(), 0u);
    };
}

// Every operation of the request wrapper, in an order in which the request
// can be encoded up to the last two (the CV objects are empty).
TEST(KypHandOver, EveryRequestOperationAndTakeOut)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    Scratch scratch;
    const std::string csr = scratch("request.pem");
    Openssl({"req", "-new", "-key", Pki().operator_key, "-subj", "/CN=Jan Kowalski", "-out", csr});
    // Declared before the request, so it is destroyed after it. The request can refer to the
    // operator's key, which still belongs to this struct.
    RequestObjects o(csr);
    Cdask_req request;
    // The rows share one request and build on each other: the first creates it, the following ones
    // fill it, and the write must come before the CV objects are set. A new setter belongs above
    // dask_req_write_buf if its field is to be part of the encoded request.
    const struct {
        const char* name;
        std::function<void(Cdask_req&, RequestObjects&)> run;
        RequestCheck check;
    } operations[] = {
        {"dask_req_new", [](Cdask_req& r, RequestObjects&) { r.dask_req_new(DASK_REQ_CREATE_CERT); },
         [](const dask_req_t* r, RequestObjects&) {
             int32_t type = 0;
             EXPECT_EQ(dask_req_get_type(r, &type), KYP_OK);
             EXPECT_EQ(type, DASK_REQ_CREATE_CERT);
         }},
        {"dask_req_set_account_id", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_account_id(1); },
         Number(DASK_F_ACCOUNT_ID, 1)},
        {"dask_req_set_ca_id", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_ca_id(2); }, Number(DASK_F_CA_ID, 2)},
        {"dask_req_set_cert_id", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_cert_id(3); },
         Number(DASK_F_CERT_ID, 3)},
        {"dask_req_set_crl_id", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_crl_id(4); },
         Number(DASK_F_CRL_ID, 4)},
        {"dask_req_set_policy_id", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_policy_id(5); },
         Number(DASK_F_POLICY_ID, 5)},
        {"dask_req_set_profile_id", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_profile_id(6); },
         Number(DASK_F_PROFILE_ID, 6)},
        {"dask_req_set_hsm_id", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_hsm_id(7); },
         Number(DASK_F_HSM_ID, 7)},
        {"dask_req_set_client_id", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_client_id(8); },
         Number(DASK_F_CLIENT_ID, 8)},
        {"dask_req_set_reason_code", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_reason_code(9); },
         Number(DASK_F_REASON_CODE, 9)},
        {"dask_req_set_hold_code", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_hold_code(10); },
         Number(DASK_F_HOLD_CODE, 10)},
        {"dask_req_set_delta_crl", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_delta_crl(1); },
         Number(DASK_F_DELTA_CRL, 1)},
        {"dask_req_set_publish_accept", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_publish_accept(1); },
         Number(DASK_F_PUBLISH_ACCEPT, 1)},
        {"dask_req_set_gen_key", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_gen_key(1); },
         Number(DASK_F_GEN_KEY, 1)},
        {"dask_req_set_oid_id", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_oid_id(KYP_MD_SHA256); },
         Number(DASK_F_HASH_ALGORITHM, KYP_MD_SHA256)},
        {"dask_req_set_key_id", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_key_id("0A0B", 4); },
         TextCheck(DASK_F_KEY_ID, "0A0B")},
        {"dask_req_set_sha256", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_sha256("C0FFEE", 6); },
         TextCheck(DASK_F_SHA256, "C0FFEE")},
        {"dask_req_set_revocation_descr",
         [](Cdask_req& r, RequestObjects&) { r.dask_req_set_revocation_descr("Zmiana", 6); },
         TextCheck(DASK_F_REVOCATION_DESCR, "Zmiana")},
        {"dask_req_set_auth_code", [](Cdask_req& r, RequestObjects&) { r.dask_req_set_auth_code("1234", 4); },
         TextCheck(DASK_F_AUTH_CODE, "1234")},
        {"dask_req_set_revocation_date_str",
         [](Cdask_req& r, RequestObjects&) { r.dask_req_set_revocation_date_str("20250102030405Z"); },
         TextCheck(DASK_F_REVOCATION_DATE, "20250102030405Z")},
        {"dask_req_set_key_validity_str",
         [](Cdask_req& r, RequestObjects&) {
             // Start and end are passed apart but read back as one text, joined by a hyphen.
             r.dask_req_set_key_validity_str("20250101000000Z", "20270101000000Z");
         },
         TextCheck(DASK_F_KEY_VALIDITY, "20250101000000Z-20270101000000Z")},
        {"dask_req_set_cert_validity_str",
         [](Cdask_req& r, RequestObjects&) {
             r.dask_req_set_cert_validity_str("20250101000000Z", "20260101000000Z");
         },
         TextCheck(DASK_F_CERT_VALIDITY, "20250101000000Z-20260101000000Z")},
        {"dask_req_set_subject", [](Cdask_req& r, RequestObjects& o) { r.dask_req_set_subject(o.subject); },
         HandedOver(&RequestObjects::subject, DASK_F_SUBJECT)},
        {"dask_req_set_extensions", [](Cdask_req& r, RequestObjects& o) { r.dask_req_set_extensions(o.extensions); },
         HandedOver(&RequestObjects::extensions, DASK_F_EXTENSIONS)},
        {"dask_req_set_cert_request", [](Cdask_req& r, RequestObjects& o) { r.dask_req_set_cert_request(o.p10); },
         HandedOver(&RequestObjects::p10, DASK_F_CERT_REQUEST)},
        {"dask_req_set_cert", [](Cdask_req& r, RequestObjects& o) { r.dask_req_set_cert(o.cert); },
         HandedOver(&RequestObjects::cert, DASK_F_CERT)},
        {"dask_req_add_cert_id_obj", [](Cdask_req& r, RequestObjects& o) { r.dask_req_add_cert_id_obj(o.certId); },
         [](const dask_req_t* r, RequestObjects& o) {
             // Certificate ids are kept as a list, so the check counts them and does not ask for a
             // field; one call gives a count of 1.
             EXPECT_FALSE(o.certId.IsSet());
             EXPECT_EQ(dask_req_get_cert_id_count(r), 1);
         }},
        {"dask_req_set_wrapping_cert",
         [](Cdask_req& r, RequestObjects& o) { r.dask_req_set_wrapping_cert(o.wrapping); },
         [](const dask_req_t* r, RequestObjects& o) {
             // Unlike the certificate set earlier, this one stays with its wrapper although the
             // request now has the field. Callers still have to free it through the wrapper.
             EXPECT_TRUE(o.wrapping.IsSet());
             Cbuffer der;
             der.Create();
             EXPECT_EQ(dask_req_get_der(r, DASK_F_WRAPPING_CERT, der.GetHandle()), KYP_OK);
         }},
        {"dask_req_set_pubkey", [](Cdask_req& r, RequestObjects& o) { r.dask_req_set_pubkey(o.op.key); },
         [](const dask_req_t* r, RequestObjects& o) {
             // The key is lent and not handed over: the wrapper keeps it while the request can
             // encode the public key from it.
             EXPECT_TRUE(o.op.key.IsSet());
             Cbuffer der;
             der.Create();
             EXPECT_EQ(dask_req_get_der(r, DASK_F_PUBLIC_KEY, der.GetHandle()), KYP_OK);
         }},
        {"dask_req_write_buf", [](Cdask_req& r, RequestObjects& o) { r.dask_req_write_buf(o.written); },
         [](const dask_req_t*, RequestObjects& o) {
             // Reads the encoded bytes into a second request. The client id was set many rows
             // before as 8, so finding it here shows that earlier fields reached the encoding.
             dask_req_t* read = nullptr;
             EXPECT_EQ(dask_req_new_mem(&read, o.written.Data(), static_cast<uint32_t>(o.written.Size())), KYP_OK);
             int32_t client = 0;
             EXPECT_EQ(dask_req_get_int(read, DASK_F_CLIENT_ID, &client), KYP_OK);
             EXPECT_EQ(client, 8);
             dask_req_free(&read);
         }},
        {"UnlinkPublicKey", [](Cdask_req& r, RequestObjects&) { r.UnlinkPublicKey(); },
         [](const dask_req_t* r, RequestObjects& o) {
             // Unlinking takes the key out of the request without freeing it: the field is absent
             // while the wrapper still holds its key.
             EXPECT_TRUE(o.op.key.IsSet());
             Cbuffer der;
             der.Create();
             EXPECT_EQ(dask_req_get_der(r, DASK_F_PUBLIC_KEY, der.GetHandle()), KYP_ERR_ABSENT);
         }},
        {"dask_req_set_cvc_request", [](Cdask_req& r, RequestObjects& o) { r.dask_req_set_cvc_request(o.cvreq); },
         HandedOver(&RequestObjects::cvreq)},
        {"dask_req_set_cvc_cert", [](Cdask_req& r, RequestObjects& o) { r.dask_req_set_cvc_cert(o.cvcert); },
         HandedOver(&RequestObjects::cvcert)},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.name);
        // Stops at the first exception, because the following rows count on what this one should
        // have put into the request.
        ASSERT_NO_THROW(op.run(request, o));
        op.check(request.GetHandle(), o);
    }
    // The key given last stays with its wrapper when the request goes.
    request.dask_req_set_pubkey(o.op.key);
    // Releasing the request while it still holds the lent key is the case that UnlinkPublicKey
    // avoided above. The size query afterwards reads the key itself and would touch freed memory
    // if the request had freed it.
    request.Release();
    EXPECT_TRUE(o.op.key.IsSet());
    EXPECT_GT(pkey_size(o.op.key.GetHandle()), 0);

    // A response holding one object of each kind that can be taken out.
    dask_res_t* raw = nullptr;
    ASSERT_EQ(dask_res_new(&raw, DASK_REQ_CREATE_CERT), KYP_OK);
    Cdask_res response;
    *response.GetHandleRef() = raw;
    x509cert_t* cert = nullptr;
    ASSERT_EQ(x509cert_new_file(&cert, KYP_FORMAT_PEM, Pki().operator_cert.c_str()), KYP_OK);
    // From here on the response owns the certificate, and the same holds for each object set
    // below. The local pointers are kept only to recognise the objects later and must not be
    // freed.
    ASSERT_EQ(dask_res_set_cert(raw, cert), KYP_OK);
    cvcert_t* cvcert = nullptr;
    ASSERT_EQ(cvcert_new(&cvcert), KYP_OK);
    ASSERT_EQ(dask_res_set_cvc_cert(raw, cvcert), KYP_OK);
    p10req_t* p10 = nullptr;
    ASSERT_EQ(p10req_new_file(&p10, KYP_FORMAT_PEM, csr.c_str()), KYP_OK);
    ASSERT_EQ(dask_res_set_cert_request(raw, p10), KYP_OK);
    cvreq_t* cvreq = nullptr;
    ASSERT_EQ(cvreq_new(&cvreq), KYP_OK);
    ASSERT_EQ(dask_res_set_cvc_request(raw, cvreq), KYP_OK);
    p7cinfo_t* wrapped = nullptr;
    ASSERT_EQ(p7cinfo_new(&wrapped, KYP_OID_DATA), KYP_OK);
    ASSERT_EQ(dask_res_set_wrapped_key(raw, wrapped), KYP_OK);

    Cx509cert takenCert;
    CVCert takenCvcert;
    Cp10req takenP10;
    CVCreq takenCvreq;
    CWrappedKey takenKey;
    // Each row has three steps: take the object out, compare its address with the one that was put
    // in, and ask the response for it once more.
    const struct {
        const char* name;
        std::function<void()> take;
        std::function<bool()> taken;
        std::function<int()> stillInResponse;
    } takeOuts[] = {
        {"dask_res_get_cert", [&] { takenCert.dask_res_get_cert(response); },
         [&] { return takenCert.GetHandle() == cert; },
         [&] { return dask_res_get_cert(raw, &cert); }},
        {"dask_res_get_cvc_cert", [&] { takenCvcert.dask_res_get_cvc_cert(response); },
         [&] { return takenCvcert.GetHandle() == cvcert; },
         [&] { return dask_res_get_cvc_cert(raw, &cvcert); }},
        {"dask_res_get_cert_request", [&] { takenP10.dask_res_get_cert_request(response); },
         [&] { return takenP10.GetHandle() == p10; },
         [&] { return dask_res_get_cert_request(raw, &p10); }},
        {"dask_res_get_cvc_request", [&] { takenCvreq.dask_res_get_cvc_request(response); },
         [&] { return takenCvreq.GetHandle() == cvreq; },
         [&] { return dask_res_get_cvc_request(raw, &cvreq); }},
        {"dask_res_get_wrapped_key", [&] { takenKey.dask_res_get_wrapped_key(response); },
         [&] { return takenKey.GetHandle() == wrapped; },
         [&] { return dask_res_get_wrapped_key(raw, &wrapped); }},
    };
    for (const auto& t : takeOuts) {
        SCOPED_TRACE(t.name);
        ASSERT_NO_THROW(t.take());
        // This must run before the next check, which passes the same local pointer to the library
        // as an output and may change it.
        EXPECT_TRUE(t.taken());
        // Absent means that the response has given the object up. If it still held it, the
        // response and the wrapper would both free it.
        EXPECT_EQ(t.stillInResponse(), KYP_ERR_ABSENT);
    }
    // Response and taken objects are freed apart, each once.
    response.Release();
}

} // namespace
