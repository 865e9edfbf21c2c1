// Reading input files that an operator names: regular files only, opened
// without waiting on a named pipe or a device, and no larger than the
// reader's bound.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class QFile;

// "%1 is not a regular file.", "%1 is too large.", "%1 cannot be read."
inline constexpr uint32_t kMsgFileNotRegular = 61921, kMsgFileTooLarge = 61922, kMsgFileNotRead = 61923;

enum class RegularFileResult { Ok, OpenFailed, NotRegular, TooLarge, ReadFailed };

// The bound of a file a user names for one value (a picture, a request, a
// certificate, a DER value) where no format sets a tighter one; the crypto
// library's file readers keep the same.
inline constexpr qint64 kMaxInputFileBytes = qint64(16) << 20;

// Opens the path for reading into file when it names a regular file.
RegularFileResult OpenRegularFile(QFile& file, const QString& path);
// Reads the whole regular file when it holds at most maxBytes bytes.
RegularFileResult ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes);
// The same for a file opened with OpenRegularFile, from where it stands (a
// reader that looked at the file's first bytes reads the rest): the bound is
// the whole file's.
RegularFileResult ReadOpenedFile(QFile& file, qint64 maxBytes, QByteArray& bytes);
// What ReadRegularFile would find of the file, without reading it.
RegularFileResult CheckRegularFile(const QString& path, qint64 maxBytes);
// The string-table number of the message that says why the file was not
// read (its %1 is the path), 0 for Ok; the message itself.
uint32_t RegularFileMessageId(RegularFileResult result);
QString RegularFileMessage(RegularFileResult result, const QString& path);
// The same, but a file that cannot be opened or read gets the caller's own
// message (unreadable), as its reader always said.
QString RegularFileMessage(RegularFileResult result, const QString& path, const QString& unreadable);
// Reads a file a user names: its bytes, or nothing and the message why.
std::optional<QByteArray> ReadUserFile(const QString& path, qint64 maxBytes, QString* why = nullptr);
