/*
 * Writes a private key and its certificate under one output folder, either as separate files, with
 * an optional public key file, or as one PKCS#12 file. Both ways run in the same order: check the
 * input, resolve the names with PathOf, parse the DER data, encode in memory, and only then call
 * Store. A refused name or an unreadable key therefore leaves no file behind. m_written lists the
 * files stored by the latest call and is cleared at its start.
 */
#include "editors/KeyFileWriter.h"

#include "core/StrReplacer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace editors {

namespace {

// Turns an OpenSSL free function into a deleter type, so that each early return below frees what
// was made so far.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using P12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;

// Frees the stack together with the certificates in it, so whatever is pushed belongs to the
// stack.
void FreeCerts(STACK_OF(X509)* s)
{
    sk_X509_pop_free(s, X509_free);
}
using CertsPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), FreeCerts>>;

// A password as UTF-8 that is wiped when it goes.
class Secret {
public:
    explicit Secret(const QString& text) : m_bytes(text.toUtf8()) {}
    ~Secret() { OPENSSL_cleanse(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    // Copies of a QByteArray share one buffer, and the non-const data() in the destructor would
    // then detach and wipe a fresh copy instead of the shared bytes.
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    // QByteArray keeps a null after the bytes, which PKCS12_create needs because it takes no
    // length.
    const char* data() const { return m_bytes.constData(); }
    int size() const { return static_cast<int>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

// The d2i call moves the pointer it is given, hence the local p. Bytes that cannot be parsed give
// an empty KeyPtr, which the callers test.
KeyPtr ReadKey(const QByteArray& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    return KeyPtr(d2i_AutoPrivateKey(nullptr, &p, der.size()));
}

CertPtr ReadCert(const QByteArray& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    return CertPtr(d2i_X509(nullptr, &p, der.size()));
}

// Copies the bytes, since the pointer from BIO_get_mem_data belongs to the BIO and dies with it.
// Callers read an empty result as failure.
QByteArray Drain(BIO* bio)
{
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    return len > 0 ? QByteArray(data, static_cast<qsizetype>(len)) : QByteArray();
}

// The encrypted private key in the format; empty on failure.
QByteArray EncryptedKey(EVP_PKEY* key, int format, const Secret& password)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio)
        return {};
    const EVP_CIPHER* cipher = EVP_aes_256_cbc();
    // Both calls write encrypted PKCS#8, one as PEM text and one as DER. The password is passed
    // directly, so no callback is needed.
    const int ok = format == kFormatPem
                       ? PEM_write_bio_PKCS8PrivateKey(bio.get(), key, cipher, password.data(), password.size(), nullptr, nullptr)
                       : i2d_PKCS8PrivateKey_bio(bio.get(), key, cipher, password.data(), password.size(), nullptr, nullptr);
    // Testing the result first keeps a half-written BIO from being taken for a key.
    QByteArray out = ok == 1 ? Drain(bio.get()) : QByteArray();
    return out;
}

QByteArray CertificateIn(X509* cert, int format)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio)
        return {};
    const int ok = format == kFormatPem ? PEM_write_bio_X509(bio.get(), cert) : i2d_X509_bio(bio.get(), cert);
    return ok == 1 ? Drain(bio.get()) : QByteArray();
}

QByteArray PublicKeyIn(EVP_PKEY* key, int format)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio)
        return {};
    const int ok = format == kFormatPem ? PEM_write_bio_PUBKEY(bio.get(), key) : i2d_PUBKEY_bio(bio.get(), key);
    return ok == 1 ? Drain(bio.get()) : QByteArray();
}

// The encoders above treat everything but PEM as DER, so a format must pass here before it reaches
// them.
bool IsFormat(int format)
{
    return format == kFormatDer || format == kFormatPem;
}

} // namespace

// tags may be null, and names are then used as they stand; otherwise it must outlive this object.
CKeyFileWriter::CKeyFileWriter(QString folder, const CStrReplacer* tags) : m_folder(std::move(folder)), m_tags(tags)
{
}

// Resolves a name to a path strictly below the output folder, or gives nullopt. Tags are replaced
// first, so the text they bring in goes through the same tests. With the folder /out, "a/../b.pem"
// becomes /out/b.pem, while "../b.pem" becomes /b.pem and is refused.
std::optional<QString> CKeyFileWriter::PathOf(const QString& name) const
{
    QString resolved = name;
    if (m_tags)
        m_tags->ReplaceInPath(resolved);
    // A backslash would otherwise count as an ordinary character on some platforms and hide a
    // "..\" step from cleanPath.
    resolved.replace(u'\\', u'/');
    if (resolved.trimmed().isEmpty() || QDir::isAbsolutePath(resolved) || m_folder.isEmpty())
        return std::nullopt;
    const QString folder = QDir::cleanPath(QDir(m_folder).absolutePath());
    const QString path = QDir::cleanPath(folder + u'/' + resolved);
    // The slash matters: "../out2/k" cleans to /out2/k, which starts with /out but not with /out/.
    // A name that cleans to the folder itself fails as well.
    if (!path.startsWith(folder + u'/'))
        return std::nullopt;
    return path;
}

bool CKeyFileWriter::Store(const QString& path, const QByteArray& data, bool secret, QString& error) const
{
    // The result is not needed: if the folder is missing, open fails below and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure before
    // that leaves an existing file as it was.
    QSaveFile file(path);
    // The file is made private before a byte of the key is in it.
    const QFile::Permissions mode = secret ? (QFile::ReadOwner | QFile::WriteOwner)
                                           : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(mode) || file.write(data) != data.size()
        || !file.commit()) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    m_written.push_back(path);
    return true;
}

bool CKeyFileWriter::WriteKeyAndCertificate(const CDlgKeyCert::DATA& page, const KeyMaterial& material,
                                            const QString& password, QString& error) const
{
    m_written.clear();
    if (password.size() < kMinPasswordLength) {
        error = QStringLiteral("the private key needs a password of at least %1 characters").arg(kMinPasswordLength);
        return false;
    }
    // The public key's format and name count only when m_bBtnPub is 1; otherwise they may hold
    // anything.
    if (!IsFormat(page.m_iCbxPkFormat) || !IsFormat(page.m_iCbxCertFormat)
        || (page.m_bBtnPub == 1 && !IsFormat(page.m_iCbxPubFormat))) {
        error = QStringLiteral("the page was not checked");
        return false;
    }
    const std::optional<QString> keyPath = PathOf(page.m_strEdPkName);
    const std::optional<QString> certPath = PathOf(page.m_strEdCertName);
    const std::optional<QString> pubPath = page.m_bBtnPub == 1 ? PathOf(page.m_strEdPubName) : std::optional<QString>();
    // An empty pubPath can mean refused or not asked for, so the button has to be tested again;
    // the same goes for pubData below.
    if (!keyPath || !certPath || (page.m_bBtnPub == 1 && !pubPath)) {
        error = QStringLiteral("a file name leads outside the output folder");
        return false;
    }
    const KeyPtr key = ReadKey(material.privateKey);
    const CertPtr cert = ReadCert(material.certificate);
    if (!key || !cert) {
        error = QStringLiteral("the key or the certificate cannot be read");
        return false;
    }
    const Secret secret(password);
    QByteArray keyData = EncryptedKey(key.get(), page.m_iCbxPkFormat, secret);
    const QByteArray certData = CertificateIn(cert.get(), page.m_iCbxCertFormat);
    const QByteArray pubData = page.m_bBtnPub == 1 ? PublicKeyIn(key.get(), page.m_iCbxPubFormat) : QByteArray();
    if (keyData.isEmpty() || certData.isEmpty() || (page.m_bBtnPub == 1 && pubData.isEmpty())) {
        error = QStringLiteral("the files cannot be encoded");
        return false;
    }
    // Stops at the first failure. Files already stored stay on disk and in m_written.
    bool ok = Store(*keyPath, keyData, true, error) && Store(*certPath, certData, false, error)
              && (page.m_bBtnPub != 1 || Store(*pubPath, pubData, false, error));
    // The outcome is kept in ok so that this wipe runs whether or not the files were stored.
    OPENSSL_cleanse(keyData.data(), static_cast<size_t>(keyData.size()));
    return ok;
}

bool CKeyFileWriter::WritePkcs12(const CDlgP12::DATA& page, const KeyMaterial& material, const QString& password,
                                 QString& error) const
{
    m_written.clear();
    if (password.size() < kMinPasswordLength) {
        error = QStringLiteral("the PKCS#12 file needs a password of at least %1 characters").arg(kMinPasswordLength);
        return false;
    }
    const std::optional<QString> path = PathOf(page.m_strEdFileName);
    if (!path) {
        error = QStringLiteral("the file name leads outside the output folder");
        return false;
    }
    const KeyPtr key = ReadKey(material.privateKey);
    const CertPtr cert = ReadCert(material.certificate);
    CertsPtr chain(sk_X509_new_null());
    if (!key || !cert || !chain) {
        error = QStringLiteral("the key or the certificate cannot be read");
        return false;
    }
    if (page.m_bBtnAddCerts == 1) {
        for (const QByteArray& der : material.chain) {
            CertPtr c = ReadCert(der);
            // The stack takes the pointer without adding a reference. After a good push it owns
            // the certificate, so c must release it or it would be freed twice; after a failed
            // push c still frees it.
            if (!c || !sk_X509_push(chain.get(), c.get())) {
                error = QStringLiteral("a chain certificate cannot be read");
                return false;
            }
            c.release();
        }
    }
    const Secret secret(password);
    // An empty name is passed as null, which leaves the friendly name out instead of storing an
    // empty one.
    const QByteArray friendly = page.m_strEdFriendlyName.toUtf8();
    // Zero algorithm numbers take OpenSSL's current defaults (AES-256 with PBKDF2, SHA-256 MAC).
    P12Ptr p12(PKCS12_create(secret.data(), friendly.isEmpty() ? nullptr : friendly.constData(), key.get(), cert.get(),
                             chain.get(), 0, 0, 0, 0, 0));
    BioPtr bio(BIO_new(BIO_s_mem()));
    // PKCS12_create also returns null when the key does not belong to the certificate, so that
    // case ends here too.
    if (!p12 || !bio || i2d_PKCS12_bio(bio.get(), p12.get()) != 1) {
        error = QStringLiteral("the PKCS#12 file cannot be made");
        return false;
    }
    // Stored with owner-only permissions, because the file contains the private key.
    return Store(*path, Drain(bio.get()), true, error);
}

} // namespace editors
