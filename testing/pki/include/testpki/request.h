// A PKCS#10 request of a subject and an extension list, signed with a new
// P-256 key and written as PEM: what the request builders' tests hand to openssl.
#pragma once

#include "testpki/testkit.h"

#include "kyp/attr.h"
#include "kyp/oid.h"
#include "kyp/p10.h"
#include "kyp/pkey.h"

#include <string>

namespace testpki {

// 0 on success, else the first failing library result. The list is taken over.
inline int WriteSignedRequest(distname_t* subject, extensions_t* extensions, const std::string& path)
{
    Own<extensions_t, extensions_free> list(extensions);
    Own<p10req_t, p10req_free> p10;
    Own<pkey_t, pkey_free> key;
    Own<ecc_t, ecc_free> part;
    Own<attrib_t, attrib_free> attr;
    int rc = 0;
    if ((rc = pkey_new(&key)) || (rc = ecc_new(&part)) || (rc = ecc_generate_key(part, KYP_CURVE_SECP256R1)) ||
        (rc = pkey_set_key(key, part, KYP_KEY_EC)))
        return rc;
    part.release();
    if ((rc = p10req_new(&p10)) || (rc = p10req_set_subject_obj(p10, subject)) || (rc = p10req_set_pubkey(p10, key)) ||
        (rc = attrib_new(&attr, KYP_OID_EXTENSION_REQUEST)) ||
        (rc = attrib_set_value_obj(attr, KYP_OID_EXTENSION_REQUEST, list)))
        return rc;
    list.release();
    if ((rc = p10req_add_attr(p10, attr)))
        return rc;
    attr.release();
    if ((rc = p10req_sign(p10, KYP_MD_SHA256, key)))
        return rc;
    return p10req_write_file(p10, KYP_FORMAT_PEM, path.c_str());
}

} // namespace testpki
