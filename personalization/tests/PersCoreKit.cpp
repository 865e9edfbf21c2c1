/*
 * Supplies the card tests with searchable reports, scripted answers to prompts and a SoftHSM2
 * token they may alter. TokenCard works on a copy of the shared token: SetUp opens the module and
 * prepares the card object, while Tool runs pkcs11-tool on the copy as a separate program, so a
 * test can check from outside what the tested code did. Scripted answers are used up front to
 * back, and an empty queue means cancel, no code or abort.
 */
#include "PersCoreKit.h"

#include "core/RovException.h"
#include "remote/BrixFunctions.h"
#include "session/RovDoc.h"
#include "vocabulary/IdReqInterface.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace perstest {

const testpki::Pki& Pki()
{
    return testpki::Shared();
}

int Report::Count(const QString& text) const
{
    int n = 0;
    for (const Line& l : lines)
        n += l.text.contains(text) ? 1 : 0;
    return n;
}

int Report::Count(int state, const QString& text) const
{
    int n = 0;
    // The conditional covers the whole test: a line counts once when both state and text match,
    // however often the text occurs in it.
    for (const Line& l : lines)
        n += l.state == state && l.text.contains(text) ? 1 : 0;
    return n;
}

QString Report::All() const
{
    QString s;
    for (const Line& l : lines)
        s += QString::number(l.state) + u' ' + l.text + u'\n';
    return s;
}

int Prompts::AskTokenPin(pkcs11_t*, QString& pin)
{
    // With no answer left the prompt cancels, and pin stays as the caller passed it.
    if (pins.empty())
        return kPinCancel;
    // Copied, not referenced, as pop_front destroys the entry.
    auto [answer, text] = pins.front();
    pins.pop_front();
    pin = text;
    return answer;
}

QString Prompts::AskNewCode(bool)
{
    ++codeAsks;
    if (codes.empty())
        return {};
    QString c = codes.front();
    codes.pop_front();
    return c;
}

int Prompts::PrinterIntervention(int)
{
    // Counted before the queue is checked, so asks beyond the scripted answers count too.
    ++interventionAsks;
    if (interventions.empty())
        return kAbort;
    const int a = interventions.front();
    interventions.pop_front();
    return a;
}

void TokenCard::SetUp()
{
    copy = std::make_unique<testpki::TokenCopy>(Pki());
    slot = testpki::FindSlot(Pki().module, Pki().token_label);
    ASSERT_GE(slot, 0);
    module.SetFlags(KYP_P11_LOGIN);
    module.SetLibraryPath(Pki().module.c_str());
    module.SetSlot(slot);
    try {
        module.Create();
    } catch (const RovAPIException& e) {
        FAIL() << "the token does not open: " << e.GetResultCode();
    }
    card.SetModule(&module);
    card.SetBaseSlot(slot);
    // The transport codes are the test token's own, one pair for its single slot, so that the
    // callback installed next can answer a login.
    card.SetTransportCodes({QString::fromStdString(Pki().user_pin)}, {QString::fromStdString(Pki().so_pin)});
    ASSERT_EQ(card.InstallTransportPinCallback(), 0);
}

void TokenCard::TearDown()
{
    // The module is closed before the token copy is given up.
    module.Close();
    copy.reset();
}

int TokenCard::Tool(std::vector<std::string> args, std::string* out, const std::string& pin) const
{
    std::vector<std::string> argv{"pkcs11-tool", "--module", Pki().module, "--token-label", Pki().token_label};
    if (!pin.empty())
        argv.insert(argv.end(), {"--login", "--pin", pin});
    argv.insert(argv.end(), args.begin(), args.end());
    std::string err;
    return testpki::Run(argv, out, &err, {"SOFTHSM2_CONF=" + copy->conf()});
}

void TokenCard::SetTokenFlags(unsigned long bits, bool on) const
{
    // SoftHSM2 keeps the flags in the token file as a big-endian attribute
    // (type, value kind 2, value) and reads the file again once its leading
    // generation counter moves on.
    const auto be = [](uint64_t v) {
        std::string s(8, '\0');
        for (int i = 7; i >= 0; --i, v >>= 8)
            s[size_t(i)] = char(v & 0xFF);
        return s;
    };
    const auto value = [](const std::string& s, size_t at) {
        uint64_t v = 0;
        for (size_t i = 0; i < 8; ++i)
            v = v << 8 | uint8_t(s[at + i]);
        return v;
    };
    // The attribute is found by its type and value kind, 16 bytes together, so the flags are the 8
    // bytes after them.
    const std::string key = be(0x8000534B) + be(2);
    int changed = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(copy->dir())) {
        if (e.path().filename() != "token.object")
            continue;
        std::string data;
        {
            // The inner block closes the file before it is opened again for writing.
            std::ifstream in(e.path(), std::ios::binary);
            data.assign(std::istreambuf_iterator<char>(in), {});
        }
        const size_t at = data.find(key);
        ASSERT_NE(at, std::string::npos) << e.path();
        const uint64_t flags = value(data, at + 16);
        // Eight bytes replace eight, so nothing after them moves. Clearing 0x20 in 0x42D gives
        // 0x40D, and setting it again gives 0x42D.
        data.replace(at + 16, 8, be(on ? flags | bits : flags & ~uint64_t(bits)));
        // A counter of 5 becomes 6; without this step an open module would go on using the flags
        // it read before.
        data.replace(0, 8, be(value(data, 0) + 1));
        std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << data;
        ++changed;
    }
    ASSERT_GT(changed, 0);
}

// Pass a non-empty pin: without one Tool leaves out the login, and the result says nothing about
// the PIN.
bool TokenCard::UserPinWorks(const std::string& pin) const
{
    std::string out;
    return Tool({"--list-objects", "--type", "privkey"}, &out, pin) == 0;
}

// Success has a side effect: the user PIN becomes the one from Pki(), so call UserPinWorks first
// if the present PIN matters.
bool TokenCard::SoPinWorks(const std::string& soPin) const
{
    // Setting the user PIN anew with the SO-PIN needs the SO login.
    std::vector<std::string> argv{"pkcs11-tool", "--module",   Pki().module, "--token-label", Pki().token_label,
                                  "--login",     "--login-type", "so",       "--so-pin",      soPin,
                                  "--init-pin",  "--new-pin",  Pki().user_pin};
    std::string out, err;
    return testpki::Run(argv, &out, &err, {"SOFTHSM2_CONF=" + copy->conf()}) == 0;
}

// Appends one common name item and sets a key length of 2048; a second call would append a second
// item.
void NameTheRequest(vocabulary::IdReqInterface& builder)
{
    vocabulary::CDlgRDN_DATA cn;
    cn.label = QStringLiteral("Nazwa");
    cn.attributeName = QStringLiteral("commonName");
    cn.defaultValue = QStringLiteral("Jan Kowalski");
    cn.charset = QStringLiteral("utf8");
    cn.editable = 1;
    vocabulary::ReqItem item;
    item.value = cn;
    builder.m_items.push_back(std::move(item));
    builder.m_iKeyAlgorithm = 1;
    builder.m_iKeyLength = 2048;
}

// Zero stands for failure, so a test must check the id before using it.
int NewChipToken(CRovDoc& doc, const QString& serial)
{
    const BrixHandles h = doc.GetHandles();
    int id = 0, status = 0;
    uint8_t registered = 0;
    const int rc = brix_CreateToken(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(), 1, u"Vendor",
                                    u"Model", reinterpret_cast<const char16_t*>(serial.utf16()), u"", &id, &status,
                                    &registered);
    return rc == 0 ? id : 0;
}

} // namespace perstest
