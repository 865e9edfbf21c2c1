/*
 * Replaces the library's variadic call with one that records and replays. brixapi_run_functionW
 * reads the inputs and then the output addresses into a Call, appends it to g_calls, and answers
 * from g_answer, writing the scripted outputs to the caller's addresses. Tests set the answer
 * before the call and look at the recorded calls afterwards; g_mutex guards both globals, and the
 * readers return copies.
 */
#include "FakeBrixApi.h"

#include "kyp/mem.h"
#include "remote/BrixTypes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace fake {
namespace {

std::mutex g_mutex;
Answer g_answer;
std::vector<Call> g_calls;

// Takes the va_list by reference, so that the caller goes on reading behind the arguments consumed
// here. The bytes, text and words are copied, because the address kept beside them may be dead by
// the time a test looks.
Value ReadInput(int code, va_list& ap)
{
    Value v{.code = code};
    switch (code) {
    case 1:
    case 11:
        v.length = va_arg(ap, int);
        v.address = va_arg(ap, const void*);
        // A record is always copied as nine words, 36 bytes, whatever length came with it, so the
        // block passed must be at least that large.
        if (code == 1)
            v.bytes.assign(static_cast<const char*>(v.address), static_cast<size_t>(v.length));
        else
            std::memcpy(v.words.data(), v.address, sizeof v.words);
        break;
    case 2:
        v.address = va_arg(ap, const char*);
        v.bytes = static_cast<const char*>(v.address);
        break;
    case 3:
        v.address = va_arg(ap, const char16_t*);
        if (v.address)
            v.text = static_cast<const char16_t*>(v.address);
        break;
    // Must be read at its full width; the smaller integers arrive promoted to int and share the
    // default branch.
    case 7:
        v.number = va_arg(ap, int64_t);
        break;
    default: // 4, 5, 6 and the descriptor of 8
        v.number = va_arg(ap, int);
        break;
    }
    return v;
}

Value ReadOutput(int code, va_list& ap)
{
    Value v{.code = code};
    v.address = va_arg(ap, void*);
    if (code == 1 || code == 11)
        v.lengthAddress = va_arg(ap, int*);
    return v;
}

// Needs room to be at least size; the zeroed rest terminates texts. For code 3, u"ab" copies 4
// bytes into a block of 6. Nothing here frees the block, so it belongs to whoever receives the
// output.
void* NewBlock(const void* data, size_t size, size_t room)
{
    void* block = kyp_rel_new_mem(room);
    std::memset(block, 0, room);
    std::memcpy(block, data, size);
    return block;
}

template <class T>
void Store(void* address, int64_t value)
{
    *static_cast<T*>(address) = static_cast<T>(value);
}

// As the library fills an output; a value of code 0 leaves it alone.
void Write(const Value& out, const Value& v)
{
    void* a = const_cast<void*>(out.address);
    if (v.code == 0 || !a)
        return;
    // The declared output code picks the conversion, not the code of the scripted value, so a
    // script should use the matching Value maker.
    switch (out.code) {
    case 1:
        *static_cast<void**>(a) = v.bytes.empty() ? nullptr : NewBlock(v.bytes.data(), v.bytes.size(), v.bytes.size() + 2);
        *static_cast<int*>(out.lengthAddress) = static_cast<int>(v.bytes.size());
        break;
    case 2:
        *static_cast<char**>(a) = v.bytes.empty() ? nullptr : static_cast<char*>(NewBlock(v.bytes.data(), v.bytes.size(), v.bytes.size() + 2));
        break;
    case 3:
        // An empty text leaves the caller's pointer as it was, whereas codes 1 and 2 store a null
        // pointer for empty bytes.
        if (!v.text.empty())
            *static_cast<char16_t**>(a) = static_cast<char16_t*>(
                NewBlock(v.text.data(), v.text.size() * sizeof(char16_t), (v.text.size() + 1) * sizeof(char16_t)));
        break;
    case 4: Store<uint8_t>(a, v.number); break;
    case 5: Store<uint16_t>(a, v.number); break;
    case 6: Store<int32_t>(a, v.number); break;
    case 7: Store<int64_t>(a, v.number); break;
    case 8:
        if (FILE* f = std::fopen(static_cast<const char*>(out.address), "wb")) {
            std::fwrite(v.bytes.data(), 1, v.bytes.size(), f);
            std::fclose(f);
        }
        break;
    case 11:
        // The length counts bytes and must not exceed 36: with 8, two words are written and the
        // caller's other seven stay as they were.
        std::memcpy(a, v.words.data(), static_cast<size_t>(v.length));
        *static_cast<int*>(out.lengthAddress) = v.length;
        break;
    }
}

} // namespace

void Reset(Answer answer)
{
    std::lock_guard lock(g_mutex);
    g_answer = std::move(answer);
    g_calls.clear();
}

void SetAnswer(Answer answer)
{
    std::lock_guard lock(g_mutex);
    g_answer = std::move(answer);
}

std::vector<Call> Calls()
{
    std::lock_guard lock(g_mutex);
    return g_calls;
}

Call LastCall()
{
    std::lock_guard lock(g_mutex);
    return g_calls.empty() ? Call{} : g_calls.back();
}

} // namespace fake

extern "C" int brixapi_run_functionW(brixapi_t* api, uint32_t user_ctx, uint32_t sess_ctx, uint8_t prog_ver,
                                     uint8_t func_ver, const char16_t* name, int* result, ...)
{
    using namespace fake;
    Call call{.connection = api, .name = name, .userContext = user_ctx, .sessionContext = sess_ctx,
              .programVersion = prog_ver, .functionVersion = func_ver};
    va_list ap;
    va_start(ap, result);
    for (int code = va_arg(ap, int); code != 255; code = va_arg(ap, int))
        call.inputs.push_back(ReadInput(code, ap));
    for (int code = va_arg(ap, int); code != 255; code = va_arg(ap, int))
        call.outputs.push_back(ReadOutput(code, ap));
    va_end(ap);

    std::lock_guard lock(g_mutex);
    g_calls.push_back(call);
    // The call is already recorded here, so failed calls show up in Calls() too. With writeAlways
    // a failing call still writes outputs, but leaves *result alone.
    if (g_answer.rc != 0 && !g_answer.writeAlways)
        return g_answer.rc;
    if (g_answer.rc == 0)
        *result = g_answer.result;
    if ((g_answer.rc == 0 && g_answer.result == 0) || g_answer.writeAlways)
        for (size_t i = 0; i < call.outputs.size() && i < g_answer.outputs.size(); ++i)
            Write(call.outputs[i], g_answer.outputs[i]);
    return g_answer.rc;
}

extern "C" const char* brixapi_errstr(int code)
{
    return code == 37 ? fake::kText37 : code == 38 ? fake::kText38 : "other";
}
