// The commands the application itself handles: a new connection, opening a
// connection profile, the connection and application options, the about box
// and the reprint of printed files. What they open (the session, the
// option sheets) comes in as services.
#pragma once

#include "gui/Commands.h"
#include "gui/Printing.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CRovOption;

namespace shell {

inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_REPRINT_PIN = 1411;
inline constexpr int ID_REPRINT_LABEL = 1412;
inline constexpr int ID_REPRINT_DOC = 1413;

// The printouts' command and time limit are the program's one rule.
using gui::BuildPrintCommand;
using gui::PrintCommand;

class CAppCommands : public gui::CCmdTarget {
public:
    struct Services {
        std::function<bool()> hasDocumentManager;
        std::function<int()> documentCount;
        // Opens the profile as a session; false when it did not open.
        std::function<bool(const QString& name, bool machine)> openDocument;
        std::function<QString()> defaultProfile;
        std::function<bool()> defaultIsMachine;
        std::function<void()> connectionOptions;  // the connection profiles sheet
        std::function<void()> reloadProfiles;     // the main frame's profile items
        std::function<void(int firstPage)> applicationOptions;
        std::function<void()> about;
        std::function<bool()> workersRunning;
        std::function<const CRovOption&()> options;
    };

    explicit CAppCommands(Services services, QObject* window = nullptr);

    // Opens a connection profile by name (folders are dropped); false when
    // another session is open (unless left Shift and Ctrl are held) or the
    // profile did not open.
    bool OpenConfiguration(const QString& name, bool machine);
    bool IsOpeningMachineProfile() const { return m_openingMachine; }

    void OnFileNew();
    void OnOptBrix();
    void OnReprint(int id);
    static void OnFilePrintSetup();

private:
    Services m_services;
    bool m_openingMachine = false;
};

}  // namespace shell
