// Verifying loads and background checks over the register fixtures: each
// variant gets the result, states and findings it deserves.
#include "support.h"

#include "log_viewer_core/check.h"
#include "log_viewer_core/log.h"

#include "testpki/testpki.h"

#include <QTimeZone>

#include <sys/stat.h>

#include <atomic>
#include <functional>

using namespace sevrin;
using namespace lvtest;
using namespace Qt::StringLiterals;
using testregister::Variant;
using Kind = TnFinding::Kind;

namespace {

// Gives back a log that holds its key block but has read nothing yet; the caller picks the kind of
// load. The key check is EXPECT, not ASSERT, because ASSERT returns without a value and so does
// not compile in a function that returns one.
std::unique_ptr<TnLog> Open(Variant v)
{
    const auto& m = Material();
    auto log = std::make_unique<TnLog>(Q(m.Log(v)), Q(m.Key(v)));
    const Bytes block = testregister::KeyBlock(testregister::MaterialSession());
    EXPECT_EQ(log->SetKeyBlock(block), 0);
    return log;
}

// Follows the list's present order, which is the file's order only until somebody sorts the list.
std::vector<int> States(TnLog& log)
{
    std::vector<int> states;
    for (int i = 0; i < log.all_records().GetSize(); ++i)
        states.push_back(log.all_records().GetAt(i)->state());
    return states;
}

// Pairs by position with States: as long as the list is not sorted in between, entry i of both
// describes the same record.
std::vector<int32_t> Numbers(TnLog& log)
{
    std::vector<int32_t> numbers;
    for (int i = 0; i < log.all_records().GetSize(); ++i)
        numbers.push_back(log.all_records().GetAt(i)->number());
    return numbers;
}

// One row drives both the verifying load and the background check, so a changed expectation has to
// hold for both of them.
struct Expected {
    Variant variant;
    // 0 means read to the end, -1 stopped among the records, -2 failed before any record was
    // taken.
    int result;
    // States are 1 for passed, 0 for failed and 2 for not checked.
    int header, records, file;
    // In file order, and parallel to states: states[i] belongs to the record numbers[i], so both
    // must have the same length.
    std::vector<int32_t> numbers;
    std::vector<int> states;
    std::vector<TnFinding> findings;
    // Ids of the messages shown during the load, in order; damage that is told only through
    // findings leaves this empty.
    std::vector<int> messages;
};

// Register 2 holds records 9 to 16; positions count from 0.
const std::vector<int32_t> kAll = {9, 10, 11, 12, 13, 14, 15, 16};
// The parentheses matter: braces would make a vector of two elements, 8 and the state, instead of
// eight passed states.
const std::vector<int> kAllPassed(8, kStatePassed);
// Stands for the number of bytes after the chain item, read from the file.
constexpr int32_t kTrailing = -1;

// A finding lists its kind, the record's position, its number, a second value and the expected
// item. {OutOfOrder, 3, 11, 12} is record 11 at position 3 standing after record 12;
// {MissingRecords, -1, 12, 12} has no position and names the range 12 to 12. The rows copy kAll
// and kAllPassed while they are initialised, so both must stay defined above.
const Expected kCases[] = {
    {Variant::Valid, 0, 1, 1, 1, kAll, kAllPassed, {}, {}},
    // The link from record 12 still vouches for record 11: its own signature decides.
    {Variant::FlippedPayload, 0, 1, 0, 0, kAll, {1, 1, 0, 1, 1, 1, 1, 1},
     {{Kind::RecordSignature, 2, 11}, {Kind::ChainMismatch}}, {}},
    {Variant::FlippedSignature, 0, 1, 0, 0, kAll, {1, 1, 0, 1, 1, 1, 1, 1},
     {{Kind::RecordSignature, 2, 11}, {Kind::BrokenLink, 3, 12}, {Kind::ChainMismatch}}, {140}},
    {Variant::MissingChain, 0, 1, 1, 0, kAll, kAllPassed, {{Kind::ChainMissing, 8}}, {}},
    // Record 12 cut out: records 11 and 13 are whole; what is wrong is the gap.
    {Variant::RecordGap, 0, 1, 0, 0, {9, 10, 11, 13, 14, 15, 16}, {1, 1, 1, 1, 1, 1, 1},
     {{Kind::ChainMismatch}, {Kind::MissingRecords, -1, 12, 12}}, {}},
    {Variant::RecordMoved, 0, 1, 0, 0, {9, 10, 12, 11, 13, 14, 15, 16}, {1, 0, 0, 0, 1, 1, 1, 1},
     {{Kind::BrokenLink, 2, 12},
      {Kind::BrokenLink, 3, 11},
      {Kind::OutOfOrder, 3, 11, 12},
      {Kind::BrokenLink, 4, 13},
      {Kind::ChainMismatch}},
     {}},
    {Variant::Truncated, -1, 1, 1, 0, {9, 10, 11, 12}, {1, 1, 1, 1}, {{Kind::ReadStopped, 4}}, {}},
    // Whole and consistent: only the certificate check can tell.
    {Variant::Untrusted, 0, 1, 1, 1, kAll, kAllPassed, {}, {}},
    {Variant::OversizedLength, -1, 1, 1, 0, {9}, {1}, {{Kind::ReadStopped, 1}}, {}},
    {Variant::HeaderForeign, -2, 0, 2, 2, {}, {}, {}, {177}},
    // No records: the records state stays "not checked", so the file cannot pass, and says so.
    {Variant::Empty, 0, 1, 2, 0, {}, {}, {{Kind::NoRecords}}, {}},
    // A whole record appended after the chain signature: whatever stands there is signed by nothing.
    {Variant::TrailingBytes, 0, 1, 1, 0, kAll, kAllPassed, {{Kind::TrailingBytes, 8, 0, kTrailing}}, {}},
    // A zero tag is foreign wherever a known item must stand; it reads as no other result.
    {Variant::ZeroTagRecord, -1, 1, 1, 0, {9, 10}, {1, 1}, {{Kind::UnexpectedItem, 2, 0, 0, 0}}, {}},
    {Variant::ZeroTagItem, -1, 1, 1, 0, {9, 10}, {1, 1}, {{Kind::UnexpectedItem, 2, 11, 0, 0x0E0E0E0Eu}}, {}},
    // Read to its end: the damaged chain signature is the finding, with no box of the crypto library's.
    {Variant::ChainDamaged, 0, 1, 1, 0, kAll, kAllPassed, {{Kind::ChainDamaged}}, {}},
    {Variant::HeaderTampered, 0, 0, 1, 0, kAll, kAllPassed, {{Kind::HeaderSignature}, {Kind::ChainMismatch}}, {}},
};

// The bytes after the chain item of the material's register.
int32_t TrailingCount(Variant v)
{
    // An item's offset points at its tag; 8 bytes of tag and length come before the value. A chain
    // item at offset 1000 with a 256-byte value in a file of 1300 bytes leaves 1300 - 1000 - 8 -
    // 256 = 36. The first chain tag ends the search, so items appended after it count as trailing
    // bytes.
    const Bytes bytes = ReadBytes(Material().Log(v));
    for (const Item& item : Items(bytes))
        if (item.tag == 0x10101010u)
            return static_cast<int32_t>(bytes.size() - item.offset - 8 - item.value.size());
    // Without a chain item the result equals kTrailing, which is no possible byte count.
    return -1;
}

// The findings of the case, the trailing byte count filled in from the file.
std::vector<TnFinding> Findings(const Expected& c)
{
    // Works on a copy, since the table is const and serves more than one test. The count replaces
    // whatever stands in a TrailingBytes row, so the placeholder is never compared.
    std::vector<TnFinding> found = c.findings;
    for (TnFinding& f : found)
        if (f.kind == Kind::TrailingBytes)
            f.other = TrailingCount(c.variant);
    return found;
}

// Serves only the trace text of a failing case; an unlisted variant gives "?" and does not fail
// the test.
const char* Name(Variant v)
{
    for (size_t i = 0; i < testregister::kVariantCount; ++i)
        if (testregister::kVariants[i].variant == v)
            return testregister::kVariants[i].name;
    return "?";
}

// Takes each row through one verifying load and compares everything the load leaves behind:
// result, messages, states, list and findings.
TEST(Register, VerifyingLoadNamesWhatIsWrong)
{
    for (const Expected& c : kCases) {
        SCOPED_TRACE(Name(c.variant));
        Messages messages;
        auto log = Open(c.variant);
        log->set_file_state(kStatePassed); // as the document does before a verifying load
        EXPECT_EQ(log->LoadRecordsVerified(), c.result);
        EXPECT_EQ(messages.ids, c.messages);
        // -1 stands for no header at all and matches no row, so even the foreign header must leave
        // a header object behind, with state 0.
        EXPECT_EQ(log->header() ? log->header()->state : -1, c.header);
        EXPECT_EQ(log->records_state(), c.records);
        // After -2 the file state is not compared, so the last state in the HeaderForeign row has
        // no effect here.
        if (c.result == 0 || c.result == -1) {
            EXPECT_EQ(log->file_state(), c.file);
        }
        EXPECT_EQ(Numbers(*log), c.numbers);
        EXPECT_EQ(States(*log), c.states);
        EXPECT_EQ(log->findings(), Findings(c));
        // The key must be gone after failed loads too, not just after those that reach the end.
        EXPECT_FALSE(log->has_key());
    }
}

// Loads plainly, then checks over the resulting list, and expects the verifying load's results. No
// key block is set again between the two steps. The exception is a load that broke off inside a
// record, where the check has its own result, message and finding.
TEST(Register, BackgroundCheckAgreesWithVerifyingLoad)
{
    for (const Expected& c : kCases) {
        // A load that fails before the records leaves nothing for a check to go over.
        if (c.result == -2)
            continue;
        SCOPED_TRACE(Name(c.variant));
        Messages messages;
        auto log = Open(c.variant);
        EXPECT_EQ(log->LoadRecords(), c.result);
        EXPECT_EQ(log->file_state(), kStateNotChecked);
        EXPECT_EQ(log->records_state(), kStateNotChecked);
        // A plain load fills the list but judges no record; only the header's state is already
        // decided, as the next line expects.
        EXPECT_EQ(States(*log), std::vector<int>(c.numbers.size(), kStateNotChecked));
        EXPECT_EQ(log->header()->state, c.header);
        // Sorting the list must not mix up whose state is whose.
        log->all_records().Sort(CompareDescending, kFieldNumber);
        std::vector<std::pair<int64_t, int64_t>> steps;
        auto progress = [&](int64_t done, int64_t total) { steps.emplace_back(done, total); };
        // A load that stopped inside a record left no list entry for it:
        // the check stops there for want of one.
        const TnFinding* last = c.findings.empty() ? nullptr : &c.findings.back();
        // True for Truncated, and for ZeroTagItem, whose finding names an expected item and so
        // lies inside a record. ZeroTagRecord stands between records with expected 0: there the
        // check meets the same item and repeats the load's result and finding.
        const bool beyond = c.result == -1 && last &&
                            (last->kind == Kind::ReadStopped || (last->kind == Kind::UnexpectedItem && last->expected));
        EXPECT_EQ(log->Read(TnReadMode::Check, nullptr, progress), beyond ? -2 : c.result);
        EXPECT_EQ(messages.ids, beyond ? std::vector<int>{285} : c.messages);
        // Progress must be reported at least once even for the Empty row, where the last step is
        // (0, 0).
        ASSERT_FALSE(steps.empty());
        const int64_t count = static_cast<int64_t>(c.numbers.size());
        // The total counts the records in the list, not those in the file: Truncated ends at (4,
        // 4).
        EXPECT_EQ(steps.back(), std::make_pair(count, count));
        log->all_records().Sort(CompareAscending, kFieldNumber);
        std::vector<std::pair<int32_t, int>> by_number, expected;
        for (size_t i = 0; i < c.numbers.size(); ++i)
            expected.emplace_back(c.numbers[i], c.states[i]);
        // The table keeps file order, and RecordMoved has 12 before 11 there; sorting by number
        // makes it comparable with the list sorted above.
        std::sort(expected.begin(), expected.end());
        for (int i = 0; i < log->all_records().GetSize(); ++i)
            by_number.emplace_back(log->all_records().GetAt(i)->number(), log->all_records().GetAt(i)->state());
        EXPECT_EQ(by_number, expected);
        EXPECT_EQ(log->records_state(), c.records);
        EXPECT_EQ(log->file_state(), c.file);
        // For a check that stopped early, this single finding replaces the row's own: ZeroTagItem
        // gives ReadStopped at position 2 instead of UnexpectedItem. The -1 is never compared,
        // because the next line uses this vector only when beyond is true, and then last is not
        // null.
        const std::vector<TnFinding> stopped{{Kind::ReadStopped, beyond ? last->index : -1}};
        EXPECT_EQ(log->findings(), beyond ? stopped : Findings(c));
    }
}

// The verdict joins two separate sources: what the load found and what the certificate check says.
// Untrusted loads without findings, so its one reason can come only from the certificate;
// FlippedPayload has two findings and so two reasons.
TEST(Register, VerdictSaysWhoSignedAndWhatFailed)
{
    const auto& m = Material();
    const auto& pki = testpki::Shared();
    const struct {
        Variant variant;
        TnVerdict::Outcome outcome;
        int reasons;
    } cases[] = {
        {Variant::Valid, TnVerdict::Outcome::Trusted, 0},
        {Variant::Untrusted, TnVerdict::Outcome::NotTrusted, 1},
        {Variant::FlippedPayload, TnVerdict::Outcome::Failed, 2},
        {Variant::MissingChain, TnVerdict::Outcome::Failed, 1},
        {Variant::Empty, TnVerdict::Outcome::Failed, 1},
        {Variant::TrailingBytes, TnVerdict::Outcome::Failed, 1},
    };
    // The language stays set after the test ends, so it is put back to English below; other tests
    // compare English texts without choosing a language.
    SetResourceLanguage(kLangPolish);
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.variant));
        Messages messages;
        auto log = Open(c.variant);
        // ASSERT, because the header is dereferenced on the next line and need not exist after a
        // failed load.
        ASSERT_EQ(log->LoadRecordsVerified(), 0);
        const CertCheck cert = CheckHeaderCertificate(*log->header(), Q(pki.ca_cert), Q(m.log_server_cert));
        const TnVerdict v = MakeVerdict(*log, cert);
        EXPECT_EQ(v.outcome, c.outcome);
        EXPECT_EQ(v.reasons.size(), c.reasons);
        if (c.outcome == TnVerdict::Outcome::NotTrusted) {
            EXPECT_EQ(v.summary, u"Rejestr nie jest podpisany przez zaufany serwer logów.");
            // value(0) gives an empty string when there is no reason, so a missing one shows up as
            // a failed comparison and not as an index out of range.
            EXPECT_EQ(v.reasons.value(0), u"Podpisujący rejestr nie jest zaufany");
        }
    }
    SetResourceLanguage(kLangEnglish);
}

// Compares whole reason lists, so wording, order and number all count. The texts are expected in
// English, the language that the tests switching to Polish restore.
TEST(Register, EachDamageGetsItsOwnVerdict)
{
    const auto& m = Material();
    const auto& pki = testpki::Shared();
    const struct {
        Variant variant;
        QStringList reasons;
    } cases[] = {
        {Variant::ChainDamaged,
         {u"The chain signature is damaged: the log server's key does not open it, so the register's contents are not "
          u"confirmed."_s}},
        {Variant::RecordGap, {u"The chain signature does not match the register's contents."_s, u"Record 12 is missing."_s}},
        {Variant::HeaderTampered,
         {u"The header signature does not match the header."_s,
          u"The chain signature does not match the register's contents."_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.variant));
        Messages messages;
        auto log = Open(c.variant);
        // These damages do not break off the reading: the load returns 0 and the trouble shows
        // only in the findings behind the verdict.
        ASSERT_EQ(log->LoadRecordsVerified(), 0);
        const TnVerdict v = MakeVerdict(*log, CheckHeaderCertificate(*log->header(), Q(pki.ca_cert), Q(m.log_server_cert)));
        EXPECT_EQ(v.outcome, TnVerdict::Outcome::Failed);
        EXPECT_EQ(v.reasons, c.reasons);
        // A damage told in the verdict must not also put up a message.
        EXPECT_TRUE(messages.ids.empty());
    }
}

TEST(Register, RecordsCarryTheirFields)
{
    Messages messages;
    auto log = Open(Variant::Valid);
    ASSERT_EQ(log->LoadRecords(), 0);
    const TnLogHeader& h = *log->header();
    EXPECT_EQ(h.register_number, 2);
    EXPECT_EQ(h.vspace, 7);
    EXPECT_EQ(h.name, u"Rejestr zdarzeń CA");
    EXPECT_EQ(h.created, u"2024.03.01 10:00:00");
    EXPECT_FALSE(h.previous_signature.empty());
    // The register starts at record 9, so position 3 is record 9 + 3 = 12.
    const TnLogRecord& r = *log->all_records().GetAt(3);
    EXPECT_EQ(r.number(), 12);
    // "2024.03.01 10:00:12" in Warsaw.
    EXPECT_EQ(r.save_time(), QDateTime(QDate(2024, 3, 1), QTime(10, 0, 12), QTimeZone("Europe/Warsaw")).toSecsSinceEpoch());
    // Both times are the same in this fixture. Warsaw is one hour ahead of UTC on 1 March, so they
    // stand for 09:00:12 UTC.
    EXPECT_EQ(r.event_time(), r.save_time());
    EXPECT_EQ(r.text(kFieldAppId), u"APP-00");
    EXPECT_EQ(r.text(kFieldIdentity), u"operator 2");
    EXPECT_EQ(r.text(kFieldType), u"0");
    EXPECT_TRUE(r.text(kFieldDetails).startsWith(u"Zażółć gęślą jaźń: record 12"));
}

// Records are kept in chunks and their texts in blocks that grow as a load
// goes on: every record keeps its own fields across steps, chunks and
// blocks, and again when the register is read a second time.
TEST(Register, EveryRecordKeepsItsFieldsThroughALongLoad)
{
    // With 2048 records a step this takes three steps: 2048, 2048 and 904 records.
    constexpr int32_t kCount = 5000;
    std::vector<std::string> payloads;
    for (int32_t n = 1; n <= kCount; ++n)
        payloads.push_back(testregister::Payload(n) + std::string(static_cast<size_t>(n % 300), 'x'));
    Scratch scratch;
    TnLog log(Q(WriteRegister(scratch, payloads)), QString());
    ASSERT_EQ(log.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession())), 0);
    // The plain load in the middle shows that passed states from the first load do not linger, and
    // the third that a verifying load can follow a plain one on the same object.
    for (const bool verified : {true, false, true}) {
        SCOPED_TRACE(verified ? "verified" : "plain");
        Messages messages;
        ASSERT_EQ(verified ? log.LoadRecordsVerified() : log.LoadRecords(), 0);
        ASSERT_EQ(log.RecordCount(), kCount);
        for (int32_t i = 0; i < kCount; ++i) {
            const TnLogRecord& r = *log.all_records().GetAt(i);
            TnLogRecord expected(i + 1);
            // The expected fields come from parsing the same payload into a record of its own,
            // apart from the register's storage.
            ASSERT_TRUE(expected.Parse(Q(payloads[static_cast<size_t>(i)])));
            ASSERT_EQ(r.number(), i + 1);
            ASSERT_EQ(r.save_time(), expected.save_time());
            ASSERT_EQ(r.event_time(), expected.event_time());
            for (int field = 0; field < kNamedFields; ++field)
                ASSERT_EQ(r.text(field), expected.text(field)) << "record " << i + 1 << ", field " << field;
            // ASSERT in this loop ends the test at the first wrong record instead of reporting
            // thousands that follow from it.
            ASSERT_EQ(r.state(), verified ? kStatePassed : kStateNotChecked);
        }
        if (verified) {
            EXPECT_EQ(log.file_state(), kStatePassed);
        }
        // The key is forgotten after each load.
        ASSERT_EQ(log.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession())), 0);
    }
}

// None of these gets as far as a header, so no key block is set. The result is -2 throughout; the
// message tells the causes apart, with a folder treated like a missing file.
TEST(Register, LoadFailuresBeforeTheRecords)
{
    Scratch scratch;
    WriteBytes(scratch("empty.log"), {});
    const struct {
        const char* name;
        QString path;
        std::vector<int> messages;
    } cases[] = {
        {"no path", QString(), {174}},
        {"missing file", Q(scratch("none.log")), {175}},
        {"a folder", Q(scratch.dir()), {175}},
        {"empty file", Q(scratch("empty.log")), {176}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Messages messages;
        TnLog log(c.path, QString());
        EXPECT_EQ(log.LoadRecords(), -2);
        EXPECT_EQ(messages.ids, c.messages);
    }
    Messages messages;
    TnLog log(Q(scratch("none.log")), QString());
    EXPECT_EQ(log.LoadRecordsVerified(), -2);
    // ASSERT, because the lines below read element 0.
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], u"Failed to open file "_s + Q(scratch("none.log")) + u". Error code: 2."_s);
    EXPECT_EQ(messages.types[0], MB_OK);
}

TEST(Register, ForeignItemWhereARecordShouldStart)
{
    Bytes bytes = ReadBytes(Material().Log(Variant::Valid));
    const std::vector<Item> items = Items(bytes);
    // Overwrites only the tag of the last item, the chain signature, leaving its length and value.
    // Four equal bytes read as 0x11111111 in either byte order.
    std::fill_n(bytes.begin() + static_cast<long>(items.back().offset), 4, uint8_t{0x11});
    Scratch scratch;
    WriteBytes(scratch("foreign.log"), bytes);
    Messages messages;
    TnLog log(Q(scratch("foreign.log")), QString());
    log.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession()));
    // Where a record should start, the load returns the foreign tag itself. That cannot work for a
    // zero tag, which would read as success; hence the -1 in the ZeroTagRecord row.
    EXPECT_EQ(log.LoadRecordsVerified(), 0x11111111);
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_EQ(log.all_records().GetSize(), 8);
    EXPECT_EQ(log.file_state(), kStateFailed);
    // The position 8 is also the number of records read before the stop, which is how the text
    // below uses it.
    EXPECT_EQ(log.findings(), (std::vector<TnFinding>{{Kind::UnexpectedItem, 8, 0, 0x11111111}}));
    SetResourceLanguage(kLangEnglish);
    EXPECT_EQ(log.findings()[0].Describe(), u"Reading stopped after 8 records: unexpected item 0x11111111.");
}

// The expected item decides between two wordings of UnexpectedItem: set, the text names the record
// and both items; left at zero, it tells how many records were read, taking the position 2 as the
// count.
TEST(Register, FindingTextsNameWhatAndWhere)
{
    const struct {
        TnFinding finding;
        const char16_t* pl;
        const char16_t* en;
    } cases[] = {
        {{Kind::UnexpectedItem, 2, 11, 0, 0x0E0E0E0Eu},
         u"Rekord 11: element 0x00000000 stoi w miejscu elementu 0x0E0E0E0E; odczyt przerwany.",
         u"Record 11: item 0x00000000 stands where item 0x0E0E0E0E should; reading stopped."},
        {{Kind::UnexpectedItem, 2, 0, 0},
         u"Odczyt przerwany po 2 rekordach: nieoczekiwany element 0x00000000.",
         u"Reading stopped after 2 records: unexpected item 0x00000000."},
        {{Kind::TrailingBytes, 8, 0, 300},
         u"Po podpisie łańcucha stoi jeszcze 300 bajtów, których nie obejmuje żaden podpis.",
         u"300 bytes follow the chain signature; no signature covers them."},
        {{Kind::NoRecords}, u"Rejestr nie zawiera żadnego rekordu, więc jego rekordy nie mogły przejść weryfikacji.",
         u"The register holds no records, so no record could pass the check."},
    };
    for (const auto& c : cases) {
        SetResourceLanguage(kLangPolish);
        EXPECT_EQ(c.finding.Describe(), QString::fromUtf16(c.pl));
        SetResourceLanguage(kLangEnglish);
        EXPECT_EQ(c.finding.Describe(), QString::fromUtf16(c.en));
    }
}

// Whatever stopped the load before a finding could be made, a failed
// verdict gives a reason.
TEST(Register, FailedVerdictAlwaysSaysWhy)
{
    Messages messages;
    // Never loaded, only marked as failed, so there are neither findings nor a header to take a
    // reason from.
    TnLog unread(Q(Material().Log(Variant::Valid)), QString());
    unread.set_file_state(kStateFailed);
    // The certificate is given as passed so that the reason cannot come from there.
    TnVerdict v = MakeVerdict(unread, CertCheck::Passed);
    EXPECT_EQ(v.outcome, TnVerdict::Outcome::Failed);
    EXPECT_EQ(v.reasons, QStringList{u"Failed to read registry header."_s});

    // A plain load checks the header signature but makes no findings.
    Bytes bytes = ReadBytes(Material().Log(Variant::Valid));
    const std::vector<Item> items = Items(bytes);
    // Changes one bit in the first byte of the value; the 8 skips tag and length, so the items
    // still line up and the load can reach the end.
    bytes[items[3].offset + 8] ^= 0x20; // the register's name
    Scratch scratch;
    WriteBytes(scratch("header.log"), bytes);
    TnLog plain(Q(scratch("header.log")), QString());
    plain.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession()));
    // A wrong header signature does not stop a plain load; it is kept in the header's state, from
    // which the verdict takes its reason.
    ASSERT_EQ(plain.LoadRecords(), 0);
    v = MakeVerdict(plain, CertCheck::Passed);
    EXPECT_EQ(v.outcome, TnVerdict::Outcome::Failed);
    EXPECT_EQ(v.reasons, QStringList{u"The header signature does not match the header."_s});
}

// Opening a named pipe for reading normally waits until a writer comes. Nobody writes here, so a
// load that opened it that way would hang the test instead of failing it.
TEST(Register, RefusesWhatIsNoRegularFile)
{
    Scratch scratch;
    const std::string fifo = scratch("pipe.log");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string log, key;
        int result;
        std::vector<int> messages;
        QString text;
    } cases[] = {
        {"register on a named pipe", fifo, "", -2, {175}, u"Failed to open file "_s + Q(fifo) + u". Error code: 6."_s},
        {"register on a device", "/dev/null", "", -2, {175}, u"Failed to open file /dev/null. Error code: 6."_s},
        {"key file on a named pipe", Material().Log(Variant::Valid), fifo, -1, {175},
         u"Failed to open file "_s + Q(fifo) + u". Error code: 6."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Messages messages;
        TnLog log(Q(c.log), Q(c.key));
        // An empty key path means the register itself is under test; otherwise only the key file
        // is opened. The two report failure differently, -2 and -1.
        EXPECT_EQ(c.key.empty() ? log.LoadRecords() : log.LoadSessionKey(nullptr, kDefaultKeyLabel), c.result);
        EXPECT_EQ(messages.ids, c.messages);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], c.text);
    }
}

// Replaces the right block that Open has set with a wrong one of 48 bytes. SetKeyBlock accepts it
// with 0, so the mismatch comes out only during the load, which must then leave the list empty.
TEST(Register, WrongSessionKeyIsSaidToBeAnotherRegisters)
{
    Messages messages;
    auto log = Open(Variant::Valid);
    Bytes other(48, 0x11);
    ASSERT_EQ(log->SetKeyBlock(other), 0);
    EXPECT_EQ(log->LoadRecordsVerified(), -2);
    EXPECT_EQ(messages.ids, std::vector<int>{IDS_LV_KEY_NOT_FOR_REGISTER});
    EXPECT_EQ(log->all_records().GetSize(), 0);
}

// The counterpart of the wrong key: one unreadable first record must not be enough to blame the
// key, since record 10 can still be read with it.
TEST(Register, ADamagedFirstRecordIsNoForeignKey)
{
    // Record 9's ciphertext overwritten, record 10 whole: the key is right, the record is not.
    Scratch scratch;
    Bytes bytes = ReadBytes(Material().Log(Variant::Valid));
    const std::vector<Item> items = Items(bytes);
    const Item& payload = items[13]; // 11 header items, then record 9's number and link
    // Guards the index above: if the fixture's header gained or lost an item, the test would stop
    // here instead of damaging something else.
    ASSERT_EQ(payload.tag, 0x0E0E0E0Eu);
    // Replaces the value but keeps its length, so the items after it are still found where they
    // were.
    std::fill_n(bytes.begin() + static_cast<long>(payload.offset + 8), payload.value.size(), uint8_t{0x5A});
    WriteBytes(scratch("0000000002.log"), bytes);
    Messages messages;
    TnLog log(Q(scratch("0000000002.log")), QString());
    ASSERT_EQ(log.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession())), 0);
    EXPECT_EQ(log.LoadRecords(), kLoadWithErrors);
    EXPECT_EQ(messages.ids, std::vector<int>{181});
}

// A register long enough to be read in several steps (2048 records a step),
// damaged where one step ends and the next begins: the verifying load and
// the background check give the verdicts a short register gets.
TEST(Register, DamageWhereReadStepsMeet)
{
    // 2048 + 2048 + 4, so the damage tried below always has more records behind it. Numbers start
    // at 1 here: position p holds record p + 1.
    constexpr size_t kCount = 4100;
    std::vector<std::string> payloads;
    for (size_t n = 1; n <= kCount; ++n)
        payloads.push_back(testregister::Payload(static_cast<int32_t>(n)));
    Scratch scratch;
    const Bytes whole = ReadBytes(WriteRegister(scratch, payloads));
    const std::vector<Item> items = Items(whole);
    // 11 + 16400 + 1 = 16412, the last being the chain signature. The index arithmetic below
    // relies on exactly four items a record.
    ASSERT_EQ(items.size(), 11 + 4 * kCount + 1);
    // Eleven header items, then number, link, payload and signature of each record.
    const auto value_at = [&](size_t record, size_t item) { return items[11 + 4 * record + item].offset + 8; };
    const auto flip_signature = [&](size_t record) {
        // record is captured by value because the returned function runs after flip_signature has
        // returned, when its parameter no longer exists.
        return [&, record](Bytes& b) { b[value_at(record, 3) + 100] ^= 0x01; };
    };
    const struct {
        const char* name;
        std::function<void(Bytes&)> damage;
        int result;
        size_t count;
        // A broken link alone does not put a record here: with the signature at 2047 damaged,
        // position 2048 gets a BrokenLink finding but still passes by its own signature.
        std::vector<size_t> failed; // positions of the records that fail
        std::vector<TnFinding> findings;
        std::vector<int> messages;
    } cases[] = {
        {"whole", [](Bytes&) {}, 0, kCount, {}, {}, {}},
        {"signature of a step's last record", flip_signature(2047), 0, kCount, {2047},
         {{Kind::RecordSignature, 2047, 2048}, {Kind::BrokenLink, 2048, 2049}, {Kind::ChainMismatch}},
         {IDS_LV_PUBLIC_DECRYPT_FAILED}},
        {"signature of a step's first record", flip_signature(2048), 0, kCount, {2048},
         {{Kind::RecordSignature, 2048, 2049}, {Kind::BrokenLink, 2049, 2050}, {Kind::ChainMismatch}},
         {IDS_LV_PUBLIC_DECRYPT_FAILED}},
        {"unreadable record early in a step",
         [&](Bytes& b) {
             // Position 2050 is the third record of the second step, so the load must keep the
             // 2048 records of the first step and two more.
             const Item& payload = items[11 + 4 * 2050 + 2];
             std::fill_n(b.begin() + static_cast<long>(payload.offset + 8), payload.value.size(), uint8_t{0x5A});
         },
         -1, 2050, {}, {{Kind::ReadStopped, 2050}}, {IDS_LV_VERIFIED_RECORD_UNREADABLE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = whole;
        c.damage(bytes);
        // The file of the case named "whole" is opened again after the loop by that name, so
        // renaming the case means changing it there too.
        const std::string path = scratch(std::string(c.name) + ".log");
        WriteBytes(path, bytes);
        std::vector<int> states(c.count, kStatePassed);
        for (size_t f : c.failed)
            states[f] = kStateFailed;
        Messages messages;
        TnLog log(Q(path), QString());
        ASSERT_EQ(log.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession())), 0);
        EXPECT_EQ(log.LoadRecordsVerified(), c.result);
        EXPECT_EQ(messages.ids, c.messages);
        EXPECT_EQ(States(log), states);
        EXPECT_EQ(log.findings(), c.findings);
        EXPECT_EQ(log.file_state(), c.findings.empty() ? kStatePassed : kStateFailed);

        // The background check over a plain load: a load that stopped left
        // no list entry for the rest, and the check stops there for want of one.
        Messages checked;
        TnLog plain(Q(path), QString());
        ASSERT_EQ(plain.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession())), 0);
        EXPECT_EQ(plain.LoadRecords(), c.result);
        ASSERT_EQ(plain.RecordCount(), static_cast<int>(c.count));
        std::pair<int64_t, int64_t> last;
        const bool stopped = c.result != 0;
        EXPECT_EQ(plain.Read(TnReadMode::Check, nullptr, [&](int64_t done, int64_t total) { last = {done, total}; }),
                  stopped ? kLoadFailed : 0);
        const auto count = static_cast<int64_t>(c.count);
        EXPECT_EQ(last, std::make_pair(count, count));
        // 181 comes from the plain load and 285 from the check after it. With a flipped signature
        // the plain load shows nothing, and the check brings the one message.
        const std::vector<int> load_then_check{181, 285};
        EXPECT_EQ(checked.ids, stopped ? load_then_check : c.messages);
        EXPECT_EQ(States(plain), states);
        // The position is fixed because only one case stops, the one damaged at 2050.
        const std::vector<TnFinding> stopped_at{{Kind::ReadStopped, 2050}};
        EXPECT_EQ(plain.findings(), stopped ? stopped_at : c.findings);
    }

    // A load cancelled after its first step keeps the records it took into
    // its list and no others: a check then goes over just those.
    Messages messages;
    TnLog cancelled(Q(scratch("whole.log")), QString());
    ASSERT_EQ(cancelled.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession())), 0);
    std::atomic<bool> cancel{false};
    // The flag is raised by the first progress report, so the load ends early by its own doing and
    // at the same point in each run, without depending on timing.
    EXPECT_EQ(cancelled.Read(TnReadMode::Plain, &cancel, [&](int64_t, int64_t) { cancel = true; }), kLoadCancelled);
    const int kept = cancelled.RecordCount();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, static_cast<int>(kCount));
    // Starts at -1 so that a check which never reports progress cannot match the number kept.
    int64_t total = -1;
    // The file goes on past the records in the list, so the check runs out of entries and fails,
    // although the register itself is whole.
    EXPECT_EQ(cancelled.Read(TnReadMode::Check, nullptr, [&](int64_t, int64_t t) { total = t; }), kLoadFailed);
    EXPECT_EQ(total, kept);
}

} // namespace
