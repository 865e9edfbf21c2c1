// The options file ("Options.cfg" in the per-user data folder): a short
// header naming the format and its version, then the options archive. The
// file is replaced whole when written; a file that does not read whole
// changes nothing.
#pragma once

#include "core/RegularFile.h"

#include <QString>

class CRovOption;
class QFile;

namespace options {

QString OptionsFilePath();

// false when the file cannot be written (the old file then stays).
bool ExportOptions(const CRovOption& options, const QString& path = OptionsFilePath());

// Opens the file for reading when it is a regular file; a named pipe or a
// device is refused at once.
bool OpenOptionsFile(QFile& file, const QString& path);
bool OptionsFileReadable(const QString& path = OptionsFilePath());

// The largest options file read.
inline constexpr qint64 kMaxOptionsFileBytes = kMaxInputFileBytes;

enum class ImportResult { Imported, NoFile, Damaged, TooLarge };
// Reads the file into options only when all of it reads as this version's
// archive; otherwise options stay as they were. The header is read first:
// a file without it is not read further, nor one over the bound.
ImportResult ImportOptions(CRovOption& options, const QString& path = OptionsFilePath());

}  // namespace options
