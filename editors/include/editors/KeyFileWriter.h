// Writes what the output pages chose: the private key (always encrypted),
// the certificate and the public key as separate files, or one PKCS#12
// file protected by a password. Files are written whole or not at all, and
// files that hold a private key are readable by their owner only.
#pragma once

#include "editors/DlgKeyCert.h"
#include "editors/InputCheck.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class CStrReplacer;

namespace editors {

// A key pair's outputs: the private key as DER PKCS#8, the certificate and
// the chain above it as DER.
struct KeyMaterial {
    QByteArray privateKey;
    QByteArray certificate;
    std::vector<QByteArray> chain;
};

class CKeyFileWriter {
public:
    static constexpr int kMinPasswordLength = kMinKeyPassword;

    // folder: the run's output folder; tags: the placeholders of the file
    // names (values are cleaned of path separators), may be null.
    CKeyFileWriter(QString folder, const CStrReplacer* tags);

    // The file name with its placeholders replaced, inside the folder;
    // nothing when it is empty or would lead outside the folder.
    std::optional<QString> PathOf(const QString& name) const;

    // The files of a checked key-and-certificate page. The key is encrypted
    // with the password in both formats. False with the reason in error.
    bool WriteKeyAndCertificate(const CDlgKeyCert::DATA& page, const KeyMaterial& material, const QString& password,
                                QString& error) const;
    // The PKCS#12 file of a checked page; the chain goes in when the page
    // asks for it.
    bool WritePkcs12(const CDlgP12::DATA& page, const KeyMaterial& material, const QString& password,
                     QString& error) const;

    // The paths written by the last call.
    const std::vector<QString>& Written() const { return m_written; }

private:
    bool Store(const QString& path, const QByteArray& data, bool secret, QString& error) const;

    QString m_folder;
    const CStrReplacer* m_tags;
    mutable std::vector<QString> m_written;
};

} // namespace editors
