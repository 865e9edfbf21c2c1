#include "testpki/testpki.h"

#include <gtest/gtest.h>

#include "testpki/process.h"

#include <signal.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "tarnel_paths.h"

namespace fs = std::filesystem;

namespace {

// Made under the usual umask, the material's folders are its owner's alone
// and so is every key.
TEST(TestPki, KeysAreTheOwnersAlone)
{
    std::string tmpl = (fs::temp_directory_path() / "tarnel-testpki-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = fs::path(tmpl) / "pki";
    const mode_t old = umask(022);
    std::string error;
    const bool made = testpki::Make(dir.string(), &error);
    umask(old);
    ASSERT_TRUE(made) << error;

    auto mode = [](const fs::path& p) {
        struct stat st {};
        return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
    };
    EXPECT_EQ(mode(dir), 0700u);
    int keys = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const bool in_token = entry.path().string().find("/tokens/") != std::string::npos;
        if (entry.is_directory()) {
            EXPECT_EQ(mode(entry.path()), 0700u) << entry.path();
        } else if (in_token || name.find(".key.") != std::string::npos || name.ends_with(".p12")) {
            EXPECT_EQ(mode(entry.path()), 0600u) << entry.path();
            ++keys;
        }
    }
    EXPECT_GE(keys, 8) << "four key files, the DER keys, the PKCS#12 file and the token's";
    fs::remove_all(tmpl);
}

// The tool trusts a test PKI ("ready" in its folder) only in folders that
// are the user's alone to write: one that another user owns or may write,
// or that sits in such a folder, is refused with its path and the reason,
// made anew neither with --once nor without, and left as it was; so is a
// link at the lock's name, whose target is not made, and a folder it makes
// that the umask leaves others to write, in which it makes nothing. A
// folder its owner's private group may write is the owner's alone; an
// access list that lets another user or group write makes it others', as
// does a default list that the files made in it take; the mask holds back
// named entries, never the others' entry.

// The users' database a row with a group runs the tool under: the owner
// (root) in its private group, and groups that hold another user.
const char kPasswd[] = "root:x:0:0:root:/root:/bin/sh\n"
                       "other:x:4201:4201::/:/bin/sh\n"
                       "tenant:x:4202:4302::/:/bin/sh\n";
const char kGroup[] = "root:x:0:\n"
                      "other:x:4201:\n"
                      "team:x:4301:root,other\n"
                      "tenant:x:4302:root\n"
                      "program:x:4303:\n"
                      "mine:x:4304:root\n"
                      "pair:x:4305:root\n"
                      "pair-too:x:4305:other\n";
constexpr int kOwnersGroup = 0;
constexpr int kTeam = 4301;    // another member listed
constexpr int kTenants = 4302; // the owner listed, another user's primary group
constexpr int kProgram = 4303; // of no user
constexpr int kMine = 4304;    // the owner its one member
constexpr int kPair = 4305;    // the owner listed in one entry, another user in the other
// The owner's primary group, missing from the groups.
constexpr int kUnknown = 4399;
const char kPasswdOfAnUnknownGroup[] = "root:x:0:4399:root:/root:/bin/sh\n";

struct FolderCase {
    const char* what;
    const char* pki;     // the test PKI's folder, under the scratch folder
    const char* changed; // what the row changes, under the scratch folder
    enum { kMode, kOwner, kLink, kUmask } how;
    unsigned mode;       // kUmask: the umask the tool runs under
    bool once;
    const char* reason;  // nullptr: the planted PKI is taken as it is
    int group = -1;      // given to changed: a group of the users above
    const char* acl = nullptr;    // set on changed after its mode, mask and all
    const char* passwd = kPasswd; // the users a row with a group runs under
    const char* default_acl = nullptr;  // the default list set on changed, which its new files take
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.what;
}

std::string Octal(unsigned mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%03o", mode);
    return text;
}

class PkiFolders : public ::testing::TestWithParam<FolderCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, PkiFolders,
    ::testing::Values(
        FolderCase{"OwnFolderOthersMayRead", "build/pki", "build/pki", FolderCase::kMode, 0755, true, nullptr},
        FolderCase{"FolderOfAnotherUser", "build/pki", "build/pki", FolderCase::kOwner, 0755, true,
                   "belongs to another user"},
        FolderCase{"FolderGroupWritable", "build/pki", "build/pki", FolderCase::kMode, 0770, true,
                   "may be written by other users", kTeam},
        FolderCase{"ParentOfAnotherUser", "build/pki", "build", FolderCase::kOwner, 0755, true,
                   "belongs to another user"},
        FolderCase{"ParentWritableByAll", "build/pki", "build", FolderCase::kMode, 01777, true,
                   "may be written by other users"},
        FolderCase{"SharedBuildMadeAnew", "build/pki", "build", FolderCase::kMode, 0775, false,
                   "may be written by other users", kTeam},
        FolderCase{"MissingFolderInASharedOne", "build/new/pki", "build", FolderCase::kMode, 0775, true,
                   "may be written by other users", kTeam},
        FolderCase{"LockIsALink", "build/pki", "build/pki.lock", FolderCase::kLink, 0, true, "is a symbolic link"},
        FolderCase{"FolderMadeUnderAUmaskAllMayWrite", "build/new/pki", "build/new", FolderCase::kUmask, 0, true,
                   "may be written by other users"},
        FolderCase{"ParentOfTheOwnersPrivateGroup", "build/pki", "build", FolderCase::kMode, 0775, true, nullptr,
                   kOwnersGroup},
        FolderCase{"ParentOfAGroupWithAnotherMember", "build/pki", "build", FolderCase::kMode, 0775, true,
                   "may be written by other users", kTeam},
        FolderCase{"ParentOfAnotherUsersPrimaryGroup", "build/pki", "build", FolderCase::kMode, 0775, true,
                   "may be written by other users", kTenants},
        FolderCase{"ParentOfAGroupOfNoUser", "build/pki", "build", FolderCase::kMode, 0775, true,
                   "may be written by other users", kProgram},
        FolderCase{"ParentOfAGroupListingTheOwnerAlone", "build/pki", "build", FolderCase::kMode, 0775, true, nullptr,
                   kMine},
        FolderCase{"ParentOfAGroupWhoseOtherEntryListsAnotherUser", "build/pki", "build", FolderCase::kMode, 0775, true,
                   "may be written by other users", kPair},
        FolderCase{"ParentOfAnOwnersGroupNotInTheGroups", "build/pki", "build", FolderCase::kMode, 0775, true,
                   "may be written by other users", kUnknown, nullptr, kPasswdOfAnUnknownGroup},
        FolderCase{"FolderListGrantsAnotherUserWrite", "build/pki", "build/pki", FolderCase::kMode, 0700, true,
                   "may be written by other users", kOwnersGroup, "u::rwx,u:4201:rwx,g::---,m::rwx,o::---"},
        FolderCase{"FolderListGrantsAnotherGroupWrite", "build/pki", "build/pki", FolderCase::kMode, 0700, true,
                   "may be written by other users", kOwnersGroup, "u::rwx,g::---,g:4201:rwx,m::rwx,o::---"},
        FolderCase{"FolderListGrantsTheOwnerAlone", "build/pki", "build/pki", FolderCase::kMode, 0700, true, nullptr,
                   kOwnersGroup, "u::rwx,u:0:rwx,g::rwx,g:0:rwx,m::rwx,o::---"},
        FolderCase{"FolderListGrantsAnotherUserWriteTheMaskWithholds", "build/pki", "build/pki", FolderCase::kMode,
                   0700, true, nullptr, kOwnersGroup, "u::rwx,u:4201:rwx,g::---,m::r-x,o::---"},
        FolderCase{"FolderListGrantsOthersWriteTheMaskCannotWithhold", "build/pki", "build/pki", FolderCase::kMode,
                   0700, true, "may be written by other users", kOwnersGroup, "u::rwx,u:4201:r-x,g::---,m::r-x,o::rwx"},
        FolderCase{"FolderDefaultListGrantsAnotherUserWrite", "build/pki", "build/pki", FolderCase::kMode, 0700, true,
                   "lets other users write the files made in it", kOwnersGroup, nullptr, kPasswd,
                   "u::rwx,u:4201:rwx,g::---,m::rwx,o::---"},
        FolderCase{"FolderDefaultListGrantsAnotherGroupWrite", "build/pki", "build/pki", FolderCase::kMode, 0700, true,
                   "lets other users write the files made in it", kOwnersGroup, nullptr, kPasswd,
                   "u::rwx,g::---,g:4301:rwx,m::rwx,o::---"},
        FolderCase{"FolderDefaultListGrantsOthersWriteTheMaskCannotWithhold", "build/pki", "build/pki",
                   FolderCase::kMode, 0700, true, "lets other users write the files made in it", kOwnersGroup, nullptr,
                   kPasswd, "u::rwx,u:4201:r-x,g::---,m::r-x,o::rwx"},
        FolderCase{"FolderDefaultListGrantsTheOwnerAlone", "build/pki", "build/pki", FolderCase::kMode, 0700, true,
                   nullptr, kOwnersGroup, nullptr, kPasswd, "u::rwx,u:0:rwx,g::rwx,g:0:rwx,m::rwx,o::r-x"},
        FolderCase{"FolderDefaultListGrantsAnotherUserWriteTheMaskWithholds", "build/pki", "build/pki",
                   FolderCase::kMode, 0700, true, nullptr, kOwnersGroup, nullptr, kPasswd,
                   "u::rwx,u:4201:rwx,g::rwx,m::r-x,o::---"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_P(PkiFolders, AreTrustedOnlyWhenTheUsersAlone)
{
    const FolderCase& c = GetParam();
    std::string tmpl = (fs::temp_directory_path() / "tarnel-testpki-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path root(tmpl), pki = root / c.pki, changed = root / c.changed, target = root / "elsewhere";
    ASSERT_TRUE(fs::create_directories(root / "build/pki"));
    // A test PKI made earlier, or planted: the link row has none finished.
    if (c.how != FolderCase::kLink)
        std::ofstream(root / "build/pki/ready") << "planted\n";
    if (c.how == FolderCase::kLink)
        fs::create_symlink(target, changed);
    else if (c.how != FolderCase::kUmask)
        fs::permissions(changed, fs::perms(c.mode));
    for (const auto& [text, type] : {std::pair{c.acl, ACL_TYPE_ACCESS}, std::pair{c.default_acl, ACL_TYPE_DEFAULT}}) {
        if (!text)
            continue;
        acl_t acl = acl_from_text(text);
        ASSERT_NE(acl, nullptr) << text;
        const int set = acl_set_file(changed.c_str(), type, acl);
        acl_free(acl);
        ASSERT_EQ(set, 0) << "the file system keeps no access lists: " << std::strerror(errno);
    }
    if (c.how == FolderCase::kOwner && chown(changed.c_str(), 65534, 65534) != 0) {
        fs::remove_all(root);
        GTEST_SKIP() << "only root gives a folder to another user";
    }

    std::string out, err;
    std::vector<std::string> argv{TARNEL_TESTPKI_TOOL, pki.string()};
    if (c.once)
        argv.insert(argv.begin() + 1, "--once");
    if (c.how == FolderCase::kUmask)
        argv.insert(argv.begin(), {"sh", "-c", "umask " + Octal(c.mode) + " && exec \"$0\" \"$@\""});
    if (c.group >= 0) {
        // The tool reads the rows' users in a mount namespace of its own,
        // the system's users' database left as it is.
        const fs::path users = root / "users";
        fs::create_directory(users);
        std::ofstream(users / "passwd") << c.passwd;
        std::ofstream(users / "group") << kGroup;
        std::ofstream(users / "nsswitch.conf") << "passwd: files\ngroup: files\n";
        const bool given = geteuid() == 0 && chown(changed.c_str(), 0, static_cast<gid_t>(c.group)) == 0;
        if (!given || testpki::Run({"unshare", "--mount", "true"}) != 0) {
            fs::remove_all(root);
            GTEST_SKIP() << "only root gives a folder to any group and reads a users' database of its own";
        }
        argv.insert(argv.begin(), {"unshare", "--mount", "sh", "-c",
                                   "mount --bind \"$1\" /etc/passwd && mount --bind \"$2\" /etc/group && "
                                   "mount --bind \"$3\" /etc/nsswitch.conf && shift 3 && exec \"$@\"",
                                   "sh", (users / "passwd").string(), (users / "group").string(),
                                   (users / "nsswitch.conf").string()});
    }
    struct stat before {};
    if (c.how != FolderCase::kUmask) {
        ASSERT_EQ(lstat(changed.c_str(), &before), 0);
    }

    const int rc = testpki::Run(argv, &out, &err);
    if (c.reason) {
        EXPECT_NE(rc, 0) << out;
        EXPECT_NE(err.find(changed.string() + " " + c.reason), std::string::npos) << err;
    } else {
        EXPECT_EQ(rc, 0) << err;
    }
    struct stat after {};
    ASSERT_EQ(lstat(changed.c_str(), &after), 0);
    if (c.how != FolderCase::kUmask) {
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    std::ifstream ready(root / "build/pki/ready");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ready), {}), c.how == FolderCase::kLink ? "" : "planted\n");
    EXPECT_FALSE(fs::exists(c.how == FolderCase::kUmask ? pki : root / "build/new"));
    fs::remove_all(root);
}

// A child told to stop gives its exit code once it ends, -1 when the
// signal ended it (never a clean 0); one that keeps running past the time
// gives none (and the test ends it). A program run to its end gives its
// exit code the same way.
TEST(TestPki, AChildToldToStopGivesItsExitCode)
{
    testpki::Child ends({"sh", "-c", "trap 'exit 3' TERM; echo ready; while :; do sleep 0.1; done"});
    ASSERT_TRUE(ends.WaitFor("ready"));
    EXPECT_EQ(ends.Stop(60), 3);
    testpki::Child killed({"sh", "-c", "echo ready; exec sleep 60"});
    ASSERT_TRUE(killed.WaitFor("ready"));
    EXPECT_EQ(killed.Stop(60), -1) << "ended by SIGTERM";
    EXPECT_EQ(testpki::Run({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(testpki::Run({"sh", "-c", "kill -KILL $$"}), -1) << "ended by SIGKILL";
    testpki::Child keeps({"sh", "-c", "trap '' TERM; echo ready; exec sleep 60"});
    ASSERT_TRUE(keeps.WaitFor("ready"));
    EXPECT_EQ(keeps.Stop(1), std::nullopt);
    kill(keeps.pid(), SIGKILL);
}

} // namespace
