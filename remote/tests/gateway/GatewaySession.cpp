/*
 * Gives each test a logged-in client session against a gateway running in the test process. The
 * client connects to a TlsTap placed before the gateway, so RequestOf can pick a request out of
 * what was sent. Tests script replies with AnswerSynthetic or AnswerTyped, make their call, and
 * compare the outputs with SyntheticValue for the same type and position.
 */
#include "GatewaySession.h"

#include "kyp/mem.h"

#include <cstring>

namespace {

// Copies the terminator as well. The copies are handed to conf, and this code releases them only
// through brixapi_conf_free.
char* Dup(const std::string& s)
{
    char* p = static_cast<char*>(kyp_rel_new_mem(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

} // namespace

// The value depends on type and position, so swapped outputs show up: for k = 3 an I32 is 1003 and
// a text is "text 3". The U16 values lie above 32767 and the I64 values above 32 bits, so a sign
// or width mistake changes them.
gateway::Value SyntheticValue(remote::BrixType type, int k)
{
    const std::string text = "text " + std::to_string(k);
    switch (type) {
    case remote::BrixType::Binary: return gateway::Value::Binary("bytes " + std::to_string(k));
    case remote::BrixType::String: return gateway::Value::String(text);
    case remote::BrixType::WString: return gateway::Value::WString(text);
    case remote::BrixType::U8: return gateway::Value::U8(static_cast<uint8_t>(k));
    case remote::BrixType::U16: return gateway::Value::U16(static_cast<uint16_t>(40000 + k));
    case remote::BrixType::I32: return gateway::Value::I32(1000 + k);
    case remote::BrixType::I64: return gateway::Value::I64(int64_t{5'000'000'000} + k);
    case remote::BrixType::File: return gateway::Value::File("file " + std::to_string(k));
    case remote::BrixType::Record: return gateway::Value::Record({k, 0, 0, 1, 0, 110, 0, 0, 0});
    }
    return {};
}

void GatewaySession::SetUp()
{
    SetResourceLanguage(kLangPolish);
    SetBrixSilent(false);
    const testpki::Pki& pki = testpki::Shared();
    // The order matters: the tap needs the port of the started gateway, and conf needs the port of
    // the tap.
    gw = std::make_unique<gateway::Gateway>(gateway::ConfigFor(pki));
    remote_gateway::ExpectCatalogue(*gw);
    std::string error;
    ASSERT_TRUE(gw->Start(&error)) << error;
    tap = std::make_unique<TlsTap>(pki, gw->Port());

    ASSERT_EQ(brixapi_conf_new(&conf), BRIXAPI_OK);
    conf->host = Dup("127.0.0.1");
    conf->port = tap->Port();
    conf->timeout = 10;
    conf->ca_file = Dup(pki.ca_cert);
    conf->server_cert_file = Dup(pki.server_cert);
    conf->server_verify = 1;
    conf->login_method = conf->login_method_used = BRIXAPI_LOGIN_FILES;
    conf->account.slot_num = conf->terminal.slot_num = -1;
    conf->account.key_id = Dup(pki.operator_key);
    conf->account.cert_id = Dup(pki.operator_cert);
    conf->terminal.key_id = Dup(pki.terminal_key);
    conf->terminal.cert_id = Dup(pki.terminal_cert);
    ASSERT_EQ(brixapi_new_conf(&api, conf, 0), BRIXAPI_OK);
    ASSERT_EQ(brixapi_connect(api), BRIXAPI_OK);
    ASSERT_EQ(brixapi_login_user(api, &user), BRIXAPI_OK);
    ASSERT_EQ(brixapi_open_session(api, user, 0, &session), BRIXAPI_OK);
}

void GatewaySession::TearDown()
{
    // TearDown also runs after an ASSERT has stopped SetUp, when there may be no api yet. The
    // steps undo SetUp in reverse, with the tap and gateway outliving the client.
    if (api) {
        brixapi_close_session(api, user, session);
        brixapi_logout_user(api, user);
        brixapi_close(api);
        brixapi_free(&api);
    }
    brixapi_conf_free(&conf);
    tap.reset();
    gw.reset();
    SetBrixSilent(false);
}

// Takes the types from the catalogue; AnswerTyped lets a test give others. Both expect the local
// name and register the remote one, so "RaTypeList" answers "RATypesList".
void GatewaySession::AnswerSynthetic(const char* name, uint32_t result)
{
    const remote::BrixFunction* f = remote::FindBrixFunction(name);
    ASSERT_NE(f, nullptr) << name;
    std::vector<remote::BrixType> types;
    for (const auto& p : f->outputs)
        types.push_back(p.type);
    AnswerTyped(name, std::move(types), result);
}

void GatewaySession::AnswerTyped(const char* name, std::vector<remote::BrixType> outputs, uint32_t result)
{
    const remote::BrixFunction* f = remote::FindBrixFunction(name);
    ASSERT_NE(f, nullptr) << name;
    gw->On(f->remoteName, [outputs = std::move(outputs), result](const gateway::Call&) {
        gateway::Reply reply{.result = result, .outputs = {}};
        int k = 0;
        // A non-zero result goes out without outputs; otherwise numbering starts at 1 for the
        // first output.
        if (result == 0)
            for (const remote::BrixType type : outputs)
                reply.outputs.push_back(SyntheticValue(type, ++k));
        return reply;
    });
}

// Expects the remote name and exactly one such request. With several it records a failure and
// returns the last, with none an empty Bytes.
Bytes GatewaySession::RequestOf(const std::string& remoteName) const
{
    Bytes found;
    for (const Bytes& r : SplitRequests(tap->Sent()))
        if (RequestName(r) == remoteName) {
            EXPECT_TRUE(found.empty()) << "two requests of " << remoteName;
            found = r;
        }
    EXPECT_FALSE(found.empty()) << "no request of " << remoteName;
    return found;
}
