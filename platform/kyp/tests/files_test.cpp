// Readers of named files: only regular files are read, and a key file leaves
// none of its text on the stack.
#include "pki_support.h"

#include "kyp/buffer.h"
#include "kyp/crl.h"
#include "kyp/formats.h"
#include "kyp/p10.h"
#include "kyp/ssl.h"
#include "platform_base/files.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace pkitest;

namespace {

int ThroughTlsContext(int (*read)(ssl_ctx_t*, int, const char*), const char* path)
{
    ssl_ctx_t* ctx = nullptr;
    ssl_ctx_new(&ctx);
    const int rc = read(ctx, KYP_FORMAT_PEM, path);
    ssl_ctx_free(&ctx);
    return rc;
}

// Every reader of a named file, with the code it gives.
const struct Reader {
    const char* name;
    std::function<int(const char*)> read;
} kReaders[] = {
    {"x509cert_new_file",
     [](const char* path) {
         x509cert_t* cert = nullptr;
         const int rc = x509cert_new_file(&cert, KYP_FORMAT_PEM, path);
         x509cert_free(&cert);
         return rc;
     }},
    {"x509crl_new_file",
     [](const char* path) {
         x509crl_t* crl = nullptr;
         const int rc = x509crl_new_file(&crl, KYP_FORMAT_PEM, path);
         x509crl_free(&crl);
         return rc;
     }},
    {"p10req_new_file",
     [](const char* path) {
         p10req_t* req = nullptr;
         const int rc = p10req_new_file(&req, KYP_FORMAT_PEM, path);
         p10req_free(&req);
         return rc;
     }},
    {"pkey_read_file",
     [](const char* path) {
         pkey_t* key = nullptr;
         const int rc = pkey_read_file(&key, KYP_KEY_RSA, KYP_FORMAT_PEM, path);
         pkey_free(&key);
         return rc;
     }},
    {"p12pfx_read_file",
     [](const char* path) {
         p12pfx_t* p12 = nullptr;
         p12pfx_new(&p12);
         const int rc = p12pfx_read_file(p12, KYP_FORMAT_DER, path);
         p12pfx_free(&p12);
         return rc;
     }},
    {"x509store_add_ca_cert_file",
     [](const char* path) {
         x509store_t* store = nullptr;
         x509store_new(&store, 0);
         const int rc = x509store_add_ca_cert_file(store, KYP_FORMAT_PEM, path);
         x509store_free(&store);
         return rc;
     }},
    {"ssl_ctx_add_ca_file", [](const char* path) { return ThroughTlsContext(ssl_ctx_add_ca_file, path); }},
    {"ssl_ctx_use_cert_file", [](const char* path) { return ThroughTlsContext(ssl_ctx_use_cert_file, path); }},
    {"ssl_ctx_use_key_file", [](const char* path) { return ThroughTlsContext(ssl_ctx_use_key_file, path); }},
    {"buffer_new_file",
     [](const char* path) {
         buffer_t* buf = buffer_new_file(path);
         const int rc = buf ? KYP_OK : KYP_ERR_FILE_OPEN;
         buffer_free(&buf);
         return rc;
     }},
};

// The reader's result. A reader that still waits for a writer after a
// ten seconds is released by one and fails the test.
int ReadWithoutWriter(const Reader& reader, const std::string& path)
{
    auto done = std::async(std::launch::async, [&] { return reader.read(path.c_str()); });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << reader.name << " waits on " << path;
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    return done.get();
}

TEST(KypFiles, OnlyRegularFilesAreRead)
{
    Scratch scratch;
    const std::string fifo = scratch("fifo"), folder = scratch("folder");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const Reader& reader : kReaders) {
        for (const std::string& path : {fifo, folder, std::string("/dev/null"), scratch("absent")}) {
            SCOPED_TRACE(std::string(reader.name) + " " + path);
            EXPECT_EQ(ReadWithoutWriter(reader, path), KYP_ERR_FILE_OPEN);
        }
    }
    // The regular file that the readers' own files stand for still reads.
    EXPECT_EQ(kReaders[0].read(Pki().ca_cert.c_str()), KYP_OK);
    EXPECT_EQ(kReaders[3].read(Pki().operator_key.c_str()), KYP_OK);
}

// Files that start with a certificate: one of exactly the bound is read
// (what each reader then makes of it is its own), the others run past the
// bound, one of them by 4 GiB, whose size cut to 32 bits is the
// certificate's own (sparse, so they cost no disk).
TEST(KypFiles, FilesOverTheBoundAreRefusedWhole)
{
    Scratch scratch;
    const Bytes cert = ReadBytes(Pki().ca_cert);
    ASSERT_FALSE(cert.empty());
    const struct {
        const char* name;
        off_t size;
        bool over;
    } files[] = {
        {"at the bound", static_cast<off_t>(platform_base::kMaxInputFileBytes), false},
        {"one byte over", static_cast<off_t>(platform_base::kMaxInputFileBytes) + 1, true},
        {"4 GiB and a certificate", (off_t{1} << 32) + static_cast<off_t>(cert.size()), true},
    };
    for (const auto& f : files) {
        const std::string path = scratch(f.name);
        WriteBytes(path, cert);
        ASSERT_EQ(::truncate(path.c_str(), f.size), 0) << f.name;
        for (const Reader& reader : kReaders) {
            SCOPED_TRACE(std::string(reader.name) + " " + f.name);
            // The buffer reader tells only whether it read the file.
            const bool told = std::string_view(reader.name) != "buffer_new_file";
            const int rc = reader.read(path.c_str());
            if (f.over) {
                EXPECT_EQ(rc, told ? KYP_ERR_FILE_SIZE : KYP_ERR_FILE_OPEN);
            } else if (told) {
                EXPECT_NE(rc, KYP_ERR_FILE_SIZE);
            } else {
                EXPECT_EQ(rc, KYP_OK);
            }
        }
    }
    // The certificate before the padding of the file at the bound reads.
    EXPECT_EQ(kReaders[0].read(scratch("at the bound").c_str()), KYP_OK);
}

constexpr size_t kStackProbe = 512 * 1024;

// Zeroes the stack below the caller, so that what is found there later was
// left by the calls in between.
__attribute__((noinline)) void ClearStackBelow()
{
    unsigned char block[kStackProbe];
    explicit_bzero(block, sizeof block);
}

// Whether the stack below the caller (as far as ClearStackBelow reached)
// holds the text.
__attribute__((noinline, no_sanitize_address)) bool StackBelowHolds(const std::string& text)
{
    volatile unsigned char here = 0;
    const auto top = reinterpret_cast<uintptr_t>(&here) - 256;
    const auto* bottom = reinterpret_cast<const unsigned char*>(top - (kStackProbe - 64 * 1024));
    const auto* end = reinterpret_cast<const unsigned char*>(top);
    for (const unsigned char* p = bottom; p + text.size() <= end; ++p) {
        size_t i = 0;
        while (i < text.size() && p[i] == static_cast<unsigned char>(text[i]))
            ++i;
        if (i == text.size())
            return true;
    }
    return false;
}

__attribute__((noinline)) void LeaveOnStack(const std::string& text)
{
    char copy[4096];
    std::memcpy(copy, text.data(), std::min(text.size(), sizeof copy));
    asm volatile("" : : "r"(copy) : "memory");
}

TEST(KypFiles, KeyFileTextIsWipedFromTheStack)
{
    const std::string pem = Text(ReadBytes(Pki().operator_key));
    // A whole line of base64 from inside the key.
    const size_t from = pem.find('\n', pem.size() / 2) + 1;
    const std::string line = pem.substr(from, pem.find('\n', from) - from);
    ASSERT_EQ(line.size(), 64u);
    // The probe sees what a finished call left behind.
    ClearStackBelow();
    LeaveOnStack(line);
    ASSERT_TRUE(StackBelowHolds(line));
    for (const Reader& reader : {kReaders[3], kReaders[8], kReaders[9]}) {
        SCOPED_TRACE(reader.name);
        ClearStackBelow();
        ASSERT_EQ(reader.read(Pki().operator_key.c_str()), KYP_OK);
        EXPECT_FALSE(StackBelowHolds(line));
    }
}

} // namespace
