// The common pattern of the typed functions and the wrappers that do more,
// against the stand-in of the client library.
#include "FakeBrixApi.h"

#include "kyp/mem.h"
#include "remote/BrixCatalogue.h"
#include "remote/BrixTraits.h"

#include <QDateTime>

#include <thread>

namespace {

class Wrapper : public RemoteTest {};

// Runs one function with a refusal text of its own, RAList, and one without, RAListHeader, through
// the outcomes of a call, and checks return value, last result, counters and message box together.
TEST_F(Wrapper, ReportsAndCountsByResult)
{
    struct Case {
        int rc, result;
        bool silent, withRefusal;
        const char16_t* box; // null: none
        CounterDelta delta;
    };
    // The order is calls, successes, refusals and transport errors; a call adds one to the first
    // and to exactly one of the others.
    constexpr CounterDelta ok{1, 1, 0, 0}, refused{1, 0, 1, 0}, failed{1, 0, 0, 1};
    // Results 37 and 38 bring a box for both functions, 54 only for the one with a refusal text,
    // and 68 or a transport error for neither. Silence removes the box but changes no counter.
    const Case cases[] = {
        {0, 0, false, true, nullptr, ok},
        {0, 0, false, false, nullptr, ok},
        {0, 0, true, true, nullptr, ok},
        {0, 37, false, true, u"no such function\n RAList (1, 1)", refused},
        {0, 37, false, false, u"no such function\n RAListHeader (1, 1)", refused},
        {0, 37, true, true, nullptr, refused},
        {0, 37, true, false, nullptr, refused},
        {0, 38, false, true, u"invalid parameter", refused},
        {0, 38, false, false, u"invalid parameter", refused},
        {0, 38, true, true, nullptr, refused},
        {0, 38, true, false, nullptr, refused},
        {0, 54, false, true, u"Brak uprawnień do pobrania listy wniosków", refused},
        {0, 54, false, false, nullptr, refused},
        {0, 54, true, true, nullptr, refused},
        {0, 54, true, false, nullptr, refused},
        {0, 68, false, true, nullptr, refused},
        {23, 0, false, true, nullptr, failed},
        {24, 0, false, false, nullptr, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rc " << c.rc << " result " << c.result << " silent " << c.silent
                                        << " refusal " << c.withRefusal);
        SetBrixSilent(c.silent);
        fake::Reset({.rc = c.rc, .result = c.result});
        // The box is announced before the call; CheckDone and TakeMessages then compare what was
        // shown with what was announced.
        if (c.box)
            boxes.MessageBox(IDOK, QString::fromUtf16(c.box), kErrorBox);
        // The counters run on from test to test, so the difference is checked and not the values.
        const BrixCallStats before = GetBrixCallStats();
        // The two functions have argument lists of different types. Calling each in its own lambda
        // gives both branches the type int.
        const int ret = c.withRefusal ? [] { auto a = DefaultArgs<brixfn::RAList>(); return Invoke<brixfn::RAList>(a); }()
                                      : [] { auto a = DefaultArgs<brixfn::RAListHeader>(); return Invoke<brixfn::RAListHeader>(a); }();
        // A transport error takes precedence: rc 23 is returned as 23, and the result is looked at
        // when rc is 0.
        const int expected = c.rc != 0 ? c.rc : c.result;
        EXPECT_EQ(ret, expected);
        EXPECT_EQ(GetLastBrixResult(), expected);
        EXPECT_EQ(Delta(before, GetBrixCallStats()), c.delta);
        boxes.CheckDone();
        EXPECT_EQ(boxes.TakeMessages(), c.box ? QStringList{QString::fromUtf16(c.box)} : QStringList{});
    }
}

// Uses different numbers for the arguments wherever it can, so that two inputs sent in the wrong
// order are noticed.
TEST_F(Wrapper, SendsNameVersionsContextsAndInputsInOrder)
{
    int pageRows = 0, totalRows = 0;
    char16_t* page = nullptr;
    fake::Reset({.outputs = {fake::Value::Text(u"1\x1f" u"33"), fake::Value::I32(1), fake::Value::I32(7)}});
    ASSERT_EQ(brix_RAList(nullptr, 11, 22, 5, 2, 100, 200, 3, u"*", 0, 100, 0, 1, u"0\x1f" u"1", &page, &pageRows,
                          &totalRows),
              0);
    const fake::Call call = fake::LastCall();
    EXPECT_EQ(call.name, u"RAList");
    EXPECT_EQ(call.userContext, 11u);
    EXPECT_EQ(call.sessionContext, 22u);
    EXPECT_EQ(call.programVersion, 1);
    EXPECT_EQ(call.functionVersion, 1);
    // One code for each input after the two contexts. Plain integers go out under different codes,
    // so the code has to be checked besides the value.
    const int codes[] = {6, 4, 7, 7, 6, 3, 6, 6, 6, 4, 3};
    // Entries 5 and 10 are the texts "*" and the column list, which have no number and show 0.
    const int64_t numbers[] = {5, 2, 100, 200, 3, 0, 0, 100, 0, 1, 0};
    ASSERT_EQ(call.inputs.size(), std::size(codes));
    for (size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(call.inputs[i].code, codes[i]) << i;
        EXPECT_EQ(call.inputs[i].number, numbers[i]) << i;
    }
    EXPECT_EQ(call.inputs[5].text, u"*");
    EXPECT_EQ(std::u16string(page), u"1\x1f" u"33");
    EXPECT_EQ(totalRows, 7);
    // The text is handed over to the caller, who releases it with kyp_rel_free.
    kyp_rel_free(page);

    page = nullptr;
    brix_RaTypeList(nullptr, 1, 1, &page);
    // The name sent differs from the wrapper's: the server knows this function as RATypesList.
    EXPECT_EQ(fake::LastCall().name, u"RATypesList");
    kyp_rel_free(page);
}

// These two wrappers show a message of their own first, and the common pattern may then add its
// box. The order of the list is the order in which the boxes must appear.
TEST_F(Wrapper, CertificateExportReportsBeforeThePattern)
{
    struct Case {
        int result;
        bool silent;
        QStringList boxes;
    };
    const QString notFetched = u"Nie udało się pobrać certyfikatu"_qs;
    // Result 68 has its own text and gets no second box. For 54 the wrapper's message stands
    // alone, while 38 and 37 are followed by the general one, with %1 standing for the function's
    // name.
    const Case cases[] = {
        {0, false, {}},
        {68, false, {u"W bazie danych brak certyfikatu o podanym ID"_qs}},
        {68, true, {}},
        {54, false, {notFetched}},
        {38, false, {notFetched, u"invalid parameter"_qs}},
        {37, false, {notFetched, u"no such function\n %1 (1, 1)"_qs}},
    };
    for (const char* function : {"CertExport", "AccountCertExport"})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << function << " result " << c.result << " silent " << c.silent);
            SetBrixSilent(c.silent);
            fake::Reset({.result = c.result});
            QStringList expected = c.boxes;
            // Taken by reference, so the name filled in here is also in the list compared at the
            // end.
            for (QString& text : expected) {
                if (text.contains(u"%1"_qs))
                    text = text.arg(QString::fromLatin1(function));
                boxes.MessageBox(IDOK, text, kErrorBox);
            }
            int ret = 0;
            // CertExport takes the address of a format besides the file path, hence the two
            // branches.
            if (std::string(function) == "CertExport") {
                int format = 0;
                ret = brix_CertExport(nullptr, 1, 1, 9, &format, "/dev/null");
            } else {
                ret = brix_AccountCertExport(nullptr, 1, 1, 9, "/dev/null");
            }
            EXPECT_EQ(ret, c.result);
            boxes.CheckDone();
            EXPECT_EQ(boxes.TakeMessages(), expected);
        }
}

// A quiet call silences its own thread only: another thread's failing call
// is reported meanwhile, and this thread's after the scope.
TEST_F(Wrapper, QuietCallSilencesOnlyItsThread)
{
    // Starts with reporting on, so that the quiet scope below is the only thing that can hold a
    // box back.
    SetBrixSilent(false);
    fake::Reset({.result = 68});
    const QString none = u"W bazie danych brak certyfikatu o podanym ID"_qs;
    // Two boxes for three failing calls: the one made by this thread inside the scope must not use
    // any.
    boxes.MessageBox(IDOK, none, kErrorBox).MessageBox(IDOK, none, kErrorBox);
    {
        ScopedBrixQuiet quiet;
        EXPECT_EQ(brix_AccountCertExport(nullptr, 1, 1, 9, "/dev/null"), 68);
        std::thread other([] { brix_AccountCertExport(nullptr, 1, 1, 9, "/dev/null"); });
        // Joined inside the scope, so the other thread's call is certain to run while this thread
        // is quiet.
        other.join();
        EXPECT_EQ(boxes.TakeMessages(), QStringList{none});
    }
    EXPECT_EQ(brix_AccountCertExport(nullptr, 1, 1, 9, "/dev/null"), 68);
    boxes.CheckDone();
    // The messages taken above are gone from the list, so the single one here belongs to the call
    // after the scope.
    EXPECT_EQ(boxes.TakeMessages(), QStringList{none});
}

// A name check tells "exists" from the whole 64-bit answer; a count keeps
// its low 32 bits. Both are stored after every call.
TEST_F(Wrapper, NarrowedOutputs)
{
    struct Case {
        bool nameCheck;
        int result;
        int64_t answer;
        int expected;
    };
    // For the count, 2^32 + 5 loses its high half and leaves 5; as a name check any answer but 0
    // gives 1. The last row of each kind has a failed call, whose answer of 5 must not come
    // through.
    const Case cases[] = {
        {true, 0, 0, 0},
        {true, 0, 7, 1},
        {true, 0, int64_t{1} << 32, 1}, // low bits all zero: still taken
        {true, 0, -1, 1},
        {true, 54, 5, 0},               // failed: the wrapper's own zero
        {false, 0, 5, 5},
        {false, 0, (int64_t{1} << 32) + 5, 5},
        {false, 0, -1, -1},
        {false, 38, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "name check " << c.nameCheck << " answer " << c.answer);
        fake::Reset({.result = c.result, .outputs = {{}, fake::Value::I64(c.answer)}});
        if (c.result == 38)
            boxes.MessageBox(IDOK, u"invalid parameter"_qs, kErrorBox);
        // No case expects 99, so a wrapper that stores nothing is caught.
        int value = 99;
        if (c.nameCheck) {
            // The name check has a single output, while the count comes second after the list of
            // lines, so the answer is set again without the leading empty value.
            fake::SetAnswer({.result = c.result, .outputs = {fake::Value::I64(c.answer)}});
            brix_CheckRAName(nullptr, 1, 1, 3, u"name", &value);
        } else {
            char16_t* lines = nullptr;
            brix_GetAllRAByVsID(nullptr, 1, 1, 3, &lines, &value);
            kyp_rel_free(lines);
        }
        // Both wrappers ask for the answer under the same code and narrow it afterwards
        // themselves.
        EXPECT_EQ(fake::LastCall().outputs.back().code, 7);
        EXPECT_EQ(value, c.expected);
        boxes.CheckDone();
    }
}

// A caller may give no place for the last output of CreateCert: the null
// address goes to the library, which passes it over.
TEST_F(Wrapper, NullOutputAddressPassesThrough)
{
    fake::Reset({.outputs = {fake::Value::Bytes("reply"), fake::Value::I32(4)}});
    void* reply = nullptr;
    int length = 0;
    // The second byte is zero, so the length given must be used; treating the request as a text
    // would cut it to one byte.
    const uint8_t request[] = {0x30, 0x00};
    ASSERT_EQ(brix_CreateCert(nullptr, 1, 1, 2, request, 2, &reply, &length, nullptr), 0);
    const fake::Call call = fake::LastCall();
    // The reply and its length make up one output, and the last parameter is the second: it keeps
    // its place in the list although its address is null.
    ASSERT_EQ(call.outputs.size(), 2u);
    EXPECT_EQ(call.outputs[1].address, nullptr);
    EXPECT_EQ(call.inputs[1].length, 2);
    EXPECT_EQ(call.inputs[1].bytes, std::string("\x30\x00", 2));
    // The reply is bytes with a length and no promised terminator, so the text is built from both.
    EXPECT_EQ(std::string(static_cast<char*>(reply), static_cast<size_t>(length)), "reply");
    kyp_rel_free(reply);
}

// The tests run with TZ=UTC: a zone without daylight saving gives the flag -1.
TEST_F(Wrapper, DateSentAsRecord)
{
    struct Case {
        QDateTime date;
        std::array<int32_t, 9> words;
    };
    // The words follow struct tm: seconds, minutes, hours, day, month from 0, year from 1900,
    // weekday, day of the year, daylight flag. 29 February 2024 thus gives 29, 1, 124 and weekday
    // 4, with the day of the year left at 0. Dates before 1905 and an invalid date go out as all
    // zeros.
    const Case cases[] = {
        {QDateTime(QDate(2024, 2, 29), QTime(10, 20, 30)), {30, 20, 10, 29, 1, 124, 4, 0, -1}},
        {QDateTime(QDate(1905, 1, 1), QTime(0, 0, 0)), {0, 0, 0, 1, 0, 5, 0, 0, -1}},
        {QDateTime(QDate(1904, 12, 31), QTime(23, 59, 59)), {}},
        {QDateTime(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        auto args = DefaultArgs<brixfn::CreateClientOld>();
        // Picks the argument by its type, which compiles only while the function has exactly one
        // QDateTime.
        std::get<QDateTime>(args) = c.date;
        Invoke<brixfn::CreateClientOld>(args);
        const fake::Call call = fake::LastCall();
        const auto record = std::ranges::find(call.inputs, 11, &fake::Value::code);
        ASSERT_NE(record, call.inputs.end());
        // Nine words of four bytes each.
        EXPECT_EQ(record->length, 36);
        EXPECT_EQ(record->words, c.words);
    }
}

TEST_F(Wrapper, RecordHandedBackAsDate)
{
    const auto* fn = remote::FindBrixFunction("GetClientByIDOld");
    // Looks up the position of the record among the outputs in the catalogue, so the test does not
    // depend on a fixed index.
    const auto at = std::ranges::find(fn->outputs, remote::BrixType::Record, &remote::BrixParam::type) - fn->outputs.begin();
    // Tells a date left unchanged from one set to "no date": the two differ in the cases below.
    const QDateTime before(QDate(2000, 1, 1), QTime(1, 2, 3));
    struct Case {
        std::array<int32_t, 9> words;
        int length, result;
        QDateTime expected;
    };
    // Year word 124 and month word 1 give February 2024. The lower limit matches the sending side:
    // year word 4, which is 1904, yields no date.
    const Case cases[] = {
        {{30, 20, 10, 29, 1, 124, 4, 0, 0}, 36, 0, QDateTime(QDate(2024, 2, 29), QTime(10, 20, 30))},
        {{30, 20, 10, 29, 1, 124, 4, 0, 0}, 35, 0, before}, // not exactly 36 bytes: unchanged
        {{30, 20, 10, 29, 1, 124, 4, 0, 0}, 36, 54, before}, // failed call: unchanged
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 36, 0, QDateTime()},   // no date
        {{0, 0, 0, 15, 5, 4, 0, 0, 0}, 36, 0, QDateTime()},  // 1904
        {{0, 0, 25, 15, 5, 100, 0, 0, 0}, 36, 0, QDateTime()}, // no such hour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " result " << c.result);
        // The outputs before the record are left empty; they only bring it to its place.
        std::vector<fake::Value> outputs(static_cast<size_t>(at) + 1);
        outputs.back() = fake::Value::Record(c.words, c.length);
        fake::Reset({.result = c.result, .outputs = outputs, .writeAlways = true});
        if (c.result == 54)
            boxes.MessageBox(IDOK, u"Brak uprawnień do pobrania danych subskrybenta"_qs, kErrorBox);
        auto args = DefaultArgs<brixfn::GetClientByIDOld>();
        QDateTime date = before;
        std::get<QDateTime*>(args) = &date;
        Invoke<brixfn::GetClientByIDOld>(args);
        EXPECT_EQ(date, c.expected);
        boxes.CheckDone();
    }
}

// Eight threads make 2000 calls each, so the calls and the successes must both rise by exactly
// 16000; an update lost between threads would leave them short.
TEST_F(Wrapper, CountersStayExactUnderConcurrentCalls)
{
    constexpr int kThreads = 8, kCalls = 2000;
    const BrixCallStats before = GetBrixCallStats();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kCalls; ++i)
                brix_IsConnected(nullptr, 1, 1);
        });
    // The counters are read after all the threads have ended, so no call is still under way.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Delta(before, GetBrixCallStats()), (CounterDelta{kThreads * kCalls, kThreads * kCalls, 0, 0}));
}

// Folding adds the current counters to the totals, sets them back to zero and counts one
// connection. The test folds once at the start, so that it begins from zero whatever ran before.
TEST_F(Wrapper, FoldAtConnect)
{
    FoldBrixCallStats();
    const BrixCallStats start = GetBrixCallStats();
    for (int i = 0; i < 10; ++i)
        brix_IsConnected(nullptr, 1, 1);
    FoldBrixCallStats();
    fake::SetAnswer({.rc = 23});
    for (int i = 0; i < 5; ++i)
        brix_IsConnected(nullptr, 1, 1);
    const BrixCallStats s = GetBrixCallStats();
    // Just the five calls after the second fold are current; the ten before it have moved to the
    // totals.
    EXPECT_EQ(s.calls, 5);
    EXPECT_EQ(s.transportErrors, 5);
    // The totals leave out the current counters, so both are added: 10 folded and 5 current make
    // 15.
    EXPECT_EQ(s.totalCalls + s.calls - start.totalCalls, 15);
    EXPECT_EQ(s.totalSuccesses - start.totalSuccesses, 10);
    EXPECT_EQ(s.connections - start.connections, 1);
    EXPECT_EQ(start.calls, 0);
    SetBrixConnectTime(1700000000);
    EXPECT_EQ(GetBrixCallStats().connectTime, 1700000000);
}

} // namespace
