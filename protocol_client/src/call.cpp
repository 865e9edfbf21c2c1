/*
 * Turns a variadic remote call into a request and a response on the connection's TLS stream. The
 * public entry points check the contexts, and RunUtf8 then parses the argument list, inputs before
 * outputs, and hands a Call to Exchange. Exchange works under one wire lock shared by the whole
 * process: in blocking mode it holds the lock from request to response, in polling mode it takes
 * it anew for each step. RunBlocking lets code inside the library run a ready Call without the
 * context checks.
 */
#include "internal.h"

#include "kyp/chr.h"
#include "kyp/errors.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace brix {

namespace {

// Shared by all connections of the process, so calls running side by side get different numbers
// even on separate connections.
std::atomic<uint32_t> g_operation{0};

// The wire lock lives as long as the library: every connection object of
// the process shares it, so it is never freed while one may use it.
struct WireMutexHolder {
    kyp_mutex_t* mutex = nullptr;
    ~WireMutexHolder() { kyp_mutex_free(&mutex); }
};

WireMutexHolder g_wire;
std::once_flag g_wire_once;

// Values of a variable argument list up to its end code.
int TakeInputs(va_list* list, std::vector<Input>& inputs)
{
    // The list comes by pointer so that what is consumed here stays consumed in the caller, and
    // TakeOutputs goes on right behind the end code.
    va_list& args = *list;
    for (;;) {
        const int type = va_arg(args, int);
        if (type == BRIX_TYPE_END)
            return BRIXAPI_OK;
        Input in;
        int rc;
        switch (type) {
        case BRIX_TYPE_BINARY: {
            // The count needs a statement of its own: the order in which function arguments are
            // evaluated is not fixed, so two va_arg reads in one call could swap count and
            // pointer.
            const int count = va_arg(args, int);
            rc = Input::Binary(va_arg(args, const void*), count, in);
            break;
        }
        case BRIX_TYPE_STRING: rc = Input::String(va_arg(args, const char*), in); break;
        case BRIX_TYPE_WSTRING: rc = Input::Wide(va_arg(args, const char16_t*), in); break;
        case BRIX_TYPE_UINT8:
        case BRIX_TYPE_UINT16:
        case BRIX_TYPE_INT32:
            // Types narrower than int arrive promoted to int. The cast to uint32_t stops sign
            // extension into a wider number: -1 becomes 4294967295.
            rc = Input::Number(static_cast<uint8_t>(type), static_cast<uint32_t>(va_arg(args, int)), in);
            break;
        case BRIX_TYPE_INT64:
            rc = Input::Number(BRIX_TYPE_INT64, static_cast<uint64_t>(va_arg(args, int64_t)), in);
            break;
        case BRIX_TYPE_FILE: rc = Input::File(va_arg(args, int), in); break;
        case BRIX_TYPE_RECORD: {
            const int count = va_arg(args, int);
            rc = Input::Record(va_arg(args, const void*), count, in);
            break;
        }
        // Without a known type the size of the value is unknown too, so nothing behind it in the
        // list could be found.
        default: return BRIXAPI_ERR_PARAM_TYPE;
        }
        if (rc != BRIXAPI_OK)
            return rc;
        inputs.push_back(std::move(in));
    }
}

// Collects addresses only and writes nothing through them. Binary and record outputs bring a
// second address, for the length.
int TakeOutputs(va_list* list, std::vector<Output>& outputs)
{
    va_list& args = *list;
    for (;;) {
        const int type = va_arg(args, int);
        if (type == BRIX_TYPE_END)
            return BRIXAPI_OK;
        if (type < 0 || !ValidOutputType(static_cast<uint8_t>(type)))
            return BRIXAPI_ERR_PARAM_TYPE;
        Output out;
        out.type = static_cast<uint8_t>(type);
        out.first = va_arg(args, void*);
        if (type == BRIX_TYPE_BINARY || type == BRIX_TYPE_RECORD)
            out.second = va_arg(args, void*);
        outputs.push_back(out);
    }
}

// The checks every caller's call passes before it reaches the wire.
int CheckContexts(brixapi_t* api, uint32_t user_ctx, uint32_t sess_ctx)
{
    // Another thread's failed exchange resets these fields while it holds the wire lock, so they
    // are read under it. The hold ends with this function; the connection can still close before
    // the request goes out.
    WireLock lock;
    if (!api->connected)
        return BRIXAPI_ERR_NOT_CONNECTED;
    if (user_ctx != api->user_ctx)
        return BRIXAPI_ERR_USER_CTX;
    if (!HasSession(api, sess_ctx))
        return BRIXAPI_ERR_SESSION_CTX;
    return BRIXAPI_OK;
}

// A request whose acknowledgement cannot be read counts as not sent.
bool Send(Channel& ch, const Header& h, const Call& call)
{
    return SendRequest(ch, h, call.name, call.inputs) && ReadAck(ch);
}

// Runs one call whose name is UTF-8: measures, sends, waits, reads.
int RunUtf8(brixapi_t* api, uint32_t user_ctx, uint32_t sess_ctx, uint8_t prog_ver, uint8_t func_ver,
            std::string_view name, int* result, va_list* args)
{
    // The number is used up even when the lists turn out wrong.
    const uint32_t operation = NextOperationId();
    std::vector<Input> inputs;
    std::vector<Output> outputs;
    inputs.reserve(8);
    outputs.reserve(8);
    int rc = TakeInputs(args, inputs);
    if (rc == BRIXAPI_OK)
        rc = TakeOutputs(args, outputs);
    if (rc != BRIXAPI_OK)
        return rc;
    const Call call{.operation_id = operation,
                    .user_ctx = user_ctx,
                    .sess_ctx = sess_ctx,
                    .prog_ver = prog_ver,
                    .func_ver = func_ver,
                    .name = name,
                    .inputs = inputs,
                    .outputs = outputs};
    TlsChannel ch(api);
    const bool polling = api->conf && api->conf->mode == BRIXAPI_MODE_POLLING;
    // Polling counts rounds, not time: a timeout of 2 seconds gives 2000, which allows 2000 pings
    // with a sleep of 1 ms between them. The round trips of the pings come on top.
    const long budget = api->conf ? static_cast<long>(api->conf->timeout) * 1000 : 0;
    return Exchange(ch, call, polling, budget, api, result);
}

} // namespace

kyp_mutex_t* WireMutex()
{
    std::call_once(g_wire_once, [] { kyp_mutex_new(&g_wire.mutex); });
    return g_wire.mutex;
}

// Gives the value before the increment, so the first call gets 0; after 4294967295 the count wraps
// to 0.
uint32_t NextOperationId()
{
    return g_operation.fetch_add(1);
}

int Exchange(Channel& ch, const Call& call, bool polling, long poll_budget, brixapi_t* close_on_send,
             int* result)
{
    Header h;
    h.prog_ver = call.prog_ver;
    h.func_ver = call.func_ver;
    h.operation_id = call.operation_id;
    h.user_ctx = call.user_ctx;
    h.sess_ctx = call.sess_ctx;
    h.params_count = static_cast<uint8_t>(call.inputs.size());
    h.packet_length = PacketLength(call.name, call.inputs);

    // Both callers of this lambda still hold the wire lock, so no other call can use the
    // connection while it is torn down. With close_on_send null, closing is left to the channel's
    // own failed reads and writes.
    auto send_failed = [&] {
        if (close_on_send)
            CloseConnection(close_on_send);
        return BRIXAPI_ERR_SEND;
    };
    Response resp;
    if (!polling) {
        // One hold for request and response: nothing else pairs them.
        WireLock lock;
        if (!Send(ch, h, call))
            return send_failed();
        resp = ReadResponse(ch, h.operation_id, call.outputs);
    } else {
        {
            WireLock lock;
            if (!Send(ch, h, call))
                return send_failed();
        }
        for (;;) {
            int ready;
            {
                WireLock lock;
                // The lock is held for one ping and its answer only, so other threads can run
                // their calls while the server works on this one. A negative value means the ping
                // failed, 0 not ready yet, and a positive value ready.
                ready = SendPing(ch, h.operation_id, h.sess_ctx, kPingReady) ? ReadPingAnswer(ch) : -1;
            }
            if (ready < 0)
                return BRIXAPI_ERR_RECV;
            if (ready > 0)
                break;
            if (--poll_budget <= 0)
                return BRIXAPI_ERR_RECV;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        WireLock lock;
        if (!SendPing(ch, h.operation_id, h.sess_ctx, kPingSend))
            return BRIXAPI_ERR_RECV;
        resp = ReadResponse(ch, h.operation_id, call.outputs);
    }
    // BRIXAPI_ERR_RECV does not mean that the function was not run: the request had been
    // acknowledged by then.
    return OutcomeOf(resp, result) == Outcome::kAnswered ? BRIXAPI_OK : BRIXAPI_ERR_RECV;
}

// Takes the call by value, so the new operation number goes into this copy and the caller's stays
// unchanged.
int RunBlocking(brixapi_t* api, Call call, int* result)
{
    call.operation_id = NextOperationId();
    TlsChannel ch(api);
    return Exchange(ch, call, false, 0, nullptr, result);
}

} // namespace brix

using namespace brix;

namespace {

int RunChecked(brixapi_t* api, uint32_t user_ctx, uint32_t sess_ctx, int* result)
{
    // A user context of 0 must be refused here: api->user_ctx is 0 while nobody is logged in, and
    // CheckContexts would take the two as equal.
    if (!api || !user_ctx || !sess_ctx || !result)
        return BRIXAPI_ERR_PARAM;
    return CheckContexts(api, user_ctx, sess_ctx);
}

} // namespace

extern "C" int brixapi_run_functionW(brixapi_t* api, uint32_t user_ctx, uint32_t sess_ctx, uint8_t prog_ver,
                                     uint8_t func_ver, const char16_t* name, int* result, ...)
{
    if (!name)
        return BRIXAPI_ERR_PARAM;
    if (int rc = RunChecked(api, user_ctx, sess_ctx, result); rc != BRIXAPI_OK)
        return rc;
    size_t len = 0;
    while (name[len])
        ++len;
    // One UTF-16 unit needs at most 3 bytes in UTF-8 and a surrogate pair 4, so 4 per unit is
    // enough. A name of 5 units gets 21 bytes, of which 20 are offered to the converter; the extra
    // byte keeps the request above zero for an empty name.
    KypPtr<char> utf8(static_cast<char*>(kyp_rel_new_mem(4 * len + 1)));
    if (!utf8)
        return BRIXAPI_ERR_MEMORY;
    uint32_t size = static_cast<uint32_t>(4 * len);
    if (int rc = kyp_chr_unicode_to_utf8(name, static_cast<int>(len), utf8.get(), &size); rc != KYP_OK)
        return rc;
    va_list args;
    va_start(args, result);
    // size now holds the length written, which bounds the name without a terminator. RunUtf8 gets
    // the address of args because va_end has to run in the function that called va_start.
    int rc = RunUtf8(api, user_ctx, sess_ctx, prog_ver, func_ver, std::string_view(utf8.get(), size), result, &args);
    va_end(args);
    return rc;
}

extern "C" int brixapi_run_functionA(brixapi_t* api, uint32_t user_ctx, uint32_t sess_ctx, uint8_t prog_ver,
                                     uint8_t func_ver, const char* name, int* result, ...)
{
    if (!name)
        return BRIXAPI_ERR_PARAM;
    if (int rc = RunChecked(api, user_ctx, sess_ctx, result); rc != BRIXAPI_OK)
        return rc;
    va_list args;
    va_start(args, result);
    int rc = RunUtf8(api, user_ctx, sess_ctx, prog_ver, func_ver, name, result, &args);
    va_end(args);
    return rc;
}
