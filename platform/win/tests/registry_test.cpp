/*
 * Tests the registry through its public calls, against databases in a temporary folder that the
 * Registry fixture makes for each test. The fixture redirects both roots through environment
 * variables, which the registry reads anew on every call, so no reset is needed between tests.
 * Some tests go past the public calls: one plants a trigger with SQLite directly and one runs two
 * writer processes alongside this one. The last part starts this program again and compares the
 * folders and registry roots each process was given.
 */
#include "win/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "tarnel_paths.h"

// POSIX leaves it to the program to declare this.
extern char** environ;

using namespace win;
namespace fs = std::filesystem;

namespace {

// Index 0 is the user's root and 1 the machine's; SetUp and kept_ rely on this order.
constexpr const char* kRoots[] = {"TARNEL_REGISTRY_USER", "TARNEL_REGISTRY_MACHINE"};

// A variable's value, empty when unset.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Points both roots at databases in a fresh folder, and back at the process's
// own afterwards.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (size_t i = 0; i < 2; ++i)
            kept_[i] = Env(kRoots[i]);
        // mkdtemp replaces the six X's in place, so it needs a writable string that ends in them.
        std::string tmpl = (fs::temp_directory_path() / "win_registry_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // The new paths differ from those of the test before, so the registry drops its old
        // connections and opens new ones.
        setenv(kRoots[0], (dir_ / "user.db").c_str(), 1);
        setenv(kRoots[1], (dir_ / "machine.db").c_str(), 1);
    }
    void TearDown() override
    {
        // A variable that was unset comes back as empty, which the registry treats the same way.
        for (size_t i = 0; i < 2; ++i)
            setenv(kRoots[i], kept_[i].c_str(), 1);
        // Still empty if SetUp could not make the folder.
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    // A view of the string's own memory without its terminator, two bytes per unit. The string has
    // to live until the call is done.
    static std::span<const uint8_t> Bytes(const std::u16string& s)
    {
        return {reinterpret_cast<const uint8_t*>(s.data()), s.size() * 2};
    }
    static std::span<const uint8_t> Bytes(const uint32_t& v) { return {reinterpret_cast<const uint8_t*>(&v), 4}; }

    // Gives 0xDEADBEEF for a value that is missing, of another type or not four bytes long, so a
    // failed read shows up as a wrong number in the comparison.
    static uint32_t Dword(RegRoot root, std::u16string_view path, std::u16string_view name)
    {
        RegValue v;
        if (RegGetValue(root, path, name, v) != ERROR_SUCCESS || v.type != REG_DWORD || v.data.size() != 4)
            return 0xDEADBEEF;
        // The lowest byte comes first: 4, 3, 2, 1 gives 0x01020304. The top byte is cast because
        // shifting it by 24 as an int could reach the sign bit.
        return v.data[0] | v.data[1] << 8 | v.data[2] << 16 | static_cast<uint32_t>(v.data[3]) << 24;
    }
    // Gives an empty list both for a key without subkeys and for one that cannot be opened.
    static std::vector<std::u16string> SubKeys(RegRoot root, std::u16string_view path)
    {
        std::vector<std::u16string> names;
        RegKey key;
        if (RegOpenKeyEx(root, path, key) != ERROR_SUCCESS)
            return names;
        std::u16string name;
        for (uint32_t i = 0; RegEnumKeyEx(key, i, name) == ERROR_SUCCESS; ++i)
            names.push_back(name);
        return names;
    }

    // Widens the text char by char, which is right for ASCII only.
    static std::u16string Name(const std::string& prefix, uint32_t i)
    {
        std::string n = prefix + std::to_string(i);
        return {n.begin(), n.end()};
    }

    fs::path dir_;
    std::string kept_[2];
};

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirSpelling)
{
    uint32_t seven = 7;
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, u"Software\\Połączenie", u"Wartość", REG_DWORD, Bytes(seven)),
              ERROR_SUCCESS);
    struct Case {
        std::u16string path, name;
    } cases[] = {
        {u"software\\połączenie", u"wartość"},
        {u"SOFTWARE\\POŁĄCZENIE", u"WARTOŚĆ"},
        {u"\\Software\\\\Połączenie\\", u"Wartość"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dword(HKEY_CURRENT_USER, c.path, c.name), 7u);
    // The lookup is in capitals, but the name listed is the one first written.
    EXPECT_EQ(SubKeys(HKEY_CURRENT_USER, u"SOFTWARE"), std::vector<std::u16string>{u"Połączenie"});
    RegValue v;
    ASSERT_EQ(RegGetValue(HKEY_CURRENT_USER, u"Software\\Połączenie", u"WARTOŚĆ", v), ERROR_SUCCESS);
    // Asked for in capitals, the value still reports its first spelling.
    EXPECT_EQ(v.name, u"Wartość");
}

TEST_F(Registry, TypedValuesRoundTripAndReplace)
{
    const std::u16string text = u"zażółć";
    // The length is given because the text holds nulls: a, 0, b, c, 0, 0 are six units, and
    // without it the string would end after the a.
    const std::u16string multi(u"a\0bc\0\0", 6);
    const std::vector<uint8_t> blob{0, 1, 2, 0xFF};
    struct Case {
        uint32_t type;
        std::vector<uint8_t> data;
    } cases[] = {
        {REG_SZ, {Bytes(text).begin(), Bytes(text).end()}},
        {REG_MULTI_SZ, {Bytes(multi).begin(), Bytes(multi).end()}},
        {REG_BINARY, blob},
        {REG_BINARY, {}},
        {REG_DWORD, {4, 3, 2, 1}},
    };
    // Each case replaces the value of the case before, whatever its type.
    for (const Case& c : cases) {
        // The case with no data checks that an empty value is stored and read back as empty rather
        // than refused.
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, u"K", u"V", c.type, c.data), ERROR_SUCCESS);
        RegValue v;
        ASSERT_EQ(RegGetValue(HKEY_CURRENT_USER, u"K", u"v", v), ERROR_SUCCESS);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.data, c.data);
    }
    // The last case is what remains, read with the lowest byte first.
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, u"K", u"V"), 0x01020304u);
}

TEST_F(Registry, MissingThingsAndTheRootsAreSeparate)
{
    // Stays closed, as the open below fails, and serves further down to show that a closed key is
    // refused.
    RegKey key;
    RegValue v;
    // Reading a root that was never written finds nothing and creates nothing.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"A", key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, u"A", u"x", v), ERROR_FILE_NOT_FOUND);
    // Checked before the first write to this root, which is what creates the file.
    EXPECT_FALSE(fs::exists(dir_ / "machine.db"));

    uint32_t one = 1;
    ASSERT_EQ(RegSetKeyValue(HKEY_LOCAL_MACHINE, u"A", u"x", REG_DWORD, Bytes(one)), ERROR_SUCCESS);
    EXPECT_EQ(RegGetValue(HKEY_CURRENT_USER, u"A", u"x", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, u"A", u"y", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyValue(HKEY_LOCAL_MACHINE, u"A", u"y"), ERROR_FILE_NOT_FOUND);
    // The value was set as x; deleting ignores case as well.
    EXPECT_EQ(RegDeleteKeyValue(HKEY_LOCAL_MACHINE, u"A", u"X"), ERROR_SUCCESS);
    EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, u"A", u"x", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueEx(key, u"x", v), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, EnumeratesSubkeysInNameOrderAndValuesInSetOrder)
{
    for (const char16_t* name : {u"b", u"C", u"a"}) {
        // Keys and values are both added in the order b, C, a, so the two enumerations below can
        // only differ by their own sorting.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, std::u16string(u"P\\") + name), ERROR_SUCCESS);
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, u"P", name, REG_BINARY, {}), ERROR_SUCCESS);
    }
    // A plain comparison of code units would put C first; sorting by the folded names A, B, C does
    // not.
    EXPECT_EQ(SubKeys(HKEY_CURRENT_USER, u"P"), (std::vector<std::u16string>{u"a", u"b", u"C"}));
    RegKey key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"p", key), ERROR_SUCCESS);
    std::vector<std::u16string> values;
    RegValue v;
    for (uint32_t i = 0; RegEnumValue(key, i, v) == ERROR_SUCCESS; ++i)
        values.push_back(v.name);
    EXPECT_EQ(values, (std::vector<std::u16string>{u"b", u"C", u"a"}));
    std::u16string name;
    // The three subkeys have indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(RegEnumKeyEx(key, 3, name), ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, DeleteTreeRemovesSubkeysAndInvalidatesOpenKeys)
{
    uint32_t one = 1;
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, u"T\\X\\Y\\Z", u"v", REG_DWORD, Bytes(one)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, u"T\\Keep", u"v", REG_DWORD, Bytes(one)), ERROR_SUCCESS);
    RegKey deep;
    // Opens a key inside the branch about to be deleted, neither its top nor its lowest key.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"T\\X\\Y", deep), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"t\\x"), ERROR_SUCCESS);
    EXPECT_EQ(SubKeys(HKEY_CURRENT_USER, u"T"), std::vector<std::u16string>{u"Keep"});
    std::u16string name;
    // The key's row is gone, and that is noticed at its next use.
    EXPECT_EQ(RegEnumKeyEx(deep, 0, name), ERROR_KEY_DELETED);
    // Recreating the path gives a new, empty key.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"T\\X\\Y\\Z"), ERROR_SUCCESS);
    // The sentinel shows that the old value went with the old key.
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, u"T\\X\\Y\\Z", u"v"), 0xDEADBEEFu);
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"T\\Nothing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, CopyTreeBetweenRootsMergesIntoTheTarget)
{
    uint32_t one = 1, two = 2, three = 3;
    ASSERT_EQ(RegSetKeyValue(HKEY_LOCAL_MACHINE, u"Cfg\\Prof", u"a", REG_DWORD, Bytes(one)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyValue(HKEY_LOCAL_MACHINE, u"Cfg\\Prof\\SSL", u"b", REG_DWORD, Bytes(two)), ERROR_SUCCESS);
    // Large enough to show that long data comes through the copy whole.
    std::vector<uint8_t> big(5000, 0x5A);
    ASSERT_EQ(RegSetKeyValue(HKEY_LOCAL_MACHINE, u"Cfg\\Prof\\SSL", u"cert", REG_BINARY, big), ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, u"Cfg\\Prof", u"a", REG_DWORD, Bytes(three)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, u"Cfg\\Prof", u"own", REG_DWORD, Bytes(three)), ERROR_SUCCESS);

    // The target is spelled in lower case and has to meet the existing key rather than make a
    // second one.
    ASSERT_EQ(RegCopyTree(HKEY_LOCAL_MACHINE, u"Cfg\\Prof", HKEY_CURRENT_USER, u"cfg\\prof"), ERROR_SUCCESS);
    // The source's value wins over the target's 3, while the target's own value, checked next,
    // stays.
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, u"Cfg\\Prof", u"a"), 1u);
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, u"Cfg\\Prof", u"own"), 3u);
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, u"Cfg\\Prof\\SSL", u"b"), 2u);
    RegValue v;
    ASSERT_EQ(RegGetValue(HKEY_CURRENT_USER, u"Cfg\\Prof\\SSL", u"cert", v), ERROR_SUCCESS);
    EXPECT_EQ(v.data, big);
    EXPECT_EQ(RegCopyTree(HKEY_LOCAL_MACHINE, u"Cfg\\None", HKEY_CURRENT_USER, u"X"), ERROR_FILE_NOT_FOUND);

    // A key copied beneath itself is copied as it was before the copy began.
    ASSERT_EQ(RegCopyTree(HKEY_CURRENT_USER, u"Cfg", HKEY_CURRENT_USER, u"Cfg\\Copy"), ERROR_SUCCESS);
    // Only Prof is there: the new Copy key is not in its own copy, as the source was read before
    // the target was created.
    EXPECT_EQ(SubKeys(HKEY_CURRENT_USER, u"Cfg\\Copy"), std::vector<std::u16string>{u"Prof"});
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, u"Cfg\\Copy\\Prof\\SSL", u"b"), 2u);
}

TEST_F(Registry, CopyThatFailsPartWayWritesNothing)
{
    // Keys are copied in name order, so a has already been written when poison is refused, and
    // there is something to roll back.
    uint32_t one = 1;
    for (const char16_t* name : {u"a", u"poison", u"z"})
        ASSERT_EQ(RegSetKeyValue(HKEY_LOCAL_MACHINE, std::u16string(u"Src\\") + name, u"v", REG_DWORD, Bytes(one)),
                  ERROR_SUCCESS);
    // Makes the database and its tables, which the trigger needs.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Dst"), ERROR_SUCCESS);
    // The target database refuses the second key of the copy.
    sqlite3* db = nullptr;
    // A second connection to the same file. The trigger is stored in the database, so the
    // registry's own connection meets it too.
    ASSERT_EQ(sqlite3_open((dir_ / "user.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON keys WHEN NEW.name = 'poison'"
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    EXPECT_EQ(RegCopyTree(HKEY_LOCAL_MACHINE, u"Src", HKEY_CURRENT_USER, u"Dst\\Copy"), ERROR_REGISTRY_IO_FAILED);
    // Even the Copy key, created before the refused one, has to be gone.
    EXPECT_TRUE(SubKeys(HKEY_CURRENT_USER, u"Dst").empty());
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kCount = 300;
    const std::string count = std::to_string(kCount);
    std::vector<pid_t> pids;
    for (const char* prefix : {"first", "second"}) {
        // The writer is given the key's path, a prefix for its names and a count.
        std::vector<std::string> args{REGISTRY_WRITER, "Shared\\Key", prefix, count};
        std::vector<char*> argv;
        // The pointers lead into args, which is complete by now and must not change until the
        // process is started. The list has to end with a null.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // Passing environ gives the writer the roots set by the fixture, so all three processes
        // write the same database.
        ASSERT_EQ(posix_spawn(&pid, REGISTRY_WRITER, nullptr, nullptr, argv.data(), environ), 0);
        pids.push_back(pid);
    }
    // This process writes the same key meanwhile.
    for (uint32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, u"shared\\key", Name("third", i), REG_DWORD, Bytes(i)),
                  ERROR_SUCCESS);
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Checks the content as well as the number: each writer's value i has to hold i.
    for (const char* prefix : {"first", "second"}) {
        for (uint32_t i = 0; i < kCount; ++i)
            ASSERT_EQ(Dword(HKEY_CURRENT_USER, u"Shared\\Key", Name(prefix, i)), i) << prefix << i;
    }
    RegKey key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Shared\\Key", key), ERROR_SUCCESS);
    RegValue v;
    uint32_t values = 0;
    while (RegEnumValue(key, values, v) == ERROR_SUCCESS)
        ++values;
    // 300 values from each of three processes make 900; a lost or doubled write would change the
    // count.
    EXPECT_EQ(values, 3u * kCount);
    // The subkeys come from the two writers only, as this process sets values alone: 2 times 300.
    EXPECT_EQ(SubKeys(HKEY_CURRENT_USER, u"Shared\\Key").size(), 2u * kCount);
}

// What names a test process's own places: its registry roots, HOME and XDG
// folders.
constexpr const char* kPlaces[] = {"TARNEL_REGISTRY_USER", "TARNEL_REGISTRY_MACHINE", "HOME",
                                   "XDG_CONFIG_HOME",      "XDG_DATA_HOME",           "XDG_STATE_HOME",
                                   "XDG_CACHE_HOME",       "XDG_RUNTIME_DIR"};

// Prints the places the test process was given, "NAME=value" a line: what
// the next test reads from its children.
TEST(TestRegistryRoots, PrintsThisProcesssRoots)
{
    // An unset variable is printed with an empty value, so the parent always gets a line for each
    // name.
    for (const char* place : kPlaces)
        std::printf("%s=%s\n", place, Env(place).c_str());
}

// The places a run of this program with the environment changed by
// envArguments (given to env) prints.
std::map<std::string, std::string> PlacesOfAChild(const std::string& envArguments)
{
    // The program is named by this process's id, because /proc/self would mean the env command by
    // the time the path is looked up.
    const std::string command = "env " + envArguments + " /proc/" + std::to_string(getpid())
                                + "/exe --gtest_filter=TestRegistryRoots.PrintsThisProcesssRoots";
    std::map<std::string, std::string> places;
    // The command runs through a shell, so envArguments is split at spaces.
    FILE* child = popen(command.c_str(), "r");
    if (!child) {
        ADD_FAILURE() << command;
        return places;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, child)) {
        const std::string text(line, std::strcspn(line, "\n"));
        // The test framework prints to the same stream; only lines that have a known name before
        // the first equals sign are kept.
        const size_t eq = text.find('=');
        for (const char* place : kPlaces)
            if (eq != std::string::npos && text.substr(0, eq) == place)
                places[place] = text.substr(eq + 1);
    }
    // Waits for the child to end, so its cleanup is over when this returns. A failed test in the
    // child shows as a status other than 0.
    EXPECT_EQ(pclose(child), 0) << command;
    return places;
}

// Every place but HOME lies inside HOME.
void ExpectInsideHome(const std::map<std::string, std::string>& places)
{
    const fs::path home = places.count("HOME") ? places.at("HOME") : "";
    ASSERT_FALSE(home.empty());
    for (const char* place : kPlaces) {
        ASSERT_TRUE(places.count(place)) << place;
        // Compares the paths as text, without touching the disk: /h/a against /h gives a, /x gives
        // ../x, and /h itself gives a single dot. The folder may therefore be gone already, as a
        // finished child's is.
        const fs::path inside = fs::path(places.at(place)).lexically_relative(home);
        if (std::string(place) != "HOME") {
            EXPECT_TRUE(!inside.empty() && inside != "." && *inside.begin() != "..")
                << place << " " << places.at(place) << " outside " << home;
        }
    }
    EXPECT_EQ(fs::path(places.at("TARNEL_REGISTRY_USER")), home / "user.db");
    EXPECT_EQ(fs::path(places.at("TARNEL_REGISTRY_MACHINE")), home / "machine.db");
}

// Every test process (ctest runs each test in one) has a HOME of its own, an
// owner-only folder that holds its XDG folders and its registry roots and is
// removed when it ends: no test writes the user's home, settings, caches or
// registry, or another run's.
TEST(TestRegistryRoots, EachTestProcessHasItsOwnAndRemovesThemAtItsEnd)
{
    std::map<std::string, std::string> mine;
    for (const char* place : kPlaces)
        mine[place] = Env(place);
    const fs::path home = mine["HOME"];
    ASSERT_TRUE(fs::is_directory(home)) << home;
    // The mask keeps the read, write and execute bits and drops the special ones.
    EXPECT_EQ(fs::status(home).permissions() & fs::perms::all, fs::perms::owner_all);
    ExpectInsideHome(mine);
    const fs::path runtime = mine["XDG_RUNTIME_DIR"];
    ASSERT_TRUE(fs::is_directory(runtime)) << runtime;
    EXPECT_EQ(fs::status(runtime).permissions() & fs::perms::all, fs::perms::owner_all);

    // Two more processes of this program, started as ctest starts one, the
    // second through the program that runs the tests that are no test
    // programs: each gets places of its own, gone when it has ended.
    std::vector<std::string> homes;
    // The first round runs the program directly. The second puts TEST_ENV_PROGRAM in front of it,
    // with a space to part it from the env options.
    for (const std::string through : {"", " " TEST_ENV_PROGRAM}) {
        // The variables are removed first so that the child does not simply take over this
        // process's places.
        const auto places =
            PlacesOfAChild("-u TARNEL_TEST_HOME -u TARNEL_REGISTRY_USER -u TARNEL_REGISTRY_MACHINE" + through);
        ExpectInsideHome(places);
        // A fatal failure inside ExpectInsideHome leaves only that function, so the name is
        // checked again before it is used here.
        ASSERT_TRUE(places.count("HOME"));
        // The child has ended by now, so its folder has to be gone.
        EXPECT_FALSE(fs::exists(places.at("HOME"))) << places.at("HOME");
        homes.push_back(places.at("HOME"));
    }
    EXPECT_NE(homes[0], homes[1]);
    EXPECT_NE(homes[0], home);
    // A process this one starts with its environment (a death test's child
    // running the program again) keeps this one's places, and leaves them.
    EXPECT_EQ(PlacesOfAChild(""), mine);
    // The child with inherited places has ended too, and must not have removed a folder that is
    // still in use here.
    EXPECT_TRUE(fs::is_directory(home));
}

} // namespace
