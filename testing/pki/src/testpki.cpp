/*
 * Makes the certificates, keys, PKCS#12 file and SoftHSM2 token that tests use, and hands out
 * their paths. Make issues the credentials in memory, writes them as files and then has
 * softhsm2-util and pkcs11-tool load some of those files into the token, so the token comes after
 * the files. The helpers throw on failure; Make and IssueFile turn that into false with a reason,
 * and MakeOnce turns a false from its callback into an exception again. Shared goes through
 * MakeOnce, where a lock file beside the folder keeps processes apart and a "ready" marker,
 * written last, tells finished material from a broken-off attempt.
 */
#include "testpki/testpki.h"

#include "testpki/process.h"

#include "kyp/pkcs11.h"
#include "platform_base/files.h"
#include "platform_base/unique.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include <stdexcept>
#include "tarnel_paths.h"

namespace fs = std::filesystem;

namespace testpki {

namespace {

template <auto Fn>
using Deleter = platform_base::FreeWith<Fn>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;

// Make and IssueFile catch std::exception, so a Failure and a std::filesystem error both end as
// their false with a reason.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reports the oldest queued OpenSSL error and drops the rest, so a later failure is not blamed on
// a stale one. When the failed step was not OpenSSL's, such as open(), the queue may be empty and
// the reason is only OpenSSL's text for code 0.
void Check(bool ok, const std::string& what)
{
    if (!ok) {
        char reason[256] = "";
        ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
        ERR_clear_error();
        throw Failure(what + ": " + reason);
    }
}

KeyPtr NewKey()
{
    KeyPtr key(EVP_RSA_gen(2048));
    Check(key != nullptr, "RSA key generation");
    return key;
}

// As an issuer it needs both parts: Issue takes the name and key identifier from cert and signs
// with key.
struct Issued {
    KeyPtr key;
    CertPtr cert;
};

// The extensions a certificate of each role carries besides its key identifiers.
using Role = std::vector<std::pair<int, const char*>>;
// The values are in the syntax of OpenSSL's configuration files, which AddExt parses.
const Role kCa = {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign,cRLSign"}};
const Role kServer = {{NID_basic_constraints, "CA:FALSE"},
                      {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                      {NID_ext_key_usage, "serverAuth"},
                      {NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"}};
const Role kSigner = {{NID_basic_constraints, "CA:FALSE"}, {NID_key_usage, "critical,digitalSignature"}};
const Role kKeyArchive = {{NID_basic_constraints, "CA:FALSE"}, {NID_key_usage, "critical,keyEncipherment"}};
const Role kClient = {{NID_basic_constraints, "CA:FALSE"},
                      {NID_key_usage, "critical,digitalSignature,keyEncipherment,dataEncipherment"},
                      {NID_ext_key_usage, "clientAuth"}};

void AddExt(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context tells OpenSSL whose keys to use: "hash" is computed from the subject's public
    // key, "keyid:always" is taken from the issuer's certificate.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>> ext(
        X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    // X509_add_ext stores a copy, so ext still frees its own; -1 appends.
    Check(ext && X509_add_ext(cert, ext.get(), -1), "extension");
}

// A certificate for a new key, signed by the issuer (self-signed without one).
Issued Issue(const char* common_name, const Role& role, long serial, const Issued* issuer)
{
    Issued out{NewKey(), CertPtr(X509_new())};
    X509* c = out.cert.get();
    // Version numbers count from zero: 2 means X.509 v3, the version that allows extensions.
    Check(c && X509_set_version(c, 2), "certificate");
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Starting a day back keeps a new certificate valid where the clock runs somewhat behind.
    X509_gmtime_adj(X509_getm_notBefore(c), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 10L * 365 * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Tarnel Test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    Check(X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer->cert.get()) : name), "issuer");
    Check(X509_set_pubkey(c, out.key.get()), "public key");
    // The order below matters. The public key must be set before its hash is taken, and the
    // subject identifier comes before the authority one, because a self-signed certificate is its
    // own issuer and its authority identifier is read from the extension just added.
    X509* issuer_cert = issuer ? issuer->cert.get() : c;
    AddExt(c, issuer_cert, NID_subject_key_identifier, "hash");
    AddExt(c, issuer_cert, NID_authority_key_identifier, "keyid:always");
    for (const auto& [nid, value] : role)
        AddExt(c, issuer_cert, nid, value);
    // Signing comes last, as the signature covers all fields set above. X509_sign returns the
    // signature's length, or 0 on failure.
    Check(X509_sign(c, issuer ? issuer->key.get() : out.key.get(), EVP_sha256()) > 0, "signing");
    return out;
}

// Secrets are created readable by their owner only, before anything goes in.
void WriteBio(const std::string& path, const std::function<int(BIO*)>& write, bool secret = false)
{
    BioPtr bio;
    if (secret) {
        // The mode given to open counts only for a file it creates; fchmod also narrows one that
        // was there, which O_TRUNC has emptied by then.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        Check(fd >= 0 && fchmod(fd, 0600) == 0, "writing " + path);
        // With BIO_CLOSE the BIO owns the descriptor; only when no BIO was made does it have to be
        // closed here.
        bio.reset(BIO_new_fd(fd, BIO_CLOSE));
        if (!bio)
            close(fd);
    } else {
        bio.reset(BIO_new_file(path.c_str(), "wb"));
    }
    // File BIOs buffer their output, so a full disk may show only at the flush.
    Check(bio && write(bio.get()) > 0 && BIO_flush(bio.get()) > 0, "writing " + path);
}

// A folder only its owner may enter.
void MakePrivateFolder(const fs::path& dir)
{
    // create_directories leaves the mode to the umask and accepts a folder that is already there;
    // setting the permissions afterwards covers both cases.
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
}

// What a tool wrote under dir: folders 0700, files 0600.
void MakePrivate(const fs::path& dir)
{
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        fs::permissions(entry.path(),
                        entry.is_directory() ? fs::perms::owner_all
                                             : fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
}

void WriteCert(const X509* cert, const std::string& pem, const std::string& der = {})
{
    X509* c = const_cast<X509*>(cert);
    WriteBio(pem, [&](BIO* b) { return PEM_write_bio_X509(b, c); });
    if (!der.empty())
        WriteBio(der, [&](BIO* b) { return i2d_X509_bio(b, c); });
}

// No cipher is given, so the keys are stored unencrypted and the 0600 mode is what guards them.
// The PEM form is PKCS#8, which softhsm2-util needs for its import; an empty der means no DER
// copy.
void WriteKey(const EVP_PKEY* key, const std::string& pem, const std::string& der = {})
{
    EVP_PKEY* k = const_cast<EVP_PKEY*>(key);
    WriteBio(
        pem, [&](BIO* b) { return PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr); }, true);
    if (!der.empty())
        WriteBio(
            der, [&](BIO* b) { return i2d_PKCS8PrivateKey_bio(b, k, nullptr, nullptr, 0, nullptr, nullptr); }, true);
}

// Both credentials, each a key and a certificate under its friendly name,
// encrypted with AES-256 and protected by a SHA-256 MAC.
void WriteP12(const Pki& pki, const Issued& account, const Issued& terminal)
{
    const char* pass = pki.p12_password.c_str();
    const int iter = 2048;
    STACK_OF(PKCS7)* safes = nullptr;
    struct Entry {
        const Issued* who;
        const std::string& name;
        // The local key id that pairs a key with its certificate inside the file. The values 1 and
        // 2 match the token's ids "01" and "02".
        unsigned char id;
    } entries[] = {{&account, pki.account_label, 1}, {&terminal, pki.terminal_label, 2}};
    for (const Entry& e : entries) {
        STACK_OF(PKCS12_SAFEBAG)* certs = nullptr;
        STACK_OF(PKCS12_SAFEBAG)* keys = nullptr;
        PKCS12_SAFEBAG* cert_bag = PKCS12_add_cert(&certs, e.who->cert.get());
        // This bag is encrypted on its own with the password, which is why the safe holding it is
        // added below with -1, meaning no second encryption. The certificate bag is plain, so its
        // safe is encrypted instead.
        PKCS12_SAFEBAG* key_bag = PKCS12_add_key(&keys, e.who->key.get(), 0, iter, NID_aes_256_cbc, pass);
        Check(cert_bag && key_bag, "PKCS#12 bags");
        for (PKCS12_SAFEBAG* bag : {cert_bag, key_bag})
            Check(PKCS12_add_friendlyname(bag, e.name.c_str(), -1) && PKCS12_add_localkeyid(bag, const_cast<unsigned char*>(&e.id), 1),
                  "PKCS#12 attributes");
        Check(PKCS12_add_safe(&safes, certs, NID_aes_256_cbc, iter, pass) && PKCS12_add_safe(&safes, keys, -1, 0, nullptr),
              "PKCS#12 safes");
        // PKCS12_add_safe has encoded the bags into the safe, so the stacks are no longer needed.
        // Each entry adds two safes, four in all.
        sk_PKCS12_SAFEBAG_pop_free(certs, PKCS12_SAFEBAG_free);
        sk_PKCS12_SAFEBAG_pop_free(keys, PKCS12_SAFEBAG_free);
    }
    std::unique_ptr<PKCS12, Deleter<PKCS12_free>> p12(PKCS12_add_safes(safes, 0));
    sk_PKCS7_pop_free(safes, PKCS7_free);
    // The MAC covers the joined safes, so it can be set only once they are all in.
    Check(p12 && PKCS12_set_mac(p12.get(), pass, -1, nullptr, 0, iter, EVP_sha256()), "PKCS#12 MAC");
    WriteBio(pki.p12, [&](BIO* b) { return i2d_PKCS12_bio(b, p12.get()); }, true);
}

void WriteConf(const std::string& conf, const std::string& token_dir)
{
    std::ofstream f(conf, std::ios::trunc);
    f << "directories.tokendir = " << token_dir << "\n"
      << "objectstore.backend = file\n"
      << "log.level = ERROR\n"
      << "slots.removable = false\n";
    // The stream buffers, so a failed write is certain to show only after the flush.
    if (!f.flush())
        throw Failure("writing " + conf);
}

// The configuration goes into the tool's environment alone; this process keeps its own
// SOFTHSM2_CONF. argv needs at least two entries, as the message quotes argv[1].
void Tool(const std::vector<std::string>& argv, const std::string& conf)
{
    std::string out, err;
    if (Run(argv, &out, &err, {"SOFTHSM2_CONF=" + conf}) != 0)
        throw Failure(argv[0] + " " + argv[1] + " failed: " + err + out);
}

// The token: initialised with softhsm2-util, keys imported with it
// (PKCS#8 PEM) and certificates written with pkcs11-tool.
void MakeToken(const Pki& pki)
{
    // The tools find the token through the configuration, so the folder and that file must exist
    // before the first call.
    MakePrivateFolder(pki.token_dir);
    WriteConf(pki.softhsm_conf, pki.token_dir);
    // SoftHSM2 gives a token a new slot number when it is initialised, so the later calls name it
    // by label and not by slot.
    Tool({"softhsm2-util", "--init-token", "--free", "--label", pki.token_label, "--pin", pki.user_pin, "--so-pin",
          pki.so_pin},
         pki.softhsm_conf);
    // The members refer to strings inside pki and copy nothing. The key is the PEM file and the
    // certificate the DER one, as each tool expects.
    struct {
        const std::string& label;
        const std::string& id;
        const std::string& key;
        const std::string& cert_der;
    } creds[] = {{pki.account_label, pki.account_id, pki.operator_key, pki.operator_cert_der},
                 {pki.terminal_label, pki.terminal_id, pki.terminal_key, pki.terminal_cert_der}};
    for (const auto& c : creds) {
        Tool({"softhsm2-util", "--import", c.key, "--token", pki.token_label, "--label", c.label, "--id", c.id,
              "--pin", pki.user_pin},
             pki.softhsm_conf);
        Tool({"pkcs11-tool", "--module", pki.module, "--token-label", pki.token_label, "--login", "--pin",
              pki.user_pin, "--write-object", c.cert_der, "--type", "cert", "--label", c.label, "--id", c.id},
             pki.softhsm_conf);
    }
}

// Returns an object the caller must free. Without a password callback OpenSSL would ask on the
// terminal for an encrypted key; the keys WriteKey makes are not encrypted.
template <class T, T* (*Read)(BIO*, T**, pem_password_cb*, void*)>
T* ReadPem(const std::string& path)
{
    BioPtr bio(BIO_new_file(path.c_str(), "rb"));
    T* out = bio ? Read(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    Check(out != nullptr, "reading " + path);
    return out;
}

std::string DefaultDir()
{
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("TARNEL_TESTPKI_DIR"); env && *env)
        return env;
    return TARNEL_TESTPKI_DEFAULT_DIR;
}

} // namespace

// The one place that fixes the folder's layout: Make writes to these paths and tests read from
// them. A folder already marked ready is not made again, so a name changed here is missing there
// until the folder is removed.
Pki Describe(const std::string& dir)
{
    Pki p;
    p.dir = dir;
    auto at = [&](const char* name) { return (fs::path(dir) / name).string(); };
    p.ca_cert = at("ca.pem");
    p.ca_cert_der = at("ca.der");
    p.ca_key = at("ca.key.pem");
    p.server_cert = at("server.pem");
    p.server_key = at("server.key.pem");
    p.terminal_cert = at("terminal.pem");
    p.terminal_cert_der = at("terminal.der");
    p.terminal_key = at("terminal.key.pem");
    p.terminal_key_der = at("terminal.key.der");
    p.operator_cert = at("operator.pem");
    p.operator_cert_der = at("operator.der");
    p.operator_key = at("operator.key.pem");
    p.operator_key_der = at("operator.key.der");
    p.other_ca_cert = at("other-ca.pem");
    p.other_server_cert = at("other-server.pem");
    p.other_server_key = at("other-server.key.pem");
    p.p12 = at("credentials.p12");
    p.p12_password = "p12-test-password";
    p.token_dir = at("tokens");
    p.softhsm_conf = at("softhsm2.conf");
    return p;
}

bool Make(const std::string& dir, std::string* error)
{
    try {
        MakePrivateFolder(dir);
        const Pki p = Describe(dir);
        // The CAs come before what they issue. Serials must differ within one CA only, so the
        // other CA starts again at 1.
        Issued ca = Issue("Tarnel Test CA", kCa, 1, nullptr);
        Issued server = Issue("localhost", kServer, 2, &ca);
        Issued terminal = Issue("Tarnel Test Terminal", kClient, 3, &ca);
        Issued account = Issue("Tarnel Test Operator", kClient, 4, &ca);
        Issued other_ca = Issue("Other Test CA", kCa, 1, nullptr);
        // Same name, serial and role as the server above; what sets it apart for a client is the
        // CA behind it.
        Issued other_server = Issue("localhost", kServer, 2, &other_ca);
        WriteCert(ca.cert.get(), p.ca_cert, p.ca_cert_der);
        WriteKey(ca.key.get(), p.ca_key);
        WriteCert(server.cert.get(), p.server_cert);
        WriteKey(server.key.get(), p.server_key);
        WriteCert(terminal.cert.get(), p.terminal_cert, p.terminal_cert_der);
        WriteKey(terminal.key.get(), p.terminal_key, p.terminal_key_der);
        WriteCert(account.cert.get(), p.operator_cert, p.operator_cert_der);
        WriteKey(account.key.get(), p.operator_key, p.operator_key_der);
        WriteCert(other_ca.cert.get(), p.other_ca_cert);
        WriteCert(other_server.cert.get(), p.other_server_cert);
        WriteKey(other_server.key.get(), p.other_server_key);
        WriteP12(p, account, terminal);
        // Reads the operator's and terminal's key and certificate files back from disk, so it must
        // follow the writes above.
        MakeToken(p);
        // The tools chose the modes of what they created, so these are tightened once the last
        // tool is done.
        MakePrivate(p.token_dir);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

namespace {

// Reads the CA from the files in pki, so the material must have been made, unless self_signed is
// set; then ca stays empty and is not used. The caller chooses the serial: Make has used 1 to 4
// for this CA.
bool IssueFile(const Pki& pki, const std::string& common_name, long serial, bool self_signed, const Role& role,
               const std::string& cert_path, const std::string& key_path, std::string* error)
{
    try {
        Issued ca;
        if (!self_signed) {
            ca.cert.reset(ReadPem<X509, PEM_read_bio_X509>(pki.ca_cert));
            ca.key.reset(ReadPem<EVP_PKEY, PEM_read_bio_PrivateKey>(pki.ca_key));
        }
        Issued out = Issue(common_name.c_str(), role, serial, self_signed ? nullptr : &ca);
        WriteCert(out.cert.get(), cert_path);
        WriteKey(out.key.get(), key_path);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

} // namespace

bool IssueCertificate(const Pki& pki, const std::string& common_name, long serial, bool self_signed,
                      const std::string& cert_path, const std::string& key_path, std::string* error)
{
    return IssueFile(pki, common_name, serial, self_signed, kSigner, cert_path, key_path, error);
}

bool IssueKeyArchiveCertificate(const Pki& pki, const std::string& common_name, long serial,
                                const std::string& cert_path, const std::string& key_path, std::string* error)
{
    return IssueFile(pki, common_name, serial, false, kKeyArchive, cert_path, key_path, error);
}

void CheckOwnFolders(const std::string& dir)
{
    fs::path path = fs::absolute(dir).lexically_normal();
    // A trailing slash leaves an empty last part: "/w/pki/" becomes "/w/pki", so that parent_path
    // below gives "/w" and not the folder itself.
    if (!path.has_filename())
        path = path.parent_path();
    std::error_code error;
    fs::path parent = path.parent_path();
    // Climbs to the deepest folder that exists. For /tmp/a/b/c with only /tmp there, it goes from
    // /tmp/a/b to /tmp/a to /tmp; at the root has_relative_path ends the loop.
    while (!fs::exists(parent, error) && parent.has_relative_path())
        parent = parent.parent_path();
    platform_base::CheckOwnFolder("the folder", parent.string());
    if (fs::exists(path, error))
        platform_base::CheckOwnFolder("the folder", path.string());
}

FolderLock::FolderLock(const std::string& dir)
{
    const std::string path = dir + ".lock";
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps the open from waiting
    // on a special file. O_CLOEXEC matters as tools are started while the lock is held: a copy of
    // the descriptor in one of them would keep the lock.
    fd_ = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0 && errno == ELOOP)
        throw std::runtime_error("the lock file " + path + " is a symbolic link");
    if (fd_ < 0)
        throw std::runtime_error("cannot open the lock file " + path + ": " + std::strerror(errno));
    struct stat st {};
    // These tests use the open descriptor and not the path, so they speak of the very file that is
    // locked. The first that fails gives the reason, and st is read only after fstat has filled
    // it.
    const char* refused = fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ? " is not a regular file"
                          : st.st_uid != geteuid()                     ? " belongs to another user"
                          : fchmod(fd_, 0600) != 0                     ? " cannot be made owner-only"
                                                                       : nullptr;
    int locked = -1;
    // Waits without a limit until another holder lets go; a signal only restarts the wait.
    if (!refused)
        while ((locked = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
    if (refused || locked != 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed by
        // hand.
        close(fd_);
        throw std::runtime_error("the lock file " + path + (refused ? refused : " cannot be locked"));
    }
}

FolderLock::~FolderLock()
{
    // Closing releases the lock. The file stays, so that later processes lock the same one.
    close(fd_);
}

void MakeOnce(const std::string& dir, const char* what,
              const std::function<bool(const std::string& dir, std::string* error)>& make)
{
    const std::string ready = dir + "/ready";
    CheckOwnFolders(dir);
    // The marker is written after everything else, so finished material can be used without taking
    // the lock.
    if (fs::exists(ready))
        return;
    // The lock file lies beside dir, not in it, so the parent must exist first, and the remove_all
    // below does not take the lock file away.
    fs::create_directories(fs::absolute(dir).parent_path());
    // The folders made here took their mode from the umask.
    CheckOwnFolders(dir);
    FolderLock lock(dir);
    // Asked again under the lock: another process may have made the material while this one
    // waited.
    if (!fs::exists(ready)) {
        // Without a marker, anything here is left from an attempt that did not finish.
        fs::remove_all(dir);
        std::string error;
        if (!make(dir, &error))
            throw std::runtime_error(std::string(what) + ": " + error);
        std::ofstream(ready) << "ok\n";
    }
}

const Pki& Shared()
{
    static std::once_flag once;
    static Pki pki;
    // If making throws, the flag stays unset and the next call tries again. Other threads wait
    // here until pki is filled.
    std::call_once(once, [] {
        const std::string dir = DefaultDir();
        MakeOnce(dir, "testpki", [](const std::string& d, std::string* error) { return Make(d, error); });
        pki = Describe(dir);
    });
    return pki;
}

TokenCopy::TokenCopy(const Pki& pki)
{
    std::string tmpl = (fs::temp_directory_path() / "tarnel-token-XXXXXX").string();
    // mkdtemp replaces the X's in tmpl itself and creates the folder with mode 0700.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot make a temporary folder");
    dir_ = tmpl;
    fs::copy(pki.token_dir, fs::path(dir_) / "tokens", fs::copy_options::recursive);
    conf_ = (fs::path(dir_) / "softhsm2.conf").string();
    WriteConf(conf_, (fs::path(dir_) / "tokens").string());
    if (const char* old = std::getenv("SOFTHSM2_CONF")) {
        had_conf_ = true;
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        old_conf_ = old;
    }
    // The environment belongs to the whole process, so copies that overlap must end in reverse
    // order, each putting back the value it found.
    setenv("SOFTHSM2_CONF", conf_.c_str(), 1);
}

TokenCopy::~TokenCopy()
{
    if (had_conf_)
        setenv("SOFTHSM2_CONF", old_conf_.c_str(), 1);
    else
        unsetenv("SOFTHSM2_CONF");
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// The result is an index into the list, not a PKCS#11 slot ID. Slots that cannot be selected or
// read are passed over, the first match wins, and count stays 0 if it is not filled in.
int FindSlot(const std::string& module, const std::string& token_label)
{
    pkcs11_t* ctx = nullptr;
    if (pkcs11_new(&ctx, 0, module.c_str(), 0) != 0)
        return -1;
    int count = 0;
    int found = -1;
    pkcs11_get_slot_count(ctx, &count);
    for (int i = 0; i < count && found < 0; ++i) {
        char label[64];
        if (pkcs11_set_slot(ctx, i) == 0 && pkcs11_get_token_info(ctx, label, sizeof label, nullptr) == 0 &&
            token_label == label)
            found = i;
    }
    pkcs11_free(&ctx);
    return found;
}


std::string KeyIdentifierHex(const unsigned char* spki, size_t length)
{
    const unsigned char* p = spki;
    // d2i moves the pointer it is given, hence the copy p. The bits fetched below belong to pub
    // and are valid only while it lives.
    std::unique_ptr<X509_PUBKEY, Deleter<X509_PUBKEY_free>> pub(d2i_X509_PUBKEY(nullptr, &p, static_cast<long>(length)));
    const unsigned char* bits = nullptr;
    int n = 0;
    unsigned char sha1[SHA_DIGEST_LENGTH];
    if (!pub || !X509_PUBKEY_get0_param(nullptr, &bits, &n, nullptr, pub.get()) ||
        !EVP_Digest(bits, static_cast<size_t>(n), sha1, nullptr, EVP_sha1(), nullptr))
        return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    // High half first: 0xa7 gives "a7", and the 20 bytes give 40 digits.
    for (unsigned char b : sha1)
        hex += {kDigits[b >> 4], kDigits[b & 15]};
    return hex;
}

} // namespace testpki
