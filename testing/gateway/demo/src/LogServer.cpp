// The CA's log server: register files with their key files, kept as files
// under <served>/<space>/<register kind>/<number>.log and .key. The demo
// registers are real ones (signed by a log-server key of the test CA, the key
// file sealed for the PKI's operator), made once beside the credentials and
// copied into the served folder when it is new or the store starts fresh.
#include "Handlers.h"

#include "platform_base/files.h"
#include "testregister/testregister.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace gateway_demo {

namespace fs = std::filesystem;

namespace {

// It is both the space written into the demo registers and the folder they are copied to, so the
// two stay in agreement.
constexpr int32_t kDemoSpace = 1; // the space of every demo account
constexpr long kLogServerSerial = 9500;

// What is served at the start: the two chained registers under the security
// register, the first of them under the activity register.
struct Seeded {
    uint8_t kind;
    uint32_t number;
};
// Each pair is a kind and a register number. Register 1 appears under kinds 1 and 2, so the same
// files are copied to both folders.
constexpr Seeded kSeeded[] = {{1, 1}, {1, 2}, {2, 1}};

// "0000000012" for 12: the name of a register file without its extension.
std::string Base(uint32_t number)
{
    // A 32-bit number has at most ten digits, so the text and its terminator fit in 16 characters.
    char text[16];
    std::snprintf(text, sizeof text, "%010u", number);
    return text;
}

// Makes the whole set in the given folder. Both kinds of failure, a refused certificate and a
// thrown exception, come back as false; the catch block puts the exception's text in the error.
bool MakeRegisters(const testpki::Pki& pki, const std::string& dir, std::string* error)
{
    try {
        fs::create_directories(dir);
        // Replaces the folder's permissions with owner access alone before the private key is
        // written into it.
        fs::permissions(dir, fs::perms::owner_all);
        const std::string cert = dir + "/log-server.pem", key = dir + "/log-server-key.pem";
        if (!testpki::IssueCertificate(pki, "Tarnel Demo Log Server", kLogServerSerial, false, cert, key, error))
            return false;
        const testregister::Signer signer(key, cert);
        const testregister::SessionKey session = testregister::MaterialSession();
        // Both registers use the one session key, so its block is sealed once and the same bytes
        // become each register's .key file.
        const testregister::Bytes sealed =
            testregister::SealKeyBlock(testregister::KeyBlock(session), pki.operator_cert);
        testregister::RegisterPlan plan;
        plan.vspace = kDemoSpace;
        plan.session = session;
        constexpr int kRecords = 6;
        for (int32_t number : {1, 2}) {
            plan.register_number = number;
            // Record numbers run on across the registers: the first holds 1 to 6, the second
            // starts at (2 - 1) * 6 + 1 = 7 and ends at 12.
            plan.first_record = (number - 1) * kRecords + 1;
            // The plan is reused for the next register, so the payloads of the one before must go
            // first.
            plan.payloads.clear();
            for (int i = 0; i < kRecords; ++i)
                plan.payloads.push_back(testregister::Payload(plan.first_record + i));
            const testregister::Written written = testregister::WriteRegister(plan, signer);
            const std::string base = dir + "/" + Base(static_cast<uint32_t>(number));
            for (const auto& [file, bytes] :
                 {std::pair{base + ".log", &written.bytes}, std::pair{base + ".key", &sealed}})
                if (platform_base::WriteFileAtomic(file, bytes->data(), bytes->size(),
                                                   platform_base::NewFileAccess::OwnerOnly) !=
                    platform_base::FileResult::Ok)
                    throw std::runtime_error("cannot write " + file);
            // The digests of this register go into the plan of the next one, which chains the two.
            // The registers must therefore be written in ascending order.
            plan.previous_running_digest = written.running_digest;
            plan.previous_last_digest = written.last_record_digest;
        }
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
}

// The number of a register file's name ("0000000012.log"), or -1.
int64_t NumberOf(const fs::path& file)
{
    const std::string stem = file.stem().string();
    // Exactly ten digits are required, so a name that Base would not produce, such as "12.log", is
    // passed over. It also keeps the value well within 64 bits.
    if (file.extension() != ".log" || stem.size() != 10
        || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoll(stem);
}

std::optional<std::string> ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives no value, while an empty file gives an empty string.
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps no list of its own: each call looks at the folders again, under one mutex. The public
// methods take the lock and the private helpers do not, because the mutex is not recursive.
class LogServer {
public:
    explicit LogServer(std::string served) : served_(std::move(served)) {}

    std::string Kinds(int32_t space)
    {
        std::lock_guard lock(mutex_);
        std::string kinds;
        // One byte for each kind that has at least one register, in ascending order. The counter
        // is an int because a uint8_t would wrap after 255 and the loop would not end.
        for (int kind = 1; kind <= 255; ++kind)
            if (!Numbers(space, static_cast<uint8_t>(kind)).empty())
                kinds.push_back(static_cast<char>(kind));
        return kinds;
    }

    // Big-endian 32-bit numbers.
    std::string Files(int32_t space, uint8_t kind)
    {
        std::lock_guard lock(mutex_);
        std::string out;
        // Four bytes a number with no separator, so 258 becomes 0, 0, 1, 2.
        for (uint32_t n : Numbers(space, kind))
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<char>((n >> shift) & 0xFF));
        return out;
    }

    std::optional<std::string> Read(int32_t space, uint8_t kind, uint32_t number, const char* extension)
    {
        std::lock_guard lock(mutex_);
        // The .log file decides whether a register exists, so a .key file left without its log is
        // not handed out.
        if (!fs::exists(File(space, kind, number, ".log")))
            return std::nullopt;
        return ReadWhole(File(space, kind, number, extension));
    }

    bool Delete(int32_t space, uint8_t kind, uint32_t number)
    {
        std::lock_guard lock(mutex_);
        std::error_code ec;
        // With the error code a failure does not throw, and a missing file gives false. The result
        // depends on the log alone; the key file is removed either way.
        const bool removed = fs::remove(File(space, kind, number, ".log"), ec);
        fs::remove(File(space, kind, number, ".key"), ec);
        return removed;
    }

private:
    fs::path File(int32_t space, uint8_t kind, uint32_t number, const char* extension) const
    {
        // Space and kind are plain decimals and only the number is padded, as in
        // 1/2/0000000001.log.
        return fs::path(served_) / std::to_string(space) / std::to_string(kind) / (Base(number) + extension);
    }

    std::vector<uint32_t> Numbers(int32_t space, uint8_t kind) const
    {
        std::vector<uint32_t> numbers;
        // A space or kind without a folder sets the error code and gives an empty list instead of
        // an exception.
        std::error_code ec;
        for (const auto& entry :
             fs::directory_iterator(fs::path(served_) / std::to_string(space) / std::to_string(kind), ec))
            if (const int64_t n = NumberOf(entry.path()); n >= 0 && n <= UINT32_MAX)
                numbers.push_back(static_cast<uint32_t>(n));
        // Directory iteration has no defined order, so sorting keeps the answers stable.
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    std::string served_;
    std::mutex mutex_;
};

// What a call names: the space, and the register kind and file number when it has them.
struct Target {
    int32_t space = 0;
    uint8_t kind = 0;
    uint32_t number = 0;
};

Target TargetOf(const remote::BrixFunction& f, const gateway::Call& call)
{
    auto in = [&](const char* name) {
        const gateway::Value* v = Input(f, call, name);
        // An input that is not found reads as 0, so calls that name only a space can share this
        // function.
        return v ? v->Number() : 0;
    };
    return {static_cast<int32_t>(in("vspaceId")), static_cast<uint8_t>(in("regType")),
            static_cast<uint32_t>(in("fileNumber"))};
}

// Auditors and the security inspector, in their own space.
bool MayUse(Context& ctx, const gateway::Call& call, int32_t space)
{
    const auto who = ctx.Who(call);
    return who && (who->type == 2 || who->type == 4 || who->type == 6 || who->type == 21) && who->vspace == space;
}

gateway::Reply FileReply(const std::optional<std::string>& content)
{
    // An empty file is still a success; only a missing value becomes kInvalidValue.
    return content ? gateway::Reply{0, {gateway::Value::File(*content)}} : gateway::Reply{kInvalidValue, {}};
}

} // namespace

void InstallLogServer(Context& ctx, const testpki::Pki& pki, const LogServerFolders& folders)
{
    testpki::MakeOnce(folders.material, "demo registers",
                      [&](const std::string& dir, std::string* error) { return MakeRegisters(pki, dir, error); });
    // Otherwise the served folder is left as it is, so registers deleted through the server stay
    // deleted after a restart.
    if (folders.fresh || !fs::exists(folders.served)) {
        fs::remove_all(folders.served);
        for (const Seeded& s : kSeeded) {
            const fs::path to = fs::path(folders.served) / std::to_string(kDemoSpace) / std::to_string(s.kind);
            fs::create_directories(to);
            for (const char* extension : {".log", ".key"})
                fs::copy_file(fs::path(folders.material) / (Base(s.number) + extension),
                              to / (Base(s.number) + extension), fs::copy_options::overwrite_existing);
        }
    }
    using Answer = gateway::Reply (*)(LogServer&, const Target&);
    const std::pair<const char*, Answer> handlers[] = {
        {"LogListRegtypes",
         [](LogServer& s, const Target& t) {
             return gateway::Reply{0, {gateway::Value::Binary(s.Kinds(t.space))}};
         }},
        {"LogListFiles",
         [](LogServer& s, const Target& t) {
             return gateway::Reply{0, {gateway::Value::Binary(s.Files(t.space, t.kind))}};
         }},
        {"LogGetFileContent",
         [](LogServer& s, const Target& t) { return FileReply(s.Read(t.space, t.kind, t.number, ".log")); }},
        {"LogGetFileIVKey",
         [](LogServer& s, const Target& t) { return FileReply(s.Read(t.space, t.kind, t.number, ".key")); }},
        {"LogDeleteFile",
         [](LogServer& s, const Target& t) {
             // Deleting the same register twice gives 0 the first time and kInvalidValue the
             // second.
             return gateway::Reply{s.Delete(t.space, t.kind, t.number) ? 0u : kInvalidValue, {}};
         }},
    };
    // Each handler holds a copy of this pointer, so the server outlives this function and all
    // calls share its mutex.
    auto server = std::make_shared<LogServer>(folders.served);
    for (const auto& [name, answer] : handlers) {
        const remote::BrixFunction* f = remote::FindBrixFunction(name);
        if (!f)
            continue;
        ctx.On(*f, [&ctx, f, server, answer](const gateway::Call& call) {
            const Target t = TargetOf(*f, call);
            // The space is checked before any file is touched, so a refused caller does not learn
            // whether a register exists.
            if (!MayUse(ctx, call, t.space))
                return gateway::Reply{gateway::kNoPermission, {}};
            return answer(*server, t);
        });
    }
}

} // namespace gateway_demo
