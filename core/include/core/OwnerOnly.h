// Outputs that hold subscriber data or secrets (logs, reports, result
// folders): readable by their owner alone, whatever the umask leaves, and
// kept inside the folder they are written to.
#pragma once

#include <QIODevice>
#include <QString>

#include <system_error>

class QFile;

// Opens the file for writing (mode adds Append or Truncate): a new file is
// made 0600, an existing one is made so before anything is written. A link
// at the file's own name is not followed, and anything but a regular file
// (a named pipe, a device) is refused without waiting.
bool OpenOwnerOnly(QFile& file, QIODevice::OpenMode mode);

// Whether path lies below folder, each taken as it resolves: its deepest
// existing entry with every link on the way resolved (the entry's own too),
// then the names below it that do not exist yet. False when that entry does
// not resolve (a dangling link, a loop) or a ".." follows a missing name.
bool IsBelowFolder(const QString& folder, const QString& path);

// Makes the missing folders of path 0700, one level at a time below its
// deepest existing folder, each made and opened in the one above it without
// following a link; folders that exist are left as they are. Nothing is made
// unless that folder resolves to base or below it (EACCES otherwise). The
// system's error when a folder cannot be made (ENOTDIR where a file stands
// in the way, ELOOP where a link does).
std::error_code MakeOwnerOnlyFolders(const QString& base, const QString& path);
