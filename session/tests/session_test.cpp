// Sessions end to end against the demo server: open with each login
// method, the calls the server sees, reconnects, dictionaries and the close.
#include "SessionFixture.h"

#include "remote/BrixStats.h"
#include "session/Caches.h"
#include "session/SessionOptions.h"
#include "remote_gateway/CatalogueGateway.h"
#include "resources/string_ids.h"
#include "core/Format.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "kyp/mem.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <filesystem>
#include <future>

using namespace sessiontest;

namespace {

// Fixture for the session tests. From construction to destruction the PIN and password questions
// go to `prompts`, a queue of answers each test fills before the step that asks. Smart card access
// and options are replaced by the tests that need them, and TearDown takes both replacements away
// again.
class Session : public ServerTest {
protected:
    // Install hands back the prompts that were in place before, and the destructor needs them to
    // restore the seam. Without that, the seam would go on pointing at a destroyed member.
    Session() : previousPrompts(Seam<ISessionPrompts>::Install(&prompts)) {}
    ~Session() override { Seam<ISessionPrompts>::Install(previousPrompts); }
    // Runs after the test body and before the destructor, so a fake reader list or a PIN cache
    // rule set by one test does not reach the next.
    void TearDown() override
    {
        SetSessionPcScApi(nullptr);
        SetSessionOptions(nullptr);
    }
    // A profile logging in with the token, in the one reader there is.
    void TokenProfile()
    {
        // The same string goes into the fake reader list and into the profile, because the login
        // looks for its token by the reader's name. An empty description stops the helper before a
        // profile is written.
        const std::string reader = TokenSlotDescription();
        ASSERT_FALSE(reader.empty());
        SetSessionPcScApi(std::make_shared<FakePcSc>(std::vector<std::string>{reader}));
        WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_PKCS11, nullptr, reader);
    }
    // A profile with both the token and the PKCS#12 file, configured with
    // the login method given.
    void TokenAndP12Profile(uint32_t method)
    {
        // TokenProfile must run first: it writes the profile with the token login as its method,
        // and the LoginMethod written below replaces that value.
        TokenProfile();
        ProfileKey reg("demo");
        reg.WriteDword(u"BRIX", u"LoginMethod", method);
        reg.WriteDword(u"P12", u"P12Enabled", 1);
        reg.WriteString(u"P12", u"P12File", Q(Pki().p12));
    }

    // The operator's token PINs are cached by the rule given.
    static void CacheUserPins(int mode, int value)
    {
        // Mode 0 keeps no PIN, mode 1 keeps it for `value` seconds, and mode 2 lets it be taken
        // from the cache `value` times after it was typed.
        auto options = std::make_shared<CRovOption>();
        options->SetUserCache(mode);
        options->SetUserCacheValue(value);
        SetSessionOptions(options);
    }

    // Declared before previousPrompts because members are built in this order: the initializer of
    // previousPrompts installs the address of this object, which must exist by then.
    DialogPrompts prompts;  // answered in the PIN and password dialogs
    ISessionPrompts* previousPrompts;
};

// The dictionary calls in loading order, as the server names them.
const std::vector<std::string> kDictionaryCalls = {
    "StatusList",       "PrivList",         "PrivList",           "PrivList",        "CaTypesList",
    "ProfTypesList",    "ProfFormatsList",  "AccountTypesList",   "HoldCodeList",    "CrlPublishTypeList",
    "CrlReasonList",    "RevReasonList",    "CrlModeList",        "CrlSortList",     "TokenObjectType",
    "TokenObjectClass", "TokenHandle",      "DocFormatList",      "DocTypeList",     "RATypesList",
    "CertPublishList",  "TokenDistList",    "TokenApiList",       "TokenMifareTypeList", "TokenPrinterTypeList",
    "TokenTypeList",    "TokenGenTypeList", "CaSerialTypesList",  "CaseTypeList",    "CrlGenTypeList",
    "PubModeTypeList",  "PubTypeList",      "ClientAttrTypeList", "ClientProfileTypeList", "TokenRequestTypesList"};

// Keeps the order and the repeats of the events. A call made twice or out of turn therefore still
// shows when the result is compared with an expected list.
std::vector<std::string> Only(const std::vector<std::string>& events, const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (std::find(names.begin(), names.end(), e) != names.end())
            out.push_back(e);
    return out;
}

} // namespace

// Runs the three login methods one after another against the same server, so each round has to
// clean up what the one before left. The checks after the open are the same for all three, since
// the method must not change who the operator is.
TEST_F(Session, EachLoginMethodOpensTheSessionAndTheCloseEndsItInOrder)
{
    struct Case {
        const char* what;
        int method;
    };
    for (const Case& c : {Case{"files", BRIXAPI_LOGIN_FILES}, Case{"pkcs12", BRIXAPI_LOGIN_PKCS12},
                          Case{"token", BRIXAPI_LOGIN_PKCS11}}) {
        SCOPED_TRACE(c.what);
        // Clears what the previous round loaded and logged, so that the dictionary checks and the
        // order of the close speak of this round alone.
        ResetDictionaries();
        server->ClearLog();
        // Held outside the branch so that the token lives until the end of the round, past the
        // document that is logged in with it.
        std::unique_ptr<testpki::TokenCopy> token;
        if (c.method == BRIXAPI_LOGIN_PKCS11) {
            token = std::make_unique<testpki::TokenCopy>(Pki());
            const std::string reader = TokenSlotDescription();
            ASSERT_FALSE(reader.empty());
            // The wanted reader is second in the list, so a login that simply took the first
            // reader would fail here.
            SetSessionPcScApi(std::make_shared<FakePcSc>(std::vector<std::string>{"Other reader", reader}));
            WriteProfile("demo", server->gw->Port(), c.method, nullptr, reader);
            // Account and terminal contexts each ask (no PIN cache by default).
            prompts.Answer(1, Pki().user_pin);
            prompts.Answer(1, Pki().user_pin);
        } else {
            WriteProfile("demo", server->gw->Port(), c.method);
            // The PKCS#12 login asks for one password, while the token login above asks for a PIN
            // twice. Logging in with key files asks nothing, so no answer is queued for it.
            if (c.method == BRIXAPI_LOGIN_PKCS12)
                prompts.Answer(1, Pki().p12_password);
        }
        gui_test::Script script;
        {
            // The scope ends the document's life before the server's log is read for the close.
            auto doc = Open("demo");
            EXPECT_EQ(doc->GetAccountType(), 7);
            EXPECT_EQ(doc->GetRole(), 7);
            EXPECT_EQ(doc->GetOperID(), 4);
            EXPECT_EQ(doc->GetOperName(), QStringLiteral("Olga Operator"));
            EXPECT_TRUE(doc->GetOperatorCert().IsSet());
            EXPECT_TRUE(doc->GetOperatorKey().IsSet());
            EXPECT_TRUE(doc->HasPrivilege(53));
            EXPECT_FALSE(doc->HasPrivilege(61));
            EXPECT_EQ(doc->GetOperListKind(), 0x2005);
            EXPECT_TRUE(doc->Dictionaries().AllLoaded());
            EXPECT_EQ(doc->Dictionaries().status.GetName(12), QStringLiteral("Aktywne"));
            EXPECT_EQ(server->gw->Sessions(), 1);
            // The method used is remembered in the profile.
            EXPECT_EQ(ProfileKey("demo").ReadDword(u"BRIX", u"LastLoginMethod", 0), uint32_t(c.method));
            doc->OnCloseDocument();
            // Cleared after OnCloseDocument but before the document is destroyed, so the three
            // events expected below are those logged while the scope is left.
            server->ClearLog();
        }
        // The server notices the closed connection on its own thread.
        server->WaitFor([&] { return Find(server->Events(), "closed") >= 0; });
        const std::vector<std::string> close = Only(server->Events(), {"CloseSession", "LogoutUser", "closed"});
        EXPECT_EQ(close, (std::vector<std::string>{"CloseSession", "LogoutUser", "closed"}))
            << testing::PrintToString(server->Events());
        EXPECT_EQ(server->gw->Users(), 0);
        EXPECT_EQ(main.closed > 0, true);
    }
}

// Compares positions in the server's log: the session is opened, then the identifiers are asked
// for, then the dictionaries are loaded. The comparison is with the complete list, so a missing,
// extra or swapped dictionary call fails it, and the three PrivList calls in a row must all be
// there.
TEST_F(Session, TheServerSeesTheLoginTheSessionAndTheDictionariesInOrder)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    gui_test::Script script;
    auto doc = Open("demo");
    const std::vector<std::string> events = server->Events();
    const int open = Find(events, "OpenSession");
    const int ids = Find(events, "GetConnectionID");
    ASSERT_GE(open, 0);
    EXPECT_GT(ids, open);
    std::vector<std::string> dictionaries;
    // Collecting starts at the identifier call, so a dictionary loaded too early would be missing
    // from the result. If that call was not found, the -1 becomes a huge index, the loop does not
    // run and the comparison fails.
    for (size_t i = static_cast<size_t>(ids); i < events.size(); ++i)
        if (std::find(kDictionaryCalls.begin(), kDictionaryCalls.end(), events[i]) != kDictionaryCalls.end())
            dictionaries.push_back(events[i]);
    EXPECT_EQ(dictionaries, kDictionaryCalls);
    // Statistics know the server of the profile.
    EXPECT_EQ(GetBrixCallStats().serverPort, server->gw->Port());
    EXPECT_EQ(GetBrixCallStats().profileName, QStringLiteral("demo"));
}

// CloseConnection drops the link but leaves the document open. The next accessor is expected to
// connect, log in and open a session by itself, without a message to the operator.
TEST_F(Session, ADroppedLinkIsConnectedAgainByTheNextAccessor)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    gui_test::Script script;
    auto doc = Open("demo");
    const uint32_t before = doc->GetSessionContext();
    ASSERT_TRUE(doc->CloseConnection());
    EXPECT_EQ(doc->GetConnectionState(), 0);
    // This one call does the reconnect and returns the handles of the new link, which is why the
    // state goes from 0 to 1 across it. Handles taken before the drop belong to the old link.
    const BrixHandles h = doc->GetHandles();
    EXPECT_EQ(doc->GetConnectionState(), 1);
    EXPECT_NE(h.sessionContext, 0u);
    // One connection from the open and one from the reconnect.
    EXPECT_EQ(server->gw->Connections(), 2);
    // The new session works.
    CDynBuff list;
    EXPECT_EQ(brix_StatusList(h.connection, h.userContext, h.sessionContext,
                              reinterpret_cast<char16_t**>(list.GetDataRef())),
              0);
    (void)before;
}

// The reconnect succeeds technically, but the server then reports other identifiers than the
// session was opened with. The document must refuse to go on under them, so the accessor throws
// instead of returning a connection.
TEST_F(Session, AnotherOperatorAfterTheReconnectEndsTheSession)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    gui_test::Script script;
    auto doc = Open("demo");
    ASSERT_TRUE(doc->CloseConnection());
    // The profile now names another operator's credentials.
    const gateway_demo::Credential& other = server->Cred("raoperator");
    // Editing the document's own configuration is enough, because the reconnect logs in from it
    // and not from a freshly read profile.
    brixapi_conf_t* conf = doc->GetConf();
    // The configuration owns these strings, so the old ones are released before they are replaced,
    // and the new ones come from the matching kyp_rel allocator so that the configuration can free
    // them later.
    kyp_rel_free(conf->account.key_id);
    kyp_rel_free(conf->account.cert_id);
    conf->account.key_id = kyp_rel_strdup(other.key.c_str());
    conf->account.cert_id = kyp_rel_strdup(other.cert.c_str());
    // Scripted ahead of the call, since the box is shown and answered while GetConnection is still
    // running.
    script.MessageBox(IDOK, GetResString(IDS_CONNECTION_IDS_CHANGED));
    EXPECT_THROW(doc->GetConnection(), RovSecurityException);
    // Nothing stays logged in under the other identity.
    EXPECT_EQ(server->gw->Users(), 0);
}

// Pins down how often the operator is bothered while the server is away. The number of message
// boxes per call shows the number of attempts: one "failed" box for each attempt, then a final
// "retry" box.
TEST_F(Session, AReconnectThatKeepsFailingTriesTwiceThenOnceUntilAListIsShown)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    gui_test::Script script;
    auto doc = Open("demo");
    const int port = server->gw->Port();
    // Stopped before the link is dropped, so that no attempt below can find a server.
    server->gw->Stop();
    ASSERT_TRUE(doc->CloseConnection());
    const QString failed = GetResString(IDS_RECONNECT_FAILED);
    const QString retry = GetResString(IDS_RECONNECT_RETRY_FAILED);
    // First call after the drop: two attempts and the closing message, three boxes. GetConnection
    // then returns without throwing, unlike after a change of identity.
    script.MessageBox(IDOK, failed).MessageBox(IDOK, failed).MessageBox(IDOK, retry);
    doc->GetConnection();
    // The attempts were used up by the call before, so this one tries once: one failure and the
    // closing message.
    script.MessageBox(IDOK, failed).MessageBox(IDOK, retry);
    doc->GetConnection();
    // Showing another list lets the next call try twice again (and back to
    // the first one, which the operator's next session starts with).
    EXPECT_EQ(doc->ShowOperList(0x2000), 1);
    EXPECT_EQ(doc->ShowOperList(0x2005), 1);
    // With a list shown in between, the count is back at two attempts. Over the three calls that
    // makes 3 + 2 + 3 = 8 boxes, and Verify below checks that the script was used up.
    script.MessageBox(IDOK, failed).MessageBox(IDOK, failed).MessageBox(IDOK, retry);
    doc->GetConnection();
    script.Verify();
    (void)port;
}

// One dictionary the server refuses must not stop the session or the other dictionaries. Three
// sessions run in turn: the refusal with its message, the refusal silenced, and the load that
// succeeds once the server answers.
TEST_F(Session, AFailedDictionaryIsEmptyShowsOneMessageAndLoadsOnTheNextSession)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    server->gw->On("CaTypesList", [](const gateway::Call&) { return gateway::Reply{gateway::kInvalidInput, {}}; });
    {
        gui_test::Script script;
        // No text is given, so the test asks for one box whatever it says; a second box would find
        // nothing scripted.
        script.MessageBox(IDOK);
        auto doc = Open("demo");
        EXPECT_FALSE(doc->Dictionaries().caTypes.IsLoaded());
        // Looking up a name in a dictionary that did not load gives a null-length string and no
        // error, so callers can ask without checking first.
        EXPECT_EQ(doc->Dictionaries().caTypes.GetName(1), QString());
        EXPECT_TRUE(doc->Dictionaries().profTypes.IsLoaded());
        EXPECT_TRUE(doc->Dictionaries().status.IsLoaded());
        doc->OnCloseDocument();
    }
    {
        // Silenced: the same failure shows nothing.
        gui_test::Script script;
        // Silence covers just the open and is lifted right after it, because the setting is global
        // and would otherwise hide the messages of later steps.
        SetBrixSilent(true);
        auto doc = Open("demo");
        SetBrixSilent(false);
        EXPECT_FALSE(doc->Dictionaries().caTypes.IsLoaded());
        doc->OnCloseDocument();
    }
    server->gw->On("CaTypesList", [](const gateway::Call&) {
        // One record: the identifier 1, the separator 0x1F, then the name. It replaces the
        // refusing handler, and because the failed load was not remembered as done, the next
        // session asks again.
        return gateway::Reply{0, {gateway::Value::WString("1\x1F" "Główny")}};
    });
    gui_test::Script script;
    auto doc = Open("demo");
    EXPECT_EQ(doc->Dictionaries().caTypes.GetName(1), QStringLiteral("Główny"));
}

// Opens two documents at once, each on its own server, whose data differs in one status name and
// one policy name. Equal identifiers must then give different names, which a dictionary or cache
// shared by identifier alone could not do.
TEST_F(Session, SessionsToTwoServersKeepTheirDictionariesApart)
{
    const std::string other = scratch("other.txt");
    {
        // The data set names files of its folder.
        const std::filesystem::path data = std::filesystem::path(gateway_demo::DefaultDataFile()).parent_path();
        // The folders are copied next to the new data file, so that the relative names in it still
        // lead to their files.
        for (const auto& entry : std::filesystem::directory_iterator(data))
            if (entry.is_directory())
                std::filesystem::copy(entry.path(), scratch(entry.path().filename().string()),
                                      std::filesystem::copy_options::recursive);
        std::ifstream in(gateway_demo::DefaultDataFile());
        // Both streams close at the end of this block, which writes the file out before the second
        // server reads it.
        std::ofstream out(other);
        std::string line;
        while (std::getline(in, line)) {
            // The whole line has to match, with its two leading spaces. Were the data set to
            // change here, nothing would be replaced and the check for "Czynne" below would fail.
            if (line == "  12 | Aktywne | Konto aktywne")
                line = "  12 | Czynne | Konto czynne";
            const size_t policy = line.find("name=Certyfikaty osobiste");
            // 25 is the length of "name=Certyfikaty osobiste": 5 + 11 + 1 + 8. What stands before
            // and after it on the line is kept.
            if (policy != std::string::npos)
                line.replace(policy, 25, "name=Inne certyfikaty");
            out << line << '\n';
        }
    }
    Server second(scratch("b.db"), other);
    WriteProfile("first", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    WriteProfile("second", second.gw->Port(), BRIXAPI_LOGIN_FILES);
    gui_test::Script script;
    // Declared ahead of the second document, which keeps its address, so that it is destroyed
    // after that document.
    FakeFrame otherFrame;
    auto a = Open("first");
    auto b = std::make_unique<CRovDoc>(&main);
    b->SetChildFrame(&otherFrame);
    ASSERT_TRUE(b->OnOpenDocument("second"));
    // Read after the second session has loaded, so this also shows that the later load did not
    // overwrite the names of the first.
    EXPECT_EQ(a->Dictionaries().status.GetName(12), QStringLiteral("Aktywne"));
    EXPECT_EQ(b->Dictionaries().status.GetName(12), QStringLiteral("Czynne"));
    // The caches too: the same identifier names another object there.
    const auto pa = a->Caches().certPolicy.Get(*a, 1);
    const auto pb = b->Caches().certPolicy.Get(*b, 1);
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(QString::fromUtf16(pa->GetName()), QStringLiteral("Certyfikaty osobiste"));
    EXPECT_EQ(QString::fromUtf16(pb->GetName()), QStringLiteral("Inne certyfikaty"));
    // The second server was asked for its own list; the names loaded from the first were not taken
    // as good enough.
    EXPECT_GE(Find(second.Events(), "StatusList"), 0);
}

// Three kinds of failure: a profile that cannot be turned into a login, a server that cannot be
// reached, and a CA file that cannot be read. Each has its own message, and in each the open
// returns false.
TEST_F(Session, AProfileWithBadValuesGivesTheMessageAndNoConnection)
{
    struct Case {
        const char* what;
        // Gets a complete, working profile and damages it. An empty key name in DeleteKey removes
        // the whole profile.
        std::function<void(CRegistry&)> spoil;
    };
    const Case cases[] = {
        {"no profile", [](CRegistry& r) { r.DeleteKey(u""); }},
        {"missing PKCS#12 file", [](CRegistry& r) {
             r.WriteDword(u"BRIX", u"LoginMethod", 3);
             r.WriteDword(u"P12", u"P12Enabled", 1);
             r.WriteString(u"P12", u"P12File", QStringLiteral("/nonexistent/file.p12"));
         }},
        {"token without reader", [](CRegistry& r) {
             r.WriteDword(u"BRIX", u"LoginMethod", 1);
             r.WriteDword(u"HSM", u"HsmEnabled", 1);
             r.WriteString(u"HSM", u"AccountPkcs11", Q(Pki().module));
             r.WriteString(u"HSM", u"AccountReader", QStringLiteral("No such reader"));
         }},
    };
    // The one reader on offer has another name than the profile of the last case asks for, so the
    // lookup by name finds nothing.
    SetSessionPcScApi(std::make_shared<FakePcSc>(std::vector<std::string>{"Reader"}));
    testpki::TokenCopy token(Pki());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteProfile("bad", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        ProfileKey reg("bad");
        c.spoil(reg);
        gui_test::Script script;
        script.MessageBox(IDOK, GetResString(IDS_INIT_CONNECTION_FAILED));
        auto doc = NewDoc();
        EXPECT_FALSE(doc->OnOpenDocument("bad"));
        script.Verify();
        // The profile is refused before the server is contacted at all, so no connection may be
        // counted.
        EXPECT_EQ(server->gw->Connections(), 0);
    }
    // A wrong port connects nowhere: the connection message, no session.
    WriteProfile("bad", 1, BRIXAPI_LOGIN_FILES);
    gui_test::Script script;
    // Only the address and port are given, as this is the part of the message that tells the
    // operator which server did not answer.
    script.MessageBox(IDOK, QStringLiteral("127.0.0.1:1"));
    auto doc = NewDoc();
    EXPECT_FALSE(doc->OnOpenDocument("bad"));
    script.Verify();

    // A missing CA certificate file: its own message with the library's
    // code, before any connection.
    WriteProfile("bad", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    ProfileKey("bad").WriteString(u"CA", u"File", QStringLiteral("/nonexistent/ca.pem"));
    // The code behind "0x" depends on the library, so section cuts the message there and the text
    // before it is what the test expects.
    script.MessageBox(IDOK, GetResString(IDS_INFRA_CERT_FAILED).section(QStringLiteral("0x"), 0, 0));
    doc = NewDoc();
    EXPECT_FALSE(doc->OnOpenDocument("bad"));
    script.Verify();
    EXPECT_EQ(server->gw->Connections(), 0);
}

// Proves that loading does not block the window thread. The server holds back one dictionary until
// a timer on that thread has run, so Open can finish properly only if events are handled while it
// waits.
TEST_F(Session, TheWindowThreadKeepsHandlingEventsWhileTheDictionariesLoad)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    std::promise<void> released;
    // A shared future can be copied, which the handler needs because it captures the gate by
    // value; a plain future can only be moved.
    std::shared_future<void> gate = released.get_future().share();
    gateway::Handler previous;
    server->gw->On("ProfTypesList", [gate](const gateway::Call&) {
        // Answered only once the window thread has run its timer.
        if (gate.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return gateway::Reply{gateway::kInvalidInput, {}};
        return gateway::Reply{0, {gateway::Value::WString("1\x1FX509")}};
    });
    bool ran = false;
    // A timer of 0 ms fires when the thread next handles events, not at once. Nothing before Open
    // does that, so `ran` can become true only during the open.
    QTimer::singleShot(0, [&] {
        ran = true;
        released.set_value();
    });
    gui_test::Script script;
    auto doc = Open("demo");
    EXPECT_TRUE(ran);
    EXPECT_EQ(doc->Dictionaries().profTypes.GetName(1), QStringLiteral("X509"));
}

TEST_F(Session, TheLoginMethodIsChosenWithoutAskingWhenOnlyOneIsEnabled)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_PKCS12);
    ProfileKey reg("demo");
    // Written over the method the profile was made with. Only PKCS#12 is enabled in it, so the
    // choice is made without a dialog, and none is scripted.
    reg.WriteDword(u"BRIX", u"LoginMethod", BRIX_LOGIN_CHOOSE);
    prompts.Answer(1, Pki().p12_password);
    gui_test::Script script;
    auto doc = Open("demo");
    EXPECT_EQ(doc->GetConf()->login_method_used, BRIXAPI_LOGIN_PKCS12);
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"p12"});
    // The password prompt offers another login method.
    EXPECT_EQ(prompts.offered, std::vector<bool>{true});
}

TEST_F(Session, TheLoginMethodDialogOffersOnlyWhatIsEnabledAndItsChoiceLogsIn)
{
    testpki::TokenCopy token(Pki());
    TokenAndP12Profile(BRIX_LOGIN_CHOOSE);
    ProfileKey("demo").WriteDword(u"HSM", u"HsmEnabled", 2);  // enabled, but not exactly 1
    prompts.Answer(1, Pki().p12_password);
    gui_test::Script script;
    // Starts as true so that the check below also fails if the dialog was never shown.
    bool tokenEnabled = true;
    // The function runs while the dialog is open. The click ends the dialog, and its result is
    // handed back as the answer of the scripted run.
    script.Dialog(QStringLiteral("CDlgLoginMethod"), [&](QDialog& dlg) {
        tokenEnabled = dlg.findChild<QPushButton*>(QStringLiteral("tokenButton"))->isEnabled();
        dlg.findChild<QPushButton*>(QStringLiteral("p12Button"))->click();
        return dlg.result();
    });
    auto doc = Open("demo");
    EXPECT_FALSE(tokenEnabled);
    EXPECT_EQ(doc->GetConf()->login_method_used, BRIXAPI_LOGIN_PKCS12);
    EXPECT_EQ(ProfileKey("demo").ReadDword(u"BRIX", u"LastLoginMethod", 0), uint32_t(BRIXAPI_LOGIN_PKCS12));
}

TEST_F(Session, CancellingThePasswordPromptShowsOnlyTheCancelMessage)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_PKCS12);
    // The first argument is the result of the prompt: 1 accepts the text given, 2 cancels, and 10
    // asks for another login method.
    prompts.Answer(2);
    gui_test::Script script;
    script.MessageBox(IDOK, GetResString(IDS_CONNECT_CANCELLED));
    auto doc = NewDoc();
    EXPECT_FALSE(doc->OnOpenDocument("demo"));
    EXPECT_EQ(server->gw->Users(), 0);
}

// Saving the last login method of a machine profile first copies the profile to the user's key,
// and the value is written only if that copy worked. Otherwise the user would be left with a key
// holding nothing but a login method.
TEST_F(Session, AMachineProfileWhoseCopyFailsLeavesTheUsersKeyAlone)
{
    // The profile is named as a machine profile, but the machine's root has
    // no such key: the copy fails, and the user's key gets nothing.
    SetMachineProfile(true);
    // Both saves report success though neither stores anything: the first has no configuration to
    // take a method from, the second has no profile to copy. A failed copy also leaves the machine
    // setting on, as checked below.
    EXPECT_TRUE(SaveLastLoginMethod(QStringLiteral("gone"), nullptr, nullptr));
    brixapi_conf_t conf{};
    conf.last_login_method = BRIXAPI_LOGIN_PKCS12;
    EXPECT_TRUE(SaveLastLoginMethod(QStringLiteral("gone"), &conf, nullptr));
    EXPECT_TRUE(IsMachineProfile());
    EXPECT_EQ(ProfileKey("gone").ReadDword(u"BRIX", u"LastLoginMethod", 0), 0u);

    // A machine profile that exists is copied whole, and read from the user's key from now on.
    CRegistry machine;
    machine.SetRoot(win::HKEY_LOCAL_MACHINE);
    machine.SetBasePath(ProfileKeyPath(QStringLiteral("shared")));
    machine.WriteString(u"BRIX", u"Host", QStringLiteral("ca.example"));
    // The copy brings over Host, which was written only under the machine's root, then adds the
    // login method and switches the machine setting off.
    EXPECT_TRUE(SaveLastLoginMethod(QStringLiteral("shared"), &conf, nullptr));
    EXPECT_FALSE(IsMachineProfile());
    ProfileKey copied("shared");
    EXPECT_EQ(copied.ReadString(u"BRIX", u"Host"), QStringLiteral("ca.example"));
    EXPECT_EQ(copied.ReadDword(u"BRIX", u"LastLoginMethod", 0), uint32_t(BRIXAPI_LOGIN_PKCS12));
    // The setting is global, so it is put back for the tests that follow.
    SetMachineProfile(false);
}

TEST_F(Session, TheDefaultProfileIsTheNamedOneOrTheFirst)
{
    CRegistry settings;
    settings.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings"));
    // Removes the profiles and the default name that earlier tests may have left, so that the
    // first lookup has nothing to find and must come back empty.
    settings.DeleteKey(u"Configuration");
    settings.DeleteValue(u"", u"DefaultConfiguration");
    EXPECT_FALSE(GetDefaultConfiguration(false));
    // The port is of no matter here, since the profiles only have to exist and no connection is
    // made.
    WriteProfile("alpha", 1, BRIXAPI_LOGIN_FILES);
    WriteProfile("beta", 1, BRIXAPI_LOGIN_FILES);
    settings.WriteString(u"", u"DefaultConfiguration", QStringLiteral("beta"));
    EXPECT_EQ(GetDefaultConfiguration(false), QStringLiteral("beta"));
    settings.WriteString(u"", u"DefaultConfiguration", QStringLiteral("removed"));
    // The name stored points to no profile, so the lookup falls back to one that exists. Which of
    // the two comes first is not fixed, so either is accepted.
    const std::optional<QString> first = GetDefaultConfiguration(false);
    ASSERT_TRUE(first);
    EXPECT_TRUE(*first == QStringLiteral("alpha") || *first == QStringLiteral("beta"));
}

// Follows the link through three states: up after the open, down after the drop, and up again
// after the reconnect. The monitor polls on its own, but its news must reach the frame on the
// window thread.
TEST_F(Session, TheMonitorTellsTheWindowOfADroppedLinkOnTheWindowThread)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    gui_test::Script script;
    auto doc = NewDoc();
    // The period has to be set before the open, which is why the document is not made with Open.
    // With 5 ms between looks each change is noticed quickly.
    doc->SetMonitorPeriodMs(5);
    ASSERT_TRUE(doc->OnOpenDocument("demo"));
    // The window thread handles its events until the monitor's word came.
    auto waitFor = [&](bool state) {
        // qWaitFor handles events while it waits, without which news passed to the window thread
        // would not arrive. Only the latest state counts, and after 10 seconds the wait gives up
        // with false.
        return QTest::qWaitFor([&] { return !frame.connected.empty() && frame.connected.back() == state; }, 10000);
    };
    EXPECT_TRUE(waitFor(true));
    ASSERT_TRUE(doc->CloseConnection());
    EXPECT_TRUE(waitFor(false));
    doc->GetConnection();
    EXPECT_TRUE(waitFor(true));
    EXPECT_FALSE(frame.offWindowThread);
    doc->OnCloseDocument();
}

// Guards against a deadlock: the worker holds the link and needs the window thread to show its
// message, while the window thread waits for that same link. It works only if the waiting thread
// goes on handling events.
TEST_F(Session, TheWindowThreadWaitingForTheLinkStillShowsTheMessagesOfTheWorkerThatHoldsIt)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    gui_test::Script script;
    auto doc = Open("demo");
    server->gw->Stop();
    ASSERT_TRUE(doc->CloseConnection());
    // Message boxes are shown on the window thread, as the real ones are.
    struct OnWindowThread : IMessageBox {
        int Show(const QString& text, uint32_t type) override
        {
            // Set before the work is handed over, because the window thread spins on this flag
            // without handling events. Set afterwards, it would stay false and neither thread
            // would get on.
            asked = true;
            int answer = 0;
            RunOnGuiThread([&] { answer = inner->Show(text, type); });
            return answer;
        }
        IMessageBox* inner = nullptr;
        std::atomic<bool> asked{false};
    } relay;
    // Install returns the scripted box, which the relay then calls for the answers. This is done
    // before the worker starts, so no message can meet a null `inner`.
    relay.inner = Seam<IMessageBox>::Install(&relay);
    const QString failed = GetResString(IDS_RECONNECT_FAILED);
    const QString retry = GetResString(IDS_RECONNECT_RETRY_FAILED);
    // The worker's call uses two attempts and the closing message, three boxes. The window
    // thread's own call then gets one attempt and the closing message, two more.
    script.MessageBox(IDOK, failed).MessageBox(IDOK, failed).MessageBox(IDOK, retry);
    script.MessageBox(IDOK, failed).MessageBox(IDOK, retry);
    // A worker reconnects and waits for its first message while the window
    // thread asks for the link too.
    std::thread worker([&] { doc->GetConnection(); });
    // Yields without handling events, so the worker's first box stays unanswered and the worker
    // still holds the link when GetHandles is called.
    while (!relay.asked)
        std::this_thread::yield();
    doc->GetHandles();
    // Joined before the relay is uninstalled, as the worker shows its messages through that local
    // object.
    worker.join();
    Seam<IMessageBox>::Install(relay.inner);
    script.Verify();
}

TEST_F(Session, AReconnectCountsAsAConnectionAndStartsTheSessionCountersAgain)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    gui_test::Script script;
    auto doc = Open("demo");
    // Fetches the handles anew on each call, so the first call after the drop makes the reconnect
    // itself.
    auto statusList = [&] {
        const BrixHandles h = doc->GetHandles();
        CDynBuff list;
        return brix_StatusList(h.connection, h.userContext, h.sessionContext,
                               reinterpret_cast<char16_t**>(list.GetDataRef()));
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(statusList(), 0);
    const BrixCallStats before = GetBrixCallStats();
    ASSERT_TRUE(doc->CloseConnection());
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(statusList(), 0);
    const BrixCallStats after = GetBrixCallStats();
    EXPECT_EQ(after.connections, before.connections + 1);
    // Since the reconnect: its identifier call and the two lists.
    EXPECT_EQ(after.calls, 3);
    EXPECT_EQ(after.successes, 3);
    // The running total takes over the calls of the ended session. With 100 in the total and 40 in
    // the session, the reconnect gives 140 and 0, and the three calls since make the sum 143.
    EXPECT_EQ(after.totalCalls + after.calls, before.totalCalls + before.calls + 3);
    EXPECT_GE(after.connectTime, before.connectTime);
}

namespace {

// Identifier words in network order, as GetConnectionID sends them.
std::string IdWords(std::initializer_list<int32_t> words)
{
    std::string out;
    for (int32_t w : words)
        for (int i = 3; i >= 0; --i)
            out.push_back(static_cast<char>(static_cast<uint32_t>(w) >> (8 * i)));
    return out;
}

} // namespace

// Six words, 24 bytes, are required. Eight words add the two server values, and nine put `extra`
// in front of them, so the seventh word is serverA in a record of 32 bytes and `extra` in one of
// 36.
TEST(ConnectionIdentifiers, TheOptionalWordsFollowTheRecordsLength)
{
    // The first record is cut to 23 bytes, one short of the minimum, and must not be read at all.
    // Words that a shorter record lacks come out as 0.
    const struct {
        std::string record;
        bool read;
        int32_t extra, serverA, serverB;
    } cases[] = {
        {IdWords({4, 7, 5, 2, 1, 3}).substr(0, 23), false, 0, 0, 0},
        {IdWords({4, 7, 5, 2, 1, 3}), true, 0, 0, 0},
        {IdWords({4, 7, 5, 2, 1, 3, 60, 70}), true, 0, 60, 70},
        {IdWords({4, 7, 5, 2, 1, 3, 50, 60, 70}), true, 50, 60, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.size());
        const std::optional<ConnectionIds> ids = ConnectionIds::Read(c.record.data(), int(c.record.size()));
        ASSERT_EQ(ids.has_value(), c.read);
        if (!ids)
            continue;
        EXPECT_EQ(ids->operatorId, 4);
        EXPECT_EQ(ids->operatorType, 7);
        EXPECT_EQ(ids->terminalId, 5);
        EXPECT_EQ(ids->terminalType, 2);
        EXPECT_EQ(ids->vspaceId, 1);
        EXPECT_EQ(ids->raId, 3);
        EXPECT_EQ(ids->extra, c.extra);
        EXPECT_EQ(ids->serverA, c.serverA);
        EXPECT_EQ(ids->serverB, c.serverB);
    }
}

// The login itself has succeeded by the time the identifiers arrive, so refusing them must also
// log the operator out. No frame is shown and the role stays 0.
TEST_F(Session, ARefusedAccountTypeOrShortIdentifiersEndTheOpenAndLeaveNobodyLoggedIn)
{
    const struct {
        const char* what;
        std::string record;
        uint32_t message;
    } cases[] = {
        {"account type 9", IdWords({4, 9, 5, 2, 1, 1}), IDS_WRONG_ACCOUNT_TYPE},
        {"account type 0", IdWords({4, 0, 5, 2, 1, 1}), IDS_WRONG_ACCOUNT_TYPE},
        {"20 bytes", IdWords({4, 7, 5, 2, 1}), IDS_CONNECTION_IDS_FAILED},
    };
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied into the handler, because the server keeps it and calls it later, outside this
        // expression. The short record has five words, 20 bytes, against the 24 that are needed.
        const std::string record = c.record;
        remote_gateway::On<brixfn::GetConnectionID>(*server->gw, [record](const gateway::Call&) {
            remote_gateway::Reply<brixfn::GetConnectionID> r;
            std::get<0>(r.outputs) = record;
            return r;
        });
        gui_test::Script script;
        script.MessageBox(IDOK, GetResString(c.message), MB_OK | MB_ICONERROR);
        auto doc = NewDoc();
        EXPECT_FALSE(doc->OnOpenDocument("demo"));
        script.Verify();
        EXPECT_EQ(doc->GetRole(), 0);
        EXPECT_TRUE(frame.shown.empty());
        // Waited for, since the server may notice the end of the login only after the open has
        // returned.
        EXPECT_TRUE(server->WaitFor([&] { return server->gw->Users() == 0; }));
    }
}

// The operator sees the message about the PIN and not the general connection message on top of it,
// and no session is opened.
TEST_F(Session, AWrongPinShowsOnlyItsOwnMessage)
{
    testpki::TokenCopy token(Pki());
    TokenProfile();
    prompts.Answer(1, "0000");
    gui_test::Script script;
    script.MessageBox(IDOK, GetResString(IDS_WRONG_PIN), MB_OK);
    auto doc = NewDoc();
    EXPECT_FALSE(doc->OnOpenDocument("demo"));
    script.Verify();
    EXPECT_EQ(server->gw->Sessions(), 0);
}

TEST_F(Session, AnOlderServerIsRefusedWithItsVersionInTheConnectionMessage)
{
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    // 0x4FFFF is exactly one below 0x50000, the version asked for in the message, so this tests
    // the edge of the comparison.
    server->gw->Inject(gateway::Fault::OldVersion, {}, 0x4FFFF);
    gui_test::Script script;
    script.MessageBox(IDOK, FormatRes(IDS_WRONG_SERVER_VERSION, 0x4FFFFu, 0x50000u), MB_OK | MB_ICONERROR);
    auto doc = NewDoc();
    EXPECT_FALSE(doc->OnOpenDocument("demo"));
    script.Verify();
    // A login method is remembered only after a successful open, so the refused one leaves the
    // value unwritten.
    EXPECT_EQ(ProfileKey("demo").ReadDword(u"BRIX", u"LastLoginMethod", 0), 0u);
    EXPECT_EQ(server->gw->Users(), 0);
    // Refused before anything is asked of it.
    EXPECT_EQ(server->gw->Calls("LoginUserBegin"), 0);
    EXPECT_EQ(server->gw->Calls("OpenSession"), 0);
}

// Each record differs from the demo operator's in a single word, so every one of the six
// identifiers is shown to be compared on its own.
TEST_F(Session, AnyIdentifierChangedByTheReconnectEndsTheSession)
{
    // The demo operator: account 4 of type 7 at terminal 90 of type 9, space 1, point 1.
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"operator", IdWords({5, 7, 90, 9, 1, 1})},      {"account type", IdWords({4, 8, 90, 9, 1, 1})},
        {"terminal", IdWords({4, 7, 91, 9, 1, 1})},      {"terminal type", IdWords({4, 7, 90, 10, 1, 1})},
        {"space", IdWords({4, 7, 90, 9, 2, 1})},         {"point", IdWords({4, 7, 90, 9, 1, 2})},
    };
    WriteProfile("demo", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    const auto answer = [this](const std::string& record) {
        remote_gateway::On<brixfn::GetConnectionID>(*server->gw, [record](const gateway::Call&) {
            remote_gateway::Reply<brixfn::GetConnectionID> r;
            std::get<0>(r.outputs) = record;
            return r;
        });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back at the start of each round, because the round before left its changed record in
        // the server and the session would open with that.
        answer(IdWords({4, 7, 90, 9, 1, 1}));
        gui_test::Script script;
        auto doc = Open("demo");
        ASSERT_EQ(doc->GetTerminalID(), 90);
        ASSERT_TRUE(doc->CloseConnection());
        // Changed only while the link is down, so the open sees the original identifiers and the
        // reconnect sees the others.
        answer(c.record);
        script.MessageBox(IDOK, GetResString(IDS_CONNECTION_IDS_CHANGED));
        EXPECT_THROW(doc->GetConnection(), RovSecurityException);
        script.Verify();
        EXPECT_TRUE(server->WaitFor([&] { return server->gw->Users() == 0; }));
    }
}

// The open starts with the configured PKCS#12 method, and the answer 10 sends it to the choice
// dialog instead of ending it. It then goes on with the token, asking one PIN each for the account
// and the terminal, and remembers the token as the method used.
TEST_F(Session, AskingForAnotherMethodAtThePasswordPromptLeadsToTheLoginMethodDialog)
{
    testpki::TokenCopy token(Pki());
    TokenAndP12Profile(BRIXAPI_LOGIN_PKCS12);
    prompts.Answer(10);
    prompts.Answer(1, Pki().user_pin);
    prompts.Answer(1, Pki().user_pin);
    gui_test::Script script;
    script.Dialog(QStringLiteral("CDlgLoginMethod"), [](QDialog& dlg) {
        dlg.findChild<QPushButton*>(QStringLiteral("tokenButton"))->click();
        return dlg.result();
    });
    auto doc = Open("demo");
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"p12", "pin", "pin"}));
    EXPECT_EQ(doc->GetConf()->login_method_used, BRIXAPI_LOGIN_PKCS11);
    EXPECT_EQ(ProfileKey("demo").ReadDword(u"BRIX", u"LastLoginMethod", 0), uint32_t(BRIXAPI_LOGIN_PKCS11));
}

// The list last used is set to 0x2007 in every round, and the account may open it. Whether the
// session starts there or falls back to 0x2005 therefore depends on the point's flags alone.
TEST_F(Session, ARegistrationPointOperatorStartsWithRequestRegistrationOnlyWhenHisPointAllowsRequests)
{
    // Only the low eight bits decide: 0x01 & 0xFF is nonzero and gives 0x2007, while 0x100 & 0xFF
    // is 0 and gives 0x2005, though GetRaFlags still returns the full 0x100. When the call fails,
    // the flags it carried are ignored and stay 0.
    const struct {
        const char* what;
        uint32_t result;
        int32_t permitted;
        int flags, first;
    } cases[] = {
        {"requests allowed", 0, 0x01, 0x01, 0x2007},
        {"only flags above the low eight bits", 0, 0x100, 0x100, 0x2005},
        {"the point cannot be loaded", 1, 0x01, 0, 0x2005},
    };
    WriteProfile("ra", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("raoperator"));
    // The operator may open both lists.
    remote_gateway::On<brixfn::AccountPrivList>(*server->gw, [](const gateway::Call&, int32_t) {
        // The literal is split after \x1E because a hex escape takes in all hex digits that
        // follow, and the 5 of "50" would become part of it. The 2 is the number of records.
        return remote_gateway::Reply<brixfn::AccountPrivList>{0, {"48\x1FRejestracja\x1E" "50\x1FSubskrybenci", 2}};
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        remote_gateway::On<brixfn::GetRAByID>(*server->gw, [c](const gateway::Call&, int32_t) {
            remote_gateway::Reply<brixfn::GetRAByID> r;
            r.result = c.result;
            std::get<31>(r.outputs) = c.permitted;
            return r;
        });
        CRegistry last;
        last.SetRoot(win::HKEY_CURRENT_USER);
        last.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\CRovDoc"));
        // The value is named after the account type, 8 here, and is written anew in each round.
        ASSERT_TRUE(last.WriteDword(u"8", u"LastUserContext", 0x2007));
        gui_test::Script script;
        auto doc = Open("ra");
        EXPECT_EQ(doc->GetAccountType(), 8);
        EXPECT_EQ(doc->GetRaFlags(), c.flags);
        EXPECT_EQ(doc->GetOperListKind(), c.first);
        doc->OnCloseDocument();
    }
}

// With two cached uses allowed, the account's PIN is typed, the terminal takes the first use and
// the renewed login the second. The login after that finds the cache spent and asks again.
TEST_F(Session, OneTokenForBothCredentialsTakesTheCachedPinOnlyAsOftenAsTheCacheAllows)
{
    testpki::TokenCopy token(Pki());
    TokenProfile();
    CacheUserPins(2, 2);
    // Typed once for the account token; the terminal on the same token takes it.
    prompts.Answer(1, Pki().user_pin);
    gui_test::Script script;
    {
        auto doc = Open("demo");
        EXPECT_TRUE(doc->IsOneToken());
        EXPECT_EQ(prompts.asked, std::vector<std::string>{"pin"});
        pkcs11_t* account = doc->GetConnection()->account_p11;
        ASSERT_NE(account, nullptr);
        // Logging out and in on the token itself uses up the cache without a reconnect, which
        // would log in both the account and the terminal.
        pkcs11_logout(account);
        EXPECT_EQ(pkcs11_login(account), 0);  // the second use of the cached PIN
        EXPECT_EQ(prompts.asked.size(), 1u);
        pkcs11_logout(account);
        prompts.Answer(1, Pki().user_pin);
        EXPECT_EQ(pkcs11_login(account), 0);  // spent: asked again
        EXPECT_EQ(prompts.asked.size(), 2u);
        doc->OnCloseDocument();
    }
}

TEST_F(Session, TheTokenAsksForItsPinOnAReconnectOnceTheCacheRuleIsSpent)
{
    testpki::TokenCopy token(Pki());
    TokenProfile();
    // With three uses, the open types the PIN and the terminal takes one. The first reconnect
    // takes the other two, the second must ask and its terminal takes one, and the third takes two
    // again: no, yes, no. In the timed case a PIN that is exactly 600 seconds old no longer
    // counts.
    const struct {
        const char* what;
        int mode, value;
        int64_t laterBy;                   // seconds the clock moves on before each reconnect
        std::vector<bool> promptedAgain;   // per reconnect
    } cases[] = {
        {"never", 0, 0, 0, {true, true}},
        {"ten minutes", 1, 600, 0, {false, false}},
        {"ten minutes gone", 1, 600, 600, {true, true}},
        {"three uses", 2, 3, 0, {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CacheUserPins(c.mode, c.value);
        // Enough answers for each step; what a step leaves is dropped.
        const auto answers = [&] {
            prompts.answers.clear();
            for (int i = 0; i < 4; ++i)
                prompts.Answer(1, Pki().user_pin);
        };
        gui_test::Script script;
        answers();
        auto doc = Open("demo");
        ASSERT_TRUE(doc->IsOneToken());
        // The test's clock starts at the real time, because the PIN typed during the open was
        // stamped by the real clock. The lambda holds `now` by reference, so moving the variable
        // moves the clock.
        int64_t now = static_cast<int64_t>(std::time(nullptr));
        doc->GetPinCache().SetClock([&now] { return now; });
        for (size_t i = 0; i < c.promptedAgain.size(); ++i) {
            SCOPED_TRACE(i);
            const size_t before = prompts.asked.size();
            now += c.laterBy;
            ASSERT_TRUE(doc->CloseConnection());
            answers();
            const BrixHandles h = doc->GetHandles();
            EXPECT_NE(h.sessionContext, 0u);
            // Asks only whether there was a new question, not how many, since account and terminal
            // may each ask when nothing is cached.
            EXPECT_EQ(prompts.asked.size() > before, c.promptedAgain[i]);
        }
        prompts.answers.clear();
        script.Verify();
        doc->OnCloseDocument();
    }
}
