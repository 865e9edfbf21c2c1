// The strict script of a window test: installs every window seam for its
// life and answers each modal interaction from a queue of expected ones, in
// order. An interaction nobody expected, one of another kind than the next
// expected, or an expectation left unused when the script ends fails the test.
// What was shown is kept for the test to read.
#pragma once

#include "gui/Seams.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace gui_test {

enum class Kind { MessageBox, OpenFile, SaveFile, Folder, Prompt, Dialog, Start, Run };

// One interaction as it happened.
struct Shown {
    Kind kind;
    QString text;       // message text, title, dialog class or program
    uint32_t type = 0;  // message box type
    QStringList args;   // program arguments
};

class Script : public IMessageBox,
               public gui::IFileDialogs,
               public gui::IPrompts,
               public gui::IKeyState,
               public gui::IClipboard,
               public gui::IProcessStarter,
               public gui::IDialogRunner {
public:
    Script();
    ~Script() override;
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // A message box answered with answer; with contains given its text must hold it.
    Script& MessageBox(int answer, const QString& contains = {});
    // Pickers and prompts: nothing stands for Cancel.
    Script& OpenFile(std::optional<QString> answer) { return Answer(Kind::OpenFile, std::move(answer)); }
    Script& SaveFile(std::optional<QString> answer) { return Answer(Kind::SaveFile, std::move(answer)); }
    Script& Folder(std::optional<QString> answer) { return Answer(Kind::Folder, std::move(answer)); }
    Script& Prompt(std::optional<QString> answer) { return Answer(Kind::Prompt, std::move(answer)); }
    // A modal dialog of the named class (its objectName; empty: any): drive
    // may look at and work the shown dialog, its result is the dialog's.
    Script& Dialog(const QString& objectName, std::function<int(QDialog&)> drive);
    // A program start or run: the start succeeds or not, a run gives the code.
    Script& Start(bool starts);
    Script& Run(std::optional<int> exitCode);

    // Key state and clipboard are state, not interactions.
    void SetShift(bool down) { m_shift = down; }
    void SetLeftShiftCtrl(bool down) { m_leftShiftCtrl = down; }

    const std::vector<Shown>& Seen() const { return m_seen; }
    // Runs the remaining checks now (the destructor does it otherwise).
    void Verify();

    // The seams.
    int Show(const QString& text, uint32_t type) override;
    std::optional<QString> OpenFile(QWidget*, const QString& title, const QString&, const QString&) override;
    std::optional<QString> SaveFile(QWidget*, const QString& title, const QString&, const QString&) override;
    std::optional<QString> Folder(QWidget*, const QString& title, const QString&) override;
    std::optional<QString> Prompt(QWidget*, gui::PromptKind, const QString& title, const QString& label) override;
    bool IsShiftDown() override { return m_shift; }
    bool IsLeftShiftCtrlDown() override { return m_leftShiftCtrl; }
    void SetText(const QString& text) override { m_clipboard = text; }
    QString Text() override { return m_clipboard; }
    bool Start(const QString& program, const QStringList& args, QString* error) override;
    std::optional<int> Run(const QString& program, const QStringList& args, int, QString* error) override;
    int Exec(QDialog& dialog) override;

private:
    struct Expected {
        Kind kind;
        QString match;
        int answer = 0;
        std::optional<QString> text;
        std::function<int(QDialog&)> drive;
    };
    Script& Answer(Kind kind, std::optional<QString> answer);
    // The next expectation, which must be of this kind; nothing (and a
    // failure) when the interaction was not expected.
    std::optional<Expected> Take(Kind kind, const QString& what);
    std::optional<QString> PickerAnswer(Kind kind, const QString& title);

    std::deque<Expected> m_expected;
    std::vector<Shown> m_seen;
    bool m_shift = false;
    bool m_leftShiftCtrl = false;
    QString m_clipboard;
    bool m_verified = false;
    std::vector<void*> m_previous;
};

// Human name of an interaction kind, for failure messages.
const char* KindName(Kind kind);

}  // namespace gui_test
