// Requests of typed functions of different shapes, byte by byte as they
// travel, against hex written from the wire format.
#include "GatewaySession.h"

#include "remote/BrixTraits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

class RequestBytes : public GatewaySession {};

// Header (operation and contexts left out), function block, parameter blocks.
void ExpectRequest(const Bytes& request, const std::string& name, int inputs, std::string_view blocksHex)
{
    // The 29 bytes are the 23-byte header and the 6 that precede the name. The check keeps the
    // iterators below inside the request; on failure it leaves this helper only, and the caller
    // goes on.
    ASSERT_GE(request.size(), 29 + name.size());
    const Bytes blocks = Hex(blocksHex);
    // For CheckRAName the name has 11 bytes and the blocks 10 and 16, so the length is 23 + 6 + 11
    // + 26 = 66, or 00000042.
    const size_t length = 23 + 6 + name.size() + blocks.size();
    Bytes head = Hex("0f 000000");
    // The input count is one byte at offset 4. Two bytes of 1 follow, then the length at 7 to 10,
    // where SplitRequests reads it.
    head.push_back(static_cast<uint8_t>(inputs));
    head.insert(head.end(), {1, 1, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
    // Compared as hex text so that a failure shows the bytes in the form used by the cases.
    EXPECT_EQ(ToHex(Bytes(request.begin(), request.begin() + 11)), ToHex(head));
    Bytes function = Hex("01 00");
    function.insert(function.end(), {uint8_t(name.size() >> 24), uint8_t(name.size() >> 16), uint8_t(name.size() >> 8),
                                     uint8_t(name.size())});
    function.insert(function.end(), name.begin(), name.end());
    EXPECT_EQ(ToHex(Bytes(request.begin() + 23, request.begin() + 29 + static_cast<long>(name.size()))), ToHex(function));
    EXPECT_EQ(ToHex(Bytes(request.begin() + 29 + static_cast<long>(name.size()), request.end())), ToHex(blocks));
}

TEST_F(RequestBytes, OfFunctionsOfDifferentShapes)
{
    QTemporaryDir dir;
    // Declared before the cases because one of them keeps a reference to it; the directory must
    // also last until the file is read at the end.
    const QByteArray exportPath = QDir(dir.path()).filePath(u"doc.bin"_qs).toLocal8Bit();
    struct Case {
        const char* function;
        int inputs;
        std::function<int(GatewaySession&)> call;
        const char* blocks;
    };
    const Case cases[] = {
        {"RAList", 11,
         [](GatewaySession& s) {
             char16_t* page = nullptr;
             int rows = 0, total = 0;
             // The text is split after \x1f because a hex escape takes every hex digit that
             // follows and would swallow the "1". The number 100 appears twice: as a 64-bit input
             // it fills 8 bytes under type 07, and as a 32-bit one 4 bytes under type 06.
             const int rc = brix_RAList(s.api, s.user, s.session, 5, 2, 100, 200, 3, u"*", 0, 100, 0, 1, u"0\x1f" u"1",
                                        &page, &rows, &total);
             kyp_rel_free(page);
             return rc;
         },
         "02 06 00000004 00000005"
         "02 04 00000001 02"
         "02 07 00000008 0000000000000064"
         "02 07 00000008 00000000000000c8"
         "02 06 00000004 00000003"
         "02 02 00000001 2a"
         "02 06 00000004 00000000"
         "02 06 00000004 00000064"
         "02 06 00000004 00000000"
         "02 04 00000001 01"
         "02 02 00000003 301f31"},
        {"CheckRAName", 2,
         [](GatewaySession& s) {
             int exists = 0;
             // Six letters become ten bytes of UTF-8, since four of them take two each, so the
             // block's length is 0a and counts bytes, not characters.
             return brix_CheckRAName(s.api, s.user, s.session, 5, u"Zażółć", &exists);
         },
         "02 06 00000004 00000005"
         "02 02 0000000a 5a61c5bcc3b3c582c487"},
        {"CreateCertPolicy", 36,
         [](GatewaySession& s) {
             // Each argument carries its own position, 12 as 0c and 36 as 24, so two swapped
             // inputs show up even when their types match.
             return brix_CreateCertPolicy(s.api, s.user, s.session, 1, u"t2", 3, 4, 5, 6, u"t7", u"t8", u"t9", 10, 11,
                                          12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                          31, 32, 33, 34, 35, 36);
         },
         "02 06 00000004 00000001"
         "02 02 00000002 7432"
         "02 06 00000004 00000003"
         "02 06 00000004 00000004"
         "02 06 00000004 00000005"
         "02 06 00000004 00000006"
         "02 02 00000002 7437"
         "02 02 00000002 7438"
         "02 02 00000002 7439"
         "02 06 00000004 0000000a"
         "02 06 00000004 0000000b"
         "02 04 00000001 0c"
         "02 06 00000004 0000000d"
         "02 06 00000004 0000000e"
         "02 04 00000001 0f"
         "02 06 00000004 00000010"
         "02 06 00000004 00000011"
         "02 06 00000004 00000012"
         "02 06 00000004 00000013"
         "02 06 00000004 00000014"
         "02 06 00000004 00000015"
         "02 06 00000004 00000016"
         "02 04 00000001 17"
         "02 06 00000004 00000018"
         "02 06 00000004 00000019"
         "02 04 00000001 1a"
         "02 04 00000001 1b"
         "02 06 00000004 0000001c"
         "02 04 00000001 1d"
         "02 04 00000001 1e"
         "02 04 00000001 1f"
         "02 04 00000001 20"
         "02 06 00000004 00000021"
         "02 04 00000001 22"
         "02 04 00000001 23"
         "02 06 00000004 00000024"},
        {"DocExport", 1,
         [&exportPath](GatewaySession& s) {
             // The path stays on the client: the document number is the one input in the request.
             int type = 0, format = 0;
             return brix_DocExport(s.api, s.user, s.session, 7, &type, &format, exportPath.constData());
         },
         "02 06 00000004 00000007"},
        {"CreateCrl", 1,
         [](GatewaySession& s) {
             const uint8_t request[] = {0x30, 0x03, 0x02, 0x01, 0x05};
             void* reply = nullptr;
             int length = 0;
             const int rc = brix_CreateCrl(s.api, s.user, s.session, request, 5, &reply, &length);
             kyp_rel_free(reply);
             return rc;
         },
         "02 01 00000005 3003020105"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // The answer must be set before the call. Each function appears in one case only, as
        // RequestOf looks for a single request by name.
        AnswerSynthetic(c.function);
        EXPECT_EQ(c.call(*this), 0);
        ExpectRequest(RequestOf(c.function), c.function, c.inputs, c.blocks);
    }
    // The file output arrived in the file named.
    QFile file(QString::fromLocal8Bit(exportPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is the third output, after the type and the format.
    EXPECT_EQ(file.readAll(), "file 3");
}

// The older subscriber creation sends its date as a record of nine
// big-endian words (TZ=UTC: no daylight saving, flag -1).
TEST_F(RequestBytes, OfARecordInput)
{
    AnswerSynthetic("CreateClientOld");
    // The defaults fill the long argument list; the expected blocks show them as empty texts, no
    // bytes and zero bytes.
    auto args = DefaultArgs<brixfn::CreateClientOld>();
    std::get<0>(args) = api;
    std::get<1>(args) = user;
    std::get<2>(args) = session;
    std::get<3>(args) = 1;
    std::get<4>(args) = 2;
    // Access by type compiles only while the tuple holds exactly one argument of that type; the
    // integers above repeat and so go by index.
    std::get<QDateTime>(args) = QDateTime(QDate(2024, 2, 29), QTime(10, 20, 30));
    int id = 0;
    std::get<int*>(args) = &id;
    ASSERT_EQ(Invoke<brixfn::CreateClientOld>(args), 0);
    EXPECT_EQ(id, 1001);

    std::string blocks = "02 06 00000004 00000001 02 06 00000004 00000002";
    // These 42 texts follow two numbers. With the date, three more texts, the empty bytes and two
    // single bytes, that makes 2 + 42 + 1 + 3 + 1 + 2 = 51 inputs.
    for (int i = 3; i <= 44; ++i)
        blocks += " 02 02 00000000"; // null texts
    // Nine words of 4 bytes make 36, or 24 in hex. They run as in struct tm: 30 s, 20 min, 10 h,
    // day 29, month 1 counted from 0, year 124 counted from 1900, weekday 4 for Thursday, then 0
    // and -1.
    blocks += " 02 0b 00000024 0000001e 00000014 0000000a 0000001d 00000001 0000007c 00000004 00000000 ffffffff";
    blocks += " 02 02 00000000 02 02 00000000 02 02 00000000"; // three more texts
    blocks += " 02 01 00000000";                               // no bytes
    blocks += " 02 04 00000001 00 02 04 00000001 00";
    ExpectRequest(RequestOf("CreateClientOld"), "CreateClientOld", 51, blocks);
}

} // namespace
