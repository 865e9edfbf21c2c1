/*
 * Answers the calls the gateway serves itself: the two login steps, opening and closing a session,
 * and logout. HandleRequest passes them to RunBuiltin, which works on the connection's own state.
 * The first login step leaves a challenge in the connection, the second uses it up and adds a
 * user, and sessions hang on that user until they are closed or the user logs out. CheckUser also
 * guards the calls that go to handlers, and the users and sessions counters follow each change.
 */
#include "impl.h"

namespace gateway {

namespace {

constexpr size_t kLoginRandomSize = 128;
constexpr int kDefaultChallengeSize = 127;

} // namespace

// Zero, no context named, is told apart from a number this connection does not know; contexts of
// other connections do not count.
uint32_t Gateway::Impl::CheckUser(const Connection& c, uint32_t user) const
{
    if (user == 0)
        return kNoUserContext;
    return c.users.count(user) ? kOk : kInvalidUserContext;
}

Answer Gateway::Impl::RunBuiltin(Connection& c, const wire::Header& h, const std::string& name,
                                 const std::vector<Value>& inputs, bool typed)
{
    Answer a{kOk, h.user, h.session, {}};
    auto refuse = [&](uint32_t result) {
        a.result = result;
        return a;
    };
    if (name == kLoginUserBegin) {
        if (!inputs.empty())
            return refuse(kInvalidInput);
        const Faults f = faults.ForLogin({Fault::WrongChallengeSize});
        const int size = f.Has(Fault::WrongChallengeSize)
                             ? f.Param(Fault::WrongChallengeSize, kDefaultChallengeSize)
                             : static_cast<int>(kLoginRandomSize);
        // A new begin replaces a challenge still waiting, so only the latest can be answered. A
        // negative size is raised to 0 before it becomes a size_t, where it would be huge.
        c.challenge = crypto::Random(static_cast<size_t>(std::max(size, 0)));
        a.outputs = {Value::String(c.identity->fingerprint), Value::Binary(c.challenge)};
        return a;
    }
    if (name == kLoginUserEnd) {
        Answer end = LoginUserEnd(c, inputs);
        if (!typed)
            end.result = kInvalidInput;
        return end;
    }
    // From here on a call needs a logged-in user, which also makes the at() below certain to find
    // one.
    if (const uint32_t refused = CheckUser(c, h.user))
        return refuse(refused);
    Connection::User& user = c.users.at(h.user);
    if (name == kOpenSession) {
        if (!typed || !SameTypes(inputs, {Type::U8}))
            return refuse(kInvalidInput);
        a.session = c.NewContext();
        user.sessions.push_back(a.session);
        // Polling belongs to the connection, not the session: the session opened last decides for
        // them all.
        c.polling = inputs[0].Number() != 0;
        ++sessions;
        return a;
    }
    if (!inputs.empty())
        return refuse(kInvalidInput);
    if (name == kCloseSession) {
        // Only this user's sessions are searched, so another user's session on the same connection
        // is kInvalidSession.
        auto it = std::find(user.sessions.begin(), user.sessions.end(), h.session);
        if (h.session == 0)
            return refuse(kNoSession);
        if (it == user.sessions.end())
            return refuse(kInvalidSession);
        user.sessions.erase(it);
        --sessions;
        return a;
    }
    // LogoutUser: the user's sessions end with it; after the last user the
    // connection is held to the login's time again.
    sessions -= static_cast<int>(user.sessions.size());
    // user refers into c.users, so its fingerprint and account must be used before the erase
    // destroys it.
    admission.RemoveLogin(c, user.fingerprint, user.account);
    c.users.erase(h.user);
    --users;
    return a;
}

EVP_PKEY* Gateway::Impl::LoginKey(const std::string& fingerprint, crypto::KeyPtr* issued) const
{
    auto op = operators.find(fingerprint);
    if (op != operators.end())
        return op->second.get();
    // A certificate issued since the start, named by its own fingerprint.
    if (config.operator_cert) {
        const std::string der = config.operator_cert(fingerprint);
        // d2i_X509 moves the pointer it is given, hence a separate p.
        const auto* p = reinterpret_cast<const unsigned char*>(der.data());
        crypto::CertPtr cert(der.empty() ? nullptr : d2i_X509(nullptr, &p, static_cast<long>(der.size())));
        // The fingerprint is computed again from the certificate received: one that does not match
        // what was asked for gives no key.
        if (cert && crypto::Fingerprint(cert.get()) == fingerprint)
            issued->reset(X509_get_pubkey(cert.get()));
    }
    return issued->get();
}

bool Gateway::Impl::MayHoldPlace(const std::string& fingerprint) const
{
    if (terminals.count(fingerprint))
        return true;
    crypto::KeyPtr issued;
    return LoginKey(fingerprint, &issued) && (!config.admit || config.admit(fingerprint));
}

Answer Gateway::Impl::LoginUserEnd(Connection& c, const std::vector<Value>& inputs)
{
    Answer a{kOk, 0, 0, {}};
    // Taken out before any check, so each challenge serves one attempt. A second try finds it
    // empty, and 0 bytes instead of 128 fails authentication.
    const Bytes challenge = std::exchange(c.challenge, {});
    const Faults f = faults.ForLogin({Fault::FingerprintMismatch, Fault::BadServerSignature});
    if (!SameTypes(inputs, {Type::String, Type::Binary, Type::Binary}) ||
        inputs[1].bytes.size() != kLoginRandomSize) {
        a.result = kInvalidInput;
        return a;
    }
    const std::string fingerprint = inputs[0].Text();
    crypto::KeyPtr issued;
    EVP_PKEY* key = LoginKey(fingerprint, &issued);
    const Bytes digest = crypto::LoginDigest(inputs[1].bytes, challenge);
    // One result covers a wrong challenge size, an unknown key, a bad signature and a refused
    // admission, so the client cannot tell which it was. config.admit is asked last, only once the
    // signature holds.
    if (challenge.size() != kLoginRandomSize || !key || digest.empty() ||
        !crypto::Verify(key, digest, inputs[2].bytes) || (config.admit && !config.admit(fingerprint))) {
        a.result = kAuthenticationFailed;
        return a;
    }
    Bytes signed_digest = digest;
    if (f.Has(Fault::BadServerSignature))
        signed_digest.back() ^= 0xFF;
    Bytes signature;
    if (!crypto::Sign(c.identity->key.get(), signed_digest, &signature)) {
        Log("connection " + std::to_string(c.id) + ": signing failed: " + crypto::LastError());
        a.result = kAuthenticationFailed;
        return a;
    }
    std::string server_fingerprint = c.identity->fingerprint;
    // The last character always changes: "0" becomes "1", anything else becomes "0".
    if (f.Has(Fault::FingerprintMismatch))
        server_fingerprint.back() = server_fingerprint.back() == '0' ? '1' : '0';
    std::string account = config.account ? config.account(fingerprint) : std::string();
    // With no account given, the certificate's fingerprint is its own account.
    if (account.empty())
        account = fingerprint;
    // Counted only after signing worked, so the failures above have no login to take back.
    if (long held = 0; !admission.AddLogin(c, fingerprint, account, &held)) {
        Log("connection " + std::to_string(c.id) + ": login refused: its account holds " + std::to_string(held) +
            " connections logged in");
        a.result = kTooManyConnections;
        return a;
    }
    a.user = c.NewContext();
    // The fingerprint and account are kept as AddLogin got them, because logout hands the same
    // pair to RemoveLogin.
    c.users[a.user] = {fingerprint, account, {}};
    ++users;
    a.outputs = {Value::String(server_fingerprint), Value::Binary(signature)};
    return a;
}

} // namespace gateway
