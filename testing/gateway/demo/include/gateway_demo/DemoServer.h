// The test gateway as a small CA management server: a store in SQLite,
// seeded from the demo data set, behind handlers for the session, the
// dictionaries, every object list, status changes and the demo CA. A
// catalogue function with no handler answers "unknown function" and is
// logged.
//
//   gateway_demo::DemoServer demo({.database = dir + "/demo.db", .credentials = dir}, pki);
//   gateway::Config config = gateway::ConfigFor(pki);
//   demo.Configure(config);     // the demo accounts' certificates may log in
//   gateway::Gateway gw(config);
//   demo.Install(gw);
//   gw.Start();
#pragma once

#include "gateway/gateway.h"
#include "testpki/testpki.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct dask_req_st;
struct dask_res_st;

namespace gateway_demo {

class Store;

// Changes a CA-management response before the server signs it, given the
// remote function's name.
using ResponseChange = std::function<void(const std::string& function, dask_res_st* response)>;
// Sees a CA-management request as the server received it, given the remote
// function's name.
using RequestSeen = std::function<void(const std::string& function, const dask_req_st* request)>;

struct Options {
    std::string database;    // the store's file
    std::string credentials; // folder of the demo credentials and the demo CA
    std::string data;        // demo data set; empty: the repository's
    bool fresh = false;      // start from the demo data even if the store exists
    size_t list_cache_bytes = 4u << 20; // what the list cache keeps of earlier pages at most; held in the
                                        // gateway's budget once installed (Install)
    std::function<void(const std::string&)> log;
};

// The memory a call of the demo server may take at most to serve a request
// of the given length: what its largest value needs (a value is read once,
// straight into its answer, and written from the request in place) and a
// bound of the store's own that does not grow with what is stored.
size_t CallMemoryFor(size_t request_bytes);

// A credential that logs in to a demo account.
struct Credential {
    std::string name; // as the demo data name it ("operator", "admin", ...)
    std::string cert, key;
    int account = 0;
    int account_type = 0;
};

class DemoServer {
public:
    // Opens the store (made and seeded when new or fresh), the credentials
    // and the demo CA; throws std::runtime_error with the reason on failure.
    DemoServer(Options options, const testpki::Pki& pki);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Adds the demo credentials to the certificates that may log in. Throws
    // std::runtime_error when the largest request the configuration lets
    // in (Config::max_packet) could not be served within an account's call
    // share (Config::call_memory_share).
    void Configure(gateway::Config& config) const;
    // The bounds the handlers keep their answers within: the largest answer
    // and text an account may take, of the configuration as the gateway
    // runs with it (Configure takes them; given again after a later change).
    void TakeBounds(const gateway::Config& config) const;
    // Registers every catalogue signature and the handlers.
    void Install(gateway::Gateway& gw);

    // Tests: every CA-management response goes through change before it is
    // signed, for answers the demo CA would not give; none clears it.
    void SetResponseChange(ResponseChange change);
    // Tests: every CA-management request is shown to seen as it came.
    void SetRequestSeen(RequestSeen seen);

    const std::vector<Credential>& Credentials() const;
    // The demo CA's certificate (PEM file).
    const std::string& CaCertFile() const;
    // The key-archive certificate of the listed KA certificates (PEM, issued
    // by the test PKI's CA) and its private key (PEM, the owner's alone).
    const std::string& KaCertFile() const;
    const std::string& KaKeyFile() const;
    // The space has no active key-archive certificate any more (its KA
    // certificates wait for activation): nothing to archive keys for.
    void WithoutKaCertificate(int32_t vspace = 1);
    // The enveloped private key kept with the certificate (DER); empty when
    // none was archived.
    std::string ArchivedKey(int32_t cert_id);
    Store& store();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The repository's demo data set.
std::string DefaultDataFile();

} // namespace gateway_demo
