// The client library logs in to the demo server with each login method and
// reaches the operator's first list with rows.
#include "DemoFixture.h"

#include "gateway_support.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <future>
#include <mutex>

using namespace demotest;

namespace {

std::u16string Wide(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

class DemoLogin : public Demo, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(EachMethod, DemoLogin,
                         ::testing::Values(BRIXAPI_LOGIN_PKCS11, BRIXAPI_LOGIN_FILES, BRIXAPI_LOGIN_PKCS12),
                         [](const auto& info) {
                             return info.param == BRIXAPI_LOGIN_PKCS11  ? std::string("Token")
                                    : info.param == BRIXAPI_LOGIN_FILES ? std::string("KeyFiles")
                                                                        : std::string("Pkcs12");
                         });

TEST_P(DemoLogin, ReachesTheOperatorsFirstListWithRows)
{
    brixtest::Client c(gw->Port(), GetParam());
    ASSERT_EQ(c.Up(), BRIXAPI_OK);

    int result = -1;
    void* ids = nullptr;
    int ids_len = 0;
    char16_t* texts[5] = {};
    ASSERT_EQ(brixapi_run_functionA(c.api.get(), c.user, c.sess, 1, 1, "GetConnectionID", &result, BRIX_TYPE_END,
                                    BRIX_TYPE_BINARY, &ids, &ids_len, BRIX_TYPE_WSTRING, &texts[0], BRIX_TYPE_WSTRING,
                                    &texts[1], BRIX_TYPE_WSTRING, &texts[2], BRIX_TYPE_WSTRING, &texts[3],
                                    BRIX_TYPE_WSTRING, &texts[4], BRIX_TYPE_END),
              BRIXAPI_OK);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(ids_len, 36);
    uint32_t words[9];
    std::memcpy(words, ids, sizeof words);
    EXPECT_EQ(ntohl(words[0]), 4u); // the operator's account
    EXPECT_EQ(ntohl(words[1]), 7u); // an operator: first list 0x2005, the subscribers
    EXPECT_EQ(Wide(texts[1]), u"Olga Operator");
    kyp_rel_free(ids);
    for (char16_t* t : texts)
        kyp_rel_free(t);

    char16_t* page = nullptr;
    int32_t rows = 0, total = 0;
    ASSERT_EQ(brixapi_run_functionA(c.api.get(), c.user, c.sess, 1, 1, "ClientList", &result, BRIX_TYPE_INT32, 1,
                                    BRIX_TYPE_INT32, -1, BRIX_TYPE_UINT8, 2, BRIX_TYPE_INT64, int64_t{0},
                                    BRIX_TYPE_INT64, int64_t{0}, BRIX_TYPE_INT32, -1, BRIX_TYPE_WSTRING, u"*",
                                    BRIX_TYPE_INT32, 0, BRIX_TYPE_INT32, 30, BRIX_TYPE_INT32, 0, BRIX_TYPE_UINT8, 0,
                                    BRIX_TYPE_WSTRING, u"0\x1F" u"2", BRIX_TYPE_END, BRIX_TYPE_WSTRING, &page,
                                    BRIX_TYPE_INT32, &rows, BRIX_TYPE_INT32, &total, BRIX_TYPE_END),
              BRIXAPI_OK);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(total, 5);
    EXPECT_NE(Wide(page).find(u"Jan Kowalski"), std::u16string::npos);
    kyp_rel_free(page);
}

// One demo account holds at most its bound of connections logged in: the
// trainer's next login is refused with its reason, and another account
// still logs in.
TEST_F(Demo, AnAccountHoldsItsBoundOfConnectionsLoggedIn)
{
    std::vector<std::unique_ptr<raw::Client>> held;
    for (int i = 0; i < gateway::Config{}.max_logins_per_account; ++i)
        held.push_back(As("trainer"));
    raw::Client more;
    more.wait_limit = 30;
    ASSERT_TRUE(more.Connect(gw->Port()));
    ASSERT_EQ(more.Greeting().size(), 12u);
    EXPECT_EQ(more.Login(Cred("trainer").cert, Cred("trainer").key), 0u);
    EXPECT_EQ(more.end.result, 10u);
    EXPECT_NE(more.Login(Cred("operator").cert, Cred("operator").key), 0u);
}

// Connections of one certificate that never log in, as many as an address
// may hold, leave another account its login: a blocked account's hold no
// place, and the trainer's only their certificate's bound of them.
TEST_F(Demo, ConnectionsThatNeverLogInLeaveAnotherAccountItsLogin)
{
    for (const char* name : {"blocked", "trainer"}) {
        std::vector<std::unique_ptr<raw::Client>> held;
        for (int i = 0; i < gateway::Config{}.max_connections_per_address; ++i) {
            held.push_back(std::make_unique<raw::Client>());
            held.back()->wait_limit = 30;
            ASSERT_TRUE(held.back()->Connect(gw->Port(), true, Cred(name).cert, Cred(name).key)) << name;
            ASSERT_EQ(held.back()->Greeting().size(), 12u) << name;
        }
        raw::Client c;
        c.wait_limit = 30;
        EXPECT_TRUE(c.Connect(gw->Port()) && c.Greeting().size() == 12 &&
                    c.Login(Cred("operator").cert, Cred("operator").key) != 0)
            << name;
    }
}

// A login reads the store apart from the calls: it is answered while a
// call holds the store's lock, as one does while it makes a long page.
TEST_F(Demo, ALoginDoesNotWaitForTheStoresLock)
{
    std::unique_lock busy(demo->store().mutex());
    auto login = std::async(std::launch::async, [this] { return As("auditor")->session != 0; });
    const bool answered = login.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    busy.unlock();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(login.get());
}

} // namespace
