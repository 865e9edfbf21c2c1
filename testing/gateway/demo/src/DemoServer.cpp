#include "gateway_demo/DemoServer.h"

#include "DemoData.h"
#include "Handlers.h"
#include "Sql.h"

#include "crypto.h"
#include "remote_gateway/CatalogueGateway.h"

#include "platform_base/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include "tarnel_paths.h"

namespace gateway_demo {

namespace {

// The login fingerprint of a certificate file.
std::string FingerprintOf(const std::string& cert_file)
{
    const gateway::crypto::CertPtr cert = gateway::crypto::ReadCert(cert_file);
    if (!cert)
        throw std::runtime_error("cannot read the certificate " + cert_file);
    return gateway::crypto::Fingerprint(cert.get());
}

bool IsBuiltin(std::string_view name)
{
    return name == "LoginUserBegin" || name == "LoginUserEnd" || name == "OpenSession" || name == "CloseSession" ||
           name == "LogoutUser";
}

// The demo key-archive certificate (the listed KA certificates') and its
// key in the credentials folder, made there under the folder's lock when
// missing.
void MakeKeyArchive(const testpki::Pki& pki, const std::string& cert, const std::string& key,
                    const std::string& folder)
{
    if (access(cert.c_str(), F_OK) == 0)
        return;
    std::string error;
    bool ok = false;
    {
        const testpki::FolderLock lock(folder);
        ok = access(cert.c_str(), F_OK) == 0;
        if (!ok) {
            const std::string tmp = cert + ".tmp" + std::to_string(getpid());
            ok = testpki::IssueKeyArchiveCertificate(pki, "Archiwum kluczy", 0x0A, tmp, tmp + "-key", &error) &&
                 std::rename((tmp + "-key").c_str(), key.c_str()) == 0 && std::rename(tmp.c_str(), cert.c_str()) == 0;
        }
    }
    if (!ok)
        throw std::runtime_error("cannot make the demo key-archive certificate: " + error);
}

// Whether every certificate made in the credentials folder that is there
// was issued by the test PKI's CA.
bool MadeForCa(const std::string& folder, const std::vector<std::string>& made, const std::string& ca_file)
{
    const gateway::crypto::CertPtr ca = gateway::crypto::ReadCert(ca_file);
    if (!ca)
        throw std::runtime_error("cannot read the certificate " + ca_file);
    std::vector<std::string> names = made;
    names.push_back("key-archive");
    for (const std::string& name : names) {
        const std::string file = folder + "/" + name + ".pem";
        if (access(file.c_str(), F_OK) != 0)
            continue;
        const gateway::crypto::CertPtr cert = gateway::crypto::ReadCert(file);
        if (!cert || X509_verify(cert.get(), X509_get0_pubkey(ca.get())) != 1) {
            ERR_clear_error();
            return false;
        }
    }
    return true;
}

// The credentials folder, with its registers and key archive, is its
// owner's and made for one test CA, and the store's accounts log in with
// it: when the test PKI has been made anew since, a fresh start makes the
// folder anew (under its lock) and any other start is refused.
void KeepCredentialsOfCa(const Options& options, const testpki::Pki& pki, const std::vector<std::string>& made)
{
    const std::string& folder = options.credentials;
    // What the folder holds is trusted only where no other user writes.
    const std::string parent = std::filesystem::path(folder).parent_path().string();
    platform_base::CheckOwnFolder("the folder", parent.empty() ? "." : parent);
    if (access(folder.c_str(), F_OK) == 0)
        platform_base::CheckOwnFolder("the credentials folder", folder);
    if (access((folder + "/ready").c_str(), F_OK) != 0 || MadeForCa(folder, made, pki.ca_cert))
        return;
    if (!options.fresh)
        throw std::runtime_error("the demo credentials in " + folder + " were made for another test CA than " +
                                 pki.ca_cert + ": start with --fresh to make the store and its credentials anew");
    std::error_code error;
    {
        const testpki::FolderLock lock(folder);
        if (!MadeForCa(folder, made, pki.ca_cert))
            std::filesystem::remove_all(folder, error);
    }
    if (error)
        throw std::runtime_error("cannot remove the demo credentials in " + folder + ": " + error.message());
}

} // namespace

std::string DefaultDataFile()
{
    return TARNEL_DEMO_DATA;
}

struct DemoServer::Impl {
    Options options;
    testpki::Pki pki;
    std::unique_ptr<Store> store;
    std::unique_ptr<DemoCa> ca;
    std::vector<Credential> credentials;
    std::unique_ptr<Context> context;
    std::string ka_cert, ka_key;
    size_t largest_answer = SIZE_MAX; // of the gateway configured
    size_t largest_text = SIZE_MAX;
    std::mutex change_mutex;
    ResponseChange change;
    RequestSeen seen;
};

DemoServer::DemoServer(Options options, const testpki::Pki& pki) : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    d.options = std::move(options);
    d.pki = pki;
    if (d.options.data.empty())
        d.options.data = DefaultDataFile();
    const DemoData data = ReadDemoData(d.options.data);

    // The test PKI's operator and terminal, and a demo credential of the
    // test CA for every other name.
    std::vector<std::string> made;
    for (const LoginEntry& l : data.logins) {
        Credential c{l.credential, {}, {}, l.account.id, l.account.type};
        if (l.credential == "operator") {
            c.cert = pki.operator_cert;
            c.key = pki.operator_key;
        } else if (l.credential == "terminal") {
            c.cert = pki.terminal_cert;
            c.key = pki.terminal_key;
        } else {
            c.cert = d.options.credentials + "/" + l.credential + ".pem";
            c.key = d.options.credentials + "/" + l.credential + "-key.pem";
            made.push_back(l.credential);
        }
        d.credentials.push_back(std::move(c));
    }
    KeepCredentialsOfCa(d.options, pki, made);
    testpki::MakeOnce(d.options.credentials, "demo credentials", [&](const std::string& dir, std::string* error) {
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot make " + dir;
            return false;
        }
        long serial = 9000;
        for (const std::string& name : made)
            if (!testpki::IssueCertificate(pki, "Tarnel Demo " + name, ++serial, false, dir + "/" + name + ".pem",
                                           dir + "/" + name + "-key.pem", error))
                return false;
        try {
            DemoCa made_here(dir);
        } catch (const std::exception& e) {
            *error = e.what();
            return false;
        }
        return true;
    });
    // A folder made for an earlier data set lacks the credentials named since.
    for (size_t i = 0; i < made.size(); ++i) {
        const std::string base = d.options.credentials + "/" + made[i];
        if (access((base + ".pem").c_str(), F_OK) == 0)
            continue;
        const std::string tmp = base + ".tmp" + std::to_string(getpid());
        std::string error;
        if (!testpki::IssueCertificate(pki, "Tarnel Demo " + made[i], 9101 + static_cast<long>(i), false,
                                       tmp + ".pem", tmp + "-key.pem", &error) ||
            std::rename((tmp + "-key.pem").c_str(), (base + "-key.pem").c_str()) != 0 ||
            std::rename((tmp + ".pem").c_str(), (base + ".pem").c_str()) != 0)
            throw std::runtime_error("cannot make the demo credential " + made[i] + ": " + error);
    }
    d.ca = std::make_unique<DemoCa>(d.options.credentials);
    d.ka_cert = d.options.credentials + "/key-archive.pem";
    d.ka_key = d.options.credentials + "/key-archive-key.pem";
    MakeKeyArchive(pki, d.ka_cert, d.ka_key, d.options.credentials);

    // SQLite's memory is counted against each call's room from its first use.
    if (const std::string& problem = sql::CountCallMemory(); !problem.empty() && d.options.log)
        d.options.log(problem);
    d.store = std::make_unique<Store>(d.options.database, d.options.fresh);
    d.store->BoundListCache(d.options.list_cache_bytes, nullptr);
    const auto fingerprint_of = [&](const std::string& credential) {
        for (const Credential& c : d.credentials)
            if (c.name == credential)
                return FingerprintOf(c.cert);
        return std::string();
    };
    // A store kept from a run of other demo data is brought up to date; its
    // version is recorded last, so that a start that stops before it does
    // the same again.
    if (d.store->Empty()) {
        Seed(*d.store, data, fingerprint_of);
    } else if (d.store->SeedVersion() != data.version) {
        Upgrade(*d.store, data, fingerprint_of);
        if (d.options.log)
            d.options.log("the demo data have changed since the store was seeded: what they hold and the store lacked "
                          "was added, and what the store holds was kept (--fresh makes the store anew from them)");
    }
    if (d.store->SeedVersion() != data.version) {
        IssueListedCertificates(*d.store, *d.ca);
        d.store->SetSeedVersion(data.version);
    }
}

DemoServer::~DemoServer() = default;

namespace {
constexpr size_t kStoreBound = 16u << 20; // SQLite's page cache and statements, the call's small values
} // namespace

size_t CallMemoryFor(size_t request_bytes)
{
    constexpr size_t kValueCopies = 2;
    return kValueCopies * request_bytes + kStoreBound;
}

void DemoServer::TakeBounds(const gateway::Config& config) const
{
    impl_->largest_answer = std::min(config.account_share, config.request_budget);
    // A list's text is made once in the call's memory, beside the store's
    // (whose bound leaves room for a record's names and separators).
    constexpr size_t kRecordSlack = 64u << 10;
    impl_->largest_text = config.call_memory_share - std::min(config.call_memory_share, kStoreBound) + kRecordSlack;
}

void DemoServer::Configure(gateway::Config& config) const
{
    if (const size_t needed = CallMemoryFor(config.max_packet); needed > config.call_memory_share)
        throw std::runtime_error("a request of " + std::to_string(config.max_packet) + " bytes needs up to " +
                                 std::to_string(needed) + " bytes of a call's memory, more than an account's " +
                                 "share of " + std::to_string(config.call_memory_share));
    TakeBounds(config);
    // A blocked account, or a terminal's, does not log in. Logins read the
    // store apart from the calls, which may hold its lock long.
    Store* store = &impl_->store->Reader();
    config.admit = [store](const std::string& fingerprint) { return AdmittedAccount(*store, fingerprint).has_value(); };
    config.operator_cert = [store](const std::string& fingerprint) { return IssuedAccountCert(*store, fingerprint); };
    // Every certificate of a demo account logs in to that one account.
    config.account = [store](const std::string& fingerprint) {
        const auto who = AdmittedAccount(*store, fingerprint);
        return who ? std::to_string(who->id) : std::string();
    };
    // Accounts certified here log in with certificates of the demo CA.
    if (std::find(config.more_ca_files.begin(), config.more_ca_files.end(), impl_->ca->CertFile()) ==
        config.more_ca_files.end())
        config.more_ca_files.push_back(impl_->ca->CertFile());
    for (const Credential& c : impl_->credentials)
        if (std::find(config.operator_certs.begin(), config.operator_certs.end(), c.cert) ==
            config.operator_certs.end())
            config.operator_certs.push_back(c.cert);
}

void DemoServer::Install(gateway::Gateway& gw)
{
    Impl& d = *impl_;
    // What the list cache keeps between calls is held in the budget too.
    d.store->BoundListCache(d.options.list_cache_bytes, gw.KeepRoom("list cache"));
    remote_gateway::ExpectCatalogue(gw);
    auto log = d.options.log;
    d.context = std::make_unique<Context>(Context{*d.store, *d.ca, gw, log, {}, d.pki.server_cert, d.pki.server_key,
                                                  d.ka_cert, d.ka_key, [&d](const std::string& name, dask_res_st* res) {
                                                      std::lock_guard lock(d.change_mutex);
                                                      if (d.change)
                                                          d.change(name, res);
                                                  },
                                                  [&d](const std::string& name, const dask_req_st* req) {
                                                      std::lock_guard lock(d.change_mutex);
                                                      if (d.seen)
                                                          d.seen(name, req);
                                                  }});
    Context& ctx = *d.context;
    ctx.largest_answer = d.largest_answer;
    ctx.largest_text = d.largest_text;
    InstallSession(ctx);
    InstallLists(ctx);
    InstallLoads(ctx);
    InstallTokens(ctx);
    InstallChanges(ctx);
    InstallCaExchange(ctx);
    InstallCases(ctx);
    InstallTokenRequests(ctx);
    InstallCertCodes(ctx);
    InstallStructure(ctx);
    InstallHistories(ctx);
    InstallReports(ctx);
    InstallReportChoices(ctx);
    InstallSubscribers(ctx);
    InstallExternalSystem(ctx);
    InstallAdministration(ctx);
    InstallProfiles(ctx);
    InstallNameChecks(ctx);
    InstallCertPolicies(ctx);
    InstallCrlPolicies(ctx);
    InstallAccountChoices(ctx);
    InstallPublication(ctx);
    InstallTokenPolicies(ctx);
    InstallTokenModels(ctx);
    InstallNewAccounts(ctx);
    InstallElementMaps(ctx);
    InstallCaRequests(ctx);
    InstallCaProfiles(ctx);
    InstallRequestWizards(ctx);
    InstallCertCommands(ctx);
    InstallTokenBatches(ctx);
    InstallTokenWizard(ctx);
    InstallTokenObjects(ctx);
    InstallTokenEditionRuns(ctx);
    InstallDocuments(ctx);
    InstallDocumentPrints(ctx);
    InstallTokenRepair(ctx);
    InstallTokenSerials(ctx);
    InstallCardRunOutputs(ctx);
    InstallCaCertificates(ctx);
    InstallKeyArchive(ctx);
    InstallLogServer(ctx, d.pki, {d.options.credentials + "/registers", d.options.database + ".logs", d.options.fresh});
    // What the server keeps holds secrets: its owner's only, also in a
    // store made by an earlier version.
    for (const std::string& kept :
         {d.options.credentials, d.options.credentials + ".lock", d.options.database + ".logs"})
        KeepOwnerOnly(kept);
    // Everything else is visibly missing.
    for (const remote::BrixFunction& f : remote::BrixCatalogue()) {
        const std::string name = f.remoteName;
        if (IsBuiltin(name) || ctx.handled.count(name))
            continue;
        gw.On(name, [name, log](const gateway::Call&) {
            if (log)
                log(name + ": no handler, answered as an unknown function");
            return gateway::Reply{gateway::kUnknownFunction, {}};
        });
    }
}

void DemoServer::SetResponseChange(ResponseChange change)
{
    std::lock_guard lock(impl_->change_mutex);
    impl_->change = std::move(change);
}

void DemoServer::SetRequestSeen(RequestSeen seen)
{
    std::lock_guard lock(impl_->change_mutex);
    impl_->seen = std::move(seen);
}

const std::vector<Credential>& DemoServer::Credentials() const
{
    return impl_->credentials;
}

const std::string& DemoServer::CaCertFile() const
{
    return impl_->ca->CertFile();
}

const std::string& DemoServer::KaCertFile() const
{
    return impl_->ka_cert;
}

const std::string& DemoServer::KaKeyFile() const
{
    return impl_->ka_key;
}

void DemoServer::WithoutKaCertificate(int32_t vspace)
{
    constexpr int32_t kKaCertInactive = 36;
    Store& store = *impl_->store;
    std::vector<int32_t> ids;
    {
        std::lock_guard lock(store.mutex());
        sql::Statement s(store.db().handle(), "SELECT id FROM objects WHERE kind = 'KaCert' AND vspace = ?");
        for (s.Bind({int64_t{vspace}}); s.Step();)
            ids.push_back(static_cast<int32_t>(s.Int(0)));
    }
    for (int32_t id : ids)
        store.SetStatus("KaCert", id, kKaCertInactive);
}

std::string DemoServer::ArchivedKey(int32_t cert_id)
{
    Store& store = *impl_->store;
    std::lock_guard lock(store.mutex());
    sql::Statement s(store.db().handle(), "SELECT envelope FROM archived_keys WHERE cert_id = ?");
    return s.Bind({int64_t{cert_id}}).Step() ? s.Text(0) : std::string();
}

Store& DemoServer::store()
{
    return *impl_->store;
}

} // namespace gateway_demo
