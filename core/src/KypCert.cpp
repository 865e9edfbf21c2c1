/*
 * Wraps kyp objects for certificates, revocation lists, names, extensions and attributes in
 * classes that own one handle each. A wrapper frees what it holds before a new object is created
 * into the same handle, because the library overwrites the pointer. Readers built on ReadInto
 * answer with true or false, while most other calls go through the KYP_RUN macros. When one object
 * is put into another, the wrapper of the inner one is detached afterwards, since the outer object
 * then owns it.
 */
#include "core/KypCert.h"

#include "KypRun.h"

#include "core/KypDask.h"
#include "core/RovException.h"

#include "kyp/buffer.h"
#include "kyp/errors.h"
#include "kyp/pkey.h"
#include "kyp/oid.h"
#include "platform_base/unique.h"
#include "resources/string_ids.h"

#include <new>

namespace {

void FreeAsn1(asn1_str_t* value)
{
    // The library wants the address of a pointer, while the deleter is given the pointer itself;
    // the address of the parameter bridges the two.
    asn1_str_free(&value);
}
using Asn1Ptr = platform_base::Unique<asn1_str_t, FreeAsn1>;

// A reader that creates into the handle: true on result 0, nothing raised.
template <class Wrapper, class Read>
bool ReadInto(Wrapper& w, void (*free)(typename Wrapper::ObjectType**), Read&& read)
{
    // The old object goes first, so after a failed read the wrapper does not get its former
    // contents back.
    free(w.GetHandleRef());
    return read(w.GetHandleRef()) == KYP_OK;
}

} // namespace

bool Cx509cert::NewMem(const void* data, uint32_t length, int format)
{
    return ReadInto(*this, x509cert_free,
                    [&](x509cert_t** h) { return x509cert_new_mem(h, format, data, length); });
}

bool Cx509cert::NewFile(const char* path)
{
    return ReadInto(*this, x509cert_free,
                    [&](x509cert_t** h) { return x509cert_new_file(h, KYP_FORMAT_ANY, path); });
}

bool Cx509cert::WriteFile(const char* path, int format) const
{
    return x509cert_write_file(GetHandle(), format, path) == KYP_OK;
}

// The result points into this wrapper: it is valid only while the wrapper lives, and the next call
// overwrites it. Null means that no certificate is held or that the time could not be read.
const int64_t* Cx509cert::GetNotAfter()
{
    if (!IsSet())
        return nullptr;
    asn1_str_t* end = nullptr;
    if (x509cert_get_not_after(GetHandle(), &end) != KYP_OK)
        return nullptr;
    // Frees the time string on return, after the conversion in the return statement has read it.
    Asn1Ptr held(end);
    return asn1_time_get_time(end, &m_notAfter) == KYP_OK ? &m_notAfter : nullptr;
}

// Gives an empty array on any failure. The key fetched from the certificate belongs to this method
// and is freed on both paths after the fetch.
QByteArray Cx509cert::PublicKeyDer() const
{
    pkey_t* key = nullptr;
    if (!IsSet() || x509cert_get_pubkey(GetHandle(), &key) != KYP_OK)
        return {};
    std::unique_ptr<buffer_t, void (*)(buffer_t*)> buf(buffer_new(), [](buffer_t* b) { buffer_free(&b); });
    QByteArray der;
    // QByteArray makes its own copy of the bytes, which lets the buffer be freed at the end of the
    // method.
    if (buf && pkey_write_pubkey_buf(key, buf.get()) == KYP_OK)
        der = QByteArray(reinterpret_cast<const char*>(buffer_data(buf.get())), qsizetype(buffer_size(buf.get())));
    pkey_free(&key);
    return der;
}

void Cx509cert::dask_res_get_cert(Cdask_res& response)
{
    // The getter and the unlink member must name the same part of the response, here the
    // certificate.
    TakeFrom(response, 32796, "dask_res_get_cert", ::dask_res_get_cert, &Cdask_res::UnlinkCert);
}

bool Cx509crl::NewMem(const void* data, uint32_t length, int format)
{
    return ReadInto(*this, x509crl_free, [&](x509crl_t** h) { return x509crl_new_mem(h, format, data, length); });
}

bool Cx509crl::NewFile(const char* path)
{
    return ReadInto(*this, x509crl_free, [&](x509crl_t** h) { return x509crl_new_file(h, KYP_FORMAT_ANY, path); });
}

bool Cx509crl::WriteFile(const char* path, int format) const
{
    return x509crl_write_file(GetHandle(), format, path) == KYP_OK;
}

bool CVCert::cvcert_new_file(const char* path)
{
    // The library overwrites the handle; a held certificate would be lost.
    cvcert_free(GetHandleRef());
    KYP_RUN_CREATING(0, cvcert_new_file, GetHandleRef(), path);
    return true;
}

bool CVCert::NewMem(const void* data, uint32_t length)
{
    return ReadInto(*this, cvcert_free, [&](cvcert_t** h) { return cvcert_new_mem(h, data, length); });
}

void CVCert::dask_res_get_cvc_cert(Cdask_res& response)
{
    TakeFrom(response, 32797, "dask_res_get_cvc_cert", ::dask_res_get_cvc_cert, &Cdask_res::UnlinkCvcCert);
}

void CVCreq::dask_res_get_cvc_request(Cdask_res& response)
{
    TakeFrom(response, 32771, "dask_res_get_cvc_request", ::dask_res_get_cvc_request,
             &Cdask_res::UnlinkCvcRequest);
}

void Cdistname::Hook(int action)
{
    if (action == kKypHookCreate)
        kypwrap::ShowStatus(IDS_CREATING_SUBJECT);
}

void Cdistname::ClearRdn()
{
    if (IsSet())
        KYP_RUN(0, distname_clear_rdn, GetHandle());
}

int Cdistname::GetLength() const
{
    return distname_get_length(GetHandle());
}

void Cextension::SetOid(int32_t id)
{
    // The OID object is fetched from the extension and changed in place, so nothing has to be
    // attached or detached. SetCritical works the same way.
    if (IsSet())
        KYP_RUN(0, asn1_oid_set_id, extension_get_oid(GetHandle()), id);
}

void Cextension::SetCritical(int32_t critical)
{
    if (IsSet())
        KYP_RUN(0, asn1_bool_set_int, extension_get_critical(GetHandle()), critical);
}

void Cextensions::ClearExt()
{
    if (IsSet())
        KYP_RUN(0, extensions_clear_ext, GetHandle());
}

Cextensions& Cextensions::AddExt(Cextension& extension)
{
    KYP_RUN(0, extensions_add_ext, GetHandle(), extension.GetHandle());
    // The list owns the extension from here on, and the caller's wrapper is left empty. Returning
    // the list allows chained calls.
    extension.Detach();
    return *this;
}

// For a bare handle there is no wrapper to detach, so the caller must itself stop freeing the
// extension once the list has it.
void Cextensions::AddExtHandle(extension_t* extension)
{
    KYP_RUN(0, extensions_add_ext, GetHandle(), extension);
}

bool Cattrib::New(int32_t type)
{
    attrib_free(GetHandleRef());
    KYP_RUN_CREATING(0, attrib_new, GetHandleRef(), type);
    return true;
}

// Despite its name, this replaces the whole list: afterwards it holds just the one friendly-name
// attribute. The value goes into the attribute and the attribute into the list, each wrapper
// letting go only after the step succeeded.
bool Cattribs::AddUtf8Attrib(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    Casn1_str value;
    SetLastResult(asn1_str_new_utf8_str(value.GetHandleRef(), KYP_ASN1_BMPSTRING, utf8.constData(), -1));
    Check("asn1_str_new_utf8_str", GetLastResult());
    Cattrib attribute;
    attribute.New(0);
    SetLastResult(attrib_set_value_obj(attribute.GetHandle(), KYP_OID_FRIENDLY_NAME, value.GetHandle()));
    // Leaving here keeps the old list, which is freed only below.
    if (GetLastResult() != 0)
        return false;
    value.Detach();
    attribs_free(GetHandleRef());
    SetLastResult(attribs_new(GetHandleRef()));
    if (GetLastResult() == 0)
        SetLastResult(attribs_add_attr(GetHandle(), attribute.GetHandle()));
    // If the list did not accept the attribute, the local wrapper keeps it and remains responsible
    // for it.
    if (GetLastResult() == 0)
        attribute.Detach();
    return GetLastResult() == 0;
}

// Builds a one-entry list as AddUtf8Attrib does, but returns the library's code, with 0 for
// success. The given id selects the attribute's OID.
int Cattribs::AddIntAttrib(int32_t value, int32_t id)
{
    kypwrap::ShowStatus(IDS_CREATING_OPERATOR_SIGNATURE);
    Casn1_int number;
    number.NewLong(KYP_ASN1_INTEGER, value);
    Cattrib attribute;
    attribute.New(0);
    SetLastResult(attrib_set_value_obj(attribute.GetHandle(), id, number.GetHandle()));
    if (GetLastResult() != 0)
        return GetLastResult();
    number.Detach();
    attribs_free(GetHandleRef());
    SetLastResult(attribs_new(GetHandleRef()));
    // Lack of memory is raised as an exception at this step, while other failures are left to the
    // caller as a code.
    if (GetLastResult() == KYP_ERR_MEMORY)
        ThrowMemoryException();
    if (GetLastResult() != 0)
        return GetLastResult();
    SetLastResult(attribs_add_attr(GetHandle(), attribute.GetHandle()));
    if (GetLastResult() != 0)
        return GetLastResult();
    attribute.Detach();
    return 0;
}

// The type decides how the number is tagged: AddIntAttrib uses INTEGER, BuildQcSemantics uses
// ENUMERATED.
bool Casn1_int::NewLong(int type, int32_t value)
{
    asn1_int_free(GetHandleRef());
    KYP_RUN_CREATING(0, asn1_int_new_long, GetHandleRef(), type, value);
    return true;
}

void Cqcstmt::Create()
{
    qcstmt_free(GetHandleRef());
    KYP_RUN_CREATING(0, qcstmt_new, GetHandleRef(), 0);
}

bool Cclasslist::NewClass(int32_t classes)
{
    classlist_free(GetHandleRef());
    KYP_RUN_CREATING(0, classlist_new_class, GetHandleRef(), classes);
    return true;
}

void Csecategory::Create()
{
    Hook(kKypHookCreate);
    secategory_free(GetHandleRef());
    if (::secategory_new(GetHandleRef(), 0) == KYP_ERR_MEMORY)
        ThrowMemoryException();
}

Cx509certChain::~Cx509certChain()
{
    FreeAll();
}

// The chain owns each certificate in its slots. Setting the count to 0 along with dropping the
// array makes a second call harmless.
void Cx509certChain::FreeAll()
{
    for (uint32_t i = 0; i < m_count; ++i)
        x509cert_free(&m_certs[i]);
    m_certs.reset();
    m_count = 0;
}

void Cx509certChain::Alloc(uint32_t count)
{
    FreeAll();
    // With 4-byte pointers, 2^30 entries would need 2^32 bytes, one more than a 32-bit size can
    // express.
    if (count >= (1u << 30)) {
        ThrowMemoryException();
        return;
    }
    // The trailing parentheses set each slot to null. Without them, releasing a partly filled
    // chain would hand indeterminate pointers to x509cert_free.
    m_certs.reset(new (std::nothrow) x509cert_t*[count]());
    if (!m_certs) {
        ThrowMemoryException();
        return;
    }
    // Set last, so after a failed allocation the count is still 0 and FreeAll does not walk a
    // missing array.
    m_count = count;
}

// Returns a list that the caller must free, or null when one of the two insertions fails. It is
// built from the inside out: the number goes into the statement, the statement into the list.
qcstmts_t* BuildQcSemantics(const QString& name)
{
    static constexpr struct {
        const char16_t* name;
        int32_t value;
    } kTypes[] = {{u"inPerson", 1}, {u"qualifiedAgent", 2}, {u"organsMember", 3}, {u"organOfGovernment", 4}};
    Cqcstmts list;
    list.Create();
    Cqcstmt statement;
    statement.Create();
    Casn1_int type;
    // A name not in the table keeps the value 0; "organsMember" gives 3.
    int32_t value = 0;
    for (const auto& t : kTypes)
        if (name == QStringView(t.name))
            value = t.value;
    type.NewLong(KYP_ASN1_ENUMERATED, value);
    if (qcstmt_set_value_obj(statement.GetHandle(), KYP_OID_QC_SIGNATURE_TYPE, type.GetHandle()) != KYP_OK)
        return nullptr;
    type.Detach();
    if (qcstmts_add_stmt(list.GetHandle(), statement.GetHandle()) != KYP_OK)
        return nullptr;
    statement.Detach();
    // The pointer is read before Detach, which makes the wrapper let go of it.
    qcstmts_t* out = list.GetHandle();
    list.Detach();
    return out;
}
