// The demo server on a fresh store, started in-process, and raw clients
// that log in with its credentials.
#pragma once

#include "raw_client.h"

#include "gateway_demo/DemoServer.h"
#include "gateway_demo/TestServer.h"
#include "remote/BrixCatalogue.h"
#include "testpki/testkit.h"
#include "testpki/testpki.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace demotest {

// The demo server on a fresh store of the test's own, started in-process.
class Demo : public ::testing::Test {
protected:
    void SetUp() override { Start(true); }

    // Starts the server, or starts it again on the same store (with the
    // gateway's settings tune changes).
    void Start(bool fresh, gateway_demo::TestServer::Tune tune = {})
    {
        if (server)
            server->Restart(fresh, std::move(tune));
        else
            server = std::make_unique<gateway_demo::TestServer>(scratch("demo.db"), std::string(), fresh);
        demo = server->demo.get();
        gw = server->gw.get();
    }

    bool Logged(const std::string& text) { return server->Logged(text); }
    const gateway_demo::Credential& Cred(const std::string& name) const { return server->Cred(name); }

    // A client logged in with the credential, with a session; a login that
    // fails ends the test (as a failure that stops it). wait_limit: seconds
    // each read may wait (0: no limit).
    std::unique_ptr<raw::Client> As(const std::string& name, int wait_limit = 0)
    {
        auto c = std::make_unique<raw::Client>();
        c->wait_limit = wait_limit;
        const auto& cred = Cred(name);
        if (!c->Connect(gw->Port()) || c->Greeting().size() != 12u)
            throw std::runtime_error("no connection to the demo server for " + name);
        c->user = c->Login(cred.cert, cred.key);
        c->session = c->user ? c->OpenSession(c->user) : 0;
        if (!c->session)
            throw std::runtime_error(name + " did not log in to the demo server");
        return c;
    }

    testpki::Scratch scratch;
    std::unique_ptr<gateway_demo::TestServer> server;
    gateway_demo::DemoServer* demo = nullptr;
    gateway::Gateway* gw = nullptr;
};

// The access tables' results: done (Y) or refused to the role (N).
constexpr uint32_t Y = 0, N = 54;

// The separators of the list texts: fields, then records.
constexpr char kField = '\x1F';
constexpr char kRecord = '\x1E';

// A parameterised case's name from its description.
inline std::string CaseName(std::string what)
{
    for (char& ch : what)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return what;
}

inline std::string Text(const raw::Block& b)
{
    return {b.value.begin(), b.value.end()};
}

inline int64_t Number(const raw::Block& b)
{
    int64_t v = 0;
    for (uint8_t byte : b.value)
        v = (v << 8) | byte;
    if (b.value.size() == 4)
        v = static_cast<int32_t>(v);
    return v;
}

// The output of the function's answer by its name (a failure, and an
// empty block, when missing).
inline const raw::Block& OutputBlock(const remote::BrixFunction& f, const raw::Response& r, const char* name)
{
    static const raw::Block none;
    for (size_t i = 0; i < f.outputs.size() && i < r.outputs.size(); ++i)
        if (std::string(f.outputs[i].name) == name)
            return r.outputs[i];
    ADD_FAILURE() << f.name << " gave no " << name;
    return none;
}

// The same output as text.
inline std::string OutputOf(const remote::BrixFunction& f, const raw::Response& r, const char* name)
{
    return Text(OutputBlock(f, r, name));
}

// A document's inputs for CreateDoc: its space and content, the rest plain.
inline std::vector<raw::Block> DocumentInputs(int32_t vspace, std::string_view content)
{
    return {raw::I32(vspace), raw::I32(0), raw::I32(0), raw::I32(2), raw::I32(1),
            raw::I32(0),      raw::I32(0), raw::I32(0), raw::Str(""), raw::Bin(content)};
}

inline std::vector<std::string> Split(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(sep, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The inputs of an object load: the id, zeros for the others.
inline std::vector<raw::Block> LoadInputs(const remote::BrixFunction& f, int32_t id)
{
    std::vector<raw::Block> in{raw::I32(id)};
    for (size_t i = 1; i < f.inputs.size(); ++i)
        in.push_back(f.inputs[i].type == remote::BrixType::U8 ? raw::U8(0) : raw::I32(0));
    return in;
}

// The inputs of a list page function, by the names of its parameters.
struct PageArgs {
    int32_t vspace = 1, profile = -1;
    uint8_t mode = 0;
    int64_t from = 0, to = 0; // seconds since 1970; 0: no bound
    int32_t key = -1;
    std::string value = "*";
    int32_t first = 0, count = 50, sort = 0;
    uint8_t ascending = 1;
    std::string columns;
    std::string criteria;
};

inline std::vector<raw::Block> PageInputs(const remote::BrixFunction& f, const PageArgs& a)
{
    std::vector<raw::Block> in;
    for (const auto& p : f.inputs) {
        const std::string n = p.name;
        if (n == "vspaceId")
            in.push_back(raw::I32(a.vspace));
        else if (n == "profileId")
            in.push_back(raw::I32(a.profile));
        else if (n == "selectMode")
            in.push_back(raw::U8(a.mode));
        else if (n == "dateFrom")
            in.push_back(raw::I64(a.from));
        else if (n == "dateTo")
            in.push_back(raw::I64(a.to));
        else if (n == "searchKey")
            in.push_back(raw::I32(a.key));
        else if (n == "searchValue")
            in.push_back(raw::Str(a.value));
        else if (n == "criteria")
            in.push_back(raw::Str(a.criteria));
        else if (n == "firstRow")
            in.push_back(raw::I32(a.first));
        else if (n == "rowCount")
            in.push_back(raw::I32(a.count));
        else if (n == "sortColumn")
            in.push_back(raw::I32(a.sort));
        else if (n == "sortOrder")
            in.push_back(raw::U8(a.ascending));
        else if (n == "columns")
            in.push_back(raw::Str(a.columns));
        else
            ADD_FAILURE() << f.name << ": input " << n;
    }
    return in;
}

// Sends a call on a polling connection and waits until its answer is
// ready (within the client's wait); its operation, 0 when it was not
// acknowledged (*busy: refused as busy) or not made ready.
inline uint32_t PolledReady(raw::Client& c, const std::string& name, std::vector<raw::Block> inputs,
                            bool* busy = nullptr)
{
    const uint32_t op = c.NextOperation();
    if (!c.Write(raw::Encode({name, std::move(inputs), op, c.user, c.session})))
        return 0;
    const raw::Bytes ack = c.Read(9);
    if (busy)
        *busy = ack == raw::AckBusy();
    if (ack != raw::AckAccepted())
        return 0;
    const bool ready = raw::Eventually([&] {
        return c.Write(raw::EncodePing(op, c.session, 0)) && c.Read(9) == raw::Bytes{255, 0, 0, 0, 9, 0, 0, 0, 1};
    });
    return ready ? op : 0;
}

} // namespace demotest
