// The program's version values, from the build's constants (the program
// file carries no version resource on this system).
#pragma once

#include "core/VersionObj.h"

#include <QString>

#include <cstdint>

class NewGui_VersionInfo : public CVersionObj {
public:
    TARNEL_VERSION(NewGui_VersionInfo, 1, 0)

    // Loads the values of the module: an empty name or the program's own
    // path is the program; any other module gives false.
    bool Load(const QString& module = {});
    // "FileVersion", "ProductVersion", "FileDescription", "ProductName",
    // "CompanyName", "LegalCopyright", "PrivateBuild" ("$Date: " build date
    // " $"); empty when nothing is loaded or the
    // name is unknown.
    QString GetValue(const QString& name) const;
    // The program's own "description [version]" (commas of the version made
    // dots, blanks removed); empty when nothing is loaded.
    QString ProgramInfo() const;
    // The fixed file version, major in the high half (0 until loaded).
    uint32_t dwFileVersionMS = 0;
    uint32_t dwFileVersionLS = 0;

private:
    bool m_loaded = false;
};
