// The new-account run: its form checks as a table, and against the demo
// server an account with its terminal and attributes, a PKCS#12 file of both
// pairs read by openssl, and an account made on a private SoftHSM2 token
// copy that then logs in with that token.
#include "administration/DlgNewAccountExt.h"
#include "administration/NewAccountRun.h"

#include "../../session/tests/SessionFixture.h"
#include "AdminTestKit.h"
#include "NewAccountKit.h"

#include "core/Format.h"
#include "core/Registry.h"
#include "core/RovOption.h"
#include "session/SessionOptions.h"
#include "core/Seam.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "lists/CommandHandlers.h"
#include "lists/ListViewCommands.h"
#include "administration/Commands.h"
#include "administration/DlgNewAccount.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"
#include "shell/FormOper.h"
#include "core/ResString.h"
#include "core/XmlChars.h"
#include "testpki/process.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <regex>
#include <sstream>

using namespace sessiontest;
using namespace administration;
using namespace admintest;
using namespace Qt::StringLiterals;

namespace {

constexpr char kPassword[] = "Haslo-2026!";

std::function<int(QDialog&)> TypePassword()
{
    return TypeP12Password(kPassword);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What openssl reads with the password in a PEM-wrapped PKCS#12 file.
std::string PemPkcs12Info(const QString& path, const std::string& scratchFile)
{
    const std::string pem = ReadText(path.toStdString());
    EXPECT_EQ(pem.rfind("-----BEGIN PKCS12-----", 0), 0u) << pem.substr(0, 40);
    std::string body = pem.substr(pem.find('\n') + 1);
    body = body.substr(0, body.find("-----END"));
    std::ofstream(scratchFile + ".b64") << body;
    Openssl({"base64", "-d", "-in", scratchFile + ".b64", "-out", scratchFile});
    return Openssl({"pkcs12", "-info", "-in", scratchFile, "-passin", std::string("pass:") + kPassword, "-nodes"});
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class NewAccountRun : public NewAccountTest {
protected:
    // A PKCS#12 run whose certificate reply is no signed data: the file
    // chosen, its password typed, then the failure and the account left
    // (a text with the name) told. The file's path.
    QString ExpectStopAtTheCertificateReply(const QString& name)
    {
        server->gw->On("CreateAccountCert", [](const gateway::Call&) {
            const std::vector<uint8_t> unsignedData{0x30, 0x10, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7,
                                                    0x0D, 0x01, 0x07, 0x01, 0xA0, 0x03, 0x04, 0x01, 0x78};
            return gateway::Reply{0, {gateway::Value::Binary(unsignedData)}};
        });
        const QString path = QDir(QString::fromStdString(scratch.dir())).filePath(QStringLiteral("konta.p12"));
        script.SaveFile(path).Dialog("CDlgInputP12Pass", TypePassword());
        script.MessageBox(IDOK, Res(IDS_P12_FAILED)).MessageBox(IDOK, name);
        return path;
    }

    QStringList steps;
};

} // namespace

TEST(NewAccountForm, TypesAndChecksInOrder)
{
    EXPECT_EQ(OfferedAccountTypes(1), (std::vector<int>{3}));
    EXPECT_EQ(OfferedAccountTypes(3), (std::vector<int>{3, 4, 5, 21}));
    EXPECT_EQ(OfferedAccountTypes(5), (std::vector<int>{5, 6, 7}));
    EXPECT_TRUE(OfferedAccountTypes(7).empty());
    EXPECT_EQ(TerminalAccountType(8), 12);
    EXPECT_EQ(TerminalAccountType(7), 10);

    using F = NewAccountField;
    const auto base = [] {
        NewAccountForm f;
        f.type = 7;
        f.ra = 1;
        f.vspace = 2;
        f.name = QStringLiteral("Jan Nowak");
        f.ident = QStringLiteral("JN-1");
        return f;
    };
    const struct {
        const char* what;
        std::function<void(NewAccountForm&)> change;
        int operatorType;
        std::optional<NewAccountRefusal> refused;
    } cases[] = {
        {"an underscore comes before every other check", [](NewAccountForm& f) { f.name = "a_b"; f.type = -1; }, 5,
         NewAccountRefusal{IDS_UNDERSCORE_NOT_ALLOWED, F::Name}},
        {"an underscore in the identifier", [](NewAccountForm& f) { f.ident = "x_"; }, 5,
         NewAccountRefusal{IDS_UNDERSCORE_NOT_ALLOWED, F::Ident}},
        {"an operator of another type has no type to choose", [](NewAccountForm& f) { f.type = -1; }, 7,
         NewAccountRefusal{IDS_ACCOUNT_TYPE_MISSING, F::Type}},
        {"type 8 needs its registration point", [](NewAccountForm& f) { f.type = 8; f.ra = -1; }, 5,
         NewAccountRefusal{IDS_ACCOUNT_RA_MISSING, F::Ra}},
        {"no space", [](NewAccountForm& f) { f.vspace = -1; }, 5, NewAccountRefusal{IDS_ACCOUNT_SPACE_MISSING, F::Vspace}},
        {"no name", [](NewAccountForm& f) { f.name.clear(); }, 5, NewAccountRefusal{IDS_ACCOUNT_NAME_MISSING, F::Name}},
        {"no identifier", [](NewAccountForm& f) { f.ident.clear(); }, 5,
         NewAccountRefusal{IDS_ACCOUNT_IDENT_MISSING, F::Ident}},
        {"group rights without a group", [](NewAccountForm& f) { f.addToGroup = true; }, 5,
         NewAccountRefusal{IDS_NO_GROUP_CHOSEN, F::Group}},
        {"group rights are not given to type 5", [](NewAccountForm& f) { f.type = 5; f.addToGroup = true; }, 5, {}},
        {"documentation without template", [](NewAccountForm& f) { f.printDoc = true; }, 5,
         NewAccountRefusal{IDS_NO_DOC_TEMPLATE, F::DocTemplate}},
        {"label without template", [](NewAccountForm& f) { f.printLabel = true; }, 5,
         NewAccountRefusal{IDS_NO_LABEL_TEMPLATE, F::LabelTemplate}},
        {"a complete form", [](NewAccountForm&) {}, 5, {}},
    };
    for (const auto& c : cases) {
        NewAccountForm f = base();
        c.change(f);
        const auto refused = CheckNewAccount(f, c.operatorType);
        ASSERT_EQ(refused.has_value(), c.refused.has_value()) << c.what;
        if (refused) {
            EXPECT_EQ(refused->message, c.refused->message) << c.what;
            EXPECT_EQ(refused->field, c.refused->field) << c.what;
        }
    }
    // The identifiers that count: a registration point for type 8 only,
    // space 1 for the system's administrator, a group only with its rights.
    NewAccountForm f = base();
    f.group = 101;
    ASSERT_FALSE(CheckNewAccount(f, 1));
    EXPECT_EQ(f.ra, 0);
    EXPECT_EQ(f.vspace, 1);
    EXPECT_EQ(f.group, 0);
}

// Account only: the account and its terminal (type 10), both activated and
// given the attributes; the tags for the printouts.
TEST_F(NewAccountRun, AccountAndTerminalWithoutKeys)
{
    doc = Open("run");
    CNewAccountRun run(*doc, nullptr, [this](const QString& s) { steps << s; });
    NewAccountForm f = RunForm(3, QStringLiteral("Ewa Nowa"), kAccountOnly);
    f.attributes = true;
    f.attrs[0] = QStringLiteral("Ewa");
    f.attrs[2] = QStringLiteral("Ewa Nowa");
    script.MessageBox(IDOK, Res(IDS_ACCOUNT_CREATED));
    ASSERT_TRUE(run.Run(f));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccount"), 2);
    EXPECT_EQ(server->gw->Calls("ChangeAccountStatus"), 2);
    EXPECT_EQ(server->gw->Calls("CreateAccountAttr"), 4);
    EXPECT_EQ(server->gw->Calls("ChangeAccountTokenInfo"), 0);
    EXPECT_EQ(server->gw->Calls("CreateAccountCert"), 0);
    ASSERT_GT(run.AccountId(), 0);
    ASSERT_GT(run.TerminalId(), run.AccountId());
    CUlvAccount terminal(*doc);
    terminal.Load(run.TerminalId());
    EXPECT_EQ(terminal.GetAccountTypeID(), 10);
    QString text = QStringLiteral("$(AccountID) $(TerminalID) $(TerminalType) $(NazwaKonta) $(NumerKarty)|");
    run.Tags().ForEach([&](const QString& name, const QString& value) { text.replace(name, value); });
    EXPECT_EQ(text, QStringLiteral("%1 %2 10 Ewa Nowa |").arg(run.AccountId()).arg(run.TerminalId()));
    EXPECT_TRUE(steps.contains(Res(IDS_CREATING_TERMINAL_ACCOUNT)));
}

// A name the server refuses ends the run before anything else is sent.
TEST_F(NewAccountRun, RefusedAccountEndsTheRun)
{
    doc = Open("run");
    CNewAccountRun run(*doc, nullptr, {});
    NewAccountForm f = RunForm(3, QStringLiteral("Ewa Nowa"), kAccountOnly);
    f.vspace = 99;
    script.MessageBox(IDOK, FormatRes(IDS_ACCOUNT_NOT_CREATED_F, QStringLiteral("Ewa Nowa")));
    EXPECT_FALSE(run.Run(f));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccount"), 1);
    EXPECT_EQ(server->gw->Calls("ChangeAccountStatus"), 0);
}

// Both pairs into one PKCS#12 file in the format the filter names (PEM
// here), then a further account appended to it with the same password.
TEST_F(NewAccountRun, Pkcs12FileHoldsBothPairsAndTakesMore)
{
    doc = Open("run");
    const QString path = QDir(QString::fromStdString(scratch.dir())).filePath(QStringLiteral("konta.pem"));
    script.SaveFile(path).Dialog("CDlgInputP12Pass", TypePassword());
    script.MessageBox(IDOK, Res(IDS_P12_DONE));
    CNewAccountRun run(*doc, nullptr, {});
    ASSERT_TRUE(run.Run(RunForm(3, QStringLiteral("Piotr Pek"), kKeyInPkcs12)));
    script.CheckDone();
    const std::string info = PemPkcs12Info(path, scratch("konta.p12"));
    EXPECT_EQ(Count(info, "friendlyName: TARNEL_ACCOUNT"), 2u) << info;
    EXPECT_EQ(Count(info, "friendlyName: TARNEL_VTERM"), 2u) << info;
    EXPECT_EQ(server->gw->Calls("CreateAccountCert"), 2);
    // The keys are the owner's alone, also in a file that others could read before.
    const auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    EXPECT_EQ(std::filesystem::status(path.toStdString()).permissions() & std::filesystem::perms::all, ownerOnly);
    std::filesystem::permissions(path.toStdString(), std::filesystem::perms::others_read | ownerOnly);

    // Appended: "Tak" keeps what the file holds. The file dialog does not ask
    // about the existing file itself: the question is asked once.
    script.SaveFile(path).MessageBox(IDYES, QStringLiteral("Istnieje już plik PKCS#12"));
    script.Dialog("CDlgInputP12Pass", TypePassword()).MessageBox(IDOK, Res(IDS_P12_DONE));
    NewAccountForm more = RunForm(3, QStringLiteral("Anna Lis"), kKeyInPkcs12);
    more.terminal = false;
    ASSERT_TRUE(run.Run(more));
    script.CheckDone();
    const auto seen = script.Seen();
    const auto picker = std::find_if(seen.rbegin(), seen.rend(),
                                     [](const gui_test::Shown& s) { return s.kind == gui_test::Kind::SaveFile; });
    ASSERT_NE(picker, seen.rend());
    EXPECT_EQ(picker->type, 0u) << "the save dialog asks before replacing the file";
    EXPECT_EQ(std::filesystem::status(path.toStdString()).permissions() & std::filesystem::perms::all, ownerOnly);
    const std::string both = PemPkcs12Info(path, scratch("konta2.p12"));
    EXPECT_EQ(Count(both, "BEGIN CERTIFICATE"), 3u) << both;
    EXPECT_EQ(Count(both, "BEGIN PRIVATE KEY"), 3u) << both;
}

// A reply to the certificate request that is no signed data ends the run,
// told in the run's own words.
TEST_F(NewAccountRun, ReplyOfTheWrongTypeEndsTheRun)
{
    doc = Open("run");
    const QString path = ExpectStopAtTheCertificateReply(u"Piotr Pek"_s);  // the account left inactive
    StatusLog status;
    CNewAccountRun run(*doc, nullptr, {});
    EXPECT_FALSE(run.Run(RunForm(3, QStringLiteral("Piotr Pek"), kKeyInPkcs12)));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccountCert"), 1);
    EXPECT_TRUE(status.ShownInOrder({IDS_NEW_ACCOUNT_READING_REPLY, IDS_NEW_ACCOUNT_REPLY_WRONG_TYPE}));
    EXPECT_FALSE(status.Texts().contains(Res(IDS_ACCOUNT_REPLY_WRONG_TYPE)));
    EXPECT_FALSE(std::filesystem::exists(path.toStdString()));
}

// A certificate the program refuses (of the demo CA, which the profile does
// not trust here) stops the run after the account is made: the account is
// left inactive, the run says which and why, the terminal is not made, and
// the status bar keeps no step of the run.
TEST_F(NewAccountRun, RefusedCertificateLeavesTheAccountInactiveAndSaysSo)
{
    ProfileKey("run").DeleteValue(u"SSL", u"ExtFile0");
    doc = Open("run");
    const QString path = QDir(QString::fromStdString(scratch.dir())).filePath(QStringLiteral("konta.p12"));
    script.SaveFile(path).Dialog("CDlgInputP12Pass", TypePassword());
    script.MessageBox(IDOK, Res(IDS_P12_FAILED));
    script.MessageBox(IDOK, Res(IDS_ACCOUNT_CERT_NOT_TRUSTED));
    CNewAccountRun run(*doc, nullptr, [this](const QString& s) { steps << s; });
    EXPECT_FALSE(run.Run(RunForm(3, QStringLiteral("Piotr Pek"), kKeyInPkcs12)));
    script.CheckDone();
    const QString told = script.Seen().empty() ? QString() : script.Seen().back().text;
    EXPECT_NE(told.indexOf(u"„Piotr Pek”"_s), -1) << told.toStdString();
    ASSERT_GT(run.AccountId(), 0);
    EXPECT_EQ(run.TerminalId(), 0);
    EXPECT_EQ(server->gw->Calls("CreateAccountCert"), 1);
    EXPECT_NE(told.indexOf(u": "_s + QString::number(run.AccountId()) + u")"_s), -1) << told.toStdString();
    const BrixHandles h = doc->GetHandles();
    uint8_t locked = 0;
    int status = 0;
    CDynBuff properties;
    ASSERT_EQ(brix_AccountInfo(h.connection, h.userContext, h.sessionContext, run.AccountId(), &locked, &status,
                               reinterpret_cast<char16_t**>(properties.GetDataRef())),
              0);
    EXPECT_NE(status, kAccountActive);
    EXPECT_EQ(server->gw->Calls("ChangeAccountStatus"), 0);
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_TRUE(steps.contains(Res(IDS_GENERATING_ACCOUNT_KEY)));
    EXPECT_EQ(steps.last(), QString());
    EXPECT_FALSE(std::filesystem::exists(path.toStdString()));
}

// The terminal refused after the account is made: the run says why it
// stopped and what it left, the account's pair on the card or no usable one
// when the file that was to hold it is never written.
struct RefusedTerminal {
    int mode;
    const char* state;
};

void PrintTo(const RefusedTerminal& c, std::ostream* os)
{
    *os << "key mode " << c.mode;
}

class NewAccountRunRefusedTerminal : public NewAccountRun, public testing::WithParamInterface<RefusedTerminal> {};

TEST_P(NewAccountRunRefusedTerminal, IsToldWithTheAccountAsItIs)
{
    const RefusedTerminal& c = GetParam();
    WorkTokenCopy();
    doc = Open("run");
    const QString path = QDir(QString::fromStdString(scratch.dir())).filePath(QStringLiteral("konta.p12"));
    if (c.mode == kKeyOnToken)
        script.MessageBox(IDOK, QString::fromStdString(reader));
    else
        script.SaveFile(path).Dialog("CDlgInputP12Pass", TypePassword());
    const QString refused = FormatRes(IDS_ACCOUNT_NOT_CREATED_F, u"Marek Kos"_s);
    script.MessageBox(IDOK, refused).MessageBox(IDOK, u"Przebieg zatrzymano: "_s + refused);
    CNewAccountRun run(*doc, nullptr, [this](const QString& step) {
        if (step == Res(IDS_CREATING_TERMINAL_ACCOUNT))
            server->gw->On("CreateAccount", [](const gateway::Call&) {
                return gateway::Reply{gateway::kNoPermission, {}};
            });
    });
    EXPECT_FALSE(run.Run(RunForm(3, QStringLiteral("Marek Kos"), c.mode)));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccount"), 2);
    EXPECT_EQ(run.TerminalId(), 0);
    const QString told = script.Seen().empty() ? QString() : script.Seen().back().text;
    EXPECT_NE(told.indexOf(u"„Marek Kos”"_s), -1) << told.toStdString();
    EXPECT_NE(told.indexOf(u": "_s + QString::number(run.AccountId()) + u")"_s), -1) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.state))) << told.toStdString();
    EXPECT_EQ(server->gw->Calls("ChangeAccountStatus"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NewAccountRunRefusedTerminal,
    testing::Values(RefusedTerminal{kKeyOnToken, "ma na karcie klucz i certyfikat, których można użyć. Pozostaje "
                                                 "nieaktywne, dopóki nie zostanie aktywowane. Konto terminala nie "
                                                 "zostało utworzone."},
                    RefusedTerminal{kKeyInPkcs12, "zostało utworzone bez klucza i certyfikatu, których można użyć."}),
    [](const testing::TestParamInfo<RefusedTerminal>& info) {
        return std::string(info.param.mode == kKeyOnToken ? "Card" : "Pkcs12");
    });

// The dialog keeps one run for all its runs: a run that left the account's
// pair on the card is not said of the next, stopped before its account has
// a pair.
TEST_F(NewAccountRun, TheNextRunDoesNotSayTheLastOnesCard)
{
    WorkTokenCopy();
    doc = Open("run");
    script.MessageBox(IDOK, QString::fromStdString(reader));
    const QString refused = FormatRes(IDS_ACCOUNT_NOT_CREATED_F, u"Marek Kos"_s);
    script.MessageBox(IDOK, refused).MessageBox(IDOK, u"Przebieg zatrzymano: "_s + refused);
    CNewAccountRun run(*doc, nullptr, [this](const QString& step) {
        if (step == Res(IDS_CREATING_TERMINAL_ACCOUNT))
            server->gw->Inject(gateway::Fault::WrongOperation, "CreateAccount");
    });
    EXPECT_FALSE(run.Run(RunForm(3, QStringLiteral("Marek Kos"), kKeyOnToken)));
    script.CheckDone();
    const QString onCard = u"ma na karcie klucz i certyfikat"_s;
    ASSERT_FALSE(script.Seen().empty());
    ASSERT_TRUE(script.Seen().back().text.contains(onCard)) << script.Seen().back().text.toStdString();

    ExpectStopAtTheCertificateReply(u"„Piotr Pek”"_s);
    EXPECT_FALSE(run.Run(RunForm(3, QStringLiteral("Piotr Pek"), kKeyInPkcs12)));
    script.CheckDone();
    ASSERT_GT(run.AccountId(), 0);
    const QString told = script.Seen().empty() ? QString() : script.Seen().back().text;
    EXPECT_FALSE(told.contains(onCard)) << told.toStdString();
}

// A file to append to that opens with neither encoding ends the run before
// anything is made on the server.
TEST_F(NewAccountRun, UnreadableFileToAppendToEndsTheRun)
{
    doc = Open("run");
    const QString path = QDir(QString::fromStdString(scratch.dir())).filePath(QStringLiteral("stary.pfx"));
    std::ofstream(path.toStdString()) << "not a PKCS#12 file";
    script.SaveFile(path).MessageBox(IDYES).Dialog("CDlgInputP12Pass", TypePassword());
    script.MessageBox(IDOK, Res(IDS_P12_FAILED));
    CNewAccountRun run(*doc, nullptr, {});
    EXPECT_FALSE(run.Run(RunForm(3, QStringLiteral("Piotr Pek"), kKeyInPkcs12)));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccount"), 0);
    EXPECT_EQ(ReadText(path.toStdString()), "not a PKCS#12 file");
}

// The card in the personalization reader, emptied first: the account's and
// the terminal's pairs with their certificates, same id and label each, and
// the token's serial number as the card number.
TEST_F(NewAccountRun, CardHoldsBothPairsUnderTheirLabels)
{
    WorkTokenCopy();
    doc = Open("run");
    NewAccountForm f = RunForm(3, QStringLiteral("Marek Kos"), kKeyOnToken);
    f.clearToken = true;
    script.MessageBox(IDOK, QString::fromStdString(reader));
    script.MessageBox(IDOK, Res(IDS_CARD_PERSONALIZED));
    CNewAccountRun run(*doc, nullptr, {});
    ASSERT_TRUE(run.Run(f));
    script.CheckDone();

    std::string listing;
    ASSERT_EQ(Tool({"--list-objects"}, &listing), 0);
    std::smatch m;
    const std::regex object(R"((Private Key|Public Key|Certificate) Object[^\n]*\n(?:[^\n]*\n)*?\s*label:\s*(\S+)\n(?:[^\n]*\n)*?\s*ID:\s*(\S+))");
    std::map<std::string, std::set<std::string>> ids;
    size_t objects = 0;
    for (auto it = listing.cbegin(); std::regex_search(it, listing.cend(), m, object); it = m.suffix().first, ++objects)
        ids[m[2]].insert(m[3]);
    EXPECT_EQ(objects, 6u) << listing;
    EXPECT_EQ(ids[Pki().account_label].size(), 1u) << listing;
    EXPECT_EQ(ids[Pki().terminal_label].size(), 1u) << listing;
    EXPECT_NE(*ids[Pki().account_label].begin(), Pki().account_id) << "the old pair was removed";
    const auto sent = server->gw->LastInputs("ChangeAccountTokenInfo");
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_FALSE(sent[4].Text().empty());
    EXPECT_EQ(sent[4].Text(), sent[3].Text()) << "the card number is the token's serial number";
}

// Without the personalization reader nothing is made.
TEST_F(NewAccountRun, NoReaderNoRun)
{
    SetSessionPcScApi(std::make_shared<FakePcSc>(std::vector<std::string>{"Inny czytnik"}));
    ProfileKey("run").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
    ProfileKey("run").WriteString(u"HSM", u"WorkReader", QStringLiteral("Brak"));
    doc = Open("run");
    script.MessageBox(IDOK, Res(IDS_NO_PERSONALIZATION_READER));
    CNewAccountRun run(*doc, nullptr, {});
    EXPECT_FALSE(run.Run(RunForm(3, QStringLiteral("Marek Kos"), kKeyOnToken)));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccount"), 0);
}

// The new account's key and certificate on the token copy log it in to the
// demo server; once blocked, it no longer does.
TEST_F(NewAccountRun, NewAccountLogsInWithItsToken)
{
    int account = 0;
    auto session = RunOnTokenAndLogIn(QStringLiteral("run"), RunForm(3, QStringLiteral("Zofia Nowak"), kKeyOnToken), &account);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->GetOperID(), account);
    EXPECT_EQ(session->GetAccountType(), 3);
    session.reset();

    // The status counts at every login.
    const BrixHandles h = doc->GetHandles();
    ASSERT_EQ(brix_ChangeAccountStatus(h.connection, h.userContext, h.sessionContext, account, 13), 0);
    auto blocked = NewDoc();
    script.MessageBox(IDOK, QStringLiteral("Authentication failed"));
    EXPECT_FALSE(blocked->OnOpenDocument("nowa"));
    script.CheckDone();
}

// The CA's administrator makes an operator of the group "Operatorzy
// Centrum": the operator logs in holding what the group grants, and the
// program's own rules open him the operator's flows: issuing from a PKCS#10
// request, from a public key and as a key pair, and revoking; the CRL on
// demand and the token stay with the accounts granted them.
TEST_F(NewAccountRun, AnOperatorMadeInAGroupHoldsWhatItGrants)
{
    int account = 0;
    auto session = GroupOperatorLoggedIn(&account);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->GetOperID(), account);
    EXPECT_EQ(session->GetAccountType(), 7);
    QList<int32_t> held = session->GetPrivileges().keys();
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (QList<int32_t>{1, 2, 3, 4, 48, 50, 51, 53, 55, 56, 57, 74, 75, 76}));

    shell::CFormOperApplication form(session.get());
    form.OnInitialUpdate();
    for (const auto& [button, enabled] : {std::pair{10001, false}, {10002, true}, {10003, true}, {10004, false},
                                          {10005, true}})
        EXPECT_EQ(gui::ctrl<QPushButton>(&form, button)->isEnabled(), enabled) << button;
    // The commands follow the selection as a click makes it.
    auto clients = ShownList(*session, 0x2005);
    lists::CListViewCommands onClients(*clients, *session);
    ASSERT_GE(RowOf(*clients, 1), 0);
    Select(*clients, 1);
    for (const auto& [command, enabled] : {std::pair{1260, true}, {1261, true}, {1262, true}, {1263, false}})
        EXPECT_EQ(onClients.Commands().IsEnabled(command), enabled) << command;
    auto certs = ShownList(*session, 0x2000);
    lists::CListViewCommands onCerts(*certs, *session);
    ASSERT_GE(RowOf(*certs, 1), 0);
    Select(*certs, 1); // valid
    EXPECT_TRUE(onCerts.Commands().IsEnabled(1296));
}

// The system's administrator makes administrators of spaces in his own
// space; the run from the window leaves "Zakończ" in place of "Anuluj".
TEST_F(NewAccountRun, DialogOfTheSystemAdministrator)
{
    doc = Open("run");
    CRegistry reg;
    reg.SetBasePath(u"Software\\Halvor\\Tarnel\\Windows\\CDlgNewAccountExt"_s);
    reg.WriteDword(u"", u"m_bBtnShowAttrib", 0);
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        ASSERT_TRUE(gui::SetUiLanguage(language));
        CDlgNewAccountExt dlg(doc.get(), nullptr);
        dlg.show();
        QApplication::processEvents();
        auto* type = Find<QComboBox>(dlg, "typeCombo");
        auto* space = Find<QComboBox>(dlg, "vspaceCombo");
        ASSERT_EQ(type->count(), 1);
        EXPECT_EQ(type->itemData(0).toInt(), 3);
        EXPECT_EQ(type->currentIndex(), -1);
        EXPECT_EQ(space->currentData().toInt(), 1);
        EXPECT_FALSE(space->isEnabled());
        EXPECT_FALSE(Find<QComboBox>(dlg, "raCombo")->isEnabled());
        EXPECT_FALSE(Find<QGroupBox>(dlg, "rightsGroup")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(dlg, "clearTokenCheck")->isEnabled());
        Find<QRadioButton>(dlg, "p12Radio")->click();
        EXPECT_FALSE(Find<QCheckBox>(dlg, "clearTokenCheck")->isEnabled());
        EXPECT_FALSE(Find<QGroupBox>(dlg, "attributesGroup")->isVisible());
        Find<QCheckBox>(dlg, "attributesCheck")->click();
        EXPECT_TRUE(Find<QGroupBox>(dlg, "attributesGroup")->isVisible());
        EXPECT_EQ(reg.ReadDword(u"", u"m_bBtnShowAttrib", 0), 1u);
        QApplication::processEvents();
        gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "new_account_pl" : "new_account_en");
        Find<QCheckBox>(dlg, "attributesCheck")->click();

        // Nothing chosen: the first fault is told and has the focus.
        script.MessageBox(IDOK, Res(IDS_ACCOUNT_TYPE_MISSING));
        Find<QPushButton>(dlg, "runButton")->click();
        script.CheckDone();
        EXPECT_EQ(QApplication::focusWidget(), type);
        dlg.SetChanged(false);
        dlg.reject();
    }

    gui::SetUiLanguage(kLangPolish);
    CDlgNewAccountExt dlg(doc.get(), nullptr);
    script.Dialog("CDlgNewAccountExt", [&](QDialog& d) {
        Choose(Find<QComboBox>(d, "typeCombo"), 3);
        Type(Find<QLineEdit>(d, "nameEdit"), QStringLiteral("Jan Kowal"));
        Type(Find<QLineEdit>(d, "identEdit"), QStringLiteral("JK-7"));
        Find<QRadioButton>(d, "accountOnlyRadio")->click();
        Find<QCheckBox>(d, "terminalCheck")->click();
        script.MessageBox(IDOK, Res(IDS_ACCOUNT_CREATED));
        Find<QPushButton>(d, "runButton")->click();
        EXPECT_TRUE(Find<QPushButton>(d, "finishButton")->isVisibleTo(&d));
        EXPECT_FALSE(Find<QPushButton>(d, "cancelButton")->isVisibleTo(&d));
        EXPECT_FALSE(Find<QPushButton>(d, "advancedButton")->isVisibleTo(&d));
        Find<QPushButton>(d, "finishButton")->click();
        return d.result();
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccount"), 1);
    EXPECT_GT(dlg.LastRun().AccountId(), 0);
}

// A name the form refuses is told where it was typed, before the account
// exists on the server; the longest name the certificate takes is made.
TEST_F(NewAccountRun, ARefusedNameIsToldBeforeTheAccountExists)
{
    doc = Open("run");
    const QString control = GetResString(kMsgFieldNotStorable).arg(u"Nazwa"_s);
    const QString tooLong = u"Pole „Nazwa” może mieć najwyżej 64 znaki."_s;
    const struct {
        const char* what;
        QString name, message;
    } cases[] = {
        {"control character", u"Jan\x01Kowal"_s, control},
        {"NUL", u"Jan"_s + QChar(0) + u"Kowal"_s, control},
        {"tab", u"Jan\tKowal"_s, control},
        {"escape", u"Jan\x1B[2JKowal"_s, control},
        {"over the certificate's bound", QString(kMaxAccountName + 1, u'a'), tooLong},
    };
    CDlgNewAccountExt dlg(doc.get(), nullptr);
    dlg.show();
    QApplication::processEvents();
    Choose(Find<QComboBox>(dlg, "typeCombo"), 3);
    auto* name = Find<QLineEdit>(dlg, "nameEdit");
    Type(Find<QLineEdit>(dlg, "identEdit"), QStringLiteral("JK-8"));
    Find<QRadioButton>(dlg, "accountOnlyRadio")->click();
    Find<QCheckBox>(dlg, "terminalCheck")->click();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        name->setText(c.name);
        script.MessageBox(IDOK, c.message, MB_OK | MB_ICONERROR);
        Find<QPushButton>(dlg, "runButton")->click();
        script.CheckDone();
        EXPECT_EQ(QApplication::focusWidget(), name);
        EXPECT_EQ(server->gw->Calls("CreateAccount"), 0);
    }
    name->setText(QString(kMaxAccountName, u'ż'));
    script.MessageBox(IDOK, Res(IDS_ACCOUNT_CREATED));
    Find<QPushButton>(dlg, "runButton")->click();
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccount"), 1);
    dlg.SetChanged(false);
    dlg.reject();
}

// The CA's administrator: operators get group rights, the groups of their
// kind are offered.
TEST_F(NewAccountRun, DialogOfTheCaAdministrator)
{
    WriteProfile("ca", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("caadmin"));
    ProfileKey("ca").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
    doc = Open("ca");
    CDlgNewAccountExt dlg(doc.get(), nullptr);
    dlg.show();
    QApplication::processEvents();
    auto* type = Find<QComboBox>(dlg, "typeCombo");
    ASSERT_EQ(type->count(), 3);
    EXPECT_GT(Find<QComboBox>(dlg, "raCombo")->count(), 0);
    // The registration point is marked as required only for the types that have one.
    auto* raLabel = Find<QLabel>(dlg, "raLabel");
    const QColor red(128, 0, 0);
    Choose(type, 7);
    EXPECT_FALSE(raLabel->isEnabled());
    EXPECT_NE(raLabel->palette().color(QPalette::Disabled, QPalette::WindowText), red);
    EXPECT_EQ(raLabel->palette().color(QPalette::Active, QPalette::WindowText), red);
    EXPECT_TRUE(Find<QGroupBox>(dlg, "rightsGroup")->isChecked());
    EXPECT_EQ(server->gw->Calls("GetAllGroupsByTypeID"), 1);
    EXPECT_EQ(Find<QComboBox>(dlg, "groupCombo")->count(), 2);
    EXPECT_FALSE(Find<QComboBox>(dlg, "groupCombo")->isEnabled());
    Find<QCheckBox>(dlg, "groupCheck")->click();
    EXPECT_TRUE(Find<QComboBox>(dlg, "groupCombo")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(dlg, "raCombo")->isEnabled());
    Choose(type, 5);
    EXPECT_FALSE(Find<QGroupBox>(dlg, "rightsGroup")->isChecked());
    Choose(type, 7);
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        ASSERT_TRUE(gui::SetUiLanguage(language));
        QApplication::processEvents();
        gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "new_account_operator_pl" : "new_account_operator_en");
    }
    gui::SetUiLanguage(kLangPolish);
    dlg.SetChanged(false);
    dlg.reject();
}

// The documentation: the template's tags filled in, the file named by the
// pattern, and the print program given the printer and the file as single
// arguments, however many spaces they hold.
TEST_F(NewAccountRun, DocumentationIsPrintedWithArguments)
{
    const QString dir = QString::fromStdString(scratch.dir());
    QDir(dir).mkpath(QStringLiteral("szablony"));
    QDir(dir).mkpath(QStringLiteral("wydruki dok"));
    std::ofstream((dir + QStringLiteral("/szablony/konto.txt")).toStdString()) << "Konto $(NazwaKonta) nr $(AccountID)\n";
    auto options = std::make_shared<CRovOption>();
    options->SetDocTemplateDir(dir + QStringLiteral("/szablony"));
    options->SetDocOutputDir(dir + QStringLiteral("/wydruki dok"));
    options->SetDocFileNamePattern(QStringLiteral("konto.txt"));
    options->SetDocPrinterName(QStringLiteral("Drukarka biura"));
    options->SetDocPrintProg(QStringLiteral("lpr -P %p %f"));
    SetSessionOptions(options);
    doc = Open("run");
    NewAccountForm f = RunForm(3, QStringLiteral("Ewa Nowa"), kAccountOnly);
    f.terminal = false;
    f.printDoc = true;
    f.docTemplate = QStringLiteral("konto.txt");
    script.Run(0).MessageBox(IDOK, Res(IDS_ACCOUNT_CREATED));
    CNewAccountRun run(*doc, nullptr, {});
    ASSERT_TRUE(run.Run(f));
    script.CheckDone();
    const QString out = dir + QStringLiteral("/wydruki dok/konto.txt");
    EXPECT_EQ(ReadText(out.toStdString()), "Konto Ewa Nowa nr " + std::to_string(run.AccountId()) + "\n");
    const auto seen = script.Seen();
    const auto printed = std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.text == u"lpr"; });
    ASSERT_NE(printed, seen.end());
    EXPECT_EQ(printed->args, (QStringList{QStringLiteral("-P"), QStringLiteral("Drukarka biura"), out}));
}

// An operator logged in with the card in the personalization reader never
// has that card personalized for another account.
TEST_F(NewAccountRun, OwnCardIsNotPersonalized)
{
    WorkTokenCopy();
    WriteProfile("karta", server->gw->Port(), BRIXAPI_LOGIN_PKCS11, nullptr, reader);
    ProfileKey("karta").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
    ProfileKey("karta").WriteString(u"HSM", u"WorkReader", Q(reader));
    doc = Open("karta");
    script.MessageBox(IDOK, Res(IDS_SHARED_WORK_SLOT));
    CNewAccountRun run(*doc, nullptr, {});
    EXPECT_FALSE(run.Run(RunForm(3, QStringLiteral("Marek Kos"), kKeyOnToken)));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccount"), 0);
}

// Whoever personalizes a card with the token to be emptied first, the
// operator's own login card in the personalization reader is refused before
// anything is removed: the new-account run, the classic dialog's
// "Personalizuj kartę" and the account list's command 1207.
TEST_F(NewAccountRun, OwnCardKeepsItsKeysWhoeverPersonalizes)
{
    WorkTokenCopy();
    doc = Open("run");
    ASSERT_TRUE(doc->GetWorkToken());
    // As a session logged in with the card of that slot sees it.
    doc->GetConf()->login_method_used = BRIXAPI_LOGIN_PKCS11;
    doc->GetConf()->account.slot_num = doc->GetWorkSlot();
    lists::ClearListCommandHandlers();
    RegisterCommands();
    // The run refuses with its warning; the account's personalization fails
    // as the library's error of the shared slot.
    const QString sharedSlotError =
        FormatRes(IDS_FUNCTION_ERROR, Res(IDS_SHARED_WORK_SLOT_ERROR), kSharedWorkSlot, kSharedWorkSlot);
    const struct {
        const char* caller;
        std::function<void()> run;
    } cases[] = {
        {"new-account run",
         [&] {
             NewAccountForm f = RunForm(3, QStringLiteral("Marek Kos"), kKeyOnToken);
             f.clearToken = true;
             script.MessageBox(IDOK, Res(IDS_SHARED_WORK_SLOT), MB_OK | MB_ICONWARNING);
             CNewAccountRun run(*doc, nullptr, {});
             EXPECT_FALSE(run.Run(f));
         }},
        {"classic dialog",
         [&] {
             CDlgNewAccount dlg(doc.get(), nullptr);
             dlg.show();
             QApplication::processEvents();
             Choose(Find<QComboBox>(dlg, "typeCombo"), 3);
             Type(Find<QLineEdit>(dlg, "nameEdit"), QStringLiteral("Marek Kos"));
             Type(Find<QLineEdit>(dlg, "identifierEdit"), QStringLiteral("MK-1"));
             script.MessageBox(IDOK, Res(IDS_ACCOUNT_NEXT_CARD));
             Find<QPushButton>(dlg, "createButton")->click();
             Find<QCheckBox>(dlg, "clearTokenCheck")->setChecked(true);
             script.MessageBox(IDOK, sharedSlotError, MB_OK | MB_ICONERROR);
             script.MessageBox(IDOK, Res(IDS_PERSONALIZATION_FAILED));
             Find<QPushButton>(dlg, "personalizeButton")->click();
             dlg.SetChanged(false);
             dlg.reject();
         }},
        {"command 1207",
         [&] {
             auto view = ShownList(*doc, 0x1009);
             lists::CListViewCommands commands(*view, *doc);
             Select(*view, 4);
             script.Dialog("CDlgAccountToken", [](QDialog& d) {
                 gui::ctrl<QCheckBox>(&d, 23233)->setChecked(true);
                 gui::ctrl<QPushButton>(&d, IDOK)->click();
                 return d.result();
             });
             script.MessageBox(IDOK, sharedSlotError, MB_OK | MB_ICONERROR);
             script.MessageBox(IDOK, Res(IDS_PERSONALIZATION_FAILED));
             lists::ListCommandContext context{*view, *doc, commands, 1207};
             lists::ListCommandHandlers().at(1207)(context);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        c.run();
        script.CheckDone();
        std::string listing;
        ASSERT_EQ(Tool({"--list-objects"}, &listing), 0);
        EXPECT_EQ(Count(listing, "Private Key Object"), 2u) << listing;
        EXPECT_EQ(Count(listing, "Certificate Object"), 2u) << listing;
    }
    EXPECT_EQ(server->gw->Calls("CreateAccountCert"), 0);
    lists::ClearListCommandHandlers();
}
