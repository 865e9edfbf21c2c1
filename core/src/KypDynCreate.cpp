/*
 * Binds the library's object types to one constant table of name, creation function and free
 * function, and turns library results into status text and exceptions. Small templates wrap each
 * typed library function in a static function that takes a plain void pointer to the handle, so
 * that differently typed functions fit in one table. The adapters are chosen at compile time, and
 * the table is handed out by const reference. The helpers in kypwrap hold no state of their own:
 * Check writes the result into a variable that its caller supplies.
 */
#include "core/KypDynCreate.h"

#include "core/ResString.h"
#include "core/RovException.h"
#include "core/StatusText.h"

#include "dask/dask.h"
#include "kyp/asn1.h"
#include "kyp/attr.h"
#include "kyp/crl.h"
#include "kyp/errors.h"
#include "kyp/ext.h"
#include "kyp/gname.h"
#include "kyp/name.h"
#include "kyp/p10.h"
#include "kyp/p7.h"
#include "kyp/pkcs11.h"
#include "kyp/pkcs12.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"
#include "morva/ua_buffer.h"
#include "morva/ua_xpath.h"
#include "pexo/pexo.h"

namespace {

// The table holds one shape of function; these adapters call the library's
// own. A creation function that takes more than the handle's address gets
// zeros for the rest (the wrappers of such kinds create through their own
// operations).
template <auto Fn>
struct Creation;
template <class T, class... Rest, int (*Fn)(T**, Rest...)>
struct Creation<Fn> {
    // Each extra parameter is value-initialized: p7cinfo_new, which takes a handle address and a
    // type, is called here with type 0.
    static int Call(void** handle) { return Fn(reinterpret_cast<T**>(handle), Rest{}...); }
};

template <auto Fn>
struct Releasing;
// Matches only a void function that takes the address of a typed handle. The primary template has
// no body, so any other signature stops the build.
template <class T, void (*Fn)(T**)>
struct Releasing<Fn> {
    static void Call(void** handle) { Fn(reinterpret_cast<T**>(handle)); }
};

template <auto New, auto Free>
constexpr KypObjectType Kind(const char* name)
{
    return {name, Creation<New>::Call, Releasing<Free>::Call};
}

template <auto Free>
constexpr KypObjectType FreeOnly(const char* name)
{
    return {name, nullptr, Releasing<Free>::Call};
}

// The size comes from kKypObjectTypeCount. A row too many does not compile, but a missing row
// leaves an empty entry at the end without an error. The buffer row has no functions because
// Cbuffer creates and frees its handle itself.
constexpr std::array<KypObjectType, kKypObjectTypeCount> kTypes = {{
    Kind<p10req_new, p10req_free>("p10req"),
    Kind<cvreq_new, cvreq_free>("cvreq"),
    Kind<extension_new, extension_free>("extension"),
    Kind<extensions_new, extensions_free>("extensions"),
    Kind<gnames_new, gnames_free>("gnames"),
    Kind<dask_req_new, dask_req_free>("dask_req"),
    Kind<pkcs11_new, pkcs11_free>("pkcs11"),
    Kind<p7signed_new, p7signed_free>("p7signed"),
    Kind<p7env_new, p7env_free>("p7env"),
    Kind<distname_new, distname_free>("distname"),
    Kind<subdir_new, subdir_free>("subdir"),
    Kind<rolename_new, rolename_free>("rolename"),
    Kind<clearance_new, clearance_free>("clearance"),
    Kind<asn1_time_new, asn1_time_free>("asn1_time"),
    Kind<personalsec_new, personalsec_free>("personalsec"),
    FreeOnly<secategory_free>("secategory"),
    Kind<asn1_oid_new, asn1_oid_free>("asn1_oid"),
    Kind<asn1_str_new, asn1_str_free>("asn1_str"),
    Kind<attribs_new, attribs_free>("attribs"),
    Kind<qcstmt_new, qcstmt_free>("qcstmt"),
    Kind<qcstmts_new, qcstmts_free>("qcstmts"),
    Kind<p12pfx_new, p12pfx_free>("p12pfx"),
    Kind<dask_res_new, dask_res_free>("dask_res"),
    Kind<dask_certid_new, dask_certid_free>("dask_certid"),
    Kind<ecc_new_ex, ecc_free>("ecc"),
    Kind<dsa_new_ex, dsa_free>("dsa"),
    Kind<rsa_new_ex, rsa_free>("rsa"),
    Kind<pkey_new, pkey_free>("pkey"),
    Kind<asn1_int_new, asn1_int_free>("asn1_int"),
    Kind<p7cinfo_new, p7cinfo_free>("p7cinfo"),
    Kind<x509cert_new, x509cert_free>("x509cert"),
    Kind<x509crl_new, x509crl_free>("x509crl"),
    Kind<cvcert_new, cvcert_free>("cvcert"),
    FreeOnly<classlist_free>("classlist"),
    Kind<attrib_new, attrib_free>("attrib"),
    {"buffer", nullptr, nullptr},
    FreeOnly<ua_xpath_free>("ua_xpath"),
    FreeOnly<ua_buffer_free>("ua_buffer"),
}};

} // namespace

const std::array<KypObjectType, kKypObjectTypeCount>& KypObjectTypes()
{
    return kTypes;
}

namespace kypwrap {

// Text id 0 means that there is nothing to show, and the present status text stays.
void ShowStatus(uint32_t textId)
{
    if (textId)
        SetStatusText(GetResString(textId));
}

// Stores the result before anything is thrown, so the code is still readable after a catch. Out of
// memory gets its own exception only when creating; another nonzero result is reported with the
// function's name.
int Check(int32_t& last, const char* function, int result, bool creating)
{
    last = result;
    if (creating && result == KYP_ERR_MEMORY)
        ThrowMemoryException();
    if (result != 0)
        ThrowAPIException(function, result);
    return result;
}

} // namespace kypwrap
