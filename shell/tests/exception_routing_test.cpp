#include "shell/ExceptionRouting.h"

#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/Guard.h"
#include "gui/RovDialog.h"
#include "gui_test/Script.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

using namespace shell;
using M = ExceptionSite::Message;

TEST(ExceptionRouting, ClassByContext)
{
    const ShownMessage own{true, 0, MB_OK};
    struct Case {
        ExceptionKind kind;
        M message;
        std::vector<ShownMessage> messages;
        bool closeDialog;
        bool quit;
        int exitCode;
        long result;
    };
    const Case cases[] = {
        {ExceptionKind::Crypto, M::Command, {own}, false, true, kExitCryptoFailure, 1},
        {ExceptionKind::Crypto, M::None, {own}, false, true, kExitCryptoFailure, 0},
        {ExceptionKind::PKCS11, M::InitDialog, {{false, IDS_PKCS11_DIALOG_FAILED, MB_OK | MB_ICONERROR}}, true, false,
         0, 0},
        {ExceptionKind::PKCS11, M::Command, {own}, false, false, 0, 0},
        {ExceptionKind::Security, M::Command, {own, {false, IDS_SECURITY_CLOSING, MB_OK | MB_ICONERROR}}, false, true,
         kExitSecurityFailure, 1},
        {ExceptionKind::GUI, M::Command, {own}, false, false, 0, 1},
        {ExceptionKind::GUI, M::None, {own}, false, false, 0, 1},
        {ExceptionKind::API, M::InitDialog, {own}, false, false, 0, 1},
        {ExceptionKind::Memory, M::None, {{false, IDS_OUT_OF_MEMORY, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL}}, false,
         true, kExitOutOfMemory, 1},
        {ExceptionKind::User, M::Command, {}, false, false, 0, 1},
        {ExceptionKind::Other, M::Command, {{true, IDS_COMMAND_FAILURE, MB_OK | MB_ICONERROR}}, false, false, 0, 1},
        {ExceptionKind::Other, M::None, {{true, IDS_INTERNAL_FAILURE, MB_OK | MB_ICONERROR}}, false, false, 0, 0},
        // Creation and painting keep the library's handling, fatal classes too.
        {ExceptionKind::Crypto, M::Create, {{true, IDS_INTERNAL_FAILURE, MB_OK | MB_ICONERROR}}, false, false, 0, -1},
        {ExceptionKind::GUI, M::Paint, {{true, IDS_INTERNAL_FAILURE, MB_OK | MB_ICONERROR}}, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const ExceptionDecision d = DecideException(c.kind, c.message);
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " message " << int(c.message));
        EXPECT_EQ(d.messages, c.messages);
        EXPECT_EQ(d.closeDialog, c.closeDialog);
        EXPECT_EQ(d.quit, c.quit);
        EXPECT_EQ(d.exitCode, c.exitCode);
        EXPECT_EQ(d.result, c.result);
        if (d.quit) {
            EXPECT_NE(d.exitCode, 0);
        }
    }
}

TEST(ExceptionRouting, Classes)
{
    EXPECT_EQ(ClassifyException(RovCryptoException()), ExceptionKind::Crypto);
    EXPECT_EQ(ClassifyException(RovPKCS11Exception()), ExceptionKind::PKCS11);
    EXPECT_EQ(ClassifyException(RovSecurityException()), ExceptionKind::Security);
    EXPECT_EQ(ClassifyException(RovGUIException()), ExceptionKind::GUI);
    EXPECT_EQ(ClassifyException(RovAPIException("brix_X", 5)), ExceptionKind::API);
    EXPECT_EQ(ClassifyException(CMemoryException()), ExceptionKind::Memory);
    EXPECT_EQ(ClassifyException(gui::CStdException("x")), ExceptionKind::Other);
}

namespace {

struct RouterFixture : testing::Test {
    std::vector<int> quits;
    QStringList log;
    CExceptionRouter router{[this](int code) { quits.push_back(code); }, [this](const QString& l) { log << l; }};
    ScopedSeam<IExceptionHook> hook{router};
    gui_test::Script script;
};

}  // namespace

TEST_F(RouterFixture, CryptoFromCommandReportsAndEndsNonZero)
{
    script.MessageBox(IDOK, GetResString(IDS_CRYPTO_EXCEPTION));
    QObject window;
    gui::Guarded(&window, M::Command, [] { throw RovCryptoException(); });
    EXPECT_EQ(quits, std::vector<int>{kExitCryptoFailure});
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("RovCryptoException"));
    EXPECT_EQ(script.Seen()[0].type, MB_OK);
}

TEST_F(RouterFixture, GuiFromCommandGoesOn)
{
    script.MessageBox(IDOK, GetResString(IDS_GUI_EXCEPTION));
    QObject window;
    gui::Guarded(&window, M::Command, [] { throw RovGUIException(); });
    EXPECT_TRUE(quits.empty());
    EXPECT_FALSE(router.QuitRequested());
}

TEST_F(RouterFixture, SecurityShowsBothTextsAndQuitsOnce)
{
    script.MessageBox(IDOK, GetResString(IDS_SECURITY_EXCEPTION))
        .MessageBox(IDOK, GetResString(IDS_SECURITY_CLOSING))
        .MessageBox(IDOK, GetResString(IDS_SECURITY_EXCEPTION))
        .MessageBox(IDOK, GetResString(IDS_SECURITY_CLOSING));
    ThrowSecurityException();
    ThrowSecurityException();
    EXPECT_EQ(quits, std::vector<int>{kExitSecurityFailure});
    EXPECT_EQ(router.ExitCode(), kExitSecurityFailure);
}

namespace {

class PkcsFailingDialog : public CRovDialog {
public:
    TARNEL_VERSION(PkcsFailingDialog, 1, 0)
    PkcsFailingDialog() : CRovDialog(nullptr, nullptr, QString()) { setObjectName("PkcsFailingDialog"); }
    bool filled = false;

protected:
    void FillDialog() override
    {
        filled = true;
        throw RovPKCS11Exception();
    }
};

}  // namespace

TEST_F(RouterFixture, Pkcs11WhileDialogInitialisesClosesTheDialog)
{
    script.MessageBox(IDOK, GetResString(IDS_PKCS11_DIALOG_FAILED));
    PkcsFailingDialog dialog;
    dialog.show();
    EXPECT_TRUE(dialog.filled);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(quits.empty());
}
