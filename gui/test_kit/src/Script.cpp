#include "gui_test/Script.h"

#include <QCoreApplication>
#include <QDialog>

#include <gtest/gtest.h>

namespace gui_test {

const char* KindName(Kind kind)
{
    static const char* const names[] = {"message box", "open-file picker", "save-file picker", "folder picker",
                                        "prompt",      "dialog",           "program start",    "program run"};
    return names[static_cast<int>(kind)];
}

namespace {

template <class I>
void* Swap(I* impl)
{
    return Seam<I>::Install(impl);
}

}  // namespace

Script::Script()
{
    m_previous = {Swap<IMessageBox>(this),       Swap<gui::IFileDialogs>(this), Swap<gui::IPrompts>(this),
                  Swap<gui::IKeyState>(this),    Swap<gui::IClipboard>(this),   Swap<gui::IProcessStarter>(this),
                  Swap<gui::IDialogRunner>(this)};
}

Script::~Script()
{
    Verify();
    Seam<IMessageBox>::Install(static_cast<IMessageBox*>(m_previous[0]));
    Seam<gui::IFileDialogs>::Install(static_cast<gui::IFileDialogs*>(m_previous[1]));
    Seam<gui::IPrompts>::Install(static_cast<gui::IPrompts*>(m_previous[2]));
    Seam<gui::IKeyState>::Install(static_cast<gui::IKeyState*>(m_previous[3]));
    Seam<gui::IClipboard>::Install(static_cast<gui::IClipboard*>(m_previous[4]));
    Seam<gui::IProcessStarter>::Install(static_cast<gui::IProcessStarter*>(m_previous[5]));
    Seam<gui::IDialogRunner>::Install(static_cast<gui::IDialogRunner*>(m_previous[6]));
}

void Script::Verify()
{
    if (m_verified)
        return;
    m_verified = true;
    for (const Expected& e : m_expected)
        ADD_FAILURE() << "expected " << KindName(e.kind) << " \"" << e.match.toStdString() << "\" never came";
}

Script& Script::MessageBox(int answer, const QString& contains)
{
    m_expected.push_back({Kind::MessageBox, contains, answer, {}, {}});
    return *this;
}

Script& Script::Answer(Kind kind, std::optional<QString> answer)
{
    m_expected.push_back({kind, {}, 0, std::move(answer), {}});
    return *this;
}

Script& Script::Dialog(const QString& objectName, std::function<int(QDialog&)> drive)
{
    m_expected.push_back({Kind::Dialog, objectName, 0, {}, std::move(drive)});
    return *this;
}

Script& Script::Start(bool starts)
{
    m_expected.push_back({Kind::Start, {}, starts ? 1 : 0, {}, {}});
    return *this;
}

Script& Script::Run(std::optional<int> exitCode)
{
    m_expected.push_back({Kind::Run, {}, exitCode.value_or(0), exitCode ? std::optional<QString>() : QString(), {}});
    return *this;
}

std::optional<Script::Expected> Script::Take(Kind kind, const QString& what)
{
    if (m_expected.empty()) {
        ADD_FAILURE() << "unexpected " << KindName(kind) << ": " << what.toStdString();
        return std::nullopt;
    }
    Expected e = std::move(m_expected.front());
    m_expected.pop_front();
    if (e.kind != kind) {
        ADD_FAILURE() << "expected " << KindName(e.kind) << ", got " << KindName(kind) << ": " << what.toStdString();
        return std::nullopt;
    }
    return e;
}

int Script::Show(const QString& text, uint32_t type)
{
    m_seen.push_back({Kind::MessageBox, text, type, {}});
    auto e = Take(Kind::MessageBox, text);
    if (!e)
        return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    if (!e->match.isEmpty() && !text.contains(e->match))
        ADD_FAILURE() << "message box \"" << text.toStdString() << "\" lacks \"" << e->match.toStdString() << "\"";
    return e->answer;
}

std::optional<QString> Script::PickerAnswer(Kind kind, const QString& title)
{
    m_seen.push_back({kind, title, 0, {}});
    auto e = Take(kind, title);
    return e ? e->text : std::nullopt;
}

std::optional<QString> Script::OpenFile(QWidget*, const QString& title, const QString&, const QString&)
{
    return PickerAnswer(Kind::OpenFile, title);
}

std::optional<QString> Script::SaveFile(QWidget*, const QString& title, const QString&, const QString&)
{
    return PickerAnswer(Kind::SaveFile, title);
}

std::optional<QString> Script::Folder(QWidget*, const QString& title, const QString&)
{
    return PickerAnswer(Kind::Folder, title);
}

std::optional<QString> Script::Prompt(QWidget*, gui::PromptKind, const QString& title, const QString& label)
{
    return PickerAnswer(Kind::Prompt, title + QLatin1Char('|') + label);
}

bool Script::Start(const QString& program, const QStringList& args, QString* error)
{
    m_seen.push_back({Kind::Start, program, 0, args});
    auto e = Take(Kind::Start, program);
    if (e && e->answer)
        return true;
    if (error)
        *error = QStringLiteral("not started");
    return false;
}

std::optional<int> Script::Run(const QString& program, const QStringList& args, int, QString* error)
{
    m_seen.push_back({Kind::Run, program, 0, args});
    auto e = Take(Kind::Run, program);
    if (e && !e->text)
        return e->answer;
    if (error)
        *error = QStringLiteral("not started");
    return std::nullopt;
}

int Script::Exec(QDialog& dialog)
{
    m_seen.push_back({Kind::Dialog, dialog.objectName(), 0, {}});
    auto e = Take(Kind::Dialog, dialog.objectName());
    if (!e)
        return QDialog::Rejected;
    if (!e->match.isEmpty() && e->match != dialog.objectName())
        ADD_FAILURE() << "dialog " << dialog.objectName().toStdString() << " came, " << e->match.toStdString()
                      << " was expected";
    dialog.setModal(true);
    dialog.show();
    int result = e->drive ? e->drive(dialog) : QDialog::Rejected;
    // A dialog that closed itself (a failed fill, an OK the drive clicked) keeps its own result.
    QCoreApplication::processEvents();
    if (dialog.isVisible())
        dialog.done(result);
    return dialog.result();
}

}  // namespace gui_test
