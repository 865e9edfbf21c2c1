// Wrappers of PKCS#7 content-infos, signed and enveloped data, and PKCS#10
// requests.
//
// A CA-management request is signed so: the request written into a Cbuffer
// becomes the data of a content-info (p7cinfo_new 171, p7cinfo_set_data);
// a Cp7signed (version 2, digest 44) gets it as content, a signer with the
// attribute set of AddIntAttrib (1, 1250) and the operator's certificate; an
// outer content-info (172) gets the signed data, and p7cinfo_write_buf
// (format 1) gives the bytes sent to the server.
#pragma once

#include "core/KypDynCreate.h"

#include "kyp/p10.h"
#include "kyp/p7.h"

#include <QString>

#include <cstdint>

class Cattribs;
class Cbuffer;
class Cdask_res;
class Cdistname;
class Cextensions;
class Cp7env;
class Cp7signed;
class Cpkey;
class Cx509cert;

// A content-info. Its content-shared flag is set while the content it got
// last stays with its own wrapper too (that wrapper's keep flag was set); the
// content is then unlinked before the content-info is freed or given another.
class Cp7cinfo : public KypDynCreateTemplate<kKypP7cinfo, p7cinfo_t> {
public:
    // Clears the link to a shared content.
    ~Cp7cinfo() override;
    // Unlinks a shared content, then frees; nothing when not owned.
    void Release() override;

    void SetContentShared(bool shared) { m_contentShared = shared ? 1 : 0; }
    bool IsContentShared() const { return m_contentShared != 0; }

    // Frees the data bytes the content-info holds.
    void FreeBuffer();
    // A new content-info of the content type (171 data, 172 signed data, 173
    // enveloped data) in place of a held one.
    void p7cinfo_new(int type);
    // Reads a received content-info (format 1) in place of a held one.
    void p7cinfo_new_mem(int format, const void* data, uint32_t length);
    void UnlinkContent();
    int p7cinfo_get_type_id();
    void p7cinfo_set_data(const Cbuffer& buffer);
    // The signed data becomes the content (type 172).
    void p7cinfo_set_content(Cp7signed& content);
    // The enveloped data becomes the content (type 173).
    void SetEnvelopedContent(Cp7env& content);
    void p7cinfo_write_buf(Cbuffer& buffer);

protected:
    template <class Content>
    void SetContent(int type, Content& content);

private:
    // Before creating or reading into the wrapper: frees the held object, or
    // forgets it when it belongs to another owner (the new one is ours).
    void ReleaseForNew();

    uint8_t m_contentShared = 0;
};

// The content-info of a key that the CA generated and wrapped.
class CWrappedKey : public Cp7cinfo {
public:
    // Takes the wrapped key out of the response. A response without one
    // leaves the wrapper empty with last result 9481 and raises nothing.
    void dask_res_get_wrapped_key(Cdask_res& response);
};

// Hook shows "Tworzenie nowego podpisanego zlecenia P7" before creating.
class Cp7signed : public KypDynCreateTemplate<kKypP7signed, p7signed_t> {
public:
    void Hook(int action) override;
    void UnlinkContent();
    // The result is kept and returned; nothing is raised.
    int p7signed_add_signer_ext(int md, const Cx509cert& certificate, Cpkey& key, const Cattribs& attributes,
                                int flags);
    void p7signed_set_version(int version);
    void p7signed_add_digest(int md);
    // The data content-info becomes the signed content.
    void p7signed_set_content(Cp7cinfo& content);
    // A copy of the certificate is carried.
    void p7signed_add_cert(const Cx509cert& certificate);
};

class Cp7env : public KypDynCreateTemplate<kKypP7env, p7env_t> {
public:
    // Takes the content out of the content-info, in place of a held one;
    // content that is no enveloped data raises "p7cinfo_get_content" with
    // KYP_ERR_UNSUPPORTED and stays with the content-info.
    void TakeContent(Cp7cinfo& source);
};

// Hook shows "Trwa tworzenie nowego wniosku" before creating.
class Cp10req : public KypDynCreateTemplate<kKypP10req, p10req_t> {
public:
    void Hook(int action) override;
    // Reads a request file (PEM or DER) in place of a held one.
    void p10req_new_file(const QString& path);
    void p10req_new_fileA(const char* path);
    // Signs with the key's RSA part.
    void p10req_rsa_sign(int md, Cpkey& key);
    void p10req_verify(const Cpkey& key);
    void p10req_set_version(int version);
    // The request gets a copy of the name.
    void p10req_set_subject_obj(const Cdistname& subject);
    void p10req_set_rsa_pubkey(const Cpkey& key);
    // An extension-request attribute holding the list, which it takes over;
    // nothing when the wrapper holds no list.
    void AddExtensionRequest(Cextensions& extensions);
    // Takes the request out of the response.
    void dask_res_get_cert_request(Cdask_res& response);
};
