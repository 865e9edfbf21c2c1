// The layout editor program: its command line, its interface language and
// its start.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace layout_editor {

class CMainFrame;

// plakor [--edit | /edit] [file]: the edit switch (compared with case) and
// the layout to open. A parameter beginning with "-" is a switch; one
// beginning with "/" is a switch when it is one word (no further "/") that
// names no existing file, else a path.
struct CCmdLine {
    bool m_bEdit = false;
    QString m_fileName;

    void Parse(const QStringList& arguments);
};

class CLayoutEditApp {
public:
    CLayoutEditApp();
    ~CLayoutEditApp();

    // The language of the setting Settings\Lang ("pl-PL" in any case is
    // Polish, any other text English), or the system's when it is absent.
    static uint16_t InitLanguage();
    // Chooses the language, makes the main window and opens the command
    // line's file; false when the program should end (the file did not open).
    bool InitInstance(const QStringList& arguments);
    CMainFrame* MainFrame() const { return m_frame.get(); }
    bool IsEditMode() const { return m_editMode; }
    uint16_t Language() const { return m_language; }

private:
    std::unique_ptr<CMainFrame> m_frame;
    bool m_editMode = false;
    uint16_t m_language = 0x0415;
};

}  // namespace layout_editor
