// What the key pair runs share to write a private key and its certificate:
// generated passwords, owner-only files, the PKCS#12 bundle with its chain
// of trusted certificates, and the password envelope printed from a private
// temporary file that is removed once the print command has ended.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;
struct stack_st_X509;

namespace issuance {

// A secret (a password, a filled envelope) wiped when it goes.
struct Secret {
    QByteArray bytes;
    Secret() = default;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret();
};

// A password from the secure generator: type 1 capital letters, 2 digits
// and capital letters, any other digits.
QString GeneratedPassword(int type, int length);

// What a write does with a file already at its name: refuses it (EEXIST),
// or replaces it whole once the new file is written beside it (the caller
// asked the operator first).
enum class ExistingFile { Refuse, Replace };

// Writes the bytes to a file readable by its owner alone. 0, or the
// system's error number; a failed write leaves no file of its own and an
// existing file as it was.
int WriteOwnerOnly(const QString& path, const QByteArray& bytes, ExistingFile existing = ExistingFile::Refuse);

struct ChainFree {
    void operator()(stack_st_X509* chain) const;
};
using ChainPtr = std::unique_ptr<stack_st_X509, ChainFree>;

// The trusted certificates (PEM or DER) that can be read; line(state, name,
// path) reports each: 3 before reading it, then 2 added or 1 unreadable.
ChainPtr ReadTrustedChain(const QStringList& names, const QStringList& paths,
                          const std::function<void(int, const QString&, const QString&)>& line);

// The PKCS#12 of the key and certificate (with the chain, may be null, and
// the friendly name, may be empty) under the password, written owner-only.
// 0, or the system's error number; code gets OpenSSL's error when the
// bundle could not be made.
int WritePkcs12(const QString& path, const QByteArray& password, const QString& friendlyName, EVP_PKEY* key,
                X509* cert, stack_st_X509* chain, unsigned long& code,
                ExistingFile existing = ExistingFile::Refuse);

// How a filled document goes to its printer: the program and its arguments,
// in which "%f" stands for the document's file and "%p" for the printer.
struct PrintCommand {
    QString program, printerName;
    QStringList arguments;
    QString folder; // where the private folder of the file is made (empty: the system's)
};

// A print command option as program and arguments, never a shell line.
PrintCommand PrintCommandOf(const QString& command, const QString& printer, const QString& folder);

// Why the command cannot print (no program set, a program that is not
// there); empty when it may.
QString PrintCommandProblem(const PrintCommand& command);

// Writes the text to a file of a private folder, runs the print command on
// it within the printouts' time limit and removes file and folder. False,
// with the message in failure, when the file could not be written or the
// program did not start, ended with a code other than 0 or ran too long.
bool PrintPrivately(const PrintCommand& command, const QByteArray& text, QString* failure = nullptr);

// Prints the file with the command; empty when printed, else the message.
QString RunPrint(const PrintCommand& command, const QString& file);

// The template of a printout: its bytes, or nothing and in why the message.
// A template that cannot be read, or holds nothing (no line to print), is
// unreadable; one that is no regular file or is too large gets the reader's
// own message.
std::optional<QByteArray> ReadPrintTemplate(const QString& path, const QString& unreadable, QString& why);

} // namespace issuance
