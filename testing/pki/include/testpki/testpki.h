// Test PKI: a CA, a server, a terminal and an operator (RSA-2048, SHA-256),
// a server of another CA, key and certificate files, a PKCS#12 file with
// both credentials and a SoftHSM2 token holding them.
//
// Making keys is slow, so the material is made once per build directory
// (a build step runs `tarnel-testpki <dir>`; the CTest fixture "testpki"
// makes it only where it is missing) and test runs only read it; a test
// takes it with Shared() and, when it uses the token, works on its own copy
// (TokenCopy), since SoftHSM2 writes to its token files. Keys are the
// owner's alone (0600) in folders only the owner enters (0700).
#pragma once

#include <functional>
#include <string>

namespace testpki {

struct Pki {
    std::string dir;

    std::string ca_cert, ca_cert_der, ca_key;
    std::string server_cert, server_key;
    std::string terminal_cert, terminal_cert_der, terminal_key, terminal_key_der;
    std::string operator_cert, operator_cert_der, operator_key, operator_key_der;
    // A server certificate issued by another CA, and that CA.
    std::string other_ca_cert, other_server_cert, other_server_key;

    // Entries TARNEL_ACCOUNT (operator) and TARNEL_VTERM (terminal).
    std::string p12;
    std::string p12_password;

    // SoftHSM2: the token directory and a configuration pointing at it.
    std::string token_dir, softhsm_conf;
    std::string module = "/usr/lib/softhsm/libsofthsm2.so";
    std::string token_label = "TARNEL";
    std::string user_pin = "1234";
    std::string so_pin = "12345678";
    // Key and certificate of each credential share the label and the CKA_ID.
    std::string account_label = "TARNEL_ACCOUNT";
    std::string terminal_label = "TARNEL_VTERM";
    std::string account_id = "01"; // hex
    std::string terminal_id = "02";
};

// The file names and fixed values of the material in dir (not checked).
Pki Describe(const std::string& dir);
// Makes the whole material in dir. false with a reason on failure.
bool Make(const std::string& dir, std::string* error);
// A new RSA-2048 key and a certificate for it (digital signatures only):
// issued by the material's CA, or self-signed with self_signed. Both are
// written as PEM. false with a reason on failure.
bool IssueCertificate(const Pki& pki, const std::string& common_name, long serial, bool self_signed,
                      const std::string& cert_path, const std::string& key_path, std::string* error);
// The same for a key-archive certificate issued by the material's CA: its
// key is for key encipherment only, as keys are enveloped for it.
bool IssueKeyArchiveCertificate(const Pki& pki, const std::string& common_name, long serial,
                                const std::string& cert_path, const std::string& key_path, std::string* error);
// Refuses, with std::runtime_error naming the path and the reason, the
// folder dir when it is there and the folder it is made in (the deepest
// part of its path that is there) when another user owns or may write them:
// what such a folder holds could be anyone's.
void CheckOwnFolders(const std::string& dir);
// Holds "<dir>.lock" (flock) while it lives: the user's own regular file,
// made owner-only, never reached through a link at its name. Throws
// std::runtime_error naming the path when it cannot.
class FolderLock {
public:
    explicit FolderLock(const std::string& dir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};
// Makes material in dir with make unless it is there ("ready" marker);
// several test processes may ask at once, one makes it (under the folder's
// lock). Its folders are checked first (CheckOwnFolders). Throws
// std::runtime_error with the reason when it refuses or making fails.
void MakeOnce(const std::string& dir, const char* what,
              const std::function<bool(const std::string& dir, std::string* error)>& make);
// The build's material: $TARNEL_TESTPKI_DIR or the build directory's
// testpki folder, made there first (under a lock) when it is missing.
const Pki& Shared();

// A private copy of the token for one test: a temporary folder with the
// token files and a softhsm2.conf, installed as SOFTHSM2_CONF while the
// object lives. Load the module only after making it.
class TokenCopy {
public:
    explicit TokenCopy(const Pki& pki);
    ~TokenCopy();
    TokenCopy(const TokenCopy&) = delete;
    TokenCopy& operator=(const TokenCopy&) = delete;
    const std::string& dir() const { return dir_; }
    const std::string& conf() const { return conf_; }

private:
    std::string dir_, conf_, old_conf_;
    bool had_conf_ = false;
};

// The RFC 5280 key identifier of a DER SubjectPublicKeyInfo: the SHA-1 of
// its public key bits, in lower-case hex (empty for bad DER).
std::string KeyIdentifierHex(const unsigned char* spki, size_t length);

// Position of the token with the label in the module's slot list, or -1.
int FindSlot(const std::string& module, const std::string& token_label);

} // namespace testpki
