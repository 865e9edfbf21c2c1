// A session against the demo server on a fresh store, started in-process,
// with its profile in the test program's registry, windows that record what
// the document asks of them, and prompts answered in advance.
#pragma once

#include "session/Connect.h"
#include "session/RovDoc.h"
#include "session/RovDict.h"
#include "session/SessionPrompts.h"

#include "card_devices/PcSc.h"
#include "core/Registry.h"
#include "gateway/gateway.h"
#include "gateway_demo/DemoServer.h"
#include "gateway_demo/TestServer.h"
#include "gui/Controls.h"
#include "gui_test/Script.h"
#include "kyp/pkcs11.h"
#include "testpki/testkit.h"
#include "testpki/testpki.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace sessiontest {

inline const testpki::Pki& Pki()
{
    return testpki::Shared();
}

struct FakeFrame : IRovSessionWindow {
    int ShowView(RovListFamily family, int listKind) override
    {
        shown.push_back({family, listKind});
        return 1;
    }
    void SetConnected(bool c) override
    {
        connected.push_back(c);
        offWindowThread = offWindowThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    }
    void SetCommandFlags(int type) override { commandFlags = type; }
    void Activate(int mode) override { activated = mode; }
    std::vector<std::pair<RovListFamily, int>> shown;
    std::vector<bool> connected;
    int commandFlags = 0;
    int activated = -1;
    bool offWindowThread = false;
};

struct FakeMain : IRovMainWindow {
    void SetStatusText(const QString& text) override { status.push_back(text); }
    void ProgressStart(int steps) override { progressSteps = steps; }
    void ProgressStep() override { ++progress; }
    void ProgressHide() override { ++hidden; }
    void SetNavigationCommand(int command) override { navigation.push_back(command); }
    void ClearPropertiesPane() override {}
    void ShowRibbon(RovListFamily, int kind) override { ribbons.push_back(kind); }
    std::vector<int> RibbonListKinds(RovListFamily) override { return ribbonLists; }
    void SetAccountType(int type) override { accountType = type; }
    void SessionClosed() override { ++closed; }
    QStringList status;
    int progressSteps = 0, progress = 0, hidden = 0, accountType = 0, closed = 0;
    std::vector<int> navigation, ribbons;
    std::vector<int> ribbonLists;  // none: no list to fall back on
};

// Prompts answered from a queue; a prompt nobody expected fails.
struct FakePrompts : ISessionPrompts {
    PinPromptAnswer PromptPin(pkcs11_t*, bool offer) override { return Next("pin", offer); }
    PinPromptAnswer PromptP12Password(bool offer) override { return Next("p12", offer); }
    PinPromptAnswer Next(const char* kind, bool offer)
    {
        std::lock_guard lock(mutex);
        asked.push_back(kind);
        offered.push_back(offer);
        PinPromptAnswer a;
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected prompt " << kind;
            return a;
        }
        a.result = answers.front().first;
        a.secret.Assign(answers.front().second);
        answers.pop_front();
        return a;
    }
    void Answer(int result, const std::string& secret = {}) { answers.push_back({result, secret}); }
    std::mutex mutex;
    std::deque<std::pair<int, std::string>> answers;
    std::vector<std::string> asked;
    std::vector<bool> offered;
};

// Prompts answered in the program's own dialogs: each answer is typed into
// the PIN or password dialog and its button clicked ("Zmień metodę" for 10);
// offered tells whether the dialog showed that button.
struct DialogPrompts : FakePrompts, gui::IDialogRunner {
    PinPromptAnswer PromptPin(pkcs11_t* token, bool offer) override
    {
        return Through("pin", QStringLiteral("CDlgPin"), [&](ISessionPrompts& p) { return p.PromptPin(token, offer); });
    }
    PinPromptAnswer PromptP12Password(bool offer) override
    {
        return Through("p12", QStringLiteral("CDlgPinP12"),
                       [&](ISessionPrompts& p) { return p.PromptP12Password(offer); });
    }
    template <class Prompt>
    PinPromptAnswer Through(const char* kind, const QString& dialog, Prompt prompt)
    {
        bool planned = false;
        {
            std::lock_guard lock(mutex);
            planned = !answers.empty();
        }
        PinPromptAnswer next = Next(kind, false);
        if (!planned)
            return next;  // failed as unexpected
        current = {next.result, std::string(next.secret.View())};
        expected = dialog;
        // The program's own prompts, with this answering their dialog.
        ISessionPrompts* self = Seam<ISessionPrompts>::Install(nullptr);
        gui::IDialogRunner* previous = Seam<gui::IDialogRunner>::Install(this);
        PinPromptAnswer answer = prompt(Seam<ISessionPrompts>::Get());
        Seam<gui::IDialogRunner>::Install(previous);
        Seam<ISessionPrompts>::Install(self);
        current.second.assign(current.second.size(), '\0');
        return answer;
    }
    int Exec(QDialog& dlg) override
    {
        EXPECT_EQ(dlg.objectName(), expected);
        dlg.setModal(true);
        dlg.show();
        auto* change = gui::ctrl<QPushButton>(&dlg, 29721);
        const bool shown = change && change->isVisible();
        {
            std::lock_guard lock(mutex);
            offered.back() = shown;
        }
        if (current.first == 1) {
            dlg.findChild<QLineEdit*>()->insert(QString::fromStdString(current.second));
            gui::ctrl<QPushButton>(&dlg, 1)->click();
        } else if (current.first == 2) {
            gui::ctrl<QPushButton>(&dlg, 2)->click();
        } else if (current.first == 10 && shown) {
            change->click();
        } else {
            if (current.first == 10)
                ADD_FAILURE() << "another method asked for where the dialog offers none";
            dlg.done(current.first);
        }
        QCoreApplication::processEvents();
        if (dlg.isVisible())
            dlg.done(0);
        return dlg.result();
    }
    std::pair<int, std::string> current;
    QString expected;
};

// One PC/SC reader named as the token's slot, so that the reader matches it.
struct FakePcSc : card_devices::IPcScApi {
    explicit FakePcSc(std::vector<std::string> names) : readers(std::move(names)) {}
    long EstablishContext(Context& c) override
    {
        c = 1;
        return 0;
    }
    long ReleaseContext(Context) override { return 0; }
    long ListReaders(Context, std::vector<std::string>& names) override
    {
        names = readers;
        return 0;
    }
    long Connect(Context, const std::string&, unsigned long, unsigned long, Handle&, unsigned long&) override
    {
        return 0x80100009L;
    }
    long Disconnect(Handle) override { return 0; }
    long GetAttrib(Handle, unsigned long, std::vector<uint8_t>&) override { return 0x80100009L; }
    long Transmit(Handle, unsigned long, const std::vector<uint8_t>&, std::vector<uint8_t>&) override
    {
        return 0x80100009L;
    }
    std::vector<std::string> readers;
};

// The demo server and its gateway, with every call name in arrival order.
class Server : public gateway_demo::TestServer {
public:
    // The store in the file dbPath; data: the demo data set (empty: the repository's).
    explicit Server(const std::string& dbPath, const std::string& data = {}) : TestServer(dbPath, data) {}
    // Waits until the condition holds (for what the server does on its own
    // threads); gives up after a generous bound.
    template <class Pred>
    bool WaitFor(Pred pred)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < deadline) {
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pred();
    }
};

// The registry object of a profile under the user's root.
struct ProfileKey : CRegistry {
    explicit ProfileKey(const QString& name)
    {
        SetRoot(win::HKEY_CURRENT_USER);
        SetBasePath(ProfileKeyPath(name));
    }
};

inline QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// How long the client waits for one remote call to the test's demo server.
inline constexpr uint32_t kTestCallTimeoutSeconds = 120;

// A profile of the server with the login method's credentials (the
// operator's by default, or a demo credential's key and certificate files).
inline void WriteProfile(const QString& name, int port, int method, const gateway_demo::Credential* cred = nullptr,
                         const std::string& reader = {})
{
    ProfileKey reg(name);
    reg.DeleteKey(u"");
    const testpki::Pki& p = Pki();
    reg.WriteString(u"BRIX", u"Host", QStringLiteral("127.0.0.1"));
    reg.WriteDword(u"BRIX", u"Port", static_cast<uint32_t>(port));
    // A remote call may wait its turn on a machine loaded several times over
    // (the demo CA signs, makes keys and writes its store on every issue).
    reg.WriteDword(u"BRIX", u"Timeout", kTestCallTimeoutSeconds);
    reg.WriteString(u"BRIX", u"CertFile", Q(p.server_cert));
    reg.WriteString(u"CA", u"File", Q(p.ca_cert));
    reg.WriteDword(u"BRIX", u"LoginMethod", static_cast<uint32_t>(method));
    reg.WriteDword(u"HSM", u"HsmEnabled", method == BRIXAPI_LOGIN_PKCS11 ? 1 : 0);
    reg.WriteDword(u"P12", u"P12Enabled", method == BRIXAPI_LOGIN_PKCS12 ? 1 : 0);
    if (method == BRIXAPI_LOGIN_FILES) {
        reg.WriteString(u"ID", u"AccountKeyId", Q(cred ? cred->key : p.operator_key));
        reg.WriteString(u"ID", u"AccountCertId", Q(cred ? cred->cert : p.operator_cert));
        reg.WriteString(u"ID", u"TermKeyId", Q(p.terminal_key));
        reg.WriteString(u"ID", u"TermCertId", Q(p.terminal_cert));
    } else if (method == BRIXAPI_LOGIN_PKCS12) {
        reg.WriteString(u"P12", u"P12File", Q(p.p12));
    } else if (method == BRIXAPI_LOGIN_PKCS11) {
        reg.WriteString(u"HSM", u"AccountPkcs11", Q(p.module));
        reg.WriteString(u"HSM", u"TermPkcs11", Q(p.module));
        reg.WriteString(u"HSM", u"AccountReader", Q(reader));
        reg.WriteString(u"HSM", u"TermReader", Q(reader));
        reg.WriteString(u"ID", u"AccountKeyId", Q(p.account_label));
        reg.WriteString(u"ID", u"AccountCertId", Q(p.account_label));
        reg.WriteString(u"ID", u"TermKeyId", Q(p.terminal_label));
        reg.WriteString(u"ID", u"TermCertId", Q(p.terminal_label));
    }
}

// The description of the token's slot, which the fake reader is named after.
inline std::string TokenSlotDescription()
{
    const testpki::Pki& p = Pki();
    const int slot = testpki::FindSlot(p.module, p.token_label);
    pkcs11_t* ctx = nullptr;
    std::string text;
    if (slot >= 0 && pkcs11_new(&ctx, 1, p.module.c_str(), slot) == 0) {
        char buf[512] = {0};
        uint32_t len = 0;
        if (pkcs11_get_slot_info_by_pos(ctx, slot, buf, sizeof buf - 1, &len) == 0)
            text.assign(buf, len);
    }
    pkcs11_free(&ctx);
    return text;
}

// A test with the demo server and the windows of one session.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDictionaries();
        server = std::make_unique<Server>(scratch("server.db"));
    }
    std::unique_ptr<CRovDoc> NewDoc()
    {
        auto doc = std::make_unique<CRovDoc>(&main);
        doc->SetChildFrame(&frame);
        doc->SetReconnectDelayMs(1);
        return doc;
    }
    // A session of the profile; a session that does not open ends the test
    // (as a failure that stops it, from a set-up or a test body alike).
    std::unique_ptr<CRovDoc> Open(const QString& profile)
    {
        auto doc = NewDoc();
        if (!doc->OnOpenDocument(profile))
            throw std::runtime_error("the session of profile " + profile.toStdString() + " did not open");
        return doc;
    }

    testpki::Scratch scratch;
    std::unique_ptr<Server> server;
    FakeFrame frame;
    FakeMain main;
};

// A test with one session open to the demo server, logged in with key files.
class OpenSessionTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("open", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("open");
    }
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

// Little-endian 32-bit words, as a binary token-model block holds them.
inline QByteArray Block(std::initializer_list<uint32_t> words)
{
    QByteArray out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.append(static_cast<char>(w >> (8 * i)));
    return out;
}

// Position of the text among the events from start on, or -1.
inline int Find(const std::vector<std::string>& events, const std::string& name, size_t start = 0)
{
    for (size_t i = start; i < events.size(); ++i)
        if (events[i] == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace sessiontest
