/*
 * Manages one process-wide log, prints protocol headers field by field, and copies function
 * descriptions together with their argument values. The log is created and freed under a mutex,
 * but the dump functions write to the log their caller passes, not to the global one. Copying a
 * description first counts what it needs, then moves values from the caller's list into a new
 * parameter array. It gives null when the list does not fit the description.
 */
#include "brixlink/brixtrace.h"

#include "internal.h"

#include "morva/ua_log.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace brix {

namespace {

// Guards the g_log pointer, so one thread cannot free the log while another is replacing it.
std::mutex g_log_mutex;
ua_log_t* g_log = nullptr;

// Fields of packed structures, read whole before printing.
template <class T>
int Field(const T& value)
{
    // Matches the %d of the trace lines. An unsigned 32-bit field with its top bit set therefore
    // prints as negative: 4294967295 appears as -1.
    return static_cast<int>(value);
}

// Tells which parameters take a value from the caller's list. The counting and the copying pass of
// brix_func_desc_copy must both use it, or their indexes drift apart.
bool IsValueKind(intptr_t kind)
{
    return kind == 1 || kind == 3;
}

} // namespace

void AckHdrDump(const ack_hdr_t* hdr, ua_log_t* log)
{
    if (!hdr || !log)
        return;
    ua_log_trace(log, "Dump: ua_log_t");
    ua_log_trace(log, "  m_bCode = %d", Field(hdr->m_bCode));
    ua_log_trace(log, "  m_dLength = %d", Field(hdr->m_dLength));
    ua_log_trace(log, "  m_wError = %d", Field(hdr->m_wError));
}

} // namespace brix

using namespace brix;

extern "C" int brix_init_log(const char* filename, const char* app, int level, unsigned flags)
{
    std::lock_guard lock(g_log_mutex);
    // The former log is freed first, so calling this again replaces the log and its settings.
    ua_log_free(&g_log);
    ua_log_new_fl(&g_log, "brixlink.cpp", 919);
    ua_log_set_filename(g_log, filename);
    ua_log_set_app(g_log, app);
    ua_log_set_level(g_log, level);
    ua_log_set_flags(g_log, flags);
    return BRIXAPI_OK;
}

extern "C" int brix_done_log(void)
{
    std::lock_guard lock(g_log_mutex);
    ua_log_free(&g_log);
    return BRIXAPI_OK;
}

extern "C" void func_req_hdr_dump(const func_req_hdr_t* hdr, ua_log_t* log)
{
    if (!hdr || !log)
        return;
    ua_log_trace(log, "  Header:");
    ua_log_trace(log, "    code:         %d", Field(hdr->code));
    ua_log_trace(log, "    res1:         %d", Field(hdr->res1));
    ua_log_trace(log, "    res2:         %d", Field(hdr->res2));
    ua_log_trace(log, "    res3:         %d", Field(hdr->res3));
    ua_log_trace(log, "    paramsCount:  %d", Field(hdr->paramsCount));
    ua_log_trace(log, "    progVer:      %d", Field(hdr->progVer));
    ua_log_trace(log, "    funcVer:      %d", Field(hdr->funcVer));
    ua_log_trace(log, "    packetLength: %d", Field(hdr->packetLength));
    ua_log_trace(log, "    operationId:  %d", Field(hdr->operationId));
    ua_log_trace(log, "    userCtx:      %d", Field(hdr->userCtx));
    ua_log_trace(log, "    sessionCtx:   %d", Field(hdr->sessionCtx));
}

namespace {

void BlockDump(const func_param_hdr_t* hdr, ua_log_t* log)
{
    // Does no null checks, as both callers have made them. The function name's header is passed
    // here too, so its type must stay convertible to the parameter header's.
    ua_log_trace(log, "    code:         %d", Field(hdr->code));
    ua_log_trace(log, "    type:         %d", Field(hdr->type));
    ua_log_trace(log, "    length:       %d", Field(hdr->length));
}

} // namespace

extern "C" void func_name_hdr_dump(const func_name_hdr_t* hdr, const char* name, ua_log_t* log)
{
    if (!hdr || !log)
        return;
    ua_log_trace(log, "  Function:");
    BlockDump(hdr, log);
    // A null name is printed as empty text, because %s must not be given a null pointer.
    ua_log_trace(log, "    name:         %s", name ? name : "");
}

extern "C" void func_param_hdr_dump(const func_param_hdr_t* hdr, ua_log_t* log)
{
    if (!hdr || !log)
        return;
    ua_log_trace(log, "  Parameter:");
    BlockDump(hdr, log);
}

extern "C" void ping_hdr_dump(const ping_hdr_t* hdr, ua_log_t* log)
{
    if (!hdr || !log)
        return;
    ua_log_trace(log, "Dump: ping_hdr_t");
    ua_log_trace(log, "  m_bCode = %d", Field(hdr->m_bCode));
    ua_log_trace(log, "  m_bLength = %d", Field(hdr->m_bLength));
    ua_log_trace(log, "  m_dIdOperation = %d", Field(hdr->m_dIdOperation));
    ua_log_trace(log, "  m_hSessCtx = %d", Field(hdr->m_hSessCtx));
    ua_log_trace(log, "  m_wCmd = %d", Field(hdr->m_wCmd));
}

extern "C" brix_func_desc_t* brix_func_desc_copy(const brix_func_desc_t* desc, kyp_list_t* values, ua_log_t* log)
{
    if (!desc || !desc->params)
        return nullptr;
    // The end entry is counted as well, so the copied array is terminated like the source. Kinds
    // 1, 2, 3 and an end entry of kind 0 give 4 entries and 2 takers.
    size_t entries = 0, takers = 0;
    for (const brix_func_param_t* p = desc->params;; ++p) {
        ++entries;
        takers += IsValueKind(p->kind);
        if (p->type == BRIX_TYPE_END)
            break;
    }
    // Checked before anything is allocated or moved, so after this refusal the caller's values are
    // untouched. The log is optional here and below.
    if (takers != kyp_list_size(values)) {
        if (log)
            ua_log_trace(log, "  kyp_list_size %d, %d", static_cast<int>(kyp_list_size(values)),
                         static_cast<int>(takers));
        return nullptr;
    }
    // Both blocks stay in holders until the end, so the early returns free them.
    KypPtr<brix_func_desc_t> copy(static_cast<brix_func_desc_t*>(kyp_rel_new_mem(sizeof(brix_func_desc_t))));
    KypPtr<brix_func_param_t> params(
        static_cast<brix_func_param_t*>(kyp_rel_new_mem(entries * sizeof(brix_func_param_t))));
    if (!copy || !params) {
        if (log)
            ua_log_trace(log, "obj == NULL");
        return nullptr;
    }
    std::copy(std::begin(desc->head), std::end(desc->head), copy->head);
    copy->tail = desc->tail;
    // Position in the value list, which advances only for parameters that take a value: with kinds
    // 1, 2, 3 the third parameter gets value 1.
    size_t next = 0;
    for (size_t i = 0; i < entries; ++i) {
        const brix_func_param_t& from = desc->params[i];
        brix_func_param_t& to = params.get()[i];
        to.type = from.type;
        // Only the pointer is copied; the text must outlive the copy.
        to.m_strColName = from.m_strColName;
        std::copy(std::begin(from.extra), std::end(from.extra), to.extra);
        to.kind = from.kind;
        if (!IsValueKind(from.kind))
            continue;
        auto* value = static_cast<brix_func_value_t*>(kyp_list_get(values, next++));
        if (value) {
            // A member-by-member copy, so for a moment both sides hold the same contents; clearing
            // the source's type leaves one owner.
            to.value = *value;
            value->type = 0; // the value belongs to the copy now
        }
        // The types must be equal, with no conversion between number widths: a value of type 5 is
        // refused for a parameter of type 4.
        if (!value || to.value.type != from.type) {
            if (log) {
                ua_log_trace(log, "  idx i = %d", static_cast<int>(i));
                ua_log_trace(log, "  m_strColName %s", from.m_strColName ? from.m_strColName : "");
                ua_log_trace(log, "  type %d != %d", static_cast<int>(to.value.type), static_cast<int>(from.type));
            }
            return nullptr;
        }
    }
    // Nothing can fail from here on, so the holders let go. The caller receives two separate
    // blocks, the description and its parameter array.
    copy->params = params.release();
    return copy.release();
}
