// The strict script of a window test: the widget-free script (message
// boxes, core_test::Script) with every window seam installed as well, all
// answered from one queue of expected interactions, in order. An interaction
// nobody expected, one of another kind than the next expected, or an
// expectation left unused when the script ends fails the test. What was shown
// is kept for the test to read.
#pragma once

#include "core_test/Script.h"
#include "gui/Seams.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace gui_test {

using core_test::Kind;
using core_test::KindName;
using core_test::Shown;

class Script : public core_test::Script,
               public gui::IFileDialogs,
               public gui::IPrompts,
               public gui::IKeyState,
               public gui::IClipboard,
               public gui::IProcessStarter,
               public gui::IDialogRunner {
public:
    Script();
    ~Script() override;

    // Pickers and prompts: nothing stands for Cancel.
    Script& OpenFile(std::optional<QString> answer) { return Answer(Kind::OpenFile, std::move(answer)); }
    Script& SaveFile(std::optional<QString> answer) { return Answer(Kind::SaveFile, std::move(answer)); }
    Script& Folder(std::optional<QString> answer) { return Answer(Kind::Folder, std::move(answer)); }
    Script& Prompt(std::optional<QString> answer) { return Answer(Kind::Prompt, std::move(answer)); }
    // A message box answered with answer; with contains given its text must hold it.
    Script& MessageBox(int answer, const QString& contains = {}, std::optional<uint32_t> type = {})
    {
        core_test::Script::MessageBox(answer, contains, type);
        return *this;
    }
    // A modal dialog of the named class (its objectName; empty: any): drive
    // may look at and work the shown dialog, its result is the dialog's.
    Script& Dialog(const QString& objectName, std::function<int(QDialog&)> drive);
    // A program start or run: the start succeeds or not, a run gives the code.
    Script& Start(bool starts);
    Script& Run(std::optional<int> exitCode);

    // Key state and clipboard are state, not interactions.
    void SetShift(bool down) { m_shift = down; }
    void SetLeftShiftCtrl(bool down) { m_leftShiftCtrl = down; }

    // The seams. A picker is seen with its title and, as its one argument,
    // the folder or path it opens at; a save picker's type is 1 when it asks
    // itself before replacing a file.
    std::optional<QString> OpenFile(QWidget*, const QString& title, const QString& dir, const QString&) override;
    std::optional<QString> SaveFile(QWidget*, const QString& title, const QString& dir, const QString&,
                                    bool confirmOverwrite) override;
    std::optional<QString> Folder(QWidget*, const QString& title, const QString& dir) override;
    std::optional<QString> Prompt(QWidget*, gui::PromptKind, const QString& title, const QString& label) override;
    bool IsShiftDown() override { return m_shift; }
    bool IsLeftShiftCtrlDown() override { return m_leftShiftCtrl; }
    void SetText(const QString& text) override { m_clipboard = text; }
    QString Text() override { return m_clipboard; }
    bool Start(const QString& program, const QStringList& args, QString* error) override;
    std::optional<int> Run(const QString& program, const QStringList& args, int, QString* error) override;
    int Exec(QDialog& dialog) override;

private:
    Script& Answer(Kind kind, std::optional<QString> answer);
    std::optional<QString> PickerAnswer(Kind kind, const QString& title, const QString& dir = {}, uint32_t type = 0);

    bool m_shift = false;
    bool m_leftShiftCtrl = false;
    QString m_clipboard;
    std::vector<void*> m_previous;
};

}  // namespace gui_test
