/*
 * Wraps the library's PKCS#7 and PKCS#10 operations as members that mostly pass their handles on
 * and have the result checked. The main concern is who frees a nested object: after a handle goes
 * into a container, its wrapper is detached, and a container whose content still belongs to
 * another wrapper unlinks it before being freed. Cp7cinfo keeps that fact in m_contentShared.
 * Objects taken out of a container go through TakeFrom, which is given the getter and the matching
 * unlink operation.
 */
#include "core/KypP7.h"

#include "KypRun.h"

#include "core/KypCert.h"
#include "core/KypDask.h"
#include "core/KypHolders.h"
#include "core/KypKey.h"
#include "core/RovException.h"

#include "kyp/errors.h"
#include "kyp/oid.h"

#include <QFile>

Cp7cinfo::~Cp7cinfo()
{
    // Shared content belongs to another wrapper, so the link is cut before the handle can be freed
    // along with it. An object that is not owned here is left alone.
    if (m_contentShared && !IsNotOwned())
        UnlinkContent();
}

void Cp7cinfo::Release()
{
    // Another owner's content-info is never freed here.
    if (IsNotOwned())
        return;
    if (m_contentShared)
        UnlinkContent();
    ::p7cinfo_free(GetHandleRef());
    m_contentShared = 0;
}

// Clears the way for a function that writes a new handle. The ownership mark is reset before
// Release is called, because Release does nothing for an object that is not owned.
void Cp7cinfo::ReleaseForNew()
{
    if (IsNotOwned()) {
        // The other owner's object is forgotten; what comes next is ours.
        *GetHandleRef() = nullptr;
        SetNotOwned(false);
    }
    Release();
    m_contentShared = 0;
}

void Cp7cinfo::FreeBuffer()
{
    if (IsSet())
        p7cinfo_free_buffer(GetHandle());
}

void Cp7cinfo::p7cinfo_new(int type)
{
    // The library writes the new handle over the old one, so the old object has to be let go
    // first.
    ReleaseForNew();
    KYP_RUN_CREATING(12621, p7cinfo_new, GetHandleRef(), type);
}

void Cp7cinfo::p7cinfo_new_mem(int format, const void* data, uint32_t length)
{
    ReleaseForNew();
    KYP_RUN_CREATING(12621, p7cinfo_new_mem, GetHandleRef(), format, data, length);
}

void Cp7cinfo::UnlinkContent()
{
    if (IsSet())
        p7cinfo_unlink_content(GetHandle());
}

int Cp7cinfo::p7cinfo_get_type_id()
{
    int type = 0;
    KYP_RUN(12617, p7cinfo_get_type_id, GetHandle(), &type);
    return type;
}

void Cp7cinfo::p7cinfo_set_data(const Cbuffer& buffer)
{
    KYP_RUN(12632, p7cinfo_set_data, GetHandle(), buffer.Data(), static_cast<uint32_t>(buffer.Size()));
}

template <class Content>
void Cp7cinfo::SetContent(int type, Content& content)
{
    // A shared content held from before stays with its wrapper: the library
    // frees the content it replaces.
    void* held = nullptr;
    // The held content is unlinked only if it is a different object; setting the same one again
    // keeps the link.
    if (m_contentShared && IsSet() && ::p7cinfo_get_content(GetHandle(), &held) == KYP_OK &&
        held != content.GetHandle())
        UnlinkContent();
    KYP_RUN(12622, p7cinfo_set_content, GetHandle(), type, content.GetHandle());
    // A wrapper that keeps its content makes it shared, and Release and the destructor act on this
    // flag. Otherwise the content is freed together with this object.
    m_contentShared = content.IsKept() ? 1 : 0;
    content.Detach();
}

void Cp7cinfo::p7cinfo_set_content(Cp7signed& content)
{
    SetContent(KYP_OID_SIGNED_DATA, content);
}

void Cp7cinfo::SetEnvelopedContent(Cp7env& content)
{
    SetContent(KYP_OID_ENVELOPED_DATA, content);
}

void Cp7cinfo::p7cinfo_write_buf(Cbuffer& buffer)
{
    KYP_RUN(12624, p7cinfo_write_buf, GetHandle(), KYP_FORMAT_DER, buffer.GetHandle());
}

void CWrappedKey::dask_res_get_wrapped_key(Cdask_res& response)
{
    SetContentShared(false);
    TakeFrom(response, 32795, "dask_res_get_wrapped_key", ::dask_res_get_wrapped_key, &Cdask_res::UnlinkWrappedKey,
             KYP_ERR_ABSENT);
}

void Cp7signed::Hook(int action)
{
    if (action == kKypHookCreate)
        kypwrap::ShowStatus(12631);
}

void Cp7signed::UnlinkContent()
{
    if (IsSet())
        p7signed_unlink_content(GetHandle());
}

// Unlike most operations here, this one returns the library's result and does not throw for it, so
// the caller must check the value.
int Cp7signed::p7signed_add_signer_ext(int md, const Cx509cert& certificate, Cpkey& key,
                                       const Cattribs& attributes, int flags)
{
    SetLastResult(::p7signed_add_signer_ext(GetHandle(), md, certificate.GetHandle(), key.GetHandle(),
                                            attributes.GetHandle(), flags));
    return GetLastResult();
}

void Cp7signed::p7signed_set_version(int version)
{
    KYP_RUN(12630, p7signed_set_version, GetHandle(), version);
}

void Cp7signed::p7signed_add_digest(int md)
{
    KYP_RUN(12629, p7signed_add_digest, GetHandle(), md);
}

void Cp7signed::p7signed_set_content(Cp7cinfo& content)
{
    KYP_RUN(12628, p7signed_set_content, GetHandle(), content.GetHandle());
    // From here the signed data owns the content. The detach comes after the call, so if that
    // throws, the wrapper still owns its handle.
    content.Detach();
}

void Cp7signed::p7signed_add_cert(const Cx509cert& certificate)
{
    // Nothing is detached here: the certificate's wrapper keeps its handle.
    KYP_RUN(12625, p7signed_add_cert, GetHandle(), certificate.GetHandle());
}

// Takes enveloped data out of a content-info. The type is tested before the getter runs, because
// the content comes back as an untyped pointer and the cast could not detect a wrong type.
void Cp7env::TakeContent(Cp7cinfo& source)
{
    TakeFrom(
        source, 0, "p7cinfo_get_content",
        [](p7cinfo_t* cinfo, p7env_t** env) {
            // Content of another type is no enveloped data: never taken.
            int type = 0;
            if (const int result = ::p7cinfo_get_type_id(cinfo, &type); result != KYP_OK)
                return result;
            if (type != KYP_OID_ENVELOPED_DATA)
                return static_cast<int>(KYP_ERR_UNSUPPORTED);
            return ::p7cinfo_get_content(cinfo, reinterpret_cast<void**>(env));
        },
        &Cp7cinfo::UnlinkContent);
}

void Cp10req::Hook(int action)
{
    if (action == kKypHookCreate)
        kypwrap::ShowStatus(15081);
}

void Cp10req::p10req_new_file(const QString& path)
{
    // The encoded name is a temporary that lives until the end of this statement, which covers the
    // whole call.
    p10req_new_fileA(QFile::encodeName(path).constData());
}

void Cp10req::p10req_new_fileA(const char* path)
{
    Release();
    Run(0, "p10req_new_file", [&] { return ::p10req_new_file(GetHandleRef(), KYP_FORMAT_PEM, path); }, true);
}

void Cp10req::p10req_rsa_sign(int md, Cpkey& key)
{
    KYP_RUN(15101, p10req_rsa_sign, GetHandle(), md, key.GetRsa());
}

void Cp10req::p10req_verify(const Cpkey& key)
{
    KYP_RUN(15102, p10req_verify, GetHandle(), key.GetHandle());
}

void Cp10req::p10req_set_version(int version)
{
    KYP_RUN(15104, p10req_set_version, GetHandle(), version);
}

void Cp10req::p10req_set_subject_obj(const Cdistname& subject)
{
    KYP_RUN(15099, p10req_set_subject_obj, GetHandle(), subject.GetHandle());
}

void Cp10req::p10req_set_rsa_pubkey(const Cpkey& key)
{
    KYP_RUN(15100, p10req_set_rsa_pubkey, GetHandle(), key.GetRsa());
}

// Ownership moves in two steps, from the extensions to an attribute and from the attribute to the
// request. Each wrapper is detached only after its step was checked, so an exception in between
// leaves the object with an owner that frees it. Unset extensions add nothing to the request.
void Cp10req::AddExtensionRequest(Cextensions& extensions)
{
    if (!extensions.IsSet())
        return;
    Cattrib attribute;
    if (!attribute.New(0))
        ThrowMemoryException();
    Check("attrib_set_value_obj",
          attrib_set_value_obj(attribute.GetHandle(), KYP_OID_EXTENSION_REQUEST, extensions.GetHandle()));
    extensions.Detach();
    Check("p10req_add_attr", p10req_add_attr(GetHandle(), attribute.GetHandle()));
    attribute.Detach();
}

void Cp10req::dask_res_get_cert_request(Cdask_res& response)
{
    TakeFrom(response, 32770, "dask_res_get_cert_request", ::dask_res_get_cert_request,
             &Cdask_res::UnlinkCertRequest);
}
