// A session to the demo server logged in with a token: each test gets a
// SoftHSM2 copy of its own, the session asks its PIN through fake prompts.
// The server serves the repository's demo data unless a test gives its own.
#pragma once

#include "SessionFixture.h"

#include "issuance/DlgPersInfoFrame.h"
#include "issuance/KeyCertRun.h"

#include <QDir>
#include <QLatin1Char>

#include <filesystem>

namespace issuance_test {

class TokenLoginTest : public sessiontest::ServerTest {
protected:
    TokenLoginTest() : previousPrompts(Seam<ISessionPrompts>::Install(&prompts)) {}
    ~TokenLoginTest() override { Seam<ISessionPrompts>::Install(previousPrompts); }

    // The server's data set, made in dir; empty: the repository's demo data.
    virtual std::string ServerData(const std::string& dir)
    {
        (void)dir;
        return {};
    }

    void SetUp() override
    {
        ResetDictionaries();
        std::filesystem::create_directory(scratch("data"));
        server = std::make_unique<sessiontest::Server>(scratch("server.db"), ServerData(scratch("data")));
        base = QString::fromStdString(scratch("out"));
        ASSERT_TRUE(QDir().mkpath(base));
    }
    void TearDown() override { SetSessionPcScApi(nullptr); }

    // The operator logs in with a copy of the token.
    void LogIn()
    {
        token = std::make_unique<testpki::TokenCopy>(sessiontest::Pki());
        const std::string reader = sessiontest::TokenSlotDescription();
        ASSERT_FALSE(reader.empty());
        SetSessionPcScApi(std::make_shared<sessiontest::FakePcSc>(std::vector<std::string>{reader}));
        sessiontest::WriteProfile("tokenlogin", server->gw->Port(), BRIXAPI_LOGIN_PKCS11, nullptr, reader);
        // Account and terminal contexts each ask once.
        prompts.Answer(1, sessiontest::Pki().user_pin);
        prompts.Answer(1, sessiontest::Pki().user_pin);
        doc = Open("tokenlogin");
        ASSERT_NE(issuance::SessionKeyDevice(*doc), nullptr);
    }

    // The objects the token keeps, as pkcs11-tool lists them.
    std::string TokenObjects()
    {
        const testpki::Pki& p = sessiontest::Pki();
        std::string out;
        EXPECT_EQ(testpki::Run({"pkcs11-tool", "--module", p.module, "--token-label", p.token_label, "--login", "--pin",
                                p.user_pin, "--list-objects"},
                               &out, nullptr, {"SOFTHSM2_CONF=" + token->conf()}),
                  0);
        return out;
    }

    static QString Report(const issuance::CDlgPersInfoFrame& dlg) { return dlg.ReportTexts().join(QLatin1Char('\n')); }

    sessiontest::FakePrompts prompts;
    ISessionPrompts* previousPrompts;
    std::unique_ptr<testpki::TokenCopy> token;
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    QString base;
};

// The same, logged in before the test.
class TokenSessionTest : public TokenLoginTest {
protected:
    void SetUp() override
    {
        TokenLoginTest::SetUp();
        if (!HasFatalFailure())
            LogIn();
    }
};

} // namespace issuance_test
