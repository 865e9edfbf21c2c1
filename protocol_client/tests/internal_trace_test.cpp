// Trace dumps of the wire headers and the function descriptor copier.
#include "internal.h"
#include "support.h"

#include "morva/ua_log.h"

#include <sstream>

using namespace brixtest;

namespace {

// A log of the utility library writing bare lines into a scratch file.
class TraceLog {
public:
    TraceLog()
    {
        ua_log_new_fl(&log_, __FILE__, __LINE__);
        ua_log_set_filename(log_, path_.c_str());
        ua_log_set_flags(log_, 0);
    }
    ~TraceLog() { ua_log_free(&log_); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;
    ua_log_t* get() { return log_; }
    // Frees the log before reading the file back, so call it once, after the last dump. A pointer
    // taken earlier from get() must not be used afterwards.
    std::string Text()
    {
        ua_log_free(&log_);
        const Bytes b = ReadBytes(path_);
        return std::string(b.begin(), b.end());
    }

private:
    // The order of the members matters: path_ is built from scratch_, and scratch_ is destroyed
    // only after the destructor body has freed the log that writes there.
    Scratch scratch_;
    std::string path_ = scratch_("trace.log");
    ua_log_t* log_ = nullptr;
};

template <class T>
T FromBytes(const char* hex)
{
    // The text must give exactly sizeof(T) bytes, which also checks that the structure has no
    // padding: an acknowledgement is 1 + 4 + 4 = 9 bytes.
    const Bytes b = Hex(hex);
    EXPECT_EQ(b.size(), sizeof(T));
    T out;
    std::memcpy(&out, b.data(), sizeof out);
    return out;
}

TEST(Trace, DumpsWriteTheFieldsAsTheyLieInMemory)
{
    // The dump does no byte swapping. On a little-endian host the wire length 00 00 00 2a prints
    // as 0x2a000000 = 704643072, while the context 01 00 00 00 prints as 1.
    const auto req = FromBytes<func_req_hdr_t>("0f000000 02 01 01 0000002a 00000007 01000000 02000000");
    const auto fn = FromBytes<func_name_hdr_t>("01 00 00000005");
    const auto par = FromBytes<func_param_hdr_t>("02 06 04000000");
    const auto ping = FromBytes<ping_hdr_t>("00 0c 03000000 05000000 0100");
    const auto ack = FromBytes<ack_hdr_t>("ff 09000000 00000000");
    TraceLog log;
    func_req_hdr_dump(&req, log.get());
    func_name_hdr_dump(&fn, "Hello", log.get());
    func_param_hdr_dump(&par, log.get());
    ping_hdr_dump(&ping, log.get());
    brix::AckHdrDump(&ack, log.get());
    // Nothing for a missing structure or log.
    func_req_hdr_dump(nullptr, log.get());
    ping_hdr_dump(&ping, nullptr);
    // The text ends with the acknowledgement, which shows that the two calls with a null argument
    // added no line.
    EXPECT_EQ(log.Text(), "  Header:\n"
                          "    code:         15\n"
                          "    res1:         0\n"
                          "    res2:         0\n"
                          "    res3:         0\n"
                          "    paramsCount:  2\n"
                          "    progVer:      1\n"
                          "    funcVer:      1\n"
                          "    packetLength: 704643072\n"
                          "    operationId:  117440512\n"
                          "    userCtx:      1\n"
                          "    sessionCtx:   2\n"
                          "  Function:\n"
                          "    code:         1\n"
                          "    type:         0\n"
                          "    length:       83886080\n"
                          "    name:         Hello\n"
                          "  Parameter:\n"
                          "    code:         2\n"
                          "    type:         6\n"
                          "    length:       4\n"
                          "Dump: ping_hdr_t\n"
                          "  m_bCode = 0\n"
                          "  m_bLength = 12\n"
                          "  m_dIdOperation = 3\n"
                          "  m_hSessCtx = 5\n"
                          "  m_wCmd = 1\n"
                          "Dump: ua_log_t\n"
                          "  m_bCode = 255\n"
                          "  m_dLength = 9\n"
                          "  m_wError = 0\n");
}

TEST(Trace, LibraryLogComesAndGoes)
{
    Scratch scratch;
    EXPECT_EQ(brix_init_log(scratch("brix.log").c_str(), "test", 9, 0), BRIXAPI_OK);
    // A second init with no done in between has to succeed, and so does a done when the log has
    // already been ended.
    EXPECT_EQ(brix_init_log(scratch("brix2.log").c_str(), "test", 5, 0), BRIXAPI_OK);
    EXPECT_EQ(brix_done_log(), BRIXAPI_OK);
    EXPECT_EQ(brix_done_log(), BRIXAPI_OK);
}

// Two values for the copier, an int32 42 followed by a string 7. The list is filled with the
// addresses of v, so the object must stay where it is while the list is in use.
struct Values {
    brix_func_value_t v[2] = {{0, BRIX_TYPE_INT32, {42}}, {0, BRIX_TYPE_STRING, {7}}};
    kyp_list_t* list = nullptr;
    Values()
    {
        kyp_list_new(&list, nullptr);
        kyp_list_add(list, &v[0]);
        kyp_list_add(list, &v[1]);
    }
    ~Values() { kyp_list_free(&list); }
};

TEST(Trace, DescriptorCopyTakesTheValuesInOrder)
{
    // The third field decides whether a parameter takes a value from the list: 1 and 3 take the
    // next one, 2 takes none. The BRIX_TYPE_END entry closes the array and is copied too.
    brix_func_param_t params[] = {
        {BRIX_TYPE_INT32, "id", 1, {1, 2, 3}, {}},
        {BRIX_TYPE_INT32, "shown", 2, {}, {}},
        {BRIX_TYPE_STRING, "name", 3, {}, {}},
        {BRIX_TYPE_END, nullptr, 0, {}, {}},
    };
    const brix_func_desc_t desc{{10, 11, 12}, params, 14};
    Values values;
    brix_func_desc_t* copy = brix_func_desc_copy(&desc, values.list, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->head[2], 12);
    EXPECT_EQ(copy->tail, 14);
    // An assertion that stops the test, because params lives on the stack and the copy's array is
    // freed below.
    ASSERT_NE(copy->params, params);
    EXPECT_EQ(copy->params[0].value.data[0], 42);
    EXPECT_EQ(copy->params[0].extra[2], 3);
    EXPECT_EQ(copy->params[1].value.type, 0);
    // The second list value lands in the third parameter, since "shown" was passed over without
    // using one up.
    EXPECT_EQ(copy->params[2].value.data[0], 7);
    EXPECT_STREQ(copy->params[2].m_strColName, "name");
    EXPECT_EQ(copy->params[3].type, BRIX_TYPE_END);
    EXPECT_EQ(values.v[0].type, 0); // handed over
    // The array is a block of its own and is freed first, as its address is read from the copy.
    kyp_rel_free(copy->params);
    kyp_rel_free(copy);
}

TEST(Trace, DescriptorCopyRefusesValuesThatDoNotFit)
{
    brix_func_param_t params[] = {
        {BRIX_TYPE_INT32, "id", 1, {}, {}},
        {BRIX_TYPE_INT64, "size", 3, {}, {}}, // the second value is a string
        {BRIX_TYPE_END, nullptr, 0, {}, {}},
    };
    const brix_func_desc_t desc{{}, params, 0};
    Values values;
    TraceLog log;
    // "id" takes the int32, then "size" at index 1 wants type 7 and meets the string of type 2,
    // which gives the first three log lines.
    EXPECT_EQ(brix_func_desc_copy(&desc, values.list, log.get()), nullptr);
    params[1].kind = 2; // one value too many now
    // Now one parameter takes a value but the list holds two, logged as "2, 1". The count of 2
    // also shows that the first refusal left the list at its full length.
    EXPECT_EQ(brix_func_desc_copy(&desc, values.list, log.get()), nullptr);
    EXPECT_EQ(log.Text(), "  idx i = 1\n"
                          "  m_strColName size\n"
                          "  type 2 != 7\n"
                          "  kyp_list_size 2, 1\n");
}

} // namespace
