// Secrets to the roles whose work they are, and limits on what the server
// stores: each role calls each function on objects of space 1 and of
// space 2, with values the server must refuse and with ones it keeps.
#include "DemoFixture.h"

#include "testpki/process.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include "tarnel_paths.h"

using namespace demotest;

namespace {

enum SecretCell {
    kRevokeCode1,        // GetCertRevokeCode of a certificate of space 1
    kRevokeCode2,        // GetCertRevokeCode of a certificate of space 2
    kTransportCodes,     // GetTokenModelByID: the transport codes (E: answered empty)
    kSetCode,            // ChangeCertRevokeCode of space 1: a code of 19 characters
    kSetCode2,           // the same of space 2
    kCodeShort,          // a code of 7 characters
    kCodeHuge,           // a code of 1 MiB
    kCodeNul,            // a code holding a NUL
    kCodeControl,        // a code holding a line break
    kCrlPolicy1,         // CreateCrlPolicy in space 1
    kCrlPolicy2,         // CreateCrlPolicy in space 2
    kCrlPolicy0,         // CreateCrlPolicy in space 0
    kCrlDelay,           // a negative delay
    kCrlValidity,        // a negative delta validity with a delta list
    kCrlPeriod,          // a negative generation period
    kCrlGenMode,         // generation mode 77
    kCrlOrder,           // entry order -3
    kCrlReaction,        // reaction 99999
    kCrlSchedule,        // a schedule that is no rule of five fields
    kCrlName,            // a name holding U+001E
    kModel,              // CreateTokenModel with the module folder's library
    kModelEvil,          // a library in /tmp
    kModelRelative,      // a relative library path
    kModelDotDot,        // a path leaving the module folder with ".."
    kModelName,          // a name holding U+001F
    kEdition,            // AddTokenEdition of a card of space 1
    kEditionNoCodes,     // with no codes
    kEditionNegative,    // a negative count
    kEditionHuge,        // a PIN list of 1 MiB
    kEditionCountOff,    // a PIN list of two records counted as one
    kEditionCerts,       // a malformed certificate list
    kChannel,            // CreatePubLocal in space 1
    kChannelName,        // a name holding U+001E
    kChannelNameRecord,  // a name holding U+001E alone
    kChannelFtp,         // CreatePubFtp in space 1 with a password
    kChannelPassword,    // with a password of 1 MiB
    kModelOtherApi,      // a model of the PC/SC chip API with a library in /tmp
    kModelNoChip,        // a model without a chip with a module path
    kCrlValidityHuge,    // a full validity of 2^31-1 s
    kCrlPeriodZero,      // a periodic delta list with a period of 0
    kEditionControl,     // an edition whose PIN holds a line break
    kEditionForeignCert, // an edition naming a certificate of space 2
    kAuthPin,            // GetClientByID of space 1: the authentication PIN (E: answered empty)
    kAuthPinByNode,      // GetClientNodeByUnique: the same
    kSensitiveDoc,       // DocExport of a password envelope of space 1
    kSecretCells
};

const char* const kSecretCellNames[kSecretCells] = {
    "GetCertRevokeCode 1", "GetCertRevokeCode 2", "GetTokenModelByID transport codes", "ChangeCertRevokeCode 1",
    "ChangeCertRevokeCode 2", "code of 7", "code of 1 MiB", "code with NUL", "code with a line break",
    "CreateCrlPolicy 1", "CreateCrlPolicy 2", "CreateCrlPolicy 0", "negative delay", "negative delta validity",
    "negative period", "generation mode 77", "entry order -3", "reaction 99999", "schedule text",
    "CRL policy name with U+001E", "CreateTokenModel", "module /tmp/evil.so", "relative module",
    "module with ..", "model name with U+001F", "AddTokenEdition", "edition without codes", "negative count",
    "PIN list of 1 MiB", "PIN list count off", "malformed certificate list", "CreatePubLocal 1",
    "channel name with U+001E", "channel name with U+001E alone", "CreatePubFtp 1", "channel password of 1 MiB",
    "PC/SC model with /tmp/evil.so", "model without a chip with a module", "CRL validity 2^31-1", "CRL period 0",
    "PIN with a line break", "edition with a certificate of space 2", "GetClientByID PIN",
    "GetClientNodeByUnique PIN", "DocExport of an envelope"};

struct SecretRow {
    const char* credential;
    uint32_t expected[kSecretCells];
};

void PrintTo(const SecretRow& r, std::ostream* os)
{
    *os << r.credential;
}

// Y: done, N: refused to the role (54), V: refused as invalid (41), E: the
// load answered with the transport codes empty.
constexpr uint32_t V = 41, E = 1000;

// Revocation codes are read and set by administrators and by operators with
// the certificate list's privilege, in their space; transport codes go to
// operators who hand out chip tokens; CRL policies, token models and
// channels are made by administrators (an administrator of the CA in his own
// space only), never in space 0; editions are recorded by operators who
// hand out chip tokens, with certificates they read. The subscriber's PIN and
// the password envelopes go to no role that only reads.
// clang-format off
const SecretRow kSecretRows[] = {
    //             RC1 RC2 TC SC SC2 S7 SH SN SL P1 P2 P0 DL DV PE GM EO RE SC NA MO ME MR MD MN ED EN EC EH EO EM CH CN CR CF CP MA MC CV CZ EL EF AP AN SD
    {"admin",        {Y, Y, Y, Y, Y, V, V, V, V, Y, Y, V, V, V, V, V, V, V, V, V, Y, V, V, V, V, N, N, N, N, N, N, Y, V, V, Y, V, V, V, V, V, N, N, Y, Y, Y}},
    {"auditor",      {N, N, E, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, E, E, N}},
    {"spaceadmin",   {Y, Y, Y, Y, Y, V, V, V, V, Y, Y, V, V, V, V, V, V, V, V, V, Y, V, V, V, V, N, N, N, N, N, N, Y, V, V, Y, V, V, V, V, V, N, N, Y, Y, Y}},
    {"spaceauditor", {N, N, E, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, E, E, N}},
    {"caadmin",      {Y, N, Y, Y, N, V, V, V, V, Y, N, V, V, V, V, V, V, V, V, V, Y, V, V, V, V, N, N, N, N, N, N, Y, V, V, Y, V, V, V, V, V, N, N, Y, Y, Y}},
    {"caauditor",    {N, N, E, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, E, E, N}},
    {"secoff",       {N, N, E, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, E, E, N}},
    {"operator",     {Y, N, Y, Y, N, V, V, V, V, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, Y, V, V, V, V, V, N, N, N, N, N, N, N, N, N, V, N, Y, Y, Y}},
    {"raoperator",   {Y, N, E, Y, N, V, V, V, V, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, Y, Y, Y}},
    {"trainer",      {N, Y, E, N, Y, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, V, N}},
    {"caseoper",     {Y, N, E, Y, N, V, V, V, V, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, Y, Y, N}},
};
// clang-format on

using Fields = std::map<std::string, raw::Block>;

class Secrets : public Demo, public ::testing::WithParamInterface<SecretRow> {
protected:
    void SetUp() override
    {
        Demo::SetUp();
        // A profile of full CRLs and one of delta CRLs in each space.
        auto admin = As("admin");
        for (int32_t vspace : {1, 2})
            for (int32_t type : {5, 6}) {
                const std::string name = "CRL " + std::to_string(vspace) + "-" + std::to_string(type);
                ASSERT_EQ(Call(*admin, "CreateX509Prof",
                               {{"vspaceId", raw::I32(vspace)}, {"profTypeId", raw::I32(type)},
                                {"guid", raw::Str("guid-" + name)}, {"name", raw::Str(name)},
                                {"profileXml", raw::Str("<x509Profile><header/></x509Profile>")}}),
                          0u);
            }
        profiles = ProfileIds(*admin);
        // The subscriber's PIN and a password envelope of his.
        ASSERT_EQ(Call(*admin, "ChangeClientPinCode", {{"clientId", raw::I32(1)}, {"pin", raw::Str("4321")}}), 0u);
        raw::Response doc;
        ASSERT_EQ(Call(*admin, "CreateDoc",
                       {{"vspaceId", raw::I32(1)},
                        {"clientId", raw::I32(1)},
                        {"docType", raw::I32(1)},
                        {"docFormat", raw::I32(1)},
                        {"content", raw::Bin("PIN 4321")}},
                       &doc),
                  0u);
        envelope = static_cast<int32_t>(Number(doc.outputs.at(0)));
    }

    // The call of a catalogue function with the named inputs, zero or empty
    // for the others.
    static uint32_t Call(raw::Client& c, const char* name, const Fields& given, raw::Response* response = nullptr)
    {
        const remote::BrixFunction* f = remote::FindBrixFunction(name);
        if (!f) {
            ADD_FAILURE() << "no function " << name;
            return 0;
        }
        std::vector<raw::Block> in;
        size_t used = 0;
        for (const auto& p : f->inputs) {
            if (const auto it = given.find(p.name); it != given.end()) {
                in.push_back(it->second);
                ++used;
            }
            else if (p.type == remote::BrixType::U8)
                in.push_back(raw::U8(0));
            else if (p.type == remote::BrixType::I32)
                in.push_back(raw::I32(0));
            else if (p.type == remote::BrixType::I64)
                in.push_back(raw::I64(0));
            else if (p.type == remote::BrixType::Binary)
                in.push_back(raw::Bin(""));
            else
                in.push_back(raw::Str(""));
        }
        EXPECT_EQ(used, given.size()) << name << ": an input named that it does not have";
        raw::Response r = c.Call(f->remoteName, in, c.user, c.session);
        const uint32_t result = r.result;
        if (response)
            *response = std::move(r);
        return result;
    }

    // The full and delta CRL profiles made in each space, by (space, type).
    std::map<std::pair<int32_t, int32_t>, int32_t> ProfileIds(raw::Client& admin)
    {
        std::map<std::pair<int32_t, int32_t>, int32_t> ids;
        for (int32_t vspace : {1, 2})
            for (const auto& [function, type] : {std::pair{"GetX509ProfCRL", 5}, std::pair{"GetX509ProfDeltaCRL", 6}}) {
                raw::Response r;
                EXPECT_EQ(Call(admin, function, {{"vspaceId", raw::I32(vspace)}}, &r), 0u);
                for (const std::string& line : Split(r.outputs.empty() ? "" : Text(r.outputs[0]), '\n'))
                    if (line.find(":CRL ") != std::string::npos)
                        ids[{vspace, type}] = std::stoi(line);
            }
        return ids;
    }

    // A CRL policy of the space with full and delta lists, changed by the cell.
    uint32_t CrlPolicy(raw::Client& c, int32_t vspace, Fields changed)
    {
        const int32_t profileSpace = vspace == 2 ? 2 : 1;
        Fields f{{"vspaceId", raw::I32(vspace)},
                 {"guid", raw::Str("guid")},
                 {"caId", raw::I32(1)},
                 {"fullProfileId", raw::I32(profiles[{profileSpace, 5}])},
                 {"deltaProfileId", raw::I32(profiles[{profileSpace, 6}])},
                 {"name", raw::Str("Polityka " + std::to_string(++made))},
                 {"mode", raw::I32(2)},
                 {"revocationReaction", raw::I32(1)},
                 {"delay", raw::I32(30)},
                 {"entryOrder", raw::I32(1)},
                 {"fullValidity", raw::I32(86400)},
                 {"deltaValidity", raw::I32(3600)},
                 {"fullGenMode", raw::I32(2)},
                 {"fullGenPeriod", raw::I32(0)},
                 {"fullGenSchedule", raw::Str("0 3 * * *;30 15 * * 1-5")},
                 {"deltaGenMode", raw::I32(1)},
                 {"deltaGenPeriod", raw::I32(900)},
                 {"publishAllowed", raw::U8(1)}};
        for (auto& [name, value] : changed)
            f[name] = value;
        return Call(c, "CreateCrlPolicy", f);
    }

    uint32_t TokenModel(raw::Client& c, Fields changed)
    {
        Fields f{{"vspaceId", raw::I32(1)},
                 {"tokenType", raw::I32(1)},
                 {"name", raw::Str("Model " + std::to_string(++made))},
                 {"hasChip", raw::U8(1)},
                 {"chipApiType", raw::I32(1)},
                 {"pkcs11Library", raw::Str("/usr/lib/softhsm/libsofthsm2.so")},
                 {"transportSoPin", raw::Str("12345678")},
                 {"transportPin", raw::Str("1234")},
                 {"modelData", raw::Bin("<?xml version=\"1.0\"?><tokenmodel/>")}};
        for (auto& [name, value] : changed)
            f[name] = value;
        return Call(c, "CreateTokenModel", f);
    }

    uint32_t Edition(raw::Client& c, Fields changed, raw::Response* response = nullptr)
    {
        Fields f{{"tokenId", raw::I32(1)},
                 {"chipTokenId", raw::I32(1)},
                 {"unlockCode", raw::Str("PUK-12345678")},
                 {"certList", raw::Str("1\x1F" "1\x1F" "1\x1E" "2\x1F" "3\x1F" "2\x1E")},
                 {"certCount", raw::I32(2)},
                 {"pinList", raw::Str("0\x1F" "87654321\x1F" "1234\x1E" "1\x1F\x1F" "5678")},
                 {"pinCount", raw::I32(2)}};
        for (auto& [name, value] : changed)
            f[name] = value;
        return Call(c, "AddTokenEdition", f, response);
    }

    uint32_t Channel(raw::Client& c, const std::string& name)
    {
        return Call(c, "CreatePubLocal",
                    {{"vspaceId", raw::I32(1)},
                     {"pubType", raw::I32(2)},
                     {"name", raw::Str(name)},
                     {"pubMode", raw::I32(1)},
                     {"fileName", raw::Str("demo.crl")},
                     {"folderPath", raw::Str("/srv/crl")}});
    }

    uint32_t FtpChannel(raw::Client& c, const std::string& password)
    {
        return Call(c, "CreatePubFtp",
                    {{"vspaceId", raw::I32(1)},
                     {"pubType", raw::I32(2)},
                     {"name", raw::Str("Kanał FTP " + std::to_string(++made))},
                     {"pubMode", raw::I32(1)},
                     {"fileName", raw::Str("demo.crl")},
                     {"folderPath", raw::Str("/crl")},
                     {"serverAddress", raw::Str("ftp.example.pl")},
                     {"serverPort", raw::I32(21)},
                     {"userName", raw::Str("crl")},
                     {"password", raw::Str(password)}});
    }

    // The subscriber's PIN in a load of subscriber 1: Y when given, E when empty.
    uint32_t AuthPin(raw::Client& c, const char* function, const Fields& in)
    {
        raw::Response r;
        const uint32_t result = Call(c, function, in, &r);
        if (result != 0)
            return result;
        const remote::BrixFunction* f = remote::FindBrixFunction(function);
        for (size_t i = 0; i < f->outputs.size() && i < r.outputs.size(); ++i)
            if (std::string(f->outputs[i].name) == "authPin") {
                const std::string pin = Text(r.outputs[i]);
                EXPECT_TRUE(pin.empty() || pin == "4321") << pin;
                return pin.empty() ? E : Y;
            }
        ADD_FAILURE() << function << " gives no PIN";
        return 0;
    }

    // The transport codes of the demo card's model: Y when given, E when empty.
    uint32_t TransportCodes(raw::Client& c)
    {
        raw::Response r;
        const uint32_t result = Call(c, "GetTokenModelByID", {{"tokenModelId", raw::I32(1)}}, &r);
        if (result != 0)
            return result;
        const remote::BrixFunction* f = remote::FindBrixFunction("GetTokenModelByID");
        std::string so, pin;
        for (size_t i = 0; i < f->outputs.size() && i < r.outputs.size(); ++i) {
            if (std::string(f->outputs[i].name) == "transportSoPin")
                so = Text(r.outputs[i]);
            if (std::string(f->outputs[i].name) == "transportPin")
                pin = Text(r.outputs[i]);
        }
        if (so.empty() && pin.empty())
            return E;
        EXPECT_EQ(so, "87654321");
        EXPECT_EQ(pin, "123456");
        return Y;
    }

    uint32_t Run(raw::Client& c, SecretCell cell)
    {
        const auto setCode = [&](int32_t cert, const std::string& text) {
            const remote::BrixFunction* f = remote::FindBrixFunction("ChangeCertRevokeCode");
            return c.Call(f->remoteName, {raw::I32(cert), raw::Str(text)}, c.user, c.session).result;
        };
        const auto getCode = [&](int32_t cert) {
            const remote::BrixFunction* f = remote::FindBrixFunction("GetCertRevokeCode");
            return c.Call(f->remoteName, {raw::I32(cert)}, c.user, c.session).result;
        };
        switch (cell) {
        case kRevokeCode1: return getCode(1);
        case kRevokeCode2: return getCode(4);
        case kTransportCodes: return TransportCodes(c);
        case kSetCode: return setCode(1, "Kod-unieważnienia-1");
        case kSetCode2: return setCode(4, "Kod-unieważnienia-2");
        case kCodeShort: return setCode(1, "1234567");
        case kCodeHuge: return setCode(1, std::string(1 << 20, 'k'));
        case kCodeNul: return setCode(1, std::string("1234\0" "5678abcd", 13));
        case kCodeControl: return setCode(1, "12345678\n");
        case kCrlPolicy1: return CrlPolicy(c, 1, {});
        case kCrlPolicy2: return CrlPolicy(c, 2, {});
        case kCrlPolicy0: return CrlPolicy(c, 0, {});
        case kCrlDelay: return CrlPolicy(c, 1, {{"delay", raw::I32(-1)}});
        case kCrlValidity: return CrlPolicy(c, 1, {{"deltaValidity", raw::I32(-3600)}});
        case kCrlPeriod: return CrlPolicy(c, 1, {{"deltaGenPeriod", raw::I32(-900)}});
        case kCrlGenMode: return CrlPolicy(c, 1, {{"fullGenMode", raw::I32(77)}});
        case kCrlOrder: return CrlPolicy(c, 1, {{"entryOrder", raw::I32(-3)}});
        case kCrlReaction: return CrlPolicy(c, 1, {{"revocationReaction", raw::I32(99999)}});
        case kCrlSchedule: return CrlPolicy(c, 1, {{"fullGenSchedule", raw::Str("co godzinę")}});
        case kCrlName: return CrlPolicy(c, 1, {{"name", raw::Str("Polityka\x1E" "99\x1F" "Obca")}});
        case kModel: return TokenModel(c, {});
        case kModelEvil: return TokenModel(c, {{"pkcs11Library", raw::Str("/tmp/evil.so")}});
        case kModelRelative: return TokenModel(c, {{"pkcs11Library", raw::Str("libsofthsm2.so")}});
        case kModelDotDot:
            return TokenModel(c, {{"pkcs11Library", raw::Str("/usr/lib/softhsm/../../../tmp/evil.so")}});
        case kModelName: return TokenModel(c, {{"name", raw::Str("Model\x1F" "obcy")}});
        case kEdition: return Edition(c, {});
        case kEditionNoCodes:
            return Edition(c, {{"unlockCode", raw::Str("")}, {"pinList", raw::Str("")}, {"pinCount", raw::I32(0)}});
        case kEditionNegative: return Edition(c, {{"pinCount", raw::I32(-2)}});
        case kEditionHuge:
            return Edition(c, {{"pinList", raw::Str("0\x1F" + std::string(1 << 20, '1') + "\x1F" "1234")},
                               {"pinCount", raw::I32(1)}});
        case kEditionCountOff: return Edition(c, {{"pinCount", raw::I32(1)}});
        case kEditionCerts: return Edition(c, {{"certList", raw::Str("1\x1F" "x\x1E" "2")}});
        case kChannel: return Channel(c, "Kanał plikowy");
        case kChannelName: return Channel(c, "Kanał\x1E" "99\x1F" "Obcy");
        case kChannelNameRecord: return Channel(c, "Kanał\x1E" "Obcy");
        case kChannelFtp: return FtpChannel(c, "hasło-kanału");
        case kChannelPassword: return FtpChannel(c, std::string(1 << 20, 'h'));
        case kModelOtherApi:
            return TokenModel(c, {{"chipApiType", raw::I32(2)}, {"pkcs11Library", raw::Str("/tmp/evil.so")}});
        case kModelNoChip: return TokenModel(c, {{"hasChip", raw::U8(0)}, {"chipApiType", raw::I32(0)}});
        case kCrlValidityHuge: return CrlPolicy(c, 1, {{"fullValidity", raw::I32(0x7FFFFFFF)}});
        case kCrlPeriodZero: return CrlPolicy(c, 1, {{"deltaGenPeriod", raw::I32(0)}});
        case kEditionControl:
            return Edition(c, {{"pinList", raw::Str("0\x1F" "8765\n4321\x1F" "1234\x1E" "1\x1F\x1F" "5678")}});
        case kEditionForeignCert:
            return Edition(c, {{"certList", raw::Str("1\x1F" "4\x1F" "1")}, {"certCount", raw::I32(1)}});
        case kAuthPin: return AuthPin(c, "GetClientByID", {{"clientId", raw::I32(1)}});
        case kAuthPinByNode:
            return AuthPin(c, "GetClientNodeByUnique",
                           {{"nodeName", raw::Str("Jan Kowalski")}, {"profileName", raw::Str("Pracownik")}});
        case kSensitiveDoc: return Call(c, "DocExport", {{"docId", raw::I32(envelope)}});
        case kSecretCells: break;
        }
        return 0;
    }

    std::map<std::pair<int32_t, int32_t>, int32_t> profiles;
    int32_t envelope = 0; // the password envelope's document
    int made = 0;
};

INSTANTIATE_TEST_SUITE_P(EachRole, Secrets, ::testing::ValuesIn(kSecretRows),
                         [](const auto& info) { return std::string(info.param.credential); });

TEST_P(Secrets, GoToTheRolesWhoseWorkTheyAreAndStayWithinLimits)
{
    const SecretRow& row = GetParam();
    ASSERT_EQ(profiles.size(), 4u);
    auto c = As(row.credential);
    for (int cell = 0; cell < kSecretCells; ++cell)
        EXPECT_EQ(Run(*c, static_cast<SecretCell>(cell)), row.expected[cell]) << row.credential << ": " << kSecretCellNames[cell];
}

// An edition names only certificates its operator reads: one who hands out
// chip tokens without the certificate list's privilege records an edition
// without certificates, not one naming a certificate of his space.
TEST_F(Secrets, AnEditionNamesOnlyCertificatesItsOperatorReads)
{
    auto admin = As("caadmin");
    for (const auto& [function, privilege] : {std::pair{"CreateAccountPriv", 58}, std::pair{"RemoveAccountPriv", 53}})
        ASSERT_EQ(Call(*admin, function, {{"accountId", raw::I32(12)}, {"privId", raw::I32(privilege)}}), 0u) << function;
    auto op = As("caseoper");
    EXPECT_EQ(Edition(*op, {{"certList", raw::Str("1\x1F" "1\x1F" "1")}, {"certCount", raw::I32(1)}}), N);
    EXPECT_EQ(Edition(*op, {{"certList", raw::Str("")}, {"certCount", raw::I32(0)}}), Y);
}

// A withdrawn token policy frees its name: the sheet of a commit that
// failed half-way is made again under its name; a policy in use keeps it.
TEST_F(Secrets, AWithdrawnTokenPolicyFreesItsName)
{
    auto admin = As("admin");
    const auto create = [&](raw::Response* r) {
        return Call(*admin, "CreateTokenPolicy",
                    {{"vspaceId", raw::I32(1)},
                     {"guid", raw::Str("guid-karta")},
                     {"clientProfileId", raw::I32(1)},
                     {"name", raw::Str("Karta pracownicza")}},
                    r);
    };
    raw::Response made;
    ASSERT_EQ(create(&made), 0u);
    const auto first = static_cast<int32_t>(Number(made.outputs.at(0)));
    EXPECT_EQ(create(nullptr), 41u);
    ASSERT_EQ(Call(*admin, "ChangeTokenPolicyStatus", {{"objectId", raw::I32(first)}, {"status", raw::I32(44)}}),
              0u);
    raw::Response again;
    ASSERT_EQ(create(&again), 0u);
    EXPECT_NE(Number(again.outputs.at(0)), first);
    EXPECT_EQ(create(nullptr), 41u);
}

// A blocked policy keeps its name: another policy may take the name, but
// of the two only one is ever active.
TEST_F(Secrets, NoTwoActiveTokenPoliciesShareAName)
{
    auto admin = As("admin");
    const auto status = [&](int32_t policy, int32_t value) {
        return Call(*admin, "ChangeTokenPolicyStatus", {{"objectId", raw::I32(policy)}, {"status", raw::I32(value)}});
    };
    ASSERT_EQ(status(1, 44), 0u);
    raw::Response made;
    ASSERT_EQ(Call(*admin, "CreateTokenPolicy",
                   {{"vspaceId", raw::I32(1)},
                    {"guid", raw::Str("guid-legitymacja")},
                    {"clientProfileId", raw::I32(1)},
                    {"name", raw::Str("Legitymacja pracownicza")}},
                   &made),
              0u);
    const auto second = static_cast<int32_t>(Number(made.outputs.at(0)));
    ASSERT_EQ(status(second, 43), 0u);
    EXPECT_EQ(status(1, 43), 41u);
    ASSERT_EQ(status(second, 44), 0u);
    EXPECT_EQ(status(1, 43), 0u);
    EXPECT_EQ(status(second, 43), 41u);
}

// An edition lists only the certificates whose information the caller
// reads: an operator who no longer reads certificates sees none of them.
TEST_F(Secrets, AnEditionListsOnlyTheCertificatesTheCallerReads)
{
    auto op = As("operator");
    raw::Response made;
    ASSERT_EQ(Edition(*op, {}, &made), 0u);
    const auto edition = static_cast<int32_t>(Number(made.outputs.at(0)));
    const auto listed = [&] {
        raw::Response r;
        EXPECT_EQ(Call(*op, "GetTokenEditionCerts", {{"tokenEditionId", raw::I32(edition)}}, &r), 0u);
        return r.outputs.size() == 2 ? Number(r.outputs[1]) - 1 : -1;
    };
    EXPECT_EQ(listed(), 2);
    // Neither his own grant nor his group's.
    auto admin = As("caadmin");
    ASSERT_EQ(Call(*admin, "RemoveAccountPriv", {{"accountId", raw::I32(4)}, {"privId", raw::I32(53)}}), 0u);
    ASSERT_EQ(Call(*admin, "RemoveAccountGroup", {{"accountId", raw::I32(4)}, {"groupId", raw::I32(101)}}), 0u);
    EXPECT_EQ(Call(*op, "CertInfo", {{"certId", raw::I32(1)}}), 54u);
    EXPECT_EQ(listed(), 0);
}

// Everything the server keeps beside its store is its owner's only: on a
// fresh store made as the run command makes it, and on a store of an
// earlier version whose files were readable by all.
struct ModesCase {
    const char* what;
    bool widened;
};

class DemoModes : public ::testing::TestWithParam<ModesCase> {};

INSTANTIATE_TEST_SUITE_P(Stores, DemoModes,
                         ::testing::Values(ModesCase{"fresh", false}, ModesCase{"older", true}),
                         [](const auto& info) { return std::string(info.param.what); });

// The entries under the folder whose mode is not 0700 (folders) or 0600 (files).
std::vector<std::string> WideEntries(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> wide;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        if (lstat(entry.path().c_str(), &st) != 0 || S_ISLNK(st.st_mode))
            continue;
        const mode_t mode = st.st_mode & 07777;
        if (mode != (S_ISDIR(st.st_mode) ? 0700u : 0600u))
            wide.push_back(entry.path().string() + " " + std::to_string(mode >> 6) + std::to_string((mode >> 3) & 7) +
                           std::to_string(mode & 7));
    }
    return wide;
}

TEST_P(DemoModes, EverythingTheServerKeepsIsItsOwnersOnly)
{
    namespace fs = std::filesystem;
    testpki::Scratch scratch;
    const std::string folder = scratch("run-demo");
    ASSERT_TRUE(fs::create_directories(folder));
    fs::permissions(folder, fs::perms::owner_all);
    const std::string store = folder + "/demo.db";
    const auto start = [&] {
        auto server = std::make_unique<testpki::Child>(
            std::vector<std::string>{TARNEL_DEMO_PROGRAM, "--pki", testpki::Shared().dir, "--store", store, "--quiet"});
        EXPECT_TRUE(server->WaitFor("Accounts (certificate / key):", 300)) << server->output();
        return server;
    };
    if (GetParam().widened) {
        start().reset();
        // An earlier version left its files readable and its folders open.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
        for (const char* journal : {"-wal", "-shm"})
            if (!fs::exists(store + journal)) {
                std::ofstream(store + journal).close();
                fs::permissions(store + journal, fs::perms(0644));
            }
        ASSERT_FALSE(WideEntries(folder).empty());
    }
    const auto server = start();
    for (const char* kept : {"/demo.db", "/demo.db-wal", "/demo.db-shm", "/demo.db.logs", "/demo.db.credentials",
                             "/demo.db.credentials/registers"})
        EXPECT_TRUE(fs::exists(folder + kept)) << kept;
    const std::vector<std::string> wide = WideEntries(folder);
    EXPECT_TRUE(wide.empty()) << ::testing::PrintToString(wide);
}

} // namespace
