// Configuration record, connection object, credentials and the checks a
// connect makes before it reaches the server.
#include "support.h"

#include "kyp/md.h"

#include <functional>

using namespace brixtest;

namespace {

// Freeing takes the address of the pointer. A null address and a null pointer behind it are both
// parameter errors, and success sets the pointer to null.
TEST(Conf, RecordLifeCycle)
{
    EXPECT_EQ(brixapi_conf_new(nullptr), BRIXAPI_ERR_PARAM);
    EXPECT_EQ(brixapi_conf_free(nullptr), BRIXAPI_ERR_PARAM);
    brixapi_conf_t* conf = nullptr;
    EXPECT_EQ(brixapi_conf_free(&conf), BRIXAPI_ERR_PARAM);

    ASSERT_EQ(brixapi_conf_new(&conf), BRIXAPI_OK);
    ASSERT_NE(conf, nullptr);
    EXPECT_EQ(conf->host, nullptr);
    EXPECT_EQ(conf->mode, 0);
    // Every text the record can hold, and a PKCS#12 object that was never read.
    for (char** text : {&conf->host, &conf->ca_file, &conf->server_cert_file, &conf->cipher_list, &conf->digest,
                        &conf->p12_file, &conf->p12_password, &conf->account.pkcs11_lib, &conf->account.reader,
                        &conf->account.key_id, &conf->account.cert_id, &conf->terminal.pkcs11_lib,
                        &conf->terminal.reader, &conf->terminal.key_id, &conf->terminal.cert_id})
        *text = Dup("text");
    // The count has to agree with the array allocated below, two entries here. The test frees
    // neither the array nor its strings, leaving them to brixapi_conf_free with the rest of the
    // record.
    conf->ext_ca_count = 2;
    conf->ext_ca_files = static_cast<char**>(kyp_rel_new_mem(2 * sizeof(char*)));
    conf->ext_ca_files[0] = Dup("a");
    conf->ext_ca_files[1] = Dup("b");
    ASSERT_EQ(p12pfx_new(&conf->p12), KYP_OK);
    EXPECT_EQ(brixapi_conf_free(&conf), BRIXAPI_OK);
    EXPECT_EQ(conf, nullptr);
}

// The last argument of brixapi_new_conf says who owns the configuration: 0 leaves it with the
// caller, 1 hands it to the object.
TEST(Conf, ConnectionObjectLifeCycle)
{
    EXPECT_EQ(brixapi_new(nullptr), BRIXAPI_ERR_PARAM);
    EXPECT_EQ(brixapi_free(nullptr), BRIXAPI_ERR_PARAM);
    EXPECT_EQ(brixapi_free_conf(nullptr), BRIXAPI_ERR_PARAM);
    brixapi_t* api = nullptr;
    EXPECT_EQ(brixapi_free(&api), BRIXAPI_ERR_PARAM);
    ConfPtr conf = MakeConf(BRIXAPI_LOGIN_FILES);
    EXPECT_EQ(brixapi_new_conf(nullptr, conf.get(), 0), BRIXAPI_ERR_PARAM);
    EXPECT_EQ(brixapi_new_conf(&api, nullptr, 0), BRIXAPI_ERR_PARAM);

    // Both rounds use the same record, so brixapi_free must leave a borrowed configuration intact;
    // conf releases it when the test ends.
    for (int mode : {BRIXAPI_MODE_BLOCKING, BRIXAPI_MODE_POLLING}) {
        conf->mode = mode;
        ASSERT_EQ(brixapi_new_conf(&api, conf.get(), 0), BRIXAPI_OK);
        EXPECT_EQ(api->conf, conf.get());
        EXPECT_EQ(api->connected, 0);
        EXPECT_EQ(api->sock, -1);
        EXPECT_EQ(api->account_p11, nullptr);
        // Reads the mode as a condition, which works because the blocking mode is 0, the same
        // value a new record starts with.
        EXPECT_EQ(api->mode_flags, mode ? BRIXAPI_FLAG_POLLING : BRIXAPI_FLAG_BLOCKING);
        EXPECT_EQ(brixapi_close(api), BRIXAPI_OK); // not connected: nothing to do
        EXPECT_EQ(brixapi_free(&api), BRIXAPI_OK);
        EXPECT_EQ(api, nullptr);
    }

    // An owned configuration goes with the object.
    brixapi_conf_t* owned = nullptr;
    // A plain pointer instead of a ConfPtr, because brixapi_free_conf releases the record together
    // with the object and a second owner would free it twice.
    ASSERT_EQ(brixapi_conf_new(&owned), BRIXAPI_OK);
    owned->host = Dup("localhost");
    ASSERT_EQ(brixapi_new_conf(&api, owned, 1), BRIXAPI_OK);
    EXPECT_EQ(brixapi_free_conf(&api), BRIXAPI_OK);
    EXPECT_EQ(api, nullptr);
}

TEST(Conf, TokenContextsOpenWithTheObject)
{
    Token token;
    // Without a usable slot the remaining checks would fail for reasons unrelated to the object,
    // so the test stops here.
    ASSERT_GE(token.slot, 0);
    ConfPtr conf = MakeConf(BRIXAPI_LOGIN_PKCS11, 4502, token.slot);
    {
        // The inner scope destroys the object before the record it borrows is changed below.
        ApiPtr api = NewApi(conf.get());
        ASSERT_TRUE(api);
        EXPECT_NE(api->account_p11, nullptr);
        EXPECT_NE(api->terminal_p11, nullptr);
    }
    // No module: the crypto library's error, and no object.
    kyp_rel_free(conf->terminal.pkcs11_lib);
    conf->terminal.pkcs11_lib = Dup("");
    brixapi_t* api = nullptr;
    // The composite code carries the library's own error to the caller, and the output pointer has
    // to stay null so that nobody frees a half-built object.
    EXPECT_EQ(brixapi_new_conf(&api, conf.get(), 0), BRIXAPI_COMPOSITE(KYP_ERR_INVALID_ARG, 52));
    EXPECT_EQ(api, nullptr);
    // Switching the token off is enough to make the same record usable again: the object is
    // created and opens no context.
    conf->hsm_enabled = 0;
    ApiPtr without = NewApi(conf.get());
    EXPECT_EQ(without->account_p11, nullptr);
}

// A key belongs to a certificate when its signature verifies under the
// certificate's public key.
void ExpectKeyOfCert(pkey_t* key, x509cert_t* cert)
{
    // Twenty bytes is the length of a SHA-1 digest. The content is arbitrary, since signing and
    // verifying receive the digest itself and no message is hashed.
    unsigned char digest[20] = {9, 8, 7};
    // Large enough for the signature of a 4096-bit RSA key. len goes in as the capacity and comes
    // back as the length used, which the verification then needs.
    unsigned char sig[512];
    uint32_t len = sizeof sig;
    // A failed ASSERT leaves just this helper, not the calling test, so the caller goes on with
    // its next line.
    ASSERT_EQ(rsa_sign(pkey_get_rsa(key), KYP_MD_SHA1, digest, sizeof digest, sig, &len), KYP_OK);
    rsa_t* pub = nullptr;
    ASSERT_EQ(rsa_new(&pub), KYP_OK);
    ASSERT_EQ(x509cert_get_rsa_pubkey(cert, pub), KYP_OK);
    // Success proves the pair: the signature came from the private key, and this public key was
    // taken from the certificate.
    EXPECT_EQ(rsa_verify(pub, KYP_MD_SHA1, digest, sizeof digest, sig, len), KYP_OK);
    rsa_free(&pub);
}

void ExpectSameCert(x509cert_t* cert, const std::string& file)
{
    x509cert_t* expected = nullptr;
    // The expected certificate is read afresh from its PEM file, so the comparison does not depend
    // on how the API loaded the other one.
    ASSERT_EQ(x509cert_new_file(&expected, KYP_FORMAT_PEM, file.c_str()), KYP_OK);
    EXPECT_EQ(x509cert_cmp(cert, expected), KYP_OK) << file;
    x509cert_free(&expected);
}

// Runs the same two checks for token, files and PKCS#12, so the three sources have to give
// equivalent keys and certificates.
TEST(Credentials, EveryMethodHandsOutBothPairs)
{
    for (int method : {BRIXAPI_LOGIN_PKCS11, BRIXAPI_LOGIN_FILES, BRIXAPI_LOGIN_PKCS12}) {
        SCOPED_TRACE(method);
        Token token;
        // Declared before conf and api, so it is destroyed after them and the pointer given to
        // MakeConf stays valid throughout.
        PinAnswer pin{Pki().user_pin};
        ConfPtr conf = MakeConf(method, 4502, token.slot, &pin);
        // No connect runs here, and connecting is what asks the password callback, so the password
        // is put into the record by hand.
        conf->p12_password = Dup(Pki().p12_password);
        ApiPtr api = NewApi(conf.get());
        ASSERT_TRUE(api);
        // Pairs each key getter with the certificate getter that must match it and the file the
        // certificate came from. A mix-up of operator and terminal would fail the file comparison.
        const struct {
            int (*key)(brixapi_t*, pkey_t**);
            int (*cert)(brixapi_t*, x509cert_t**);
            const std::string& file;
        } pairs[] = {
            {brixapi_get_user_key, brixapi_get_user_cert, Pki().operator_cert},
            {brixapi_get_terminal_key, brixapi_get_terminal_cert, Pki().terminal_cert},
        };
        for (const auto& p : pairs) {
            pkey_t* key = nullptr;
            x509cert_t* cert = nullptr;
            ASSERT_EQ(p.key(api.get(), &key), BRIXAPI_OK);
            ASSERT_EQ(p.cert(api.get(), &cert), BRIXAPI_OK);
            ASSERT_NE(key, nullptr);
            ExpectSameCert(cert, p.file);
            ExpectKeyOfCert(key, cert);
            // The getters hand over objects that the caller has to free, which is done here in
            // each round.
            pkey_free(&key);
            x509cert_free(&cert);
        }
    }
}

// The operator's key file of method 2 replaced by another file.
std::function<void(brixapi_conf_t*)> KeyFile(const std::string& path)
{
    // Captures the path by value because the function object is called long after KeyFile has
    // returned. The old string is freed first, since the record owns it.
    return [path](brixapi_conf_t* c) {
        kyp_rel_free(c->account.key_id);
        c->account.key_id = Dup(path);
    };
}

TEST(Credentials, Failures)
{
    // Key files that are there but hold no usable key.
    Scratch scratch;
    const Bytes good = ReadBytes(Pki().operator_key);
    const std::string truncated = scratch("truncated.key"), garbled = scratch("garbled.key"),
                      empty = scratch("empty.key"), noise = scratch("noise.key");
    // Half of the file keeps the beginning of the key but loses its end. The stream is a
    // temporary, so it is flushed and closed at the end of the statement, before anything reads
    // the file.
    std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(good.data()),
                                                     static_cast<std::streamsize>(good.size() / 2));
    Bytes spoiled = good;
    // Changes the bytes at 40, 47, 54 and so on, leaving 40 at either end alone so that the damage
    // lies in the body. An 'A' becomes 'B' and anything else 'A', so each visited byte really
    // differs.
    for (size_t i = 40; i < spoiled.size() - 40; i += 7)
        spoiled[i] = spoiled[i] == 'A' ? 'B' : 'A';
    std::ofstream(garbled, std::ios::binary).write(reinterpret_cast<const char*>(spoiled.data()),
                                                   static_cast<std::streamsize>(spoiled.size()));
    // Opening for output creates the file, and nothing is written to it.
    std::ofstream(empty, std::ios::binary).flush();
    std::ofstream(noise, std::ios::binary) << std::string(600, '\x5a');

    struct Case {
        const char* name;
        int method;
        std::function<void(brixapi_conf_t*)> spoil;
        // Key and certificate have separate codes because a bad key file must not stop the
        // certificate from loading.
        int key_rc;
        int cert_rc;
    };
    const Case cases[] = {
        {"wrong PKCS#12 password", BRIXAPI_LOGIN_PKCS12,
         [](brixapi_conf_t* c) { c->p12_password = Dup("wrong"); }, BRIXAPI_COMPOSITE(KYP_ERR_FILE_OPEN, 52),
         BRIXAPI_COMPOSITE(KYP_ERR_FILE_OPEN, 52)},
        {"missing files", BRIXAPI_LOGIN_FILES,
         [](brixapi_conf_t* c) {
             // The record owns its strings, so the old ones are released before new ones take
             // their place.
             kyp_rel_free(c->account.key_id);
             kyp_rel_free(c->account.cert_id);
             c->account.key_id = Dup("/nonexistent/key.pem");
             c->account.cert_id = Dup("/nonexistent/cert.pem");
         },
         BRIXAPI_COMPOSITE(KYP_ERR_FILE_OPEN, 52), BRIXAPI_COMPOSITE(KYP_ERR_FILE_OPEN, 52)},
        {"key file cut in half", BRIXAPI_LOGIN_FILES, KeyFile(truncated), BRIXAPI_COMPOSITE(KYP_ERR_FILE_OPEN, 52),
         BRIXAPI_OK},
        {"key file with spoiled bytes", BRIXAPI_LOGIN_FILES, KeyFile(garbled),
         BRIXAPI_COMPOSITE(KYP_ERR_FILE_OPEN, 52), BRIXAPI_OK},
        {"empty key file", BRIXAPI_LOGIN_FILES, KeyFile(empty), BRIXAPI_COMPOSITE(KYP_ERR_FILE_OPEN, 52), BRIXAPI_OK},
        {"key file of no format", BRIXAPI_LOGIN_FILES, KeyFile(noise), BRIXAPI_COMPOSITE(KYP_ERR_FILE_OPEN, 52),
         BRIXAPI_OK},
        {"a certificate as the key file", BRIXAPI_LOGIN_FILES, KeyFile(Pki().operator_cert),
         BRIXAPI_COMPOSITE(KYP_ERR_FILE_OPEN, 52), BRIXAPI_OK},
        {"no such token object", BRIXAPI_LOGIN_PKCS11,
         [](brixapi_conf_t* c) {
             kyp_rel_free(c->account.key_id);
             kyp_rel_free(c->account.cert_id);
             // The token itself works in this case; just the object names match nothing, which
             // gives the code for an absent object instead of a file error.
             c->account.key_id = Dup("NOBODY");
             c->account.cert_id = Dup("NOBODY");
         },
         BRIXAPI_COMPOSITE(KYP_ERR_ABSENT, 52), BRIXAPI_COMPOSITE(KYP_ERR_ABSENT, 52)},
        {"another method", 7, [](brixapi_conf_t*) {}, BRIXAPI_OK, BRIXAPI_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Token token;
        PinAnswer pin{Pki().user_pin};
        ConfPtr conf = MakeConf(c.method, 4502, token.slot, &pin);
        // The record is spoiled before the object is built from it. Creation still has to succeed,
        // because these faults surface when a credential is fetched.
        c.spoil(conf.get());
        ApiPtr api = NewApi(conf.get());
        ASSERT_TRUE(api);
        // A non-null start value, not to be dereferenced, shows that the getters clear the output
        // themselves. That matters most for the case with method 7, where they return BRIXAPI_OK
        // and still hand out nothing.
        pkey_t* key = reinterpret_cast<pkey_t*>(1);
        x509cert_t* cert = reinterpret_cast<x509cert_t*>(1);
        EXPECT_EQ(brixapi_get_user_key(api.get(), &key), c.key_rc);
        EXPECT_EQ(brixapi_get_user_cert(api.get(), &cert), c.cert_rc);
        EXPECT_EQ(key, nullptr);
        // In the file cases with a spoiled key, the certificate must still be the operator's own.
        if (c.method == BRIXAPI_LOGIN_FILES && c.cert_rc == BRIXAPI_OK) {
            ASSERT_NE(cert, nullptr) << "the certificate file is still good";
            ExpectSameCert(cert, Pki().operator_cert);
            x509cert_free(&cert);
        }
        // Holds for all the cases because x509cert_free sets the pointer to null after the good
        // certificate has been checked.
        EXPECT_EQ(cert, nullptr);
    }
    ConfPtr conf = MakeConf(BRIXAPI_LOGIN_FILES);
    ApiPtr api = NewApi(conf.get());
    pkey_t* key = nullptr;
    // A missing object and a missing output address are both refused as parameter errors.
    EXPECT_EQ(brixapi_get_user_key(nullptr, &key), BRIXAPI_ERR_PARAM);
    EXPECT_EQ(brixapi_get_terminal_key(api.get(), nullptr), BRIXAPI_ERR_PARAM);
}

// Password callback answers.
int GoodPassword(char* buf, uint32_t* size, brixapi_conf_t*)
{
    // The password is copied without a terminator, so its length reaches the caller through size
    // alone.
    const std::string& pw = Pki().p12_password;
    std::memcpy(buf, pw.data(), pw.size());
    *size = static_cast<uint32_t>(pw.size());
    return 0;
}

int WrongPassword(char* buf, uint32_t* size, brixapi_conf_t*)
{
    std::memcpy(buf, "nope", 4);
    *size = 4;
    return 0;
}

int Cancelled(char*, uint32_t*, brixapi_conf_t*)
{
    // The case table expects this code back from brixapi_connect unchanged, not wrapped in a
    // composite like the crypto library's errors.
    return KYP_ERR_PIN_CANCELLED;
}

TEST(Connect, FailuresBeforeTheServerAnswers)
{
    // set adjusts a record that would otherwise be complete, so each case has one reason to fail
    // and rc shows which step noticed it.
    struct Case {
        const char* name;
        int method;
        std::function<void(brixapi_conf_t*)> set;
        int rc;
    };
    const Case cases[] = {
        {"PKCS#12 without a password callback", BRIXAPI_LOGIN_PKCS12, [](brixapi_conf_t*) {}, BRIXAPI_ERR_PARAM},
        {"password prompt cancelled", BRIXAPI_LOGIN_PKCS12,
         [](brixapi_conf_t* c) { c->p12_password_cb = Cancelled; }, KYP_ERR_PIN_CANCELLED},
        {"wrong PKCS#12 password", BRIXAPI_LOGIN_PKCS12,
         [](brixapi_conf_t* c) { c->p12_password_cb = WrongPassword; },
         BRIXAPI_COMPOSITE(KYP_ERR_PASSWORD, 52)},
        {"no CA file", BRIXAPI_LOGIN_FILES,
         [](brixapi_conf_t* c) {
             kyp_rel_free(c->ca_file);
             c->ca_file = Dup("/nonexistent/ca.pem");
         },
         BRIXAPI_COMPOSITE(KYP_ERR_FILE_OPEN, 52)},
        {"server certificate of another CA", BRIXAPI_LOGIN_FILES,
         [](brixapi_conf_t* c) {
             // The file exists and can be read, so the failure comes from checking it against the
             // CA and not from opening it.
             kyp_rel_free(c->server_cert_file);
             c->server_cert_file = Dup(Pki().other_server_cert);
         },
         BRIXAPI_COMPOSITE(KYP_ERR_CERT_VERIFY, 52)},
        {"terminal key of the operator", BRIXAPI_LOGIN_FILES,
         [](brixapi_conf_t* c) {
             // The terminal certificate stays in place, so key and certificate no longer belong
             // together, and that is found while TLS is being set up.
             kyp_rel_free(c->terminal.key_id);
             c->terminal.key_id = Dup(Pki().operator_key);
         },
         BRIXAPI_ERR_SSL_CONFIG},
        {"nobody listening", BRIXAPI_LOGIN_PKCS12, [](brixapi_conf_t* c) { c->p12_password_cb = GoodPassword; },
         BRIXAPI_ERR_CONNECT},
        {"nobody listening, files", BRIXAPI_LOGIN_FILES, [](brixapi_conf_t*) {}, BRIXAPI_ERR_CONNECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A port that was just found free has no listener. The two cases with nothing wrong
        // locally therefore get as far as the connection attempt, and the others have to fail
        // before it.
        ConfPtr conf = MakeConf(c.method, testpki::FreePort());
        c.set(conf.get());
        ApiPtr api = NewApi(conf.get());
        ASSERT_TRUE(api);
        EXPECT_EQ(brixapi_connect(api.get()), c.rc);
        // Whichever step failed, the object must be back in its unconnected state, with no socket
        // or TLS object left behind.
        EXPECT_EQ(api->connected, 0);
        EXPECT_EQ(api->sock, -1);
        EXPECT_EQ(api->ssl, nullptr);
        EXPECT_EQ(api->ssl_ctx, nullptr);
    }
    EXPECT_EQ(brixapi_connect(nullptr), BRIXAPI_ERR_PARAM);
}

// The callback's answer is stored in the record, so later credential calls can open the PKCS#12
// file without asking again.
TEST(Connect, PasswordIsKeptForTheCredentials)
{
    ConfPtr conf = MakeConf(BRIXAPI_LOGIN_PKCS12, testpki::FreePort());
    conf->p12_password_cb = GoodPassword;
    ApiPtr api = NewApi(conf.get());
    // The expected code also shows that the password was accepted, since a wrong one would have
    // failed earlier with a password error.
    EXPECT_EQ(brixapi_connect(api.get()), BRIXAPI_ERR_CONNECT);
    ASSERT_NE(conf->p12_password, nullptr);
    EXPECT_EQ(std::string(conf->p12_password), Pki().p12_password);
    x509cert_t* cert = nullptr;
    // No password was set by hand, so success here depends on the one that connecting stored.
    EXPECT_EQ(brixapi_get_user_cert(api.get(), &cert), BRIXAPI_OK);
    x509cert_free(&cert);
}

TEST(Calls, ChecksBeforeTheWire)
{
    ConfPtr conf = MakeConf(BRIXAPI_LOGIN_FILES);
    ApiPtr api = NewApi(conf.get());
    // Starts at -1 so that the check after the calls can show that a refused call does not write
    // the result.
    int result = -1;
    EXPECT_EQ(brixapi_run_functionW(nullptr, 1, 1, 1, 1, u"F", &result, 255, 255), BRIXAPI_ERR_PARAM);
    // A zero in either of the first two numbers is a parameter error even though the object is not
    // connected, so the arguments are checked before the connection.
    EXPECT_EQ(brixapi_run_functionW(api.get(), 0, 1, 1, 1, u"F", &result, 255, 255), BRIXAPI_ERR_PARAM);
    EXPECT_EQ(brixapi_run_functionW(api.get(), 1, 0, 1, 1, u"F", &result, 255, 255), BRIXAPI_ERR_PARAM);
    EXPECT_EQ(brixapi_run_functionW(api.get(), 1, 1, 1, 1, u"F", &result, 255, 255), BRIXAPI_ERR_NOT_CONNECTED);
    EXPECT_EQ(brixapi_run_functionA(api.get(), 1, 1, 1, 1, "F", &result, 255, 255), BRIXAPI_ERR_NOT_CONNECTED);
    EXPECT_EQ(result, -1);

    uint32_t user = 0, sess = 0;
    EXPECT_EQ(brixapi_login_user(api.get(), &user), BRIXAPI_ERR_NOT_CONNECTED);
    // The missing address is reported ahead of the missing connection, the same order as in the
    // calls above.
    EXPECT_EQ(brixapi_login_user(api.get(), nullptr), BRIXAPI_ERR_PARAM);
    // No login has set a user context yet, and that is reported before the lack of a connection.
    EXPECT_EQ(brixapi_open_session(api.get(), 0, 0, &sess), BRIXAPI_ERR_NO_USER_CTX);
    EXPECT_EQ(brixapi_get_first_id(api.get(), &user, &sess), BRIXAPI_ERR_NO_USER_CTX);
    // Set directly, as a login would need a server. From here on 5 is the user context the object
    // accepts.
    api->user_ctx = 5;
    // A context is present this time, but 6 is not the stored 5, which has an error code of its
    // own.
    EXPECT_EQ(brixapi_open_session(api.get(), 6, 0, &sess), BRIXAPI_ERR_USER_CTX);
    EXPECT_EQ(brixapi_close_session(api.get(), 5, 0), BRIXAPI_ERR_NO_SESSION_CTX);
    // A session number makes no difference while the object holds no session: 9 is refused just
    // like 0 above.
    EXPECT_EQ(brixapi_close_session(api.get(), 5, 9), BRIXAPI_ERR_NO_SESSION_CTX);
    // With the user context in place the same call now gets one check further and stops at the
    // session.
    EXPECT_EQ(brixapi_get_first_id(api.get(), &user, &sess), BRIXAPI_ERR_NO_SESSION_CTX);
    EXPECT_EQ(brixapi_get_first_id(nullptr, &user, &sess), BRIXAPI_ERR_PARAM);
}

} // namespace
