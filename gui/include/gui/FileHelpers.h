// Files, folders and outside programs as the dialogs use them: the file
// dialog front-ends, the folder picker, the files of a folder in a combo box,
// making a folder path and running a program to its end. Every picker goes
// through the window seams, so a test answers it in advance.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QWidget;

// The filter of a file dialog: descriptions and patterns are texts of
// entries separated by "|", the n-th description naming the n-th pattern (a
// pattern may list wildcards separated by ";"). An open dialog also offers
// every file.
class COpenDlg {
public:
    COpenDlg(bool open, const QString& title, const QString& descriptions, const QString& patterns,
             const QString& initialName, int filterIndex);

    bool IsOpen() const { return m_open; }
    const QString& GetTitle() const { return m_title; }
    // The filter in Qt's form ("Opis (*.cer *.pem);;...").
    QString GetFilter() const;
    // The number of filter entries.
    int GetFilterCount() const { return static_cast<int>(m_entries.size()); }
    // The extension proposed by the default filter (without "*."), or empty.
    const QString& GetDefaultExtension() const { return m_defaultExtension; }
    const QString& GetInitialName() const { return m_initialName; }
    // The 1-based filter entry whose patterns match the file name; 0 for none.
    int FilterIndexOf(const QString& path) const;

private:
    struct Entry {
        QString description;
        QStringList patterns;
    };
    bool m_open;
    QString m_title;
    QString m_initialName;
    QString m_defaultExtension;
    std::vector<Entry> m_entries;
};

// Runs the file dialog: the chosen path, or the empty text when the user
// cancels (filterIndex then stays). On a choice filterIndex becomes the
// entry the chosen name matches (0: none); a saved name without an
// extension gets the default filter's. A save dialog asks before replacing
// a file unless confirmOverwrite is off (the caller asks its own question).
QString ShowFileDialog(bool open, const QString& title, const QString& descriptions, const QString& patterns,
                       const QString& initialName, int& filterIndex, QWidget* parent = nullptr,
                       bool confirmOverwrite = true);
// Whether a file may be written at path under a name the user did not choose
// this time (a remembered or default name, one built from a base folder):
// true when nothing is there, else only when the user answers Yes to the
// question whether to replace the file there (No is the default answer).
bool MayReplaceFile(const QString& path);

// The same with title and descriptions from the string table.
QString ShowFileDialogRes(bool open, uint32_t titleId, uint32_t descriptionsId, const QString& patterns,
                          const QString& initialName, int filterIndex, QWidget* parent = nullptr);

// The folder picker: the chosen folder or the empty text. With a start
// folder and Shift held only that folder and those below it may be chosen;
// without Shift the title tells how to do that. A choice that is no folder
// is refused with a warning.
QString BrowseForFolder(const QString& title, QWidget* owner, const QString& startFolder);

// Empties the combo box and adds the name of every file (not folder) of the
// folder in the order the file system gives them; returns how many. A null
// folder leaves the combo box as it is.
int FillComboFiles(QComboBox* combo, const QString& folder);

// Makes every missing folder of the path; true when all exist afterwards. A
// folder that cannot be made is reported in a message box.
bool CreateFolderPath(const QString& path);

// Runs a program (first entry) with its arguments, never through a shell,
// and waits for its end while the window thread keeps running; with a
// time-out (not -1) it only starts the program, which may go on running. 1
// when it started, 0 (after a message) when not. Shift held shows the command
// first and the outcome afterwards.
int RunAndWait(const QStringList& command, bool show, int timeoutMs);
