// Wrappers of certificates, CRLs, card-verifiable certificates and
// requests, names, extensions, attributes and the ASN.1 values that fill
// them. The code that fills a kind without operations of its own calls the
// library with GetHandle and GetHandleRef.
#pragma once

#include "core/KypDynCreate.h"

#include "kyp/asn1.h"
#include "kyp/attr.h"
#include "kyp/crl.h"
#include "kyp/ext.h"
#include "kyp/gname.h"
#include "kyp/name.h"
#include "kyp/x509.h"
#include "pexo/pexo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class Cdask_res;

class Cx509cert : public KypDynCreateTemplate<kKypX509cert, x509cert_t> {
public:
    // Read the certificate in place of the held one; false when it cannot be
    // read (nothing raised, the wrapper then empty).
    bool NewMem(const void* data, uint32_t length, int format);
    bool NewFile(const char* path);
    bool WriteFile(const char* path, int format) const;
    // The expiry time (seconds since 1970, UTC), or null without a
    // certificate or an end time.
    const int64_t* GetNotAfter();
    // The certificate's public key as DER (SubjectPublicKeyInfo); empty
    // without a certificate or a readable key.
    QByteArray PublicKeyDer() const;
    // Takes the certificate out of the response.
    void dask_res_get_cert(Cdask_res& response);

private:
    int64_t m_notAfter = 0;
};

class Cx509crl : public KypDynCreateTemplate<kKypX509crl, x509crl_t> {
public:
    bool NewMem(const void* data, uint32_t length, int format);
    bool NewFile(const char* path);
    bool WriteFile(const char* path, int format) const;
};

class CVCert : public KypDynCreateTemplate<kKypCvcert, cvcert_t> {
public:
    // Raises on failure (9474 reported as out of memory first).
    bool cvcert_new_file(const char* path);
    // false when the bytes are no certificate.
    bool NewMem(const void* data, uint32_t length);
    void dask_res_get_cvc_cert(Cdask_res& response);
};

class CVCreq : public KypDynCreateTemplate<kKypCvreq, cvreq_t> {
public:
    void dask_res_get_cvc_request(Cdask_res& response);
};

// Hook shows "Trwa tworzenie nowego podmiotu" before creating.
class Cdistname : public KypDynCreateTemplate<kKypDistname, distname_t> {
public:
    void Hook(int action) override;
    void ClearRdn();
    // The number of RDNs; 0 or less for no name.
    int GetLength() const;
};

class Cextension : public KypDynCreateTemplate<kKypExtension, extension_t> {
public:
    void SetOid(int32_t id);
    void SetCritical(int32_t critical);
};

class Cextensions : public KypDynCreateTemplate<kKypExtensions, extensions_t> {
public:
    void ClearExt();
    // Adds the extension, which the list takes over.
    Cextensions& AddExt(Cextension& extension);
    void AddExtHandle(extension_t* extension);
};

class Cgnames : public KypDynCreateTemplate<kKypGnames, gnames_t> {};
class Csubdir : public KypDynCreateTemplate<kKypSubdir, subdir_t> {};
class Crolename : public KypDynCreateTemplate<kKypRolename, rolename_t> {};
class Cclearance : public KypDynCreateTemplate<kKypClearance, clearance_t> {};
class Cpersonalsec : public KypDynCreateTemplate<kKypPersonalsec, personalsec_t> {};
class Casn1_oid : public KypDynCreateTemplate<kKypAsn1Oid, asn1_str_t> {};
class Casn1_str : public KypDynCreateTemplate<kKypAsn1Str, asn1_str_t> {};
class Casn1_time : public KypDynCreateTemplate<kKypAsn1Time, asn1_str_t> {};
class Cqcstmts : public KypDynCreateTemplate<kKypQcstmts, qcstmts_t> {};

class Cattrib : public KypDynCreateTemplate<kKypAttrib, attrib_t> {
public:
    // An attribute of the type (0: set later).
    bool New(int32_t type);
};

class Cattribs : public KypDynCreateTemplate<kKypAttribs, attribs_t> {
public:
    // The set becomes one attribute 225 (friendlyName) holding the text as a
    // BMPString. true when the last result is 0.
    bool AddUtf8Attrib(const QString& text);
    // The set becomes one attribute of the identifier holding the INTEGER
    // value; 0 or the failing call's result.
    int AddIntAttrib(int32_t value, int32_t id);
};

class Casn1_int : public KypDynCreateTemplate<kKypAsn1Int, asn1_str_t> {
public:
    // type: 2 INTEGER or 10 ENUMERATED.
    bool NewLong(int type, int32_t value);
};

class Cqcstmt : public KypDynCreateTemplate<kKypQcstmt, qcstmt_t> {
public:
    void Create() override;
};

class Cclasslist : public KypDynCreateTemplate<kKypClasslist, asn1_bitstr_t> {
public:
    bool NewClass(int32_t classes);
};

class Csecategory : public KypDynCreateTemplate<kKypSecategory, secategory_t> {
public:
    void Create() override;
};

// An array of certificate handles; the filled slots are freed with it.
class Cx509certChain {
public:
    Cx509certChain() = default;
    ~Cx509certChain();
    Cx509certChain(const Cx509certChain&) = delete;
    Cx509certChain& operator=(const Cx509certChain&) = delete;

    // count empty slots in place of the held ones; 2^30 or more reports out
    // of memory.
    void Alloc(uint32_t count);
    uint32_t GetCount() const { return m_count; }
    x509cert_t** GetSlot(uint32_t index) { return index < m_count ? &m_certs[index] : nullptr; }

private:
    void FreeAll();
    std::unique_ptr<x509cert_t*[]> m_certs;
    uint32_t m_count = 0;
};

// A QC statement list with the subject's signature type ("inPerson",
// "qualifiedAgent", "organsMember", "organOfGovernment"; any other name is
// 0) as ENUMERATED; the caller owns the list (qcstmts_free). Null when it
// cannot be built.
qcstmts_t* BuildQcSemantics(const QString& name);
