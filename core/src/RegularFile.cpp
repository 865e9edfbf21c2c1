/*
 * Opens and reads files that must be regular and no larger than a bound, and turns the outcome
 * into a message for the user. OpenRegularFile does the opening for the other functions;
 * ReadRegularFile passes the open file on to ReadOpenedFile, and ReadUserFile adds the message
 * text. Each step hands on a RegularFileResult, so the first failure decides what is reported.
 */
#include "core/RegularFile.h"

#include "core/ResString.h"
#include "platform_base/files.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

// The bound is declared in two headers; a change to just one of them stops the build here.
static_assert(kMaxInputFileBytes == platform_base::kMaxInputFileBytes);

RegularFileResult OpenRegularFile(QFile& file, const QString& path)
{
    const int fd = path.isEmpty() ? -1 : platform_base::OpenRegularFile(QFile::encodeName(path).toStdString());
    // An empty path makes no system call, so errno may be left from earlier work and must not be
    // judged.
    if (fd < 0)
        return errno == EINVAL && !path.isEmpty() ? RegularFileResult::NotRegular : RegularFileResult::OpenFailed;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return RegularFileResult::OpenFailed;
    }
    return RegularFileResult::Ok;
}

RegularFileResult CheckRegularFile(const QString& path, qint64 maxBytes)
{
    QFile file;
    const RegularFileResult opened = OpenRegularFile(file, path);
    // A file of exactly maxBytes passes; the size is asked only of a file that opened.
    return opened == RegularFileResult::Ok && file.size() > maxBytes ? RegularFileResult::TooLarge : opened;
}

RegularFileResult ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    QFile file;
    if (const RegularFileResult opened = OpenRegularFile(file, path); opened != RegularFileResult::Ok)
        return opened;
    return ReadOpenedFile(file, maxBytes, bytes);
}

// Reading starts at the file's current position, but the bound counts from its beginning.
RegularFileResult ReadOpenedFile(QFile& file, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    const qint64 start = file.pos();
    if (file.size() > maxBytes || start > maxBytes)
        return RegularFileResult::TooLarge;
    // A file that grows while it is read is cut at the bound, not followed.
    bytes = file.read(maxBytes - start + 1);
    const bool failed = file.error() != QFileDevice::NoError;
    // The one byte asked for beyond the bound shows the excess: with maxBytes 100 and start 40, up
    // to 61 bytes are read, and 61 of them make 101, too large.
    if (failed || start + bytes.size() > maxBytes) {
        // What was read may be a secret's: wiped before it is let go.
        explicit_bzero(bytes.data(), size_t(bytes.size()));
        bytes.clear();
        return failed ? RegularFileResult::ReadFailed : RegularFileResult::TooLarge;
    }
    return RegularFileResult::Ok;
}

uint32_t RegularFileMessageId(RegularFileResult result)
{
    switch (result) {
    case RegularFileResult::Ok: return 0;
    case RegularFileResult::NotRegular: return kMsgFileNotRegular;
    case RegularFileResult::TooLarge: return kMsgFileTooLarge;
    case RegularFileResult::OpenFailed:
    case RegularFileResult::ReadFailed: break;
    }
    return kMsgFileNotRead;
}

QString RegularFileMessage(RegularFileResult result, const QString& path)
{
    const uint32_t id = RegularFileMessageId(result);
    return id ? GetResString(id).arg(path) : QString();
}

QString RegularFileMessage(RegularFileResult result, const QString& path, const QString& unreadable)
{
    // Every other result, Ok included, gives the caller's text, so this is meant for failures.
    return result == RegularFileResult::NotRegular || result == RegularFileResult::TooLarge
               ? RegularFileMessage(result, path)
               : unreadable;
}

// An empty file gives an empty array, not nullopt; why is written on failure only.
std::optional<QByteArray> ReadUserFile(const QString& path, qint64 maxBytes, QString* why)
{
    QByteArray bytes;
    const RegularFileResult read = ReadRegularFile(path, maxBytes, bytes);
    if (read == RegularFileResult::Ok)
        return bytes;
    if (why)
        *why = RegularFileMessage(read, path);
    return std::nullopt;
}
