// Wrappers of CA-management requests and responses and of the certificate
// identifiers that revocation requests list. A request gets one setter per
// field and is written into a Cbuffer, which becomes the data of a PKCS#7
// content-info (KypP7.h); a response is read from the data of the reply's
// content-info.
#pragma once

#include "core/KypDynCreate.h"

#include "dask/dask.h"

#include <cstdint>

class Cbuffer;
class Cdistname;
class Cextensions;
class Cp10req;
class Cp7cinfo;
class Cpkey;
class CVCert;
class CVCreq;
class Cx509cert;
class Cdask_certid;

// The subject and the extension list that the request gets stay with their
// wrappers (shared) while the keep flags are set. The public key given with
// dask_req_set_pubkey always stays with its Cpkey.
class Cdask_req : public KypDynCreateTemplate<kKypDaskReq, dask_req_t> {
public:
    // Clears the links to the objects that belong to other wrappers.
    ~Cdask_req() override;
    // Unlinks the shared subject and extensions (and the public key), then frees.
    void Release() override;

    void SetKeepSubject(bool keep) { m_keepSubject = keep ? 1 : 0; }
    void SetKeepExtensions(bool keep) { m_keepExtensions = keep ? 1 : 0; }

    // A new request of the type (DaskRequestType) in place of a held one.
    void dask_req_new(int32_t type);
    // Times "YYYYMMDDhhmmssZ".
    void dask_req_set_key_validity_str(const char* from, const char* to);
    void dask_req_set_cert_validity_str(const char* from, const char* to);
    void dask_req_set_cert_request(Cp10req& request);
    void dask_req_set_cvc_request(CVCreq& request);
    void dask_req_set_oid_id(int32_t md);
    void dask_req_set_ca_id(int32_t id);
    void dask_req_set_cert_id(int32_t id);
    void dask_req_set_crl_id(int32_t id);
    void dask_req_set_policy_id(int32_t id);
    void dask_req_set_profile_id(int32_t id);
    void dask_req_set_hsm_id(int32_t id);
    // No call for an absent text.
    void dask_req_set_key_id(const char* text, uint32_t length);
    void dask_req_set_account_id(int32_t id);
    void dask_req_set_client_id(int32_t id);
    // Nothing for a name without RDN.
    void dask_req_set_subject(Cdistname& subject);
    void dask_req_write_buf(Cbuffer& buffer);
    void dask_req_add_cert_id_obj(Cdask_certid& certId);
    void dask_req_set_revocation_date_str(const char* date);
    void dask_req_set_reason_code(int32_t code);
    void dask_req_set_revocation_descr(const char* text, uint32_t length);
    void dask_req_set_hold_code(int32_t code);
    void dask_req_set_cert(Cx509cert& certificate);
    void dask_req_set_cvc_cert(CVCert& certificate);
    void dask_req_set_sha256(const char* text, uint32_t length);
    void dask_req_set_delta_crl(int32_t flag);
    void dask_req_set_publish_accept(int32_t flag);
    void dask_req_set_pubkey(Cpkey& key);
    // Nothing when the wrapper holds no list.
    void dask_req_set_extensions(Cextensions& extensions);
    void dask_req_set_wrapping_cert(Cx509cert& certificate);
    void dask_req_set_gen_key(uint8_t flag);
    void dask_req_set_auth_code(const char* text, uint32_t length);

    void UnlinkSubject();
    void UnlinkExtensions();
    void UnlinkPublicKey();

private:
    // A setter whose failure is also shown as text 12777 before it raises.
    template <class Call>
    void RunShowingFailure(uint32_t statusId, const char* function, Call&& call);
    void UnlinkShared();

    uint8_t m_keepSubject = 0;
    uint8_t m_keepExtensions = 0;
};

class Cdask_res : public KypDynCreateTemplate<kKypDaskRes, dask_res_t> {
public:
    // An empty response (type 1001).
    void Create() override;
    int32_t dask_res_get_type();
    // The server's result, 0 when the request was carried out.
    int32_t dask_res_get_result();
    int32_t dask_res_get_cert_id();
    void dask_res_set_cert_id(int32_t id);
    int32_t dask_res_get_crl_id();
    int32_t dask_res_get_request_id();
    // The server's error description (UTF-8, at most 511 bytes); the empty
    // text when it cannot be read (nothing raised).
    const char* GetErrorDescr();
    // Reads the response from the data of the content-info.
    void dask_res_new_mem(const Cp7cinfo& reply);

    void UnlinkCert();
    void UnlinkCvcCert();
    void UnlinkCertRequest();
    void UnlinkCvcRequest();
    void UnlinkWrappedKey();

private:
    template <class Get>
    int32_t GetNumber(uint32_t statusId, const char* function, Get get);
    char m_errorDescr[512] = {};
};

class Cdask_certid : public KypDynCreateTemplate<kKypDaskCertid, dask_certid_t> {
public:
    bool Set(int32_t id, const char* sha256);
};
