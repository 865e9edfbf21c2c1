// The log server's functions: who may use them, in which space, and what
// they answer for files the server does not hold.
#include "DemoFixture.h"

#include <filesystem>

namespace {

using demotest::Demo;

// One row is one call made as one account; adding a row covers a new case without touching the
// loop.
struct Case {
    const char* what;
    const char* credential;
    const char* function;
    std::vector<raw::Block> inputs;
    uint32_t result;
    // Compared only when the result is 0, so refused rows leave it empty; an empty string beside
    // result 0 still requires one output, of no bytes.
    std::string output; // the binary output of a call that succeeds
};

class LogServer : public Demo {};

TEST_F(LogServer, AnswersAuditorsAndTheInspectorInTheirSpace)
{
    // The explicit length keeps the zero bytes, at which a plain C string would end: 00 00 00 01
    // 00 00 00 02 reads as files 1 and 2.
    const std::string be12 = std::string("\0\0\0\1\0\0\0\2", 8);
    const Case cases[] = {
        {"the auditor's registers", "auditor", "LogListRegtypes", {raw::I32(1)}, 0, "\1\2"},
        {"the inspector's registers", "secoff", "LogListRegtypes", {raw::I32(1)}, 0, "\1\2"},
        {"files as big-endian numbers", "auditor", "LogListFiles", {raw::I32(1), raw::U8(1)}, 0, be12},
        {"a register without files", "auditor", "LogListFiles", {raw::I32(1), raw::U8(3)}, 0, ""},
        {"an operator is refused", "operator", "LogListRegtypes", {raw::I32(1)}, 54, ""},
        {"an administrator deletes nothing", "admin", "LogDeleteFile", {raw::I32(1), raw::U8(1), raw::I32(1)}, 54, ""},
        {"another space is refused", "auditor", "LogListFiles", {raw::I32(2), raw::U8(1)}, 54, ""},
        {"a file the server does not hold",
         "auditor",
         "LogGetFileIVKey",
         {raw::I32(1), raw::U8(2), raw::I32(2)},
         41,
         ""},
        {"deleting a file it does not hold",
         "auditor",
         "LogDeleteFile",
         {raw::I32(1), raw::U8(2), raw::I32(7)},
         41,
         ""},
    };
    for (const Case& c : cases) {
        // Names the row in a failure, since all rows share the same assertions.
        SCOPED_TRACE(c.what);
        auto client = As(c.credential);
        const raw::Response r = client->Call(c.function, c.inputs, client->user, client->session);
        EXPECT_EQ(r.result, c.result);
        if (r.result == 0) {
            // Stops the test before outputs[0] is read from an empty list.
            ASSERT_EQ(r.outputs.size(), 1u);
            EXPECT_EQ(demotest::Text(r.outputs[0]), c.output);
        }
    }
    // The administrator's refused delete named space 1, register 1, file 1, so that file must
    // still be on disk after the loop.
    EXPECT_TRUE(std::filesystem::exists(scratch("demo.db") + ".logs/1/1/0000000001.log"));
}

} // namespace
