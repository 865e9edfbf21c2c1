// Reading input files that an operator names: regular files only, opened
// without waiting on a named pipe or a device, and no larger than the
// reader's bound.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QFile;

// "%1 is not a regular file.", "%1 is too large.", "%1 cannot be read."
inline constexpr uint32_t kMsgFileNotRegular = 61921, kMsgFileTooLarge = 61922, kMsgFileNotRead = 61923;

enum class RegularFileResult { Ok, OpenFailed, NotRegular, TooLarge, ReadFailed };

// Opens the path for reading into file when it names a regular file.
RegularFileResult OpenRegularFile(QFile& file, const QString& path);
// Reads the whole regular file when it holds at most maxBytes bytes.
RegularFileResult ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes);
// The string-table number of the message that says why the file was not
// read (its %1 is the path), 0 for Ok; the message itself.
uint32_t RegularFileMessageId(RegularFileResult result);
QString RegularFileMessage(RegularFileResult result, const QString& path);
