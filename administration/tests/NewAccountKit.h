// The new-account run against the demo server: an administrator's session
// with the prompts answered in advance, a private copy of the test token in
// the personalization reader, and the account the run makes logged in with
// that token.
#pragma once

#include "AdminTestKit.h"

#include "administration/NewAccountRun.h"
#include "core/Seam.h"
#include "gui/Language.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace admintest {

inline administration::NewAccountForm RunForm(int type, const QString& name, int mode)
{
    administration::NewAccountForm f;
    f.type = type;
    f.ra = 0;
    f.group = 0;
    f.typeText = QStringLiteral("Administrator przestrzeni");
    f.vspace = 1;
    f.vspaceText = QStringLiteral("Przestrzeń demonstracyjna");
    f.name = name;
    f.ident = name.section(u' ', 0, 0).toUpper() + QStringLiteral("-01");
    f.keyMode = mode;
    return f;
}

class NewAccountTest : public sessiontest::ServerTest {
protected:
    NewAccountTest() : previous(Seam<ISessionPrompts>::Install(&prompts)) {}
    ~NewAccountTest() override { Seam<ISessionPrompts>::Install(previous); }
    void SetUp() override
    {
        ServerTest::SetUp();
        sessiontest::WriteProfile("run", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        TrustDemoCa("run", *server);
        // The personalization token's library is there; no reader holds it.
        sessiontest::ProfileKey("run").WriteString(u"HSM", u"WorkPkcs11", sessiontest::Q(sessiontest::Pki().module));
    }
    void TearDown() override
    {
        doc.reset();
        SetSessionPcScApi(nullptr);
        SetSessionOptions(nullptr);
        gui::SetUiLanguage(kLangPolish);
    }
    // The personalization token of the profile: a private copy of the test
    // token in the one reader.
    void WorkTokenCopy(const QString& profile = QStringLiteral("run"))
    {
        using namespace sessiontest;
        copy = std::make_unique<testpki::TokenCopy>(Pki());
        reader = TokenSlotDescription();
        ASSERT_FALSE(reader.empty());
        SetSessionPcScApi(std::make_shared<FakePcSc>(std::vector<std::string>{reader}));
        ProfileKey(profile).WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
        ProfileKey(profile).WriteString(u"HSM", u"WorkReader", Q(reader));
        for (int i = 0; i < 8; ++i)
            prompts.Answer(1, Pki().user_pin);
    }
    int Tool(std::vector<std::string> args, std::string* out) { return TokenTool(*copy, std::move(args), out); }

    // The run of the form, by the profile's administrator, with the key made
    // on a copy of the test token; then a session of the account it made
    // (account), logged in with that token. None when either fails.
    std::unique_ptr<CRovDoc> RunOnTokenAndLogIn(const QString& profile, administration::NewAccountForm f,
                                                int* account)
    {
        using namespace sessiontest;
        WorkTokenCopy(profile);
        // The copy keeps the terminal's pair for the connection, and no other
        // account pair than the one the run makes.
        for (const char* type : {"privkey", "pubkey", "cert"})
            if (Tool({"--delete-object", "--type", type, "--id", Pki().account_id}, nullptr) != 0)
                return nullptr;
        doc = Open(profile);
        f.terminal = false;
        script.MessageBox(IDOK).MessageBox(IDOK, Res(IDS_CARD_PERSONALIZED));
        administration::CNewAccountRun run(*doc, nullptr, {});
        if (!run.Run(f))
            return nullptr;
        script.CheckDone();
        *account = run.AccountId();
        WriteProfile("nowa", server->gw->Port(), BRIXAPI_LOGIN_PKCS11, nullptr, reader);
        // The workstation trusts the CA that issues the accounts' certificates.
        ProfileKey("nowa").WriteString(u"SSL", u"ExtFile0", Q(server->demo->CaCertFile()));
        ProfileKey("nowa").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
        return Open("nowa");
    }

    // The CA's administrator makes an operator with the rights of the group
    // "Operatorzy Centrum", on the token, as the demo is walked; the
    // operator's session (account: his), none when the run or login fails.
    std::unique_ptr<CRovDoc> GroupOperatorLoggedIn(int* account)
    {
        using namespace sessiontest;
        WriteProfile("ca", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("caadmin"));
        TrustDemoCa("ca", *server);
        ProfileKey("ca").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
        administration::NewAccountForm f = RunForm(7, QStringLiteral("Piotr Nowy"), administration::kKeyOnToken);
        f.typeText = QStringLiteral("Operator");
        f.addToGroup = true;
        f.group = 101;
        return RunOnTokenAndLogIn(QStringLiteral("ca"), f, account);
    }

    sessiontest::FakePrompts prompts;
    ISessionPrompts* previous;
    gui_test::Script script;
    std::unique_ptr<testpki::TokenCopy> copy;
    std::string reader;
    std::unique_ptr<CRovDoc> doc;
};

} // namespace admintest
