// Outputs that hold subscriber data or secrets (logs, reports, result
// folders): readable by their owner alone, whatever the umask leaves.
#pragma once

#include <QIODevice>
#include <QString>

#include <system_error>

class QFile;

// Opens the file for writing (mode adds Append or Truncate): a new file is
// made 0600, an existing one is made so before anything is written.
bool OpenOwnerOnly(QFile& file, QIODevice::OpenMode mode);

// Makes the folder and each missing folder above it 0700; folders that
// exist are left as they are. The system's error when one cannot be made.
std::error_code MakeOwnerOnlyFolders(const QString& path);
