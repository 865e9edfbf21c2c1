/*
 * Generates a key pair on a token or in software, and writes the private key, the certificate and,
 * when asked, the public key to files. GenerateCvKeyPair fills the key that SaveKeyCvFiles later
 * takes together with the certificate. The save hands WriteFile a name and a writer callback for
 * each file; WriteFile picks the path, calls the writer, falls back to a default name and writes
 * the report lines. Keys cross from the key library to OpenSSL as DER in memory and leave as PEM.
 * One file that fails does not stop the others from being tried.
 */
#include "issuance/KeyCvRun.h"
#include "RunLineStates.h"

#include "issuance/DlgPersInfoFrame.h"

#include "core/Format.h"
#include "core/KypCert.h"
#include "core/KypKey.h"
#include "core/OwnerOnly.h"
#include "core/ResString.h"
#include "core/StrReplacer.h"
#include "resources/string_ids.h"
#include "vocabulary/IdReqInterface.h"

#include "kyp/buffer.h"
#include "pexo/pexo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace issuance {

namespace {

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using EvpPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The private key as OpenSSL's; null when it has no private part in software.
EvpPtr SoftwarePrivateKey(const Cpkey& key)
{
    const pkey_t* k = key.GetHandle();
    std::vector<unsigned char> der(16384);
    // In and out: the room in the buffer before the call, the bytes really written after it. Only
    // that many are parsed below.
    auto len = static_cast<uint32_t>(der.size());
    // Stays -1 when the handle is null or the key is of none of the three kinds, so those cases
    // end in the same null result as a failed export.
    int rc = -1;
    if (k && pkey_get_rsa(k))
        rc = rsa_write_mem_priv(pkey_get_rsa(k), der.data(), &len);
    else if (k && pkey_get_dsa(k))
        rc = dsa_write_mem_priv(pkey_get_dsa(k), der.data(), &len);
    else if (k && pkey_get_ecc(k))
        rc = ecc_write_mem_priv(pkey_get_ecc(k), der.data(), &len);
    if (rc != 0)
        return {nullptr, EVP_PKEY_free};
    // d2i_AutoPrivateKey moves the pointer it is given, so it gets a copy and der still marks the
    // start of the buffer for the wipe. It tells the key kind from the DER itself, which is why
    // the three branches can share it.
    const unsigned char* p = der.data();
    EvpPtr evp(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(len)), EVP_PKEY_free);
    // The plain private key lay in this buffer. OPENSSL_cleanse is used because a plain memset
    // before the vector is freed may be dropped by the optimizer.
    OPENSSL_cleanse(der.data(), der.size());
    return evp;
}

// Writes the bytes to a file only its owner can read (also when it existed),
// never through a link at its name.
bool WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QFile buffers, so write can accept the full count while the disk is already full; the flush
    // brings such an error out before success is reported.
    return OpenOwnerOnly(file, QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// Copies the bytes out, since the memory belongs to the BIO and goes with it. An empty BIO gives
// an empty array.
QByteArray BioBytes(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? QByteArray(data, static_cast<qsizetype>(n)) : QByteArray();
}

// One file: under its name in the folder, else under the default name in the
// base folder; a file there that the operator keeps is not written at all.
// The writer reports nothing; the lines are written here.
bool WriteFile(const CTokenPersParams& p, const QString& folder, const QString& baseFolder, const QString& name,
               uint32_t savedText, uint32_t failedText, const std::function<bool(const QString&)>& write)
{
    QString path;
    // Both the place and the path come from this call. The path is also named in the failure
    // lines, so it is used even when nothing is written to it.
    const RunFilePlace place = RunFilePath(p, folder, name, path);
    if (place == RunFilePlace::Free && write(path)) {
        p.Report(kSuccess, FormatRes(savedText, QDir::toNativeSeparators(path)));
        return true;
    }
    // An operator's kept file ends the attempt here: no default name is tried, and the second line
    // gives the system's text for EEXIST.
    if (place == RunFilePlace::Kept) {
        p.Report(kFailure, FormatRes(failedText, QDir::toNativeSeparators(path), 0, EEXIST));
        p.Report(kFailure, QString::fromLocal8Bit(strerror(EEXIST)), false, false);
        return false;
    }
    p.Report(kFailure, FormatRes(failedText, QDir::toNativeSeparators(path), 0, 0));
    p.Report(kRunning, GetResString(p.texts->defaultFile));
    const QString suffix = QFileInfo(name).suffix();
    // Reached when the place is neither Free nor Kept, or when the writer failed. With certificate
    // 12, case 34 and the name key.pem the path is 12_34_$(GUID).pem in the base folder;
    // ReplaceGuid then fills in the tag.
    path = QStringLiteral("%1/%2_%3_$(GUID)").arg(baseFolder).arg(p.certId).arg(p.caseId);
    if (!suffix.isEmpty() && !suffix.contains(QLatin1Char('/')))
        path += QLatin1Char('.') + suffix;
    p.nameTags.ReplaceGuid(path);
    // The writer runs a second time here if the first path was free but failed, so a callback must
    // be repeatable and leave what it captured unchanged.
    if (write(path)) {
        p.Report(kSuccess, FormatRes(savedText, QDir::toNativeSeparators(path)));
        return true;
    }
    p.Report(kFailure, FormatRes(failedText, QDir::toNativeSeparators(path), 0, 0));
    return false;
}

} // namespace

// Fills the key and gives true on success. The CA's key goes to the token whatever else is set;
// otherwise a null device means software and a given one means the token.
bool GenerateCvKeyPair(const vocabulary::IdReqInterface* builder, pkcs11_t* device, Cpkey& key,
                       IReportSink* report, bool byCa)
{
    // An algorithm outside the range from kKeyAlgRsa to kKeyAlgEcdsa, or no builder, drops the
    // builder's length and curve too. The pair is then ECDSA on secp256r1 with 2048 passed as
    // length. A known algorithm keeps its own values, and just a length of 0 or less or an empty
    // curve is replaced.
    const bool named = builder && builder->m_iKeyAlgorithm >= kKeyAlgRsa && builder->m_iKeyAlgorithm <= kKeyAlgEcdsa;
    const int32_t algorithm = named ? builder->m_iKeyAlgorithm : kKeyAlgEcdsa;
    const int32_t length = named && builder->m_iKeyLength > 0 ? builder->m_iKeyLength : 2048;
    const QString curve = named && !builder->m_strNamedCurve.isEmpty() ? builder->m_strNamedCurve
                                                                         : QStringLiteral("secp256r1");
    try {
        if (byCa) {
            KeyGenParams gen = DeviceKeyGen(device, algorithm, length, curve, report);
            gen.place = kKeyGenCa;
            return key.GenerateOnToken(gen);
        }
        if (!device)
            return key.GenerateInSoftware(algorithm, length, 65537, curve, report);
        return key.GenerateOnToken(DeviceKeyGen(device, algorithm, length, curve, report));
    } catch (const std::exception&) {
        // Callers get one kind of failure: a standard exception from the key code becomes false.
        return false;
    }
}

// True only if each requested file was written, under its own or the default name.
bool SaveKeyCvFiles(const KeyCvRunOptions& options, const CTokenPersParams& params, const Cpkey& key,
                    const CVCert& cert, const Secret& password, const KeyCvFileNames& names, const QString& folder,
                    const QString& baseFolder)
{
    bool all = WriteFile(params, folder, baseFolder, names.key, IDS_CV_KEY_SAVED, IDS_BATCH_KEY_NOT_SAVED,
                         [&](const QString& path) {
                             const EvpPtr evp = SoftwarePrivateKey(key);
                             BioPtr bio(BIO_new(BIO_s_mem()), BIO_free);
                             // Calling data() on this non-const copy gives it bytes of its own.
                             // The wipe below therefore leaves the caller's password whole, which
                             // the second call of this writer needs when the default name is
                             // tried. An empty password is refused, so no private key is written
                             // under it.
                             QByteArray secret = password.bytes;
                             const bool encoded =
                                 evp && bio && !secret.isEmpty() &&
                                 PEM_write_bio_PKCS8PrivateKey(bio.get(), evp.get(), EVP_aes_256_cbc(), secret.data(),
                                                               static_cast<int>(secret.size()), nullptr, nullptr) == 1;
                             OPENSSL_cleanse(secret.data(), static_cast<size_t>(secret.size()));
                             return encoded && WriteOwnerOnlyFile(path, BioBytes(bio.get()));
                         });
    // WriteFile stands before "&& all" so that it runs even after the key file failed; the other
    // way round, the short circuit would skip it.
    all = WriteFile(params, folder, baseFolder, names.cert, IDS_RUN_CERT_WRITTEN, IDS_RUN_CERT_WRITE_FAILED,
                    [&](const QString& path) {
                        return cert.GetHandle() &&
                               cvcert_write_file(cert.GetHandle(), QFile::encodeName(path).constData()) == 0;
                    }) &&
          all;
    if (options.savePublic)
        all = WriteFile(params, folder, baseFolder, names.pub, IDS_BATCH_PUBKEY_SAVED, IDS_BATCH_PUBKEY_NOT_SAVED,
                        [&](const QString& path) {
                            // buffer_free takes the address of the pointer, so it needs the small
                            // wrapper to serve as a deleter.
                            std::unique_ptr<buffer_t, void (*)(buffer_t*)> buf(buffer_new(),
                                                                               [](buffer_t* b) { buffer_free(&b); });
                            if (!buf || !key.GetHandle() || pkey_write_pubkey_buf(key.GetHandle(), buf.get()) != 0)
                                return false;
                            const auto* p = static_cast<const unsigned char*>(buffer_data(buf.get()));
                            // The library's DER is read back by OpenSSL just to be written again
                            // as PEM.
                            EvpPtr evp(d2i_PUBKEY(nullptr, &p, static_cast<long>(buffer_size(buf.get()))),
                                       EVP_PKEY_free);
                            BioPtr bio(BIO_new(BIO_s_mem()), BIO_free);
                            if (!evp || !bio || PEM_write_bio_PUBKEY(bio.get(), evp.get()) != 1)
                                return false;
                            return WriteOwnerOnlyFile(path, BioBytes(bio.get()));
                        }) &&
              all;
    return all;
}

} // namespace issuance
