// A stand-in for the client library's remote call, linked into the tests in
// its place: it records what a typed function hands over and answers with a
// scripted result and outputs, filling them as the library does.
#pragma once

#include "TestSupport.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace fake {

// One parameter: its type code and its value.
struct Value {
    int code = 0;
    int64_t number = 0;              // codes 4 to 7, and the descriptor of code 8
    std::string bytes{};              // codes 1 and 2, the file's content of code 8
    std::u16string text{};            // code 3
    std::array<int32_t, 9> words{};  // code 11
    int length = 0;                  // the count given with codes 1 and 11
    const void* address = nullptr;   // of an output, or the data pointer of an input
    void* lengthAddress = nullptr;   // of the length of a bytes or record output

    static Value Bytes(std::string b) { return {.code = 1, .bytes = std::move(b)}; }
    static Value Text8(std::string t) { return {.code = 2, .bytes = std::move(t)}; }
    static Value Text(std::u16string t) { return {.code = 3, .text = std::move(t)}; }
    static Value U8(uint8_t v) { return {.code = 4, .number = v}; }
    static Value U16(uint16_t v) { return {.code = 5, .number = v}; }
    static Value I32(int32_t v) { return {.code = 6, .number = v}; }
    static Value I64(int64_t v) { return {.code = 7, .number = v}; }
    static Value File(std::string content) { return {.code = 8, .bytes = std::move(content)}; }
    // A record output of the given length (the words beyond it are not sent).
    static Value Record(std::array<int32_t, 9> w, int length = 36) { return {.code = 11, .words = w, .length = length}; }
};

struct Call {
    const void* connection = nullptr;
    std::u16string name{};
    uint32_t userContext = 0, sessionContext = 0;
    int programVersion = 0, functionVersion = 0;
    std::vector<Value> inputs{}; // decoded
    std::vector<Value> outputs{}; // code and address only
};

// What the next calls get: the call's own result, the server's result, and
// the outputs written (in order, as far as they go; a Value{} or a null
// address is passed over) when both are 0 or when writeAlways is set.
struct Answer {
    int rc = 0;
    int result = 0;
    std::vector<Value> outputs{};
    bool writeAlways = false;
};

void Reset(Answer answer = {});
void SetAnswer(Answer answer);
std::vector<Call> Calls();
Call LastCall();

// Texts of brixapi_errstr.
inline constexpr const char* kText37 = "no such function";
inline constexpr const char* kText38 = "invalid parameter";

} // namespace fake

// Boxes recorded, the fake library reset, messages on, Polish texts.
class RemoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetResourceLanguage(kLangPolish);
        SetBrixSilent(false);
        fake::Reset();
    }
    void TearDown() override { SetBrixSilent(false); }

    core_test::Script boxes;  // strict: every box a test causes is expected
};

