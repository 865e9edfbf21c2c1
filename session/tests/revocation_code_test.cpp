// The revocation code dialog and the question for a revocation's code,
// against the demo server with the answers of the calls set per case.
#include "SessionFixture.h"

#include "session/DlgCode.h"

#include "core/Format.h"

#include "core/ResString.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "resources/string_ids.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace sessiontest;

namespace {

class RevocationCode : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("code", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("code");
    }
    // The server's revocation rules: a failing call (result 68) or the
    // approvals and the code flag.
    void Rules(int result, int approvals, int codeInUse)
    {
        server->gw->On("GetCertRevocationInfo", [=, this](const gateway::Call& call) {
            askedFor = call.inputs[0].Number();
            if (result != 0)
                return gateway::Reply{uint32_t(result), {}};
            return gateway::Reply{0, {gateway::Value::I32(approvals), gateway::Value::U8(uint8_t(codeInUse))}};
        });
    }
    // Answers the code dialog: types the text and presses OK, or cancels (null).
    void AnswerCode(gui_test::Script& script, const char* typed)
    {
        script.Dialog(QStringLiteral("CDlgCode"), [typed](QDialog& d) {
            EXPECT_FALSE(gui::ctrl<QLabel>(&d, 29499)->isVisibleTo(&d));
            EXPECT_TRUE(gui::ctrl<QLineEdit>(&d, 29529)->isVisibleTo(&d));
            if (!typed)
                return int(QDialog::Rejected);
            QTest::keyClicks(gui::ctrl<QLineEdit>(&d, 29529), QString::fromUtf8(typed));
            gui::ctrl<QPushButton>(&d, 1)->click();
            return d.result();
        });
    }
    std::unique_ptr<CRovDoc> doc;
    int64_t askedFor = 0;
};

}  // namespace

TEST_F(RevocationCode, TheCodeIsAskedForOnlyWhenTheCertificateUsesOne)
{
    const struct {
        const char* what;
        int result, approvals, codeInUse;
        std::vector<int> questions;  // answers to the skip question, in order
        bool dialog;
        const char* typed;  // null: the dialog is cancelled
        int expected;
        QString code;
    } cases[] = {
        {"no code in use", 0, 3, 0, {}, false, nullptr, kRevocationCodeNotAsked, "stary"},
        {"one approval: the code at once", 0, 1, 1, {}, true, "kod 12", 0, "kod 12"},
        {"one approval, cancelled", 0, 1, 1, {}, true, nullptr, kRevocationCodeCancelled, "stary"},
        {"more approvals, skip declined", 0, 2, 1, {IDNO}, false, nullptr, kRevocationCodeNotAsked, "stary"},
        {"more approvals, skipped with the code", 0, 2, 1, {IDYES}, true, "ABC", 0, "ABC"},
        {"more approvals, empty code accepted", 0, 4, 1, {IDYES}, true, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rules(c.result, c.approvals, c.codeInUse);
        gui_test::Script script;
        for (int answer : c.questions)
            script.MessageBox(answer, GetResString(IDS_ASK_REVOCATION_CODE), MB_YESNO | MB_ICONQUESTION);
        if (c.dialog)
            AnswerCode(script, c.typed);
        QString code = QStringLiteral("stary");
        EXPECT_EQ(AskRevocationCode(doc.get(), code, 77), c.expected);
        script.CheckDone();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(askedFor, 77);
    }

    // The server cannot tell: reported, and no code is sent.
    Rules(68, 0, 0);
    gui_test::Script script;
    script.MessageBox(IDOK, GetResString(IDS_REVOCATION_INFO_FAILED));
    QString code;
    EXPECT_EQ(AskRevocationCode(doc.get(), code, 5), kRevocationCodeNotAsked);
    script.CheckDone();
}

TEST_F(RevocationCode, TheDialogShowsACodeAndSetsANewOne)
{
    QString stored = QStringLiteral("ZX-81");
    int failSet = 0, sets = 0;
    server->gw->On("GetCertRevokeCode", [&](const gateway::Call& call) {
        if (call.inputs[0].Number() != 31)
            return gateway::Reply{68, {}};
        return gateway::Reply{0, {gateway::Value::WString(stored.toStdString())}};
    });
    server->gw->On("ChangeCertRevokeCode", [&](const gateway::Call& call) {
        ++sets;
        if (failSet)
            return gateway::Reply{uint32_t(failSet), {}};
        stored = QString::fromStdString(call.inputs[1].Text());
        return gateway::Reply{0, {}};
    });

    // Show mode: the code in the blue static, no edit.
    gui_test::Script script;
    QString shown;
    script.Dialog(QStringLiteral("CDlgCode"), [&](QDialog& d) {
        EXPECT_FALSE(gui::ctrl<QLineEdit>(&d, 29529)->isVisibleTo(&d));
        shown = gui::ctrl<QLabel>(&d, 29499)->text();
        gui_test::SaveShot(d.grab(), "session-code-show");
        return int(QDialog::Accepted);
    });
    {
        CDlgCode dlg(CDlgCode::Show, 31, doc.get(), nullptr);
        EXPECT_EQ(dlg.DoModal(), int(QDialog::Accepted));
    }
    script.CheckDone();
    EXPECT_EQ(shown, QStringLiteral("ZX-81"));

    // A code that cannot be read is reported and the dialog ends.
    script.Dialog(QStringLiteral("CDlgCode"), [](QDialog&) { return int(QDialog::Rejected); });
    script.MessageBox(IDOK, GetResString(IDS_REVOKE_CODE_READ_FAILED), MB_OK | MB_ICONERROR);
    {
        CDlgCode dlg(CDlgCode::Show, 32, doc.get(), nullptr);
        EXPECT_EQ(dlg.DoModal(), int(QDialog::Accepted));  // ended as by its OK
    }
    script.CheckDone();

    // Set mode: an empty code is refused without a call; a failed change
    // keeps the dialog open for another try.
    for (bool english : {false, true}) {
        if (english) {
            ASSERT_TRUE(gui::SetUiLanguage(0x0409));
        }
        script.Dialog(QStringLiteral("CDlgCode"), [&](QDialog& d) {
            gui_test::SaveShot(d.grab(), english ? "session-code-set-en" : "session-code-set");
            auto* ok = gui::ctrl<QPushButton>(&d, 1);
            ok->click();
            EXPECT_EQ(sets, 0);
            EXPECT_TRUE(d.isVisible());
            // The code is typed unseen, and a short one is refused without a call.
            auto* edit = gui::ctrl<QLineEdit>(&d, 29529);
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            QTest::keyClicks(edit, "krotki");
            ok->click();
            EXPECT_EQ(sets, 0);
            EXPECT_TRUE(d.isVisible());
            edit->clear();
            QTest::keyClicks(edit, "nowy kod");
            failSet = 68;
            ok->click();
            EXPECT_EQ(sets, 1);
            EXPECT_TRUE(d.isVisible());
            failSet = 0;
            ok->click();
            return d.result();
        });
        script.MessageBox(IDOK, GetResString(IDS_NO_REVOCATION_CODE), MB_OK | MB_ICONERROR);
        script.MessageBox(IDOK, FormatRes(IDS_REVOCATION_CODE_TOO_SHORT, CDlgCode::kMinRevocationCodeLength),
                          MB_OK | MB_ICONERROR);
        script.MessageBox(IDOK, GetResString(IDS_REVOKE_CODE_SET_FAILED), MB_OK);
        {
            CDlgCode dlg(CDlgCode::Set, 31, doc.get(), nullptr);
            EXPECT_EQ(dlg.DoModal(), int(QDialog::Accepted));
        }
        gui::SetUiLanguage(0x0415);
        script.CheckDone();
        EXPECT_EQ(stored, QStringLiteral("nowy kod"));
        EXPECT_EQ(sets, 2);
        sets = 0;
    }
}
