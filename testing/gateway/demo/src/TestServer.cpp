/*
 * Runs a demo server and a gateway in the test's own process. Start builds the DemoServer, lets it
 * fill the gateway's configuration, applies the test's changes, then installs the handlers and
 * opens the gateway; the constructor and Restart both go through it. Log lines of both objects
 * arrive in Add and are kept under a mutex, from which tests read them whole, search them or
 * reduce them to events.
 */
#include "gateway_demo/TestServer.h"

#include "testpki/testpki.h"

#include <stdexcept>
#include <utility>

namespace gateway_demo {

TestServer::TestServer(std::string database, std::string data, bool fresh)
    : database_(std::move(database)), data_(std::move(data))
{
    Start(fresh);
}

TestServer::~TestServer()
{
    // The gateway goes first because it holds the handlers that the demo server installed on it.
    gw.reset();
    demo.reset();
}

std::string TestServer::CredentialsDir()
{
    return testpki::Shared().dir + "/demo-credentials";
}

void TestServer::Start(bool fresh, const Tune& tune)
{
    // The former pair is released before a new one is built on the same database.
    gw.reset();
    demo.reset();
    const testpki::Pki& pki = testpki::Shared();
    const auto log = [this](const std::string& line) { Add(line); };
    demo = std::make_unique<DemoServer>(
        Options{.database = database_, .credentials = CredentialsDir(), .data = data_, .fresh = fresh, .log = log},
        pki);
    gateway::Config config = gateway::ConfigFor(pki);
    config.log = log;
    demo->Configure(config);
    if (tune) {
        tune(config);
        // The demo server set up its part before the test's changes, so it has to take the changed
        // bounds over.
        demo->TakeBounds(config);
    }
    gw = std::make_unique<gateway::Gateway>(config);
    // The handlers must be in place before the gateway starts to take calls.
    demo->Install(*gw);
    std::string error;
    if (!gw->Start(&error))
        throw std::runtime_error("the demo server did not start: " + error);
}

void TestServer::Restart(bool fresh, Tune tune)
{
    Start(fresh, tune);
}

const Credential& TestServer::Cred(const std::string& name) const
{
    for (const Credential& c : demo->Credentials())
        if (c.name == name)
            return c;
    throw std::runtime_error("no demo credential " + name);
}

void TestServer::Add(const std::string& line)
{
    std::lock_guard lock(mutex_);
    log_.push_back(line);
}

std::vector<std::string> TestServer::Log()
{
    std::lock_guard lock(mutex_);
    return log_;
}

bool TestServer::Logged(const std::string& text)
{
    std::lock_guard lock(mutex_);
    for (const std::string& line : log_)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

void TestServer::ClearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

std::vector<std::string> TestServer::Events()
{
    std::vector<std::string> out;
    for (const std::string& line : Log()) {
        const size_t colon = line.find(": ");
        if (line.rfind("connection ", 0) != 0 || colon == std::string::npos)
            continue;
        std::string rest = line.substr(colon + 2);
        // The line that tells an answer went out names its call again.
        if (rest.ends_with(": its answer sent") || rest.ends_with(": its answer not taken"))
            continue;
        const size_t op = rest.find(" op ");
        // "connection 3: Ping op 7" becomes "Ping"; a line without " op " is kept whole after the
        // colon.
        out.push_back(op == std::string::npos ? rest : rest.substr(0, op));
    }
    return out;
}

} // namespace gateway_demo
