/*
 * Checks the library's error texts, buffer, string table, key-value list, linked list, tree, file
 * readers and allocator through their C functions, mostly by running tables of cases. Some tests
 * also read the capacity field of a struct to pin down how it grows. The language and the error
 * hook belong to no object, so a test that changes them sets them back before it ends. Objects are
 * created through a pointer to a pointer, and freeing them the same way sets the caller's pointer
 * to null, which many tests check.
 */
#include "internal.h"
#include "morva/morva.h"
#include "test_util.h"
#include "platform_base/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using morva_test::ReadFile;
using morva_test::TempDir;
using morva_test::WriteFile;

namespace {

// Function and source are copied into strings, so a record does not depend on how long the hook's
// arguments live. The line number is not kept.
struct Failure {
    std::string function;
    std::string source;
    int code;
};

// Collects what the error hook reports while it is alive.
class HookRecorder {
public:
    // The hook holds the address of this object, so a recorder must stay in place while it is
    // registered. The destructor clears the hook instead of restoring an earlier one, so recorders
    // cannot be nested.
    HookRecorder() { ua_set_error_hook(&HookRecorder::Record, this); }
    ~HookRecorder() { ua_set_error_hook(nullptr, nullptr); }
    const std::vector<Failure>& Failures() const { return failures_; }

private:
    // The hook is a plain function pointer, so this is static and finds its recorder through the
    // user pointer. Records stay in the order of the reports.
    static void Record(const char* function, const char* source, int, int code, void* user)
    {
        static_cast<HookRecorder*>(user)->failures_.push_back({function, source, code});
    }
    std::vector<Failure> failures_;
};

// A buffer that was never written has null data, which is read as an empty string. Pointer and
// size are passed together so that NUL bytes inside the contents survive. The buffer itself must
// not be null, since its size would then be -1.
std::string Bytes(const ua_buffer_t* b)
{
    return std::string(ua_buffer_data(b) ? ua_buffer_data(b) : "", static_cast<std::size_t>(ua_buffer_size(b)));
}

// Owns one buffer for the length of a scope. Do not copy it: both copies would free the same
// buffer.
struct BufferPtr {
    ua_buffer_t* b = nullptr;
    BufferPtr() { EXPECT_EQ(ua_buffer_new_fl(&b, __FILE__, __LINE__), UA_OK); }
    ~BufferPtr() { ua_buffer_free(&b); }
};

} // namespace

TEST(MorvaErrors, TextsInBothLanguages)
{
    struct Case {
        int code;
        const char* en;
        const char* pl;
    };
    // The codes are plain numbers, so a changed constant does not carry the table along with it.
    // 28688 is 0x7010 in decimal and must give that code's text; 0x7000, 0x7060 and -1 lie outside
    // the range and get the foreign text.
    const Case cases[] = {
        {0, "", ""},
        {0x7001, "Buffer is too small", "Podano zbyt mały bufor na dane"},
        {0x7006, "Wrong input parameter of function", "Podano nieprawidłowy parametr wejściowy funkcji"},
        {0x700A, "File writting error", "Błąd zapisu pliku"},
        {0x700E, "Whole allocated memory is full", "Cały zaalokowany obszar jest już zajęty"},
        {0x7010, "Item not found", "Brak podanego elementu"},
        {0x7011, "Wrong string format", "Nieprawidłowy format ciągu wejściowego"},
        {0x703E, "Timeout", "Timeout"},
        {0x7045, "Cannot create semaphore", "Nie udało się utworzyć semafora"},
        {0x7047, "Cannot create new semaphore", "Nie udało się utworzyć semafora"},
        {0x705B, "Cannon create new pooled object", "Nie można utworzyć nowego obiektu w puli"},
        {0x705E, "Invalid value type", "Nieprawidłowy typ wartości"},
        {0x705F, "This error is not from morva API", "Podany błąd nie pochodzi z morva API"},
        {0x7060, "This error is not from morva API", "Podany błąd nie pochodzi z morva API"},
        {0x7000, "This error is not from morva API", "Podany błąd nie pochodzi z morva API"},
        {-1, "This error is not from morva API", "Podany błąd nie pochodzi z morva API"},
        {28688, "Item not found", "Brak podanego elementu"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ua_set_lang(UA_LANG_EN), UA_OK);
        EXPECT_STREQ(ua_error(c.code), c.en) << std::hex << c.code;
        ASSERT_EQ(ua_set_lang(UA_LANG_PL), UA_OK);
        EXPECT_STREQ(ua_error(c.code), c.pl) << std::hex << c.code;
    }
    // Every code of the library has its own text in both languages.
    for (int lang : {UA_LANG_EN, UA_LANG_PL}) {
        ua_set_lang(lang);
        for (int code = 0x7001; code <= 0x705E; ++code) {
            EXPECT_GT(std::strlen(ua_error(code)), 0u);
            // A code without an entry of its own would show up here as the foreign text.
            EXPECT_STRNE(ua_error(code), ua_error(UA_ERR_FOREIGN)) << std::hex << code;
        }
    }
    // A refused language leaves the last one in force. The loop ended with Polish, so the next
    // text is still Polish.
    EXPECT_EQ(ua_set_lang(3), UA_ERR_PARAM);
    EXPECT_STREQ(ua_error(0x7007), "Błąd alokacji pamięci");
    // Later tests in this process would otherwise get Polish texts.
    ua_set_lang(UA_LANG_EN);
}

TEST(MorvaErrors, HookSeesEveryFailureBeforeItIsReturned)
{
    HookRecorder hook;
    ua_tree_t* node = nullptr;
    ASSERT_EQ(ua_tree_new_fl(&node, __FILE__, __LINE__), UA_OK);
    // Asking a node without children for child 0 returns null and also counts as a failure for the
    // hook. Creating and freeing the node report nothing, which is why exactly two records are
    // expected at the end.
    EXPECT_EQ(ua_tree_get_child(node, 0), nullptr);
    ua_tree_free(&node);
    ua_keyval_t* kv = nullptr;
    // The second argument is the caller's source file name; null is refused and no object is made.
    EXPECT_EQ(ua_keyval_new_fl(&kv, nullptr, 1), UA_ERR_PARAM);
    EXPECT_EQ(kv, nullptr);
    ASSERT_EQ(hook.Failures().size(), 2u);
    EXPECT_EQ(hook.Failures()[0].function, "ua_tree_get_child");
    EXPECT_EQ(hook.Failures()[0].source, "ua_tree");
    EXPECT_EQ(hook.Failures()[0].code, UA_ERR_PARAM);
    EXPECT_EQ(hook.Failures()[1].function, "ua_keyval_new_fl");
}

TEST(MorvaBuffer, GrowsByItsStepAndKeepsANul)
{
    BufferPtr p;
    EXPECT_EQ(ua_buffer_data(p.b), nullptr);
    EXPECT_EQ(ua_buffer_write(p.b, "abc", 1, 3), 3);
    // The growth rule stated below gives 0 + 2048 + 3 + 1 = 2052 for the first write.
    EXPECT_EQ(p.b->capacity, 2052);
    EXPECT_EQ(ua_buffer_size(p.b), 3);
    EXPECT_EQ(ua_buffer_data(p.b)[3], '\0');
    // A write that does not fit grows to size + step + n + 1.
    std::string big(3000, 'x');
    EXPECT_EQ(ua_buffer_write(p.b, big.data(), 1, 3000), 3000);
    EXPECT_EQ(p.b->capacity, 3 + 2048 + 3000 + 1);
    EXPECT_EQ(Bytes(p.b), "abc" + big);
    // Writing bytes of the buffer itself survives the growth they cause.
    long size = ua_buffer_size(p.b);
    // The buffer holds 3003 bytes with a capacity of 5052, and doubling them needs 6007 with the
    // NUL. The block therefore moves while the source pointer still points into it, and the bytes
    // must be taken from the old block before it goes.
    EXPECT_EQ(ua_buffer_write(p.b, ua_buffer_data(p.b), 1, size), size);
    EXPECT_EQ(Bytes(p.b), "abc" + big + "abc" + big);
}

// Appending byte by byte reallocates (copies and wipes) the block a
// logarithmic number of times, not once every step.
TEST(MorvaBuffer, GrowsGeometrically)
{
    BufferPtr p;
    int growths = 0;
    long capacity = 0;
    // A capacity that rose by 2048 each time would need about 512 growths for this megabyte.
    // Doubling from about 2 KiB takes around ten, so the limit of 12 leaves little slack.
    for (long i = 0; i < (1L << 20); ++i) {
        ASSERT_EQ(ua_buffer_write_char(p.b, static_cast<int>('a' + i % 26)), 1);
        if (p.b->capacity != capacity) {
            ++growths;
            capacity = p.b->capacity;
        }
    }
    EXPECT_LE(growths, 12);
    EXPECT_EQ(ua_buffer_size(p.b), 1L << 20);
    EXPECT_EQ(ua_buffer_data(p.b)[(1L << 20) - 1], static_cast<char>('a' + ((1L << 20) - 1) % 26));
}

TEST(MorvaBuffer, WriteResults)
{
    BufferPtr p;
    // The third and fourth arguments are multiplied, and the result counts bytes: 2 times 2 gives
    // 4 below. A zero or negative factor writes nothing and returns 0, while a null pointer
    // returns -1.
    EXPECT_EQ(ua_buffer_write(p.b, "ab", 2, 0), 0);
    EXPECT_EQ(ua_buffer_write(p.b, "ab", -1, 2), 0);
    EXPECT_EQ(ua_buffer_write(p.b, nullptr, 1, 2), -1);
    EXPECT_EQ(ua_buffer_write(nullptr, "ab", 1, 2), -1);
    EXPECT_EQ(ua_buffer_write(p.b, "abcd", 2, 2), 4);
    EXPECT_EQ(ua_buffer_write_char(p.b, 'e'), 1);
    EXPECT_EQ(ua_buffer_write_string(p.b, "fg"), 2);
    EXPECT_EQ(ua_buffer_write_string(p.b, nullptr), -1);
    EXPECT_EQ(ua_buffer_size(nullptr), -1);
    // Only the accepted writes left anything behind.
    EXPECT_EQ(Bytes(p.b), "abcdefg");
}

TEST(MorvaBuffer, WriteStrFormatsOnlyTextsWithAPercentSign)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // The percent sign alone decides: "100%% sure" is formatted although no arguments follow. The
    // second row holds a backslash and an n as two characters, and both are kept as they are.
    const Case cases[] = {
        {"100%% sure", "100% sure"},
        {"plain\ttext\\n", "plain\ttext\\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        BufferPtr p;
        ua_buffer_write_str(p.b, c.text);
        EXPECT_EQ(Bytes(p.b), c.expected) << c.text;
    }
    BufferPtr p;
    // Three characters for the opening tag, four digits, four for the closing tag and two for the
    // line end make 13.
    EXPECT_EQ(ua_buffer_write_str(p.b, "<w>%ld</w>%s", 1016L, "\r\n"), 13);
    // The value is longer than the buffer's growth step of 2048, so the formatted text has to fit
    // whatever its length.
    std::string long_value(5000, 'v');
    EXPECT_EQ(ua_buffer_write_str(p.b, "%s", long_value.c_str()), 5000);
    EXPECT_EQ(Bytes(p.b), "<w>1016</w>\r\n" + long_value);
    // This function returns 0 for null arguments, unlike the other write functions, which return
    // -1.
    EXPECT_EQ(ua_buffer_write_str(nullptr, "x"), 0);
    EXPECT_EQ(ua_buffer_write_str(p.b, nullptr), 0);
}

TEST(MorvaBuffer, RewindOverwritesFromTheStart)
{
    BufferPtr p;
    ua_buffer_write_string(p.b, "abcdef");
    ua_buffer_rewind(p.b);
    // Rewinding moves only the write position. The old size stays until the next write, which then
    // sets it to the end of the new bytes, so "cdef" is no longer part of the contents.
    EXPECT_EQ(ua_buffer_size(p.b), 6);
    EXPECT_EQ(ua_buffer_write_string(p.b, "XY"), 2);
    EXPECT_EQ(Bytes(p.b), "XY");
}

TEST(MorvaBuffer, ClearWipesAndKeepsTheMemory)
{
    BufferPtr p;
    ua_buffer_write_string(p.b, "secret");
    const char* data = ua_buffer_data(p.b);
    ua_buffer_clear(p.b);
    EXPECT_EQ(ua_buffer_size(p.b), 0);
    // The same pointer means that the block was neither freed nor moved, so the next check may
    // read the wiped bytes through it.
    EXPECT_EQ(ua_buffer_data(p.b), data);
    EXPECT_EQ(std::string(data, 6), std::string(6, '\0'));
    ua_buffer_write_string(p.b, "ok");
    EXPECT_EQ(ua_buffer_data(p.b), data);
    EXPECT_EQ(Bytes(p.b), "ok");
    ua_buffer_clear(nullptr);
}

TEST(MorvaBuffer, Constructors)
{
    TempDir dir;
    WriteFile(dir.File("in.bin"), std::string("a\0b", 3));
    // The second parameter of make is the test directory, which only the file cases use. The
    // lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* name;
        int (*make)(ua_buffer_t**, const std::string&);
        int code;
        std::string bytes;
    };
    const Case cases[] = {
        {"mem", [](ua_buffer_t** b, const std::string&) { return ua_buffer_new_mem_fl(b, "x\0y", 3, "f", 1); },
         UA_OK, std::string("x\0y", 3)},
        {"mem empty", [](ua_buffer_t** b, const std::string&) { return ua_buffer_new_mem_fl(b, nullptr, 0, "f", 1); },
         UA_OK, ""},
        {"mem no data", [](ua_buffer_t** b, const std::string&) { return ua_buffer_new_mem_fl(b, nullptr, 2, "f", 1); },
         UA_ERR_PARAM, ""},
        {"mem negative line", [](ua_buffer_t** b, const std::string&) { return ua_buffer_new_mem_fl(b, "x", 1, "f", -1); },
         UA_ERR_PARAM, ""},
        {"str", [](ua_buffer_t** b, const std::string&) { return ua_buffer_new_str_fl(b, "text", "f", 1); }, UA_OK,
         "text"},
        {"file", [](ua_buffer_t** b, const std::string& d) { return ua_buffer_new_file_fl(b, (d + "/in.bin").c_str(), "f", 1); },
         UA_OK, std::string("a\0b", 3)},
        {"missing file",
         [](ua_buffer_t** b, const std::string& d) { return ua_buffer_new_file_fl(b, (d + "/none").c_str(), "f", 1); },
         UA_ERR_FILE_READ, ""},
        {"no file name", [](ua_buffer_t** b, const std::string&) { return ua_buffer_new_fl(b, nullptr, 1); },
         UA_ERR_PARAM, ""},
    };
    for (const Case& c : cases) {
        // The pointer starts out as a non-null dummy, so a null after a failure proves that the
        // constructor reset it.
        ua_buffer_t* b = reinterpret_cast<ua_buffer_t*>(1);
        EXPECT_EQ(c.make(&b, dir.Path().string()), c.code) << c.name;
        if (c.code == UA_OK) {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(Bytes(b), c.bytes) << c.name;
        } else {
            EXPECT_EQ(b, nullptr) << c.name;
        }
        // After a failed constructor this frees a null buffer, which is allowed, as is a null
        // address further down.
        ua_buffer_free(&b);
        EXPECT_EQ(b, nullptr);
    }
    ua_buffer_free(nullptr);
}

TEST(MorvaBuffer, ReplaceStr)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // The search goes on behind the inserted text and does not look at it again. XXX becomes X
    // plus the remaining X, so the result is XX and not X; in the third row a renewed search would
    // keep finding the X it had just put in.
    const Case cases[] = {
        {"<n>$(Name)</n><m>$(Name)</m>", "$(Name)", "Jan Kowalski", "<n>Jan Kowalski</n><m>Jan Kowalski</m>"},
        {"XXX", "XX", "X", "XX"},
        {"aXb", "X", "XX", "aXXb"},
        {"abc", "abc", "", ""},
        {"abc", "d", "e", "abc"},
    };
    for (const Case& c : cases) {
        BufferPtr p;
        ua_buffer_write_string(p.b, c.text);
        EXPECT_EQ(ua_buffer_replace_str(p.b, c.from, c.to), UA_OK);
        EXPECT_EQ(Bytes(p.b), c.expected) << c.text;
        // Appending a character shows that size and write position were moved to the new end after
        // the replacement.
        ua_buffer_write_char(p.b, '!');
        EXPECT_EQ(Bytes(p.b), std::string(c.expected) + "!");
    }
    BufferPtr p;
    // An empty search text is refused, but replacing in a buffer that was never written succeeds
    // with nothing to do.
    EXPECT_EQ(ua_buffer_replace_str(p.b, "", "x"), UA_ERR_PARAM);
    EXPECT_EQ(ua_buffer_replace_str(p.b, "a", "x"), UA_OK);
}

TEST(MorvaBuffer, TransformDecodesBase64)
{
    BufferPtr p;
    ua_buffer_write_string(p.b, "SGVs\r\nbG8=");
    // Setting the format only declares what the contents already are; the transform does the
    // conversion. Decoding skips the line break, and encoding again puts none in.
    EXPECT_EQ(ua_buffer_setformat(p.b, UA_BUFFER_FORMAT_BASE64), UA_OK);
    EXPECT_EQ(ua_buffer_transform(p.b, UA_BUFFER_FORMAT_RAW), UA_OK);
    EXPECT_EQ(Bytes(p.b), "Hello");
    EXPECT_EQ(ua_buffer_transform(p.b, UA_BUFFER_FORMAT_BASE64), UA_OK);
    EXPECT_EQ(Bytes(p.b), "SGVsbG8=");

    BufferPtr bad;
    // Seven characters are not a whole number of groups, so decoding fails, and the buffer must
    // still hold its original text.
    ua_buffer_write_string(bad.b, "SGVsbG8");
    ua_buffer_setformat(bad.b, UA_BUFFER_FORMAT_BASE64);
    EXPECT_EQ(ua_buffer_transform(bad.b, UA_BUFFER_FORMAT_RAW), UA_ERR_BASE64_FORMAT);
    EXPECT_EQ(Bytes(bad.b), "SGVsbG8");
    EXPECT_EQ(ua_buffer_setformat(bad.b, 2), UA_ERR_PARAM);
}

TEST(MorvaBuffer, ToFileReplacesWholeOrNotAtAll)
{
    TempDir dir;
    BufferPtr p;
    std::string target = dir.File("layout.xml");
    // The old text is longer than the new one, so a write over it without truncation would leave a
    // visible tail.
    WriteFile(target, "old content that is longer");
    // A replacement made as a new file would get the default mode unless the old mode is carried
    // over.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    ua_buffer_write_string(p.b, "new");
    EXPECT_EQ(ua_buffer_to_file(p.b, target.c_str()), UA_OK);
    EXPECT_EQ(ReadFile(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "the file keeps its mode";

    BufferPtr empty;
    EXPECT_EQ(ua_buffer_to_file(empty.b, dir.File("empty").c_str()), UA_OK);
    EXPECT_TRUE(std::filesystem::exists(dir.File("empty")));
    EXPECT_EQ(ReadFile(dir.File("empty")), "");

    // A missing directory already fails when the file is opened. A directory standing at the
    // target fails only at the replacing step, so it gives a different code below.
    EXPECT_EQ(ua_buffer_to_file(p.b, dir.File("missing/x.xml").c_str()), UA_ERR_FILE_OPEN);
    EXPECT_EQ(ua_buffer_to_file(nullptr, target.c_str()), UA_ERR_PARAM);
    // A target that cannot be replaced keeps what it was, and no temporary file stays.
    std::filesystem::create_directory(dir.File("folder"));
    EXPECT_EQ(ua_buffer_to_file(p.b, dir.File("folder").c_str()), UA_ERR_FILE_WRITE);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
    // The two regular files are layout.xml and empty, and the folder is not counted. A third one
    // would be a temporary file left by a failed call.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

TEST(MorvaFiles, ReadWholeFile)
{
    TempDir dir;
    WriteFile(dir.File("empty"), "");
    WriteFile(dir.File("data"), std::string("x\0y\n", 4));
    // Files of the input bound and one byte over it (sparse: no disk).
    constexpr auto kBound = static_cast<std::size_t>(platform_base::kMaxInputFileBytes);
    // Resizing extends the one written byte with zeros, so the case for the bound expects an x
    // followed by kBound - 1 NULs.
    for (const auto& [name, size] : {std::pair{"bound", kBound}, std::pair{"over", kBound + 1}}) {
        WriteFile(dir.File(name), "x");
        std::filesystem::resize_file(dir.File(name), size);
    }
    struct Case {
        std::string path;
        int code;
        std::string bytes;
    };
    const Case cases[] = {
        {dir.File("empty"), UA_OK, ""},
        {dir.File("data"), UA_OK, std::string("x\0y\n", 4)},
        {dir.File("none"), UA_ERR_FILE_READ, ""},
        {dir.Path().string(), UA_ERR_FILE_READ, ""},
        {dir.File("bound"), UA_OK, "x" + std::string(kBound - 1, '\0')},
        {dir.File("over"), UA_ERR_FILE_READ, ""},
    };
    for (const Case& c : cases) {
        // Both outputs start with dummy values. A failure has to set them to null and 0, since the
        // expected bytes of the failing cases are empty.
        char* data = reinterpret_cast<char*>(1);
        long len = 99;
        EXPECT_EQ(ua_file_read(c.path.c_str(), &data, &len), c.code) << c.path;
        EXPECT_EQ(len, static_cast<long>(c.bytes.size()));
        if (c.code == UA_OK) {
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(std::string(data, static_cast<std::size_t>(len)), c.bytes);
            // The reader adds a NUL behind the data that the length does not count.
            EXPECT_EQ(data[len], '\0');
        } else {
            EXPECT_EQ(data, nullptr);
        }
        ua_rel_free(data);
    }
    EXPECT_EQ(ua_file_read(nullptr, nullptr, nullptr), UA_ERR_PARAM);
}

// Every reader of a named file refuses a named pipe at once instead of
// waiting for a writer.
TEST(MorvaFiles, ReadersRefuseANamedPipe)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each function frees whatever it received and returns only the code, so readers with
    // different result types fit one signature.
    struct Case {
        const char* name;
        int (*read)(const char* path);
    };
    const Case cases[] = {
        {"ua_file_read",
         [](const char* path) {
             char* data = nullptr;
             long len = 0;
             int rc = ua_file_read(path, &data, &len);
             ua_rel_free(data);
             return rc;
         }},
        {"ua_buffer_new_file_fl",
         [](const char* path) {
             ua_buffer_t* b = nullptr;
             int rc = ua_buffer_new_file_fl(&b, path, "f", 1);
             ua_buffer_free(&b);
             return rc;
         }},
        {"ua_xpath_new_file_fl",
         [](const char* path) {
             ua_xpath_t* doc = nullptr;
             int rc = ua_xpath_new_file_fl(&doc, path, "f", 1);
             ua_xpath_free(&doc);
             return rc;
         }},
    };
    for (const Case& c : cases) {
        // The reader runs in a thread of its own, so one that blocks on the pipe cannot hold up
        // the test.
        auto result = std::async(std::launch::async, c.read, fifo.c_str());
        if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // Let the blocked reader go before failing.
            ::close(::open(fifo.c_str(), O_WRONLY));
            ADD_FAILURE() << c.name << " waits for a writer";
        }
        EXPECT_EQ(result.get(), UA_ERR_FILE_READ) << c.name;
    }
}

TEST(MorvaTabstr, SplitKeepsInnerEmptyPiecesAndDropsAnEmptyLastOne)
{
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // Only one empty piece at the end is dropped: "a//" splits into "a", "" and "", and the first
    // two remain. A lone separator leaves the empty piece before it.
    const Case cases[] = {
        {"/a//b/", "/", {"", "a", "", "b"}},
        {"/", "/", {""}},
        {"a", "/", {"a"}},
        {"a::b::", "::", {"a", "b"}},
        {"a//", "/", {"a", ""}},
    };
    for (const Case& c : cases) {
        ua_tabstr_t* t = nullptr;
        ASSERT_EQ(ua_tabstr_new_fl(&t, __FILE__, __LINE__), UA_OK);
        EXPECT_EQ(ua_tabstr_split_string(t, c.text, c.separator), UA_OK);
        ASSERT_EQ(ua_tabstr_size(t), static_cast<int>(c.pieces.size())) << c.text;
        for (int i = 0; i < ua_tabstr_size(t); ++i)
            EXPECT_EQ(ua_tabstr_get(t, i), c.pieces[static_cast<std::size_t>(i)]) << c.text;
        // The index one past the end gives null instead of a piece.
        EXPECT_EQ(ua_tabstr_get(t, ua_tabstr_size(t)), nullptr);
        ua_tabstr_free(&t);
        EXPECT_EQ(t, nullptr);
    }
    ua_tabstr_t* t = nullptr;
    ASSERT_EQ(ua_tabstr_new_fl(&t, __FILE__, __LINE__), UA_OK);
    // An empty text is an error and not a table without pieces; an empty separator is refused as
    // well.
    EXPECT_EQ(ua_tabstr_split_string(t, "", "/"), UA_ERR_PARAM);
    EXPECT_EQ(ua_tabstr_split_string(t, "a", ""), UA_ERR_PARAM);
    EXPECT_EQ(ua_tabstr_split_char(t, "x,y", ','), UA_OK);
    EXPECT_EQ(ua_tabstr_size(t), 2);
    ua_tabstr_free(&t);
}

TEST(MorvaTabstr, GrowsByFifteen)
{
    ua_tabstr_t* t = nullptr;
    ASSERT_EQ(ua_tabstr_new_fl(&t, __FILE__, __LINE__), UA_OK);
    EXPECT_EQ(t->capacity, 15);
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(ua_tabstr_add(t, std::to_string(i).c_str()), UA_OK);
    EXPECT_EQ(t->capacity, 15);
    // Fifteen entries fill the first block exactly, so the sixteenth is the one that raises the
    // capacity from 15 to 30.
    ASSERT_EQ(ua_tabstr_add(t, "15"), UA_OK);
    EXPECT_EQ(t->capacity, 30);
    EXPECT_STREQ(ua_tabstr_get(t, 15), "15");
    EXPECT_EQ(ua_tabstr_add(t, nullptr), UA_ERR_PARAM);
    EXPECT_EQ(ua_tabstr_resize(t, 0), UA_ERR_PARAM);
    EXPECT_EQ(ua_tabstr_size(nullptr), -1);
    ua_tabstr_free(&t);
}

TEST(MorvaKeyval, LookupsAndNullValues)
{
    ua_keyval_t* kv = nullptr;
    ASSERT_EQ(ua_keyval_new_fl(&kv, __FILE__, __LINE__), UA_OK);
    ua_keyval_put_str(kv, "ID", "7");
    ua_keyval_put_str(kv, "ID", "8");
    ua_keyval_put_str(kv, "empty", nullptr);
    ua_keyval_put_str(kv, "blank", "");
    ua_keyval_put(kv, "bytes", "a\0b", 3);
    ua_keyval_put_str(kv, "", "ignored");
    ua_keyval_put_str(kv, nullptr, "ignored");
    // The second ID is kept beside the first, and null and empty values are stored too. The two
    // puts with an empty or null key are dropped, which leaves five of seven.
    ASSERT_EQ(ua_keyval_size(kv), 5);

    EXPECT_EQ(ua_keyval_get(kv, "id"), nullptr);
    EXPECT_EQ(ua_keyval_has_key(kv, "id"), 0);
    // Lookups respect case until this flag is set. It also applies to entries stored earlier, and
    // the first of several equal keys wins.
    ua_keyval_set_flags(kv, UA_KEYVAL_NOCASE);
    EXPECT_STREQ(ua_keyval_get(kv, "id"), "7");
    // A stored null value and a missing key both give null from get, so only has_key tells them
    // apart.
    EXPECT_EQ(ua_keyval_has_key(kv, "empty"), 1);
    EXPECT_EQ(ua_keyval_get(kv, "empty"), nullptr);
    EXPECT_STREQ(ua_keyval_get(kv, "blank"), "");
    // Three bytes were stored; the fourth one read here is the NUL kept behind them.
    EXPECT_EQ(std::string(ua_keyval_get(kv, "bytes"), 4), std::string("a\0b\0", 4));
    EXPECT_STREQ(ua_keyval_key_at(kv, 1), "ID");
    EXPECT_STREQ(ua_keyval_value_at(kv, 1), "8");
    EXPECT_EQ(ua_keyval_key_at(kv, 5), nullptr);
    EXPECT_EQ(ua_keyval_value_at(kv, -1), nullptr);
    EXPECT_EQ(ua_keyval_has_key(kv, ""), 0);

    // Growth by 64 entries keeps the order.
    for (int i = 0; i < 130; ++i)
        ua_keyval_put_str(kv, ("k" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    // The 130 new entries follow the five old ones, so the last index is 134 and holds 129.
    EXPECT_EQ(ua_keyval_size(kv), 135);
    EXPECT_STREQ(ua_keyval_value_at(kv, 134), "129");
    ua_keyval_clear(kv);
    EXPECT_EQ(ua_keyval_size(kv), 0);
    ua_keyval_free(&kv);
    EXPECT_EQ(kv, nullptr);
    EXPECT_EQ(ua_keyval_size(nullptr), 0);
}

TEST(MorvaList, OrderCursorAndRelease)
{
    // The release function captures nothing and can count only in a static. The count is reset
    // because a static keeps its value when the test is repeated in one process.
    static int released;
    released = 0;
    ua_list_t* list = nullptr;
    ASSERT_EQ(ua_list_new_fl(&list, __FILE__, __LINE__), UA_OK);
    EXPECT_EQ(ua_list_first(list), nullptr);
    int values[3] = {1, 2, 3};
    for (int& v : values)
        ua_list_push(list, &v);
    // Null data is not stored. Since first and next return null at the end, a stored null would
    // end the loop early.
    ua_list_push(list, nullptr);
    EXPECT_EQ(ua_list_size(list), 3);
    std::vector<int> seen;
    for (void* d = ua_list_first(list); d; d = ua_list_next(list))
        seen.push_back(*static_cast<int*>(d));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // Once past the end the cursor stays there and does not start over.
    EXPECT_EQ(ua_list_next(list), nullptr);

    ua_list_remove_all(list);
    EXPECT_EQ(ua_list_size(list), 0);
    // The function is set only after the first three entries were removed, so the count covers
    // just the three pushed next. It counts without freeing, as the values live on the stack.
    ua_list_set_free_func(list, [](void*) { ++released; });
    for (int& v : values)
        ua_list_push(list, &v);
    ua_list_free(&list);
    EXPECT_EQ(released, 3);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(ua_list_size(nullptr), -1);
}

TEST(MorvaTree, ChildrenAndRelease)
{
    static std::vector<int> released;
    released.clear();
    ua_tree_t* root = nullptr;
    int values[4] = {0, 1, 2, 3};
    ASSERT_EQ(ua_tree_new_data_fl(&root, &values[0], __FILE__, __LINE__), UA_OK);
    // The function is set on the root alone, yet all four values are expected in released, so
    // nodes added below use it too. It receives the address of the data pointer, hence the double
    // dereference.
    ua_tree_set_free_func(root, [](void** d, void*) { released.push_back(*static_cast<int*>(*d)); }, nullptr);
    ua_tree_t* a = ua_tree_add_child(root, &values[1]);
    ua_tree_t* b = ua_tree_add_child(root, &values[2]);
    ua_tree_t* c = ua_tree_add_child(a, &values[3]);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(ua_tree_add_child(root, nullptr), nullptr);
    EXPECT_EQ(ua_tree_count_children(root), 2);
    EXPECT_EQ(ua_tree_has_children(root), 1);
    EXPECT_EQ(ua_tree_has_children(b), 0);
    EXPECT_EQ(ua_tree_get_child(root, 1), b);
    EXPECT_EQ(ua_tree_get_child(root, 2), nullptr);
    EXPECT_EQ(ua_tree_get_child(root, -1), nullptr);
    EXPECT_EQ(ua_tree_get_parent(c), a);
    EXPECT_EQ(ua_tree_get_data(c), &values[3]);
    EXPECT_EQ(ua_tree_count_children(nullptr), -1);

    // Freeing a child takes it out of its parent.
    ua_tree_free(&b);
    EXPECT_EQ(ua_tree_count_children(root), 1);
    ua_tree_free(&root);
    EXPECT_EQ(root, nullptr);
    // The order of release is not part of the check, only that each value was released exactly
    // once.
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<int>{0, 1, 2, 3}));

    ua_tree_t* empty = nullptr;
    EXPECT_EQ(ua_tree_new_data_fl(&empty, nullptr, __FILE__, __LINE__), UA_ERR_PARAM);
    // Null data gives an error code, but the node exists all the same and the caller has to free
    // it.
    EXPECT_NE(empty, nullptr);
    ua_tree_free(&empty);
}

TEST(MorvaTree, DeepTreeIsFreedWithoutRecursion)
{
    ua_tree_t* root = nullptr;
    static int dummy;
    ASSERT_EQ(ua_tree_new_data_fl(&root, &dummy, __FILE__, __LINE__), UA_OK);
    ua_tree_t* cur = root;
    // Every node is the only child of the one before it. A release that called itself for each
    // level would need 200000 stack frames here. All nodes share one static value, and no release
    // function is set for it.
    for (int i = 0; i < 200000; ++i)
        cur = ua_tree_add_child(cur, &dummy);
    ua_tree_free(&root);
    EXPECT_EQ(root, nullptr);
}

TEST(MorvaMem, Allocator)
{
    auto* p = static_cast<unsigned char*>(ua_rel_new_mem(8));
    ASSERT_NE(p, nullptr);
    // New memory comes filled with zeros.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 8), std::string(8, '\0'));
    ua_rel_free(p);
    ua_rel_free(nullptr);
    char* s = ua_rel_strdup("zażółć");
    EXPECT_STREQ(s, "zażółć");
    ua_rel_free(s);
    EXPECT_EQ(ua_rel_strdup(nullptr), nullptr);
    void* probe = ua_test_mem();
    EXPECT_NE(probe, nullptr);
    // The block returned by the probe belongs to the caller.
    ua_rel_free(probe);
}
