// A session of the client library with the test gateway, through a tap that
// keeps the requests: the gateway knows every catalogue signature.
#pragma once

#include "TlsTap.h"

#include "../TestSupport.h"

#include "brixlink/brixapi.h"
#include "kyp/mem.h"
#include "gateway/gateway.h"
#include "remote/BrixCatalogue.h"
#include "remote/UlvRecord.h"
#include "remote_gateway/CatalogueGateway.h"
#include "testpki/testpki.h"

#include <memory>
#include <vector>

// What a synthetic answer gives output k (counted from 1) of a type.
gateway::Value SyntheticValue(remote::BrixType type, int k);

class GatewaySession : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Answers the function with the result and, for 0, synthetic outputs.
    void AnswerSynthetic(const char* name, uint32_t result = 0);
    // The same with outputs of the given types, whatever the catalogue says.
    void AnswerTyped(const char* name, std::vector<remote::BrixType> outputs, uint32_t result = 0);
    // The one request the client sent for the remote function.
    Bytes RequestOf(const std::string& remoteName) const;

    core_test::Script boxes;  // strict: every box a test causes is expected
    std::unique_ptr<gateway::Gateway> gw;
    std::unique_ptr<TlsTap> tap;
    brixapi_conf_t* conf = nullptr;
    brixapi_t* api = nullptr;
    uint32_t user = 0, session = 0;
};

// The session above as the records' session document; no privileges.
class GatewayDocument : public GatewaySession, public IBrixDocument {
protected:
    brixapi_t* GetConnection() override { return api; }
    uint32_t GetUserContext() override { return user; }
    uint32_t GetSessionContext() override { return session; }
    bool HasPrivilege(int) override { return false; }
};
