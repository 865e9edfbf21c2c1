// The demo server as the tests of every folder start it: in-process on a
// free loopback port, over a store of the test's own, with the shared test
// PKI and its demo credentials, every event line kept. A server that cannot
// start throws, so the test that asked for it stops as failed.
//
//   gateway_demo::TestServer server(scratch("demo.db"));
//   const gateway_demo::Credential& admin = server.Cred("admin");
//   // log in to 127.0.0.1:server.Port() with admin.cert and admin.key
#pragma once

#include "gateway_demo/DemoServer.h"

#include "gateway/gateway.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gateway_demo {

class TestServer {
public:
    // The store in the file database; data: the demo data set (empty: the
    // repository's); fresh: from the demo data even if the store exists.
    // Throws std::runtime_error with the reason when it cannot start.
    explicit TestServer(std::string database, std::string data = {}, bool fresh = true);
    virtual ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // A change of the gateway's settings beyond the demo's (a test turns a
    // limit down).
    using Tune = std::function<void(gateway::Config&)>;

    // Stops and starts again on the same store (on another port), with the
    // settings tune changes.
    void Restart(bool fresh, Tune tune = {});
    int Port() const { return gw->Port(); }
    // A demo credential by its name ("admin", "operator", ...); throws when none.
    const Credential& Cred(const std::string& name) const;

    // The gateway's and the store's event lines so far.
    std::vector<std::string> Log();
    bool Logged(const std::string& text);
    void ClearLog();
    // Call names (and "closed"), in the order the gateway saw them.
    std::vector<std::string> Events();

    // Where the demo credentials of the shared test PKI are made once.
    static std::string CredentialsDir();

private:
    void Start(bool fresh, const Tune& tune = {});
    void Add(const std::string& line);

    std::string database_, data_;
    // The log outlives the gateway, which logs until it has stopped.
    std::mutex mutex_;
    std::vector<std::string> log_;

public:
    std::unique_ptr<DemoServer> demo;
    std::unique_ptr<gateway::Gateway> gw;
};

} // namespace gateway_demo
