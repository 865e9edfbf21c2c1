/*
 * Fills dask requests part by part and reads the parts of dask responses, mostly one library call
 * per method with a status text number. Objects put into a request follow one of two rules: either
 * the request takes them over and their wrapper is detached, or they stay with their wrapper.
 * Shared parts of the second kind must be unlinked before the request is freed, or they would be
 * freed twice. Responses work the other way round, with unlink methods for parts that another
 * wrapper takes out.
 */
#include "core/KypDask.h"

#include "KypRun.h"

#include "core/Format.h"
#include "core/KypCert.h"
#include "core/KypHolders.h"
#include "core/KypKey.h"
#include "core/KypP7.h"
#include "core/RovException.h"
#include "core/StatusText.h"

#include "kyp/errors.h"
#include "resources/string_ids.h"

#include <cstring>

Cdask_req::~Cdask_req()
{
    // The shared parts have to come off here, because the base class destructor runs only after
    // this body. A request that is not owned is left untouched.
    if (!IsNotOwned())
        UnlinkShared();
}

void Cdask_req::UnlinkShared()
{
    // Without the keep flag, the subject was handed over when it was set, and it must stay linked
    // to be freed with the request. The extensions follow the same rule.
    if (m_keepSubject)
        UnlinkSubject();
    if (m_keepExtensions)
        UnlinkExtensions();
    // The key always stays with its Cpkey.
    UnlinkPublicKey();
}

void Cdask_req::Release()
{
    UnlinkShared();
    ::dask_req_free(GetHandleRef());
}

// Does the same work as a plain checked call, but also puts the function name and result code into
// the status text. That happens before the exception is raised, as nothing after it would run.
template <class Call>
void Cdask_req::RunShowingFailure(uint32_t statusId, const char* function, Call&& call)
{
    kypwrap::ShowStatus(statusId);
    const int result = call();
    SetLastResult(result);
    if (result != 0) {
        SetStatusText(FormatRes(IDS_FUNCTION_FAILED, QString::fromLatin1(function), result));
        ThrowAPIException(function, result);
    }
}

void Cdask_req::dask_req_new(int32_t type)
{
    // Must come before the flags are cleared: UnlinkShared reads them, and with zeros a subject
    // still owned by its wrapper would be freed with the old request. Since the flags are reset
    // here, a caller that wants to keep its subject or extensions has to set them after this call.
    Release();
    m_keepSubject = 0;
    m_keepExtensions = 0;
    KYP_RUN_CREATING(12636, dask_req_new, GetHandleRef(), type);
}

void Cdask_req::dask_req_set_key_validity_str(const char* from, const char* to)
{
    KYP_RUN(12642, dask_req_set_key_validity_str, GetHandle(), from, to);
}

void Cdask_req::dask_req_set_cert_validity_str(const char* from, const char* to)
{
    KYP_RUN(12642, dask_req_set_cert_validity_str, GetHandle(), from, to);
}

void Cdask_req::dask_req_set_cert_request(Cp10req& request)
{
    RunShowingFailure(15103, "dask_req_set_cert_request",
                      [&] { return ::dask_req_set_cert_request(GetHandle(), request.GetHandle()); });
    // The request object now owns the certificate request; if the wrapper did not let go, both
    // would free it.
    request.Detach();
}

void Cdask_req::dask_req_set_cvc_request(CVCreq& request)
{
    RunShowingFailure(15103, "dask_req_set_cvc_request",
                      [&] { return ::dask_req_set_cvc_request(GetHandle(), request.GetHandle()); });
    request.Detach();
}

void Cdask_req::dask_req_set_oid_id(int32_t md)
{
    KYP_RUN(12663, dask_req_set_oid_id, GetHandle(), md);
}

void Cdask_req::dask_req_set_ca_id(int32_t id)
{
    KYP_RUN(12639, dask_req_set_ca_id, GetHandle(), id);
}

void Cdask_req::dask_req_set_cert_id(int32_t id)
{
    KYP_RUN(12646, dask_req_set_cert_id, GetHandle(), id);
}

void Cdask_req::dask_req_set_crl_id(int32_t id)
{
    KYP_RUN(12658, dask_req_set_crl_id, GetHandle(), id);
}

void Cdask_req::dask_req_set_policy_id(int32_t id)
{
    KYP_RUN(12657, dask_req_set_policy_id, GetHandle(), id);
}

void Cdask_req::dask_req_set_profile_id(int32_t id)
{
    KYP_RUN(12648, dask_req_set_profile_id, GetHandle(), id);
}

void Cdask_req::dask_req_set_hsm_id(int32_t id)
{
    KYP_RUN(12640, dask_req_set_hsm_id, GetHandle(), id);
}

void Cdask_req::dask_req_set_key_id(const char* text, uint32_t length)
{
    // The status is shown even without a text, so it is separate from the call, which then gets 0
    // as its status number. A null text leaves the field unset. The revocation date and
    // description work the same way.
    kypwrap::ShowStatus(12641);
    if (text)
        KYP_RUN(0, dask_req_set_key_id, GetHandle(), text, length);
}

void Cdask_req::dask_req_set_account_id(int32_t id)
{
    KYP_RUN(12660, dask_req_set_account_id, GetHandle(), id);
}

void Cdask_req::dask_req_set_client_id(int32_t id)
{
    KYP_RUN(12661, dask_req_set_client_id, GetHandle(), id);
}

void Cdask_req::dask_req_set_subject(Cdistname& subject)
{
    // An empty name, or a negative length, leaves the subject out of the request altogether.
    if (subject.GetLength() <= 0)
        return;
    KYP_RUN(12644, dask_req_set_subject, GetHandle(), subject.GetHandle());
    // With the keep flag set, both the wrapper and the request point to the subject; UnlinkSubject
    // removes it from the request before that is freed. This lets one subject serve several
    // requests.
    if (!m_keepSubject)
        subject.Detach();
}

void Cdask_req::dask_req_write_buf(Cbuffer& buffer)
{
    KYP_RUN(12634, dask_req_write_buf, GetHandle(), buffer.GetHandle());
}

void Cdask_req::dask_req_add_cert_id_obj(Cdask_certid& certId)
{
    KYP_RUN(12656, dask_req_add_cert_id_obj, GetHandle(), certId.GetHandle());
    // The wrapper is empty after this, so the next Cdask_certid::Set creates a new object. Calling
    // Set and this method in turn therefore adds several ids through one wrapper.
    certId.Detach();
}

void Cdask_req::dask_req_set_revocation_date_str(const char* date)
{
    kypwrap::ShowStatus(12649);
    if (date)
        KYP_RUN(0, dask_req_set_revocation_date_str, GetHandle(), date);
}

void Cdask_req::dask_req_set_reason_code(int32_t code)
{
    KYP_RUN(12650, dask_req_set_reason_code, GetHandle(), code);
}

void Cdask_req::dask_req_set_revocation_descr(const char* text, uint32_t length)
{
    kypwrap::ShowStatus(12651);
    if (text)
        KYP_RUN(0, dask_req_set_revocation_descr, GetHandle(), text, length);
}

void Cdask_req::dask_req_set_hold_code(int32_t code)
{
    KYP_RUN(12652, dask_req_set_hold_code, GetHandle(), code);
}

void Cdask_req::dask_req_set_cert(Cx509cert& certificate)
{
    KYP_RUN(12654, dask_req_set_cert, GetHandle(), certificate.GetHandle());
    certificate.Detach();
}

void Cdask_req::dask_req_set_cvc_cert(CVCert& certificate)
{
    KYP_RUN(12655, dask_req_set_cvc_cert, GetHandle(), certificate.GetHandle());
    certificate.Detach();
}

void Cdask_req::dask_req_set_sha256(const char* text, uint32_t length)
{
    KYP_RUN(12647, dask_req_set_sha256, GetHandle(), text, length);
}

void Cdask_req::dask_req_set_delta_crl(int32_t flag)
{
    KYP_RUN(12645, dask_req_set_delta_crl, GetHandle(), flag);
}

void Cdask_req::dask_req_set_publish_accept(int32_t flag)
{
    KYP_RUN(12653, dask_req_set_publish_accept, GetHandle(), flag);
}

// The key is not detached, whatever the flags say. The request refers to it until UnlinkPublicKey,
// so the key's wrapper must outlive the use of the request.
void Cdask_req::dask_req_set_pubkey(Cpkey& key)
{
    KYP_RUN(12662, dask_req_set_pubkey, GetHandle(), key.GetHandle());
}

void Cdask_req::dask_req_set_extensions(Cextensions& extensions)
{
    // Extensions that were never created are simply left out. The keep flag works as it does for
    // the subject.
    if (!extensions.IsSet())
        return;
    KYP_RUN(12664, dask_req_set_extensions, GetHandle(), extensions.GetHandle());
    if (!m_keepExtensions)
        extensions.Detach();
}

void Cdask_req::dask_req_set_wrapping_cert(Cx509cert& certificate)
{
    // Unlike dask_req_set_cert, this leaves the certificate with its wrapper, which can go on
    // using it.
    KYP_RUN(0, dask_req_set_wrapping_cert, GetHandle(), certificate.GetHandle());
}

void Cdask_req::dask_req_set_gen_key(uint8_t flag)
{
    KYP_RUN(0, dask_req_set_gen_key, GetHandle(), flag);
}

void Cdask_req::dask_req_set_auth_code(const char* text, uint32_t length)
{
    if (text)
        KYP_RUN(0, dask_req_set_auth_code, GetHandle(), text, length);
}

void Cdask_req::UnlinkSubject()
{
    // An empty wrapper has nothing to unlink, so Release can be called before any request was
    // created.
    if (IsSet())
        dask_req_unlink_subject(GetHandle());
}

void Cdask_req::UnlinkExtensions()
{
    if (IsSet())
        dask_req_unlink_extensions(GetHandle());
}

void Cdask_req::UnlinkPublicKey()
{
    if (IsSet())
        dask_req_unlink_pubkey(GetHandle());
}

void Cdask_res::Create()
{
    Release();
    Check("dask_res_new", ::dask_res_new(GetHandleRef(), DASK_RES_EMPTY), true);
}

// The library's number getters share one signature, so each public method passes only its status
// number, name and function. The value starts at 0, so it is defined even if the getter does not
// write it.
template <class Get>
int32_t Cdask_res::GetNumber(uint32_t statusId, const char* function, Get get)
{
    int32_t value = 0;
    Run(statusId, function, [&] { return get(GetHandle(), &value); });
    return value;
}

int32_t Cdask_res::dask_res_get_type()
{
    // The leading :: is needed: inside the class, the bare name would find this method and not the
    // library function.
    return GetNumber(12614, "dask_res_get_type", ::dask_res_get_type);
}

int32_t Cdask_res::dask_res_get_result()
{
    return GetNumber(12620, "dask_res_get_result", ::dask_res_get_result);
}

int32_t Cdask_res::dask_res_get_cert_id()
{
    return GetNumber(12666, "dask_res_get_cert_id", ::dask_res_get_cert_id);
}

void Cdask_res::dask_res_set_cert_id(int32_t id)
{
    KYP_RUN(0, dask_res_set_cert_id, GetHandle(), id);
}

int32_t Cdask_res::dask_res_get_crl_id()
{
    return GetNumber(12667, "dask_res_get_crl_id", ::dask_res_get_crl_id);
}

int32_t Cdask_res::dask_res_get_request_id()
{
    return GetNumber(12665, "dask_res_get_request_id", ::dask_res_get_request_id);
}

// Does not raise on failure but gives an empty string, so it can be used while another error is
// being reported. The text lies in a member of the response and is overwritten by the next call.
const char* Cdask_res::GetErrorDescr()
{
    kypwrap::ShowStatus(12668);
    // The sizeof is right only while the member is an array; for a pointer it would give the size
    // of the pointer.
    const int result = dask_res_get_error_descr(GetHandle(), m_errorDescr, sizeof m_errorDescr, nullptr);
    SetLastResult(result);
    if (result != 0)
        m_errorDescr[0] = 0;
    return m_errorDescr;
}

void Cdask_res::dask_res_new_mem(const Cp7cinfo& reply)
{
    // The old response goes first because the new one is written over its handle. The reply is
    // only read and stays with the caller.
    Release();
    KYP_RUN_CREATING(32772, dask_res_new_mem, GetHandleRef(), p7cinfo_get_data_str(reply.GetHandle()),
                     p7cinfo_get_data_length(reply.GetHandle()));
}

void Cdask_res::UnlinkCert()
{
    // Used by Cx509cert::dask_res_get_cert, which takes the certificate over; once unlinked, it is
    // no longer freed with the response.
    if (IsSet())
        dask_res_unlink_cert(GetHandle());
}

void Cdask_res::UnlinkCvcCert()
{
    if (IsSet())
        dask_res_unlink_cvc_cert(GetHandle());
}

void Cdask_res::UnlinkCertRequest()
{
    if (IsSet())
        dask_res_unlink_cert_request(GetHandle());
}

void Cdask_res::UnlinkCvcRequest()
{
    if (IsSet())
        dask_res_unlink_cvc_request(GetHandle());
}

void Cdask_res::UnlinkWrappedKey()
{
    if (IsSet())
        dask_res_unlink_wrapped_key(GetHandle());
}

bool Cdask_certid::Set(int32_t id, const char* sha256)
{
    // An object that already exists is reused and its fields are overwritten. A new one is created
    // only for a fresh wrapper or after the last one was added to a request.
    if (!IsSet() && ::dask_certid_new(GetHandleRef()) == KYP_ERR_MEMORY)
        ThrowMemoryException();
    KYP_RUN(0, dask_certid_set_id, GetHandle(), id);
    // A null hash is passed with length 0, which also keeps strlen from reading a null pointer.
    // The length leaves out the terminator: "abcd" counts as 4.
    KYP_RUN(0, dask_certid_set_sha256, GetHandle(), sha256, sha256 ? static_cast<uint32_t>(std::strlen(sha256)) : 0);
    return true;
}
