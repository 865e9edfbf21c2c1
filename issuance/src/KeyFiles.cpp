/*
 * Holds the file and printing helpers for runs that hand out keys: passwords, owner-only files,
 * certificate chains, PKCS#12 files and password envelopes. WriteOwnerOnly is the common base,
 * used by WritePkcs12 for its encoded container and by PrintPrivately for the text it hands to the
 * print program. ReadTrustedChain gives the chain that WritePkcs12 can take. Failures come back as
 * values, either a system error number with 0 for success or a text that is empty for success, and
 * no state is kept between calls.
 */
#include "issuance/KeyFiles.h"

#include "core/Format.h"
#include "core/RandomString.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "gui/Printing.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace issuance {

using namespace Qt::Literals::StringLiterals;

// The wipe covers this object's own bytes. Whoever copies them out has to wipe the copy, as
// SaveKeyCvFiles does.
Secret::~Secret()
{
    OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
}

// Type 1 gives letters and type 2 letters with digits; any other number, 0 or 7 for instance,
// gives digits.
QString GeneratedPassword(int type, int length)
{
    if (type == 1)
        return RandomLetterString(length);
    if (type == 2)
        return RandomAlnumString(length);
    return RandomDigitString(length);
}

namespace {

// All the bytes to the open file, on the disk, then closed; 0 or the
// system's error number.
int WriteAllAndClose(int fd, const QByteArray& bytes)
{
    // write may take less than it was offered: of 100 bytes it may take 60, and the next round
    // offers the remaining 40 from offset 60. A call interrupted by a signal is repeated with
    // nothing counted.
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        done += n;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The descriptor is closed on the failure paths too, so callers must not close it again. An
    // error from close counts only if none came before, as the first one tells the cause.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

// Returns 0 or the system's error number. In either mode a failed write leaves no partial file
// behind.
int WriteOwnerOnly(const QString& path, const QByteArray& bytes, ExistingFile existing)
{
    const QByteArray name = QFile::encodeName(path);
    if (existing == ExistingFile::Replace) {
        // Written beside it first: the old file stays whole until the new one is.
        QByteArray temp = name + ".XXXXXX";
        // mkostemp needs the six X at the end and overwrites them in place, so temp holds the real
        // name afterwards. Being in the target's folder keeps the later rename within one file
        // system, where it swaps the file in one step.
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return errno;
        // The error number is taken before close, which could change errno. This branch closes the
        // descriptor itself because WriteAllAndClose is not reached.
        int error = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
        if (error != 0)
            ::close(fd);
        else
            error = WriteAllAndClose(fd, bytes);
        if (error == 0 && ::rename(temp.constData(), name.constData()) != 0)
            error = errno;
        if (error != 0)
            ::unlink(temp.constData());
        return error;
    }
    // With O_EXCL the open fails with EEXIST if the name is taken, even by a link. The unlink
    // below can therefore only hit a file that this call created.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno;
    const int error = WriteAllAndClose(fd, bytes);
    if (error != 0)
        ::unlink(name.constData());
    return error;
}

// Frees the certificates along with the stack, as the chain owns what was pushed onto it.
void ChainFree::operator()(stack_st_X509* chain) const
{
    sk_X509_pop_free(chain, X509_free);
}

// The callback gets 3 before a file is read, then 2 when its certificate was taken or 1 when not.
// Bad files are skipped, so the chain may be shorter than the list of paths; it is null only if
// the stack could not be allocated.
ChainPtr ReadTrustedChain(const QStringList& names, const QStringList& paths,
                          const std::function<void(int, const QString&, const QString&)>& line)
{
    ChainPtr chain(sk_X509_new_null());
    for (qsizetype i = 0; chain && i < paths.size(); ++i) {
        line(3, names.value(i), paths[i]);
        // An unreadable file becomes an empty array, which neither parser accepts, so it ends in
        // the same line as a malformed one.
        const QByteArray bytes = ReadUserFile(paths[i], kMaxInputFileBytes).value_or(QByteArray());
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        X509* cert = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()));
        if (!cert) {
            BIO* bio = BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size()));
            cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
            BIO_free(bio);
        }
        // A PEM file first fails as DER and leaves errors in OpenSSL's queue. WritePkcs12 takes
        // the oldest entry as its code, so a leftover from here would be reported as the cause.
        ERR_clear_error();
        // A successful push hands the certificate to the chain; after a failed one it is still
        // ours and is freed here.
        if (!cert || !sk_X509_push(chain.get(), cert)) {
            X509_free(cert);
            line(1, names.value(i), paths[i]);
            continue;
        }
        line(2, names.value(i), paths[i]);
    }
    return chain;
}

// Two results: the return value is 0 or a system error number, and code is OpenSSL's error. If the
// container cannot be built, the return is EINVAL and code has the cause; if only the file fails,
// code stays 0.
int WritePkcs12(const QString& path, const QByteArray& password, const QString& friendlyName, EVP_PKEY* key,
                X509* cert, stack_st_X509* chain, unsigned long& code, ExistingFile existing)
{
    code = 0;
    const QByteArray friendly = friendlyName.toUtf8();
    // Zero algorithm numbers take OpenSSL's current defaults.
    PKCS12* p12 = PKCS12_create(password.constData(), friendly.isEmpty() ? nullptr : friendly.constData(), key, cert,
                                chain, 0, 0, 0, 0, 0);
    // Starting from null makes i2d_PKCS12 allocate the buffer, which is why OPENSSL_free releases
    // it.
    unsigned char* der = nullptr;
    const int len = p12 ? i2d_PKCS12(p12, &der) : -1;
    PKCS12_free(p12);
    int error = 0;
    if (len <= 0) {
        code = ERR_get_error();
        error = EINVAL;
    } else {
        error = WriteOwnerOnly(path, QByteArray(reinterpret_cast<const char*>(der), len), existing);
    }
    OPENSSL_free(der);
    return error;
}

// Splits with Qt's quoting rules: lp -o "two words" gives the program lp and the arguments -o and
// two words. A blank command leaves the program empty, which PrintCommandProblem reports.
PrintCommand PrintCommandOf(const QString& command, const QString& printer, const QString& folder)
{
    QStringList words = QProcess::splitCommand(command);
    PrintCommand p;
    p.program = words.isEmpty() ? QString() : words.takeFirst();
    p.arguments = words;
    p.printerName = printer;
    p.folder = folder;
    return p;
}

// An empty text means that the program was found.
QString PrintCommandProblem(const PrintCommand& command)
{
    if (command.program.isEmpty())
        return GetResString(IDS_PRINT_NO_PROGRAM);
    // A name with a folder is that file; a bare name is looked for on the path.
    const QFileInfo file(command.program);
    const bool found = command.program.contains(u'/') ? file.isFile() && file.isExecutable()
                                                      : !QStandardPaths::findExecutable(command.program).isEmpty();
    if (!found)
        return FormatRes(IDS_PRINT_NOT_STARTED, command.program, QString::fromLocal8Bit(strerror(ENOENT)));
    return {};
}

bool PrintPrivately(const PrintCommand& command, const QByteArray& text, QString* failure)
{
    const auto fail = [&](const QString& why) {
        if (failure)
            *failure = FormatRes(IDS_PRINT_NOT_STARTED, command.program, why);
        return false;
    };
    if (command.program.isEmpty()) {
        if (failure)
            *failure = PrintCommandProblem(command);
        return false;
    }
    // The random folder is removed with its contents when dir goes out of scope, so the early
    // returns clean up as well.
    QTemporaryDir dir(command.folder.isEmpty() ? QDir::tempPath() + u"/envelope-XXXXXX"_s
                                               : QDir(command.folder).filePath(u"envelope-XXXXXX"_s));
    if (!dir.isValid())
        return fail(dir.errorString());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString file = dir.filePath(u"envelope.txt"_s);
    if (const int error = WriteOwnerOnly(file, text); error != 0)
        return fail(QString::fromLocal8Bit(strerror(error)));
    const QString why = RunPrint(command, file);
    // The text is deleted as soon as RunPrint is back, so the print program must be done with the
    // file by then.
    QFile::remove(file);
    if (failure)
        *failure = why;
    return why.isEmpty();
}

QString RunPrint(const PrintCommand& command, const QString& file)
{
    return gui::RunPrintHere(command.program, gui::FillPrintArguments(command.arguments, command.printerName, file));
}

// An empty file reads without error but is no template, so it gets the caller's unreadable text.
// The reason is set only when nothing is returned.
std::optional<QByteArray> ReadPrintTemplate(const QString& path, const QString& unreadable, QString& why)
{
    QByteArray bytes;
    const RegularFileResult read = ReadRegularFile(path, kMaxInputFileBytes, bytes);
    if (read == RegularFileResult::Ok && !bytes.isEmpty())
        return bytes;
    why = read == RegularFileResult::Ok ? unreadable : RegularFileMessage(read, path, unreadable);
    return std::nullopt;
}

} // namespace issuance
