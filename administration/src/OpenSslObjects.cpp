/*
 * Turns a key pair and a certificate into OpenSSL objects by writing each to memory and parsing
 * the bytes back, with a sizing call before the real write.
 */
#include "OpenSslObjects.h"

#include "core/KypCert.h"
#include "core/KypKey.h"

#include "kyp/errors.h"
#include "kyp/formats.h"

#include <QByteArray>

#include <openssl/crypto.h>

namespace administration {

void ToOpenSsl(const Cpkey& key, const Cx509cert& cert, EvpKeyPtr& pkey, X509Ptr& x509)
{
    // Clearing both first means that a failed step leaves null and not the caller's earlier
    // object.
    pkey.reset();
    x509.reset();
    const rsa_t* rsa = key.GetRsa();
    uint32_t length = 0;
    if (rsa && rsa_write_mem_priv(rsa, nullptr, &length) == KYP_ERR_BUFFER_SMALL && length > 0) {
        QByteArray der(static_cast<qsizetype>(length), '\0');
        const bool written = rsa_write_mem_priv(rsa, reinterpret_cast<unsigned char*>(der.data()), &length) == KYP_OK;
        const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
        pkey.reset(written ? d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(length)) : nullptr);
        // Wipes the whole buffer, by der.size() because the second write may change length, and
        // does so even when writing or parsing failed.
        OPENSSL_cleanse(der.data(), static_cast<size_t>(der.size()));
    }
    uint32_t certLength = 0;
    x509cert_write_mem(cert.GetHandle(), KYP_FORMAT_DER, nullptr, &certLength);
    QByteArray certDer(static_cast<qsizetype>(certLength), '\0');
    const auto* c = reinterpret_cast<const unsigned char*>(certDer.constData());
    if (certLength && x509cert_write_mem(cert.GetHandle(), KYP_FORMAT_DER,
                                         reinterpret_cast<unsigned char*>(certDer.data()), &certLength) == KYP_OK)
        x509.reset(d2i_X509(nullptr, &c, static_cast<long>(certLength)));
}

} // namespace administration
