// The steps of a request from a file: the options step, the request content
// step, the matching of an input request and the requested validity.
#include "SessionFixture.h"
#include "AdminSession.h"
#include "DialogKit.h"
#include "PolicyProfileData.h"
#include "../../core/tests/TestSupport.h"
#include "tarnel_paths.h"

#include "editors/DlgInputRole.h"
#include "requests/BatchValidity.h"
#include "requests/DlgReqP10Main.h"
#include "requests/DlgReqP10Policy.h"
#include "requests/ReqP10Content.h"

#include "core/Format.h"
#include "core/Registry.h"
#include "core/StrReplacer.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "gui/SmallControls.h"
#include "gui/SortedListCtrl.h"
#include "gui/StatusBar.h"
#include "gui_test/Shots.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "testpki/testkit.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"
#include "kyp/md.h"
#include "kyp/pkey.h"
#include "pexo/pexo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace sessiontest;
using namespace requests;
using vocabulary::IdReqInterface;

using requests_test::Ctrl;
using requests_test::Shots;

namespace {

// The profile of the tests: country and common name required, an optional
// organisation between them, an optional e-mail name.
const std::string kSubjectProfile =
    "<subject>"
    "<relativeDistinguishedName name=\"countryName\" required=\"1\" editable=\"0\" hide=\"0\" label=\"Kraj\" "
    "charset=\"printable\">PL</relativeDistinguishedName>"
    "<relativeDistinguishedName name=\"organizationName\" required=\"0\" editable=\"1\" hide=\"0\" "
    "label=\"Organizacja\" charset=\"utf8\">Demo</relativeDistinguishedName>"
    "<relativeDistinguishedName name=\"commonName\" required=\"1\" editable=\"1\" hide=\"0\" label=\"Nazwa\" "
    "charset=\"utf8\">Jan Kowalski</relativeDistinguishedName>"
    "</subject>";
// A template that TestProfile fills: %1 becomes the required flag of the e-mail, %2 either the
// optional DNS name or nothing. The e-mail has no default value, so content taken from the
// subscriber starts with an empty field.
const std::string kAltNames =
    "<subjectAltName critical=\"0\"><generalName type=\"rfc822Name\" required=\"%1\" editable=\"1\" hide=\"0\" "
    "label=\"E-mail\"><rfc822Name></rfc822Name></generalName>%2</subjectAltName>";
// An optional DNS name after the e-mail.
const std::string kDnsName =
    "<generalName type=\"dNSName\" required=\"0\" editable=\"1\" hide=\"0\" label=\"Host\"><dNSName></dNSName>"
    "</generalName>";

using policy_data::ReadAll;
using policy_data::SubjectProfileData;

// The demo personal profile with the tests' subject and names.
std::string TestProfile(bool emailRequired, bool dnsName = false)
{
    std::string profile = policy_data::PersonalProfileWithoutNames();
    std::string names = kAltNames;
    names.replace(names.find("%1"), 2, emailRequired ? "1" : "0");
    names.replace(names.find("%2"), 2, dnsName ? kDnsName : std::string());
    // The names go directly after the opening tag and the subject, next, directly before it. The
    // items therefore come in the order country, organisation, common name, e-mail, and the tests
    // count on these being rows 0 to 3 of the list.
    profile.insert(profile.find("<certificateExtensions>") + std::string("<certificateExtensions>").size(), names);
    profile.insert(profile.find("<certificateExtensions>"), kSubjectProfile);
    return profile;
}

// A PKCS#10 request made by openssl with the subject and extra arguments.
std::string MakeRequest(testpki::Scratch& scratch, const std::string& name, const std::string& subject,
                        const std::vector<std::string>& extra = {})
{
    // The request and its key are named after the same argument, so two requests in one scratch
    // directory need different names or the later one overwrites the earlier.
    const std::string out = scratch(name + ".p10");
    std::vector<std::string> args{"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", scratch(name + ".key"),
                                  "-subj", subject, "-out", out};
    args.insert(args.end(), extra.begin(), extra.end());
    // A failure of openssl is reported as an empty path, which callers check before they use the
    // file.
    if (testpki::Openssl(args) != 0)
        return {};
    return out;
}

// Gives req the items of the test profile as policy 1. A profile that does not load is recorded
// with the request's own error text, and the test goes on.
void LoadTestProfile(IdReqInterface& req, vocabulary::CRovXmlCertPolicy& store, bool emailRequired,
                     bool dnsName = false)
{
    req.m_iPolicyId = 1;
    EXPECT_TRUE(req.LoadPolicyProfile(store, QString::fromStdString(TestProfile(emailRequired, dnsName)), {}))
        << req.GetLastError().toStdString();
}

// The moment is read in the zone in force at the call, so a test that depends on a zone sets its
// ScopedTimeZone before it builds any date.
QDateTime Local(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

} // namespace

TEST(ReqP10Match, RequestsMadeByOpensslAgainstTheProfile)
{
    vocabulary::LoadTypeTables();
    testpki::Scratch scratch;
    // openssl's strings as PrintableString where the value allows, else UTF-8.
    const std::string printable = scratch("printable.cnf");
    // The mask allows two types, 0x2 for PrintableString and 0x2000 for UTF8String. \"Firma\" then
    // becomes a PrintableString, while \"Firma Łódź\" has letters outside that set and becomes
    // UTF-8. Without this file openssl writes both as UTF-8.
    const std::string conf = "[req]\ndistinguished_name = dn\nstring_mask = MASK:0x2002\n[dn]\n";
    testpki::WriteBytes(printable, testpki::Bytes(conf.begin(), conf.end()));
    // The request has to follow the order of the profile, and only optional items may be left out.
    // C, CN fits by passing over the organisation, while CN, C does not fit. A lone C is fewer
    // than the two required attributes, and C, O, OU, CN are four where the profile has three.
    const struct Case {
        const char* what;
        std::string subject;
        std::vector<std::string> extra;
        bool emailRequired;
        bool fits;
        uint32_t reason;  // 0: the reason stays the counting text
        bool dnsName = false;  // an optional DNS name follows the e-mail
    } cases[] = {
        {"country and name, optional organisation missing", "/C=PL/CN=Jan Kowalski",
         {"-addext", "subjectAltName=email:jan@example.pl"}, false, true, 0},
        {"the whole subject", "/C=PL/O=Firma/CN=Jan Kowalski", {}, false, true, 0},
        {"name before the required country", "/CN=Jan Kowalski/C=PL", {}, false, false, 0},
        {"a subject of one attribute", "/C=PL", {}, false, false, IDS_P10_SUBJECT_TOO_FEW},
        {"no names where one is required", "/C=PL/CN=Jan", {}, true, false, IDS_P10_EMPTY_ALT_NAME},
        {"a DNS name where an e-mail is required", "/C=PL/CN=Jan", {"-addext", "subjectAltName=DNS:jan.example.pl"},
         true, false, 0},
        {"too many subject attributes", "/C=PL/O=Firma/OU=Dział/CN=Jan", {}, false, false, IDS_P10_SUBJECT_TOO_MANY},
        // The string type counts: a PrintableString organisation is no UTF-8 one.
        {"a PrintableString where UTF-8 is asked", "/C=PL/O=Firma/CN=Łucja Kowalska",
         {"-utf8", "-config", printable}, false, false, 0},
        {"UTF-8 strings as asked", "/C=PL/O=Firma Łódź/CN=Łucja Kowalska", {"-utf8", "-config", printable}, false,
         true, 0},
        // A required name is never passed over for a later optional one.
        {"only the optional DNS name after a required e-mail", "/C=PL/CN=Jan",
         {"-addext", "subjectAltName=DNS:jan.example.pl"}, true, false, 0, true},
        {"the required e-mail and the optional DNS name", "/C=PL/CN=Jan",
         {"-addext", "subjectAltName=email:jan@example.pl,DNS:jan.example.pl"}, true, true, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The running number keeps the request and key files of the cases apart.
        const std::string path = MakeRequest(scratch, "r" + std::to_string(n++), c.subject, c.extra);
        ASSERT_FALSE(path.empty());
        vocabulary::CRovXmlCertPolicy store;
        // Built anew for each case, because matching writes the request's values into the items of
        // req.
        IdReqInterface req;
        LoadTestProfile(req, store, c.emailRequired, c.dnsName);
        QString reason;
        EXPECT_EQ(MatchP10Request(QString::fromStdString(path), req, reason), c.fits) << reason.toStdString();
        if (c.reason) {
            // Only the text in front of the first placeholder is compared, since the reason
            // carries filled-in values after it. A text without a placeholder is compared whole.
            EXPECT_TRUE(reason.startsWith(GetResString(c.reason).section(QLatin1Char('%'), 0, 0))) << reason.toStdString();
        }
    }

    // The values of a fitting request land in their items, the missing optional one empty.
    const std::string path = MakeRequest(scratch, "fit", "/C=PL/CN=Jan Kowalski",
                                         {"-addext", "subjectAltName=email:jan@example.pl"});
    vocabulary::CRovXmlCertPolicy store;
    IdReqInterface req;
    LoadTestProfile(req, store, false);
    QString reason;
    ASSERT_TRUE(MatchP10Request(QString::fromStdString(path), req, reason));
    std::vector<QString> values;
    // Subject attributes and alternative names are different types in one variant. Both are
    // collected in item order, so the list below also checks that order.
    for (const auto& item : req.m_items) {
        if (const auto* rdn = std::get_if<vocabulary::CDlgRDN_DATA>(&item.value))
            values.push_back(rdn->defaultValue);
        else if (const auto* gn = std::get_if<vocabulary::CExtDlgGN_DATA>(&item.value))
            values.push_back(gn->value);
    }
    // The organisation is empty although the profile has the default \"Demo\": what the request
    // leaves out must not be filled from the profile.
    EXPECT_EQ(values, (std::vector<QString>{QStringLiteral("PL"), QString(), QStringLiteral("Jan Kowalski"),
                                             QStringLiteral("jan@example.pl")}));
    // No such file was made. The text is compared up to the colon, as what follows it depends on
    // the error.
    QString unreadable;
    EXPECT_FALSE(MatchP10Request(QString::fromStdString(scratch("none.p10")), req, unreadable));
    EXPECT_TRUE(unreadable.startsWith(GetResString(IDS_P10_READ_FAILED).section(QLatin1Char(':'), 0, 0)));
}

TEST(ReqP10Match, HolderReferenceParts)
{
    // The country is the first two characters, the sequence number the last five, and the mnemonic
    // what lies between. PLA00001 with its eight characters just leaves one for the mnemonic;
    // PLA0001 has seven and is refused.
    const struct Case {
        const char* reference;
        bool ok;
        const char* country;
        const char* mnemonic;
        const char* sequence;
    } cases[] = {
        {"PLABCDE00001", true, "PL", "ABCDE", "00001"},
        {"PLA00001", true, "PL", "A", "00001"},
        {"PLA0001", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        // A new request each time, so that the empty parts expected after a refusal cannot be
        // hidden by values of the case before.
        IdReqInterface req;
        EXPECT_EQ(SplitHolderReference(QString::fromLatin1(c.reference), req), c.ok) << c.reference;
        EXPECT_EQ(req.m_strCvcCountryCode, QString::fromLatin1(c.country)) << c.reference;
        EXPECT_EQ(req.m_strCvcHolderMnemonic, QString::fromLatin1(c.mnemonic)) << c.reference;
        EXPECT_EQ(req.m_strCvcSequenceNumber, QString::fromLatin1(c.sequence)) << c.reference;
    }
}

TEST(ReqP10Validity, DefaultsOfTheRules)
{
    // Set before the rules and cases are built, because Local reads the zone at the call. The case
    // over the autumn change needs a zone that has one.
    ScopedTimeZone zone("Europe/Warsaw");
    using R = ValidityRule;
    // The units as the cases use them: 0 is a year of 365 days, 1 a month of 30 days, 2 a week and
    // 3 a day. The values are texts, as an edit field would give them.
    auto relative = [](const char* cert, int certUnit, const char* key, int keyUnit, bool fullDays) {
        R r;
        r.saved = true;
        r.kind = R::kRelative;
        r.certValue = QString::fromLatin1(cert);
        r.certUnit = certUnit;
        r.keyValue = QString::fromLatin1(key);
        r.keyUnit = keyUnit;
        r.fullDays = fullDays;
        return r;
    };
    // One day for the certificate and two for the key, starting a week from now. From 10 May 9:15
    // the start is 17 May 9:15, and the certificate ends one day less a second later, on 18 May at
    // 9:14:59.
    R offsetWeek = relative("1", 3, "2", 3, false);
    offsetWeek.offset = true;
    offsetWeek.offsetValue = QStringLiteral("1");
    offsetWeek.offsetUnit = 2;
    R badOffset = offsetWeek;
    // An unknown unit adds nothing, but the offset still counts as set: the start is now, 10 May
    // 9:15, and not the next day as for a relative rule without an offset.
    badOffset.offsetUnit = 9;
    R fixed;
    fixed.kind = R::kFixed;
    // All four ends differ, so a mix-up of key and certificate or of start and end would be seen.
    fixed.keyFrom = Local(2026, 1, 2, 3, 4, 5);
    fixed.keyTo = Local(2027, 1, 2, 3, 4, 5);
    fixed.certFrom = Local(2026, 2, 2, 8);
    fixed.certTo = Local(2026, 12, 31, 23, 59, 59);
    const struct Case {
        const char* what;
        R rule;
        QDateTime now;
        // Seconds: 31536000 is 365 days and 63072000 is 730 days. From 10 May 2026 the latter ends
        // on 9 May 2028, because 29 February 2028 lies between. Policy periods end at the same
        // time of day, without the second that the relative rules take off.
        int32_t certPeriod, keyPeriod;
        // For whole days the start is the next midnight and the end a second before midnight. Five
        // months from 10 January 2026 are 150 days, which reach 9 June at 0:00, so the last moment
        // is 8 June 23:59:59.
        QDateTime certFrom, certTo, keyFrom, keyTo;
    } cases[] = {
        {"policy periods", R{}, Local(2026, 5, 10, 9, 15), 31536000, 63072000, Local(2026, 5, 10, 9, 15),
         Local(2027, 5, 10, 9, 15), Local(2026, 5, 10, 9, 15), Local(2028, 5, 9, 9, 15)},
        {"no periods", R{}, Local(2026, 5, 10, 9, 15), 0, 0, Local(2026, 5, 10, 9, 15), Local(2026, 5, 10, 9, 15),
         Local(2026, 5, 10, 9, 15), Local(2026, 5, 10, 9, 15)},
        // Across the autumn clock change the time of day stays.
        {"periods over a clock change", R{}, Local(2026, 10, 20, 12), 86400 * 10, 86400 * 10, Local(2026, 10, 20, 12),
         Local(2026, 10, 30, 12), Local(2026, 10, 20, 12), Local(2026, 10, 30, 12)},
        {"from tomorrow at this time", relative("30", 3, "60", 3, false), Local(2026, 5, 10, 9, 15), 0, 0,
         Local(2026, 5, 11, 9, 15), Local(2026, 6, 10, 9, 14, 59), Local(2026, 5, 11, 9, 15),
         Local(2026, 7, 10, 9, 14, 59)},
        // Two years are 730 days: over 29 February 2028 they end a day before the date.
        {"whole days, one year", relative("1", 0, "2", 0, true), Local(2026, 5, 10, 9, 15), 0, 0,
         Local(2026, 5, 11), Local(2027, 5, 10, 23, 59, 59), Local(2026, 5, 11), Local(2028, 5, 9, 23, 59, 59)},
        // A year is 365 days, four years 1461, also over a 29 February.
        {"a year that holds a leap day", relative("1", 0, "1", 0, true), Local(2027, 2, 28, 10), 0, 0,
         Local(2027, 3, 1), Local(2028, 2, 28, 23, 59, 59), Local(2027, 3, 1), Local(2028, 2, 28, 23, 59, 59)},
        {"a year from the leap day", relative("1", 0, "4", 0, true), Local(2028, 2, 28, 10), 0, 0,
         Local(2028, 2, 29), Local(2029, 2, 27, 23, 59, 59), Local(2028, 2, 29), Local(2032, 2, 28, 23, 59, 59)},
        {"months of 30 days", relative("5", 1, "5", 1, true), Local(2026, 1, 9, 10), 0, 0, Local(2026, 1, 10),
         Local(2026, 6, 8, 23, 59, 59), Local(2026, 1, 10), Local(2026, 6, 8, 23, 59, 59)},
        {"an offset of a week", offsetWeek, Local(2026, 5, 10, 9, 15), 0, 0, Local(2026, 5, 17, 9, 15),
         Local(2026, 5, 18, 9, 14, 59), Local(2026, 5, 17, 9, 15), Local(2026, 5, 19, 9, 14, 59)},
        {"an offset of no unit moves nothing", badOffset, Local(2026, 5, 10, 9, 15), 0, 0, Local(2026, 5, 10, 9, 15),
         Local(2026, 5, 11, 9, 14, 59), Local(2026, 5, 10, 9, 15), Local(2026, 5, 12, 9, 14, 59)},
        {"fixed dates", fixed, Local(2026, 5, 10, 9, 15), 100, 100, fixed.certFrom, fixed.certTo, fixed.keyFrom,
         fixed.keyTo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdReqInterface req;
        req.m_iCertPeriod = c.certPeriod;
        req.m_iKeyPeriod = c.keyPeriod;
        ComputeRequestValidity(c.rule, c.now, req);
        // Date and time are separate fields of the request, so the moment is put together from the
        // date of one and the time of the other. Comparing texts makes a failure readable.
        auto at = [](const QDateTime& date, const QDateTime& time) {
            return QDateTime(date.date(), time.time(), Qt::LocalTime).toString(Qt::ISODate).toStdString();
        };
        EXPECT_EQ(at(req.m_certFromDate, req.m_certFromTime), c.certFrom.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(at(req.m_certToDate, req.m_certToTime), c.certTo.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(at(req.m_keyFromDate, req.m_keyFromTime), c.keyFrom.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(at(req.m_keyToDate, req.m_keyToTime), c.keyTo.toString(Qt::ISODate).toStdString());
    }
}

TEST(ReqP10Validity, TheWireTextsAreUtc)
{
    ScopedTimeZone zone("Etc/GMT-2");  // two hours east of UTC
    IdReqInterface req;
    req.m_keyFromDate = Local(2026, 6, 1, 8);
    // Only the time of this field counts. Joined with the date above it gives 1 June 14:30 local,
    // which is 12:30 UTC; the year 2020 must not appear in the result.
    req.m_keyFromTime = Local(2020, 1, 1, 14, 30);
    req.m_keyToDate = req.m_keyToTime = Local(2026, 12, 31, 23, 59, 59);
    // Midnight two hours east of UTC is 22:00 of the day before, so the text falls on 31 May. The
    // end below crosses a year in the same way: 1:00 on 1 January 2027 is 23:00 on 31 December
    // 2026.
    req.m_certFromDate = req.m_certFromTime = Local(2026, 6, 1, 0, 0, 0);
    req.m_certToDate = req.m_certToTime = Local(2027, 1, 1, 1, 0, 0);
    ASSERT_TRUE(SetUtcValidity(req));
    EXPECT_EQ(req.m_strKeyValidFrom, QStringLiteral("20260601123000Z"));
    EXPECT_EQ(req.m_strKeyValidTo, QStringLiteral("20261231215959Z"));
    EXPECT_EQ(req.m_strCertValidFrom, QStringLiteral("20260531220000Z"));
    EXPECT_EQ(req.m_strCertValidTo, QStringLiteral("20261231230000Z"));
    // The local values are combined, not converted: the summary shows them.
    EXPECT_EQ(req.m_keyFromDate, Local(2026, 6, 1, 14, 30));
    EXPECT_EQ(req.m_keyFromTime, Local(2026, 6, 1, 14, 30));
}

TEST(ReqP10Validity, ASpringGapMomentKeepsTheTexts)
{
    ScopedTimeZone zone("Europe/Warsaw");
    IdReqInterface req;
    // A marker that must still be there after the refusal, which shows that a failed conversion
    // leaves this text alone.
    req.m_strCertValidFrom = QStringLiteral("kept");
    req.m_keyFromDate = req.m_keyFromTime = req.m_keyToDate = req.m_keyToTime = Local(2026, 5, 1, 10);
    req.m_certToDate = req.m_certToTime = Local(2026, 5, 1, 10);
    // In Warsaw the clock goes from 2:00 to 3:00 on 29 March 2026. Midnight on that day and 2:30
    // on a January day both exist; only the two joined give a moment that does not.
    req.m_certFromDate = Local(2026, 3, 29, 0);
    req.m_certFromTime = QDateTime(QDate(2026, 1, 1), QTime(2, 30), Qt::LocalTime);
    EXPECT_FALSE(SetUtcValidity(req));
    EXPECT_EQ(req.m_strCertValidFrom, QStringLiteral("kept"));
}

TEST(ReqP10Validity, TheStoredRule)
{
    CRegistry reg;
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Test\\ValidityRule"));
    // Clears what an interrupted earlier run may have left, since the next line expects no rule at
    // all.
    reg.DeleteKey(u"");
    EXPECT_FALSE(LoadValidityRule(reg, 7).saved);
    // 2 is the stored form of fixed dates, as the check after saved is written shows. Until then
    // the rule must count as absent and fall back to the policy's periods.
    reg.WriteDword(u"7", u"m_iBtnFRA", 2);
    EXPECT_EQ(LoadValidityRule(reg, 7).kind, ValidityRule::kPolicyPeriods) << "a rule without saved is none";
    reg.WriteDword(u"7", u"saved", 1);
    reg.WriteDword(u"7", u"m_iBtnDisabled", 1);
    // Date and time are stored as two texts with the parts separated by spaces, and loading joins
    // them into one moment. The odd 58 seconds show that the stored time is used and not a default
    // end of day.
    reg.WriteString(u"7", u"m_tmCertDateTo", QStringLiteral("2030 12 31"));
    reg.WriteString(u"7", u"m_tmCertTimeTo", QStringLiteral("23 59 58"));
    const ValidityRule rule = LoadValidityRule(reg, 7);
    EXPECT_TRUE(rule.saved);
    EXPECT_TRUE(rule.disabled);
    EXPECT_EQ(rule.kind, ValidityRule::kFixed);
    EXPECT_EQ(rule.certTo, Local(2030, 12, 31, 23, 59, 58));
    reg.DeleteKey(u"");
}

namespace {

// The two steps keep their settings under different branches, DATA and GUI. Called from both Start
// and TearDown, so that a test neither finds old settings nor leaves its own.
void ClearSettings()
{
    CRegistry reg;
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\CDlgReqP10Main"));
    reg.DeleteKey(u"");
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgReqP10Policy"));
    reg.DeleteKey(u"");
}

// Start builds a chain in which each link needs the one before: the server, a session opened on
// it, and the subscriber loaded through that session. A test has to call Start before anything
// else, wrapped in a check for fatal failures, because a failed assertion ends only Start itself.
class ReqP10Dialogs : public ServerTest {
protected:
    // A string literal would choose this overload, since a pointer converts to bool more readily
    // than to std::string. Profiles are therefore passed as std::string objects.
    void Start(bool emailRequired) { Start(TestProfile(emailRequired)); }
    void Start(const std::string& profile)
    {
        ResetDictionaries();
        ClearSettings();
        // Policy 1's profile differs from test to test.
        vocabulary::ClearProfileStores();
        vocabulary::LoadTypeTables();
        std::filesystem::create_directory(scratch("data"));
        server = std::make_unique<Server>(scratch("server.db"), SubjectProfileData(scratch("data"), profile, policy_data::InertMap(5, 3)));
        // The port is known only when the server runs, so the login profile is written after it
        // was started and before the session is opened.
        WriteProfile("p10", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("p10");
        client = std::make_unique<CUlvClient>(*doc, doc->GetVSpaceID(), 0, 0);
        client->Load(1);
        ASSERT_EQ(client->GetResult(), 0);
    }
    void TearDown() override
    {
        // The subscriber was built on the session, so it is released first.
        client.reset();
        doc.reset();
        vocabulary::ClearProfileStores();
        ClearSettings();
    }
    std::unique_ptr<CDlgReqP10Policy> Content(const std::string& path)
    {
        // An empty path means that the content comes from the subscriber and not from a request
        // file; the second argument tells the dialog which. The dialog gets plain pointers to the
        // subscriber and the session, so it has to be gone before TearDown releases them.
        return std::make_unique<CDlgReqP10Policy>(1, !path.empty(), client.get(), 1, QString::fromStdString(path),
                                                  QStringLiteral("Jan Kowalski"), doc.get());
    }
    // The content step shown with what the script expects of its filling.
    std::unique_ptr<CDlgReqP10Policy> ShownContent(const std::string& path)
    {
        auto dlg = Content(path);
        dlg->show();
        QCoreApplication::processEvents();
        // Boxes raised by the fill have to be scripted before this function is called, and those
        // of a later click only after it returns.
        script.CheckDone();
        return dlg;
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::unique_ptr<CUlvClient> client;
};

} // namespace

TEST_F(ReqP10Dialogs, AFittingRequestIsShownReadOnlyAndAccepted)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const std::string path = MakeRequest(scratch, "fit", "/C=PL/CN=Jan Kowalski",
                                         {"-addext", "subjectAltName=email:jan@example.pl"});
    ASSERT_FALSE(path.empty());
    auto dlg = ShownContent(path);
    ASSERT_TRUE(dlg->IsContentLoaded());
    auto* list = Ctrl<CSortedListCtrl>(*dlg, 22593);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetColumnCount(), 5);
    // The missing optional organisation keeps its row, which is why the common name is in row 2
    // and not in row 1.
    EXPECT_EQ(list->Model()->rowCount(), 4);
    EXPECT_EQ(list->Model()->GetItemText(2, CDlgReqP10Policy::kColValue), QStringLiteral("Jan Kowalski"));
    // Row and column are passed by reference, and FindEditRow moves the row to the one it finds,
    // so they have to be variables.
    int row = 2, column = CDlgReqP10Policy::kColValue;
    EXPECT_FALSE(dlg->FindEditRow(row, column, 1)) << "nothing of a request file is edited";
    auto* accept = Ctrl<QPushButton>(*dlg, IDOK);
    ASSERT_TRUE(accept->isEnabled());
    // This box sets the publication mark, which comes out below as the x between the two bars.
    Ctrl<QCheckBox>(*dlg, 22611)->setChecked(true);
    accept->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    const IdReqInterface& req = *dlg->GetRequest();
    EXPECT_EQ(req.m_strPolicyName, QStringLiteral("Certyfikaty osobiste")) << "the policy's name, not the path";
    // Fourteen digits from year to second and the closing Z.
    EXPECT_EQ(req.m_strCertValidFrom.size(), 15);
    CStrReplacer tags;
    dlg->m_data.tags.ExportTo(tags);
    QString text = QStringLiteral("$(CERT_POLICYNAME)|$(CERT_PUBLISH_MARK)|$(CERT_TOKEY_MR)");
    tags.Replace(text);
    // The last tag is the end of the key's validity as month and year, so it is compared with the
    // date of the accepted request instead of a fixed text.
    EXPECT_EQ(text, QStringLiteral("Certyfikaty osobiste|x|") + req.m_keyToDate.date().toString(QStringLiteral("MM/yyyy")));
    QString summary = QStringLiteral("$(CERT_REQ)");
    tags.Replace(summary);
    EXPECT_FALSE(summary.contains(QStringLiteral("Lokalizacja"))) << "no item rows for a request file";
    Shots("req_p10_policy_request", [&] { return Content(path); });
}

// A start in the hour the clock skips in spring has no UTC form: Accept
// refuses it and sends no dates, as the token wizard does.
TEST_F(ReqP10Dialogs, AStartInTheSkippedHourIsRefused)
{
    // Set before the session and the dialog exist, so that every date the dialog works out belongs
    // to this zone.
    ScopedTimeZone zone("Europe/Warsaw");
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const std::string path =
        MakeRequest(scratch, "gap", "/C=PL/CN=Jan Kowalski", {"-addext", "subjectAltName=email:jan@example.pl"});
    ASSERT_FALSE(path.empty());
    auto dlg = ShownContent(path);
    ASSERT_TRUE(dlg->IsContentLoaded());
    // On this day the clock in Warsaw goes from 2:00 to 3:00, so the 2:30 set next does not exist.
    Ctrl<QDateEdit>(*dlg, 22604)->setDate(QDate(2027, 3, 28));
    Ctrl<QTimeEdit>(*dlg, 22605)->setTime(QTime(2, 30));
    // The end is moved a year past the new start, which leaves the skipped hour as the only reason
    // to refuse.
    Ctrl<QDateEdit>(*dlg, 22607)->setDate(QDate(2028, 3, 28));
    script.MessageBox(IDOK, GetResString(IDS_TOKEN_VALIDITY_NOT_CONVERTED), MB_OK | MB_ICONERROR);
    Ctrl<QPushButton>(*dlg, IDOK)->click();
    script.CheckDone();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(dlg->GetRequest()->m_strCertValidFrom.isEmpty());
    // An hour later the moment exists.
    Ctrl<QTimeEdit>(*dlg, 22605)->setTime(QTime(3, 30));
    Ctrl<QPushButton>(*dlg, IDOK)->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // After the change Warsaw is two hours ahead of UTC, so 3:30 becomes 01:30.
    EXPECT_EQ(dlg->GetRequest()->m_strCertValidFrom, QStringLiteral("20270328013000Z"));
}

TEST_F(ReqP10Dialogs, ARequestThatDoesNotFitLeavesOnlyBackAndCancel)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    // The request has no alternative names at all, while this profile requires the e-mail.
    const std::string path = MakeRequest(scratch, "misfit", "/C=PL/CN=Jan Kowalski");
    ASSERT_FALSE(path.empty());
    // The box says only that the request does not match. The particular reason goes to the second
    // pane of the status bar, which is checked below.
    script.MessageBox(IDOK, GetResString(IDS_P10_NOT_MATCHING), MB_OK | MB_ICONERROR);
    auto dlg = ShownContent(path);
    EXPECT_FALSE(Ctrl<QPushButton>(*dlg, IDOK)->isEnabled());
    auto* status = dlg->findChild<NewGui_StatusBar*>();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->GetPaneText(0), QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(status->GetPaneText(1), GetResString(IDS_P10_EMPTY_ALT_NAME)) << "the reason stays shown";
    // Back has to work although nothing fitting was loaded; it is the way to choose another file.
    Ctrl<QPushButton>(*dlg, 12323)->click();
    EXPECT_EQ(dlg->result(), CDlgReqP10Policy::kBack);
}

TEST_F(ReqP10Dialogs, ContentFromTheSubscriberIsEditedInTheList)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    auto dlg = ShownContent({});
    auto* list = Ctrl<CSortedListCtrl>(*dlg, 22593);
    ASSERT_TRUE(list);
    // One column more than for a request file, where the list has five.
    EXPECT_EQ(list->GetColumnCount(), 6);
    ASSERT_GE(list->Model()->rowCount(), 4);
    // The locked country is skipped going down; the last row has nowhere to go.
    int row = 0, column = 3;
    // With a last argument of 1 the search starts at the given row itself and goes down: row 0 is
    // locked, so it ends on row 1.
    EXPECT_TRUE(dlg->FindEditRow(row, column, 1));
    EXPECT_EQ(row, 1);
    row = 0;
    // With 0 only the given row is asked about and nothing is searched, so the locked country
    // gives no result.
    EXPECT_FALSE(dlg->FindEditRow(row, column, 0));
    row = 3;
    // The last row is editable itself, so the downward search succeeds without moving.
    EXPECT_TRUE(dlg->FindEditRow(row, column, 1));
    // The empty required e-mail fails on Accept and is selected.
    EXPECT_EQ(list->Model()->GetRowImage(3), 1);
    // Accept checks the items before it closes. The box belongs to the e-mail, and the selection
    // has to move to its row so that the operator sees which value is meant.
    script.MessageBox(IDOK, QString(), MB_OK | MB_ICONERROR);
    Ctrl<QPushButton>(*dlg, IDOK)->click();
    script.CheckDone();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(list->currentIndex().row(), 3);
    // Typed into the value cell, it passes.
    NewGui_ListEdit* editor = list->OnEditKey(3, 3, 0);
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("jan@example.pl"));
    // setText changes only the editor in the cell. Return hands the text over to the list, after
    // which the row is checked again.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->Model()->GetItemText(3, 3), QStringLiteral("jan@example.pl"));
    // Image 1 marked the row while its required value was missing; 0 shows that the new value
    // passes.
    EXPECT_EQ(list->Model()->GetRowImage(3), 0);
    Ctrl<QPushButton>(*dlg, IDOK)->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    CStrReplacer tags;
    dlg->m_data.tags.ExportTo(tags);
    QString summary = QStringLiteral("$(CERT_REQ)");
    tags.Replace(summary);
    EXPECT_TRUE(summary.contains(QStringLiteral("jan@example.pl")));
    Shots("req_p10_policy_key", [&] { return Content({}); });
}

TEST_F(ReqP10Dialogs, TheOptionsStepKeepsItsOptions)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const std::string path = MakeRequest(scratch, "opt", "/C=PL/CN=Jan Kowalski");
    // Each call gives a new dialog that knows only what was stored. In the assignments below it is
    // built while the old one still exists, so the options must have been stored by the closing
    // click and not by the old dialog's destructor.
    auto make = [&] { return std::make_unique<CDlgReqP10Main>(true, client.get(), 1, doc.get(), false, false); };
    auto dlg = make();
    dlg->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->GetPolicyFormat(), kFormatX509);
    EXPECT_EQ(Ctrl<QSpinBox>(*dlg, 22543)->value(), 1) << "a policy never saved starts with one copy";
    // The tag is kept as typed: the record read after Back still holds $(ClientID) and not a value
    // put in its place.
    Ctrl<QLineEdit>(*dlg, 22322)->setText(QStringLiteral("cert_$(ClientID)"));
    // No file yet, then neither DER nor PEM: Next stays.
    script.MessageBox(IDOK, GetResString(IDS_P10_NO_REQUEST_FILE), MB_OK | MB_ICONERROR);
    Ctrl<QPushButton>(*dlg, 12324)->click();
    script.CheckDone();
    auto* file = Ctrl<NewGui_FilenameEdit>(*dlg, 22535);
    file->SetPath(QString::fromStdString(path));
    // With the file given, Next gets past the first check and stops at the second, so only one box
    // comes per click.
    script.MessageBox(IDOK, GetResString(IDS_P10_NO_SAVE_FORMAT), MB_OK | MB_ICONERROR);
    Ctrl<QPushButton>(*dlg, 12324)->click();
    script.CheckDone();
    EXPECT_TRUE(dlg->isVisible());
    Ctrl<QCheckBox>(*dlg, 21067)->setChecked(true);
    Ctrl<QLineEdit>(*dlg, 21173)->setText(QStringLiteral("cer"));
    Ctrl<QSpinBox>(*dlg, 22543)->setValue(3);
    // Back keeps the options in the record and stores nothing.
    Ctrl<QPushButton>(*dlg, 12323)->click();
    EXPECT_EQ(dlg->result(), CDlgReqP10Main::kBack);
    // The record is filled on Back too, so a caller can still read the entries although the
    // registry does not get them.
    EXPECT_EQ(dlg->m_data.m_iCbxCertPolicy, 1);
    EXPECT_EQ(dlg->m_data.m_strEdCertName, QStringLiteral("cert_$(ClientID)"));
    EXPECT_EQ(dlg->m_data.m_strEdFileName, QString::fromStdString(path));
    dlg = make();
    dlg->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Ctrl<QLineEdit>(*dlg, 22322)->text(), QString()) << "Back stored nothing";
    // Next stores the options of the policy.
    Ctrl<QLineEdit>(*dlg, 22322)->setText(QStringLiteral("cert"));
    // One of the two formats is enough: this time only PEM is chosen, with its own file extension.
    Ctrl<QCheckBox>(*dlg, 21073)->setChecked(true);
    Ctrl<QLineEdit>(*dlg, 21177)->setText(QStringLiteral("pem"));
    Ctrl<QSpinBox>(*dlg, 22543)->setValue(3);
    // The dialog is a new one after Back, so the request file has to be given again.
    Ctrl<NewGui_FilenameEdit>(*dlg, 22535)->SetPath(QString::fromStdString(path));
    Ctrl<QPushButton>(*dlg, 12324)->click();
    EXPECT_EQ(dlg->result(), CDlgReqP10Main::kNext);
    dlg = make();
    dlg->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Ctrl<QLineEdit>(*dlg, 21177)->text(), QStringLiteral("pem"));
    EXPECT_EQ(Ctrl<QSpinBox>(*dlg, 22543)->value(), 3);
    EXPECT_EQ(Ctrl<QComboBox>(*dlg, 22534)->currentData().toInt(), 1);
    // An unreadable request file is refused on Next.
    Ctrl<NewGui_FilenameEdit>(*dlg, 22535)->SetPath(QString::fromStdString(scratch("missing.p10")));
    script.MessageBox(IDOK, GetResString(IDS_P10_BAD_REQUEST_FILE), MB_OK | MB_ICONERROR);
    Ctrl<QPushButton>(*dlg, 12324)->click();
    script.CheckDone();
    // Cancel stores the options shown.
    Ctrl<QLineEdit>(*dlg, 22322)->setText(QStringLiteral("kept"));
    // The path still names the missing file and no box is scripted: Cancel stores the options
    // without the checks that Next makes.
    Ctrl<QPushButton>(*dlg, IDCANCEL)->click();
    EXPECT_EQ(dlg->result(), IDCANCEL);
    dlg = make();
    dlg->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Ctrl<QLineEdit>(*dlg, 22322)->text(), QStringLiteral("kept"));
    Shots("req_p10_main", make);
}

TEST_F(ReqP10Dialogs, ContentWithoutItsSubscriberIsNeverAccepted)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    script.MessageBox(IDOK, GetResString(IDS_CLIENT_LOAD_FAILED_DOT), MB_OK | MB_ICONERROR);
    // A null subscriber and no request file leave the content without a source. The list may load,
    // but the step must not become acceptable.
    CDlgReqP10Policy dlg(1, false, nullptr, 1, QString(), QString(), doc.get());
    dlg.show();
    QCoreApplication::processEvents();
    script.CheckDone();
    EXPECT_FALSE(dlg.IsContentLoaded());
    EXPECT_FALSE(Ctrl<QPushButton>(dlg, IDOK)->isEnabled()) << "a request without its subject content";
}

// The loading stages show the wait cursor and a bar in the status bar, three
// steps for the list, then four for the content; a load that stops early
// takes both away too.
TEST_F(ReqP10Dialogs, TheLoadingStagesShowTheWaitCursorAndTheirProgress)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    script.MessageBox(IDOK, GetResString(IDS_CLIENT_LOAD_FAILED_DOT), MB_OK | MB_ICONERROR);
    CDlgReqP10Policy dlg(1, false, nullptr, 1, QString(), QString(), doc.get());
    // Found before the dialog is shown, because the steps run during show and the events after it;
    // connecting later would miss the first ones.
    auto* bar = dlg.findChild<QProgressBar*>(QStringLiteral("loadingProgress"));
    ASSERT_NE(bar, nullptr);
    std::vector<std::pair<int, int>> steps;  // value, maximum
    bool waiting = true, shown = true;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        steps.emplace_back(value, bar->maximum());
        // Collected over all steps: one step without the wait cursor turns the flag false for
        // good.
        waiting = waiting && QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // isVisibleTo asks whether the bar would be seen if the dialog is, so the answer does not
        // depend on the dialog already being on the screen.
        shown = shown && bar->isVisibleTo(&dlg);
    });
    dlg.show();
    QCoreApplication::processEvents();
    script.CheckDone();
    // Stopped at the subscriber: the list, the publication, the periods.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {0, 4}, {1, 4}, {2, 4}}));
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(bar->isVisibleTo(&dlg));
    // Override cursors form a stack for the whole application. A null pointer shows that each one
    // set was also taken back, on this early way out too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A path typed into the file field, completed by the field, loads the
// request when Enter is pressed or the field is left while its list of
// suggestions is shown: by Tab (the first takes the suggestion), by clicks
// on another field (the first closes the list), or by a focus moved past
// the list.
TEST_F(ReqP10Dialogs, ATypedPathLoadsTheRequest)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const std::string path = MakeRequest(scratch, "typed", "/C=PL/CN=Jan Kowalski");
    ASSERT_FALSE(path.empty());
    const QString full = QString::fromStdString(path);
    enum class Leave { Enter, Tab, Click, Focus };
    for (const auto& [how, name] : {std::pair{Leave::Enter, "Enter"}, std::pair{Leave::Tab, "Tab"},
                                    std::pair{Leave::Click, "click"}, std::pair{Leave::Focus, "focus moved"}}) {
        SCOPED_TRACE(name);
        CDlgReqP10Main dlg(true, client.get(), 1, doc.get(), false, false);
        dlg.show();
        // Keys and the list of suggestions depend on the focus, which a window has only once it is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        auto* file = Ctrl<NewGui_FilenameEdit>(dlg, 22535);
        auto* tree = Ctrl<QTreeWidget>(dlg, 21180);
        auto* other = Ctrl<QLineEdit>(dlg, 22322);
        file->setFocus();
        // The path ends in typed.p10, so the text typed ends in typed.p. The key file typed.key
        // lies beside it and no longer matches, which leaves the request as the one suggestion.
        QTest::keyClicks(file, full.left(full.size() - 2));
        // The field has to add the last two characters itself. Suggestions from the file system
        // may take a while, hence the wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return file->text() == full; }, 30000)) << file->text().toStdString();
        ASSERT_TRUE(file->completer() && file->completer()->popup()->isVisible());
        // Keys and clicks go where the user's would: through the shown list.
        for (int i = 0; i < 2 && how != Leave::Enter && QApplication::focusWidget() == file; ++i) {
            // Two rounds at most: the first Tab or click may be used up by the list of
            // suggestions, the second then leaves the field. The loop ends as soon as the focus is
            // elsewhere. No widget is named for the key, so QTest gives it to the one that would
            // receive it, and the click goes to the window instead of the target field.
            if (how == Leave::Tab)
                QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
            else if (how == Leave::Click)
                QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, other->mapTo(&dlg, other->rect().center()));
            else
                other->setFocus();
            QCoreApplication::processEvents();
        }
        if (how == Leave::Enter)
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        else
            EXPECT_NE(QApplication::focusWidget(), file);
        // The tree gets its entries when the request has been read, so a filled tree is the sign
        // that leaving the field loaded the file.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->topLevelItemCount() > 0; }, 30000));
        EXPECT_EQ(file->GetPathName(), full);
        EXPECT_FALSE(file->completer()->popup()->isVisible());
        EXPECT_TRUE(dlg.isVisible()) << "Enter does not advance";
        // Turned off first, so that closing the dialog does not raise boxes that no script
        // answers.
        dlg.SetShowValidationMessages(false);
        dlg.done(IDCANCEL);
    }
}

TEST_F(ReqP10Dialogs, AnAccountWithoutPoliciesEndsTheStep)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    // Subscriber profile 4 has no policy of this operator.
    script.MessageBox(IDOK, GetResString(IDS_P10_NO_POLICIES), MB_OK | MB_ICONERROR);
    // Only the subscriber profile, 4 in place of 1, differs from the other tests, so the missing
    // policies have no other cause.
    CDlgReqP10Main dlg(true, client.get(), 4, doc.get(), false, false);
    dlg.show();
    QCoreApplication::processEvents();
    script.CheckDone();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

namespace {

// The profile's own holder reference is PL, TARNEL, 00001. The request of the test carries the
// mnemonic ABCDE, so the field shows which of the two was taken.
const std::string kCvProfile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cvcProfile><type>tr03110</type>"
                               "<algorithm>ECDSA</algorithm><namedCurve>secp256r1</namedCurve>"
                               "<holderAuthorizationTemplate><type>id-IS</type><role>CVCA</role>"
                               "<accessRights>00</accessRights></holderAuthorizationTemplate><holderReference>"
                               "<countryCode>PL</countryCode><holderMnemonic>TARNEL</holderMnemonic>"
                               "<sequenceNumber>00001</sequenceNumber></holderReference></cvcProfile>";

// A CV request of the holder reference, self-signed with a new P-256 key.
std::string MakeCvRequest(testpki::Scratch& scratch, const std::string& name, const char* holder)
{
    // The curve has to be the profile's: P-256 is another name for its secp256r1.
    const std::string key = scratch(name + ".key"), out = scratch(name + ".cvreq");
    if (testpki::Openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", key}) != 0)
        return {};
    pkey_t* k = nullptr;
    cvreq_t* req = nullptr;
    // The chain stops at the first step that fails. Key and request are then freed in one place
    // for success and failure alike, and a path is returned only when the file was written.
    bool ok = pkey_read_file(&k, KYP_KEY_EC, KYP_FORMAT_PEM, key.c_str()) == 0 && cvreq_new(&req) == 0 &&
              cvreq_set_chr(req, holder) == 0 && cvreq_set_pubkey(req, k, KYP_MD_SHA256) == 0 &&
              cvreq_sign(req, k, KYP_MD_SHA256) == 0 && cvreq_write_file(req, out.c_str()) == 0;
    cvreq_free(&req);
    pkey_free(&k);
    return ok ? out : std::string();
}

} // namespace

TEST_F(ReqP10Dialogs, ACvRequestGivesTheHolderReference)
{
    ASSERT_NO_FATAL_FAILURE(Start(kCvProfile));
    const std::string path = MakeCvRequest(scratch, "cv", "PLABCDE00001");
    ASSERT_FALSE(path.empty());
    auto make = [&](const std::string& input) {
        // As in Content, but with 2 as the first argument, which the CV dialogs of this test use
        // where the others pass 1.
        return std::make_unique<CDlgReqP10Policy>(2, !input.empty(), client.get(), 1, QString::fromStdString(input),
                                                  QStringLiteral("Jan Kowalski"), doc.get());
    };
    auto dlg = make(path);
    dlg->show();
    QCoreApplication::processEvents();
    script.CheckDone();
    // When loading fails, the second pane of the status bar holds the reason, so it is printed
    // with the failure.
    ASSERT_TRUE(dlg->IsContentLoaded()) << dlg->findChild<NewGui_StatusBar*>()->GetPaneText(1).toStdString();
    EXPECT_EQ(Ctrl<QLineEdit>(*dlg, 29408)->text(), QStringLiteral("PL"));
    EXPECT_EQ(Ctrl<QLineEdit>(*dlg, 29409)->text(), QStringLiteral("ABCDE"));
    EXPECT_EQ(Ctrl<QLineEdit>(*dlg, 29410)->text(), QStringLiteral("00001"));
    EXPECT_FALSE(Ctrl<QLineEdit>(*dlg, 29411)->isVisible());
    Ctrl<QPushButton>(*dlg, IDOK)->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    Shots("req_p10_policy_cv", [&] { return make(path); });

    // From a public key the operator composes the reference.
    auto key = make({});
    key->show();
    QCoreApplication::processEvents();
    Ctrl<QLineEdit>(*key, 29408)->setText(QStringLiteral("PL"));
    Ctrl<QLineEdit>(*key, 29409)->setText(QStringLiteral("ABC"));
    Ctrl<QLineEdit>(*key, 29410)->setText(QStringLiteral("00001"));
    Ctrl<QPushButton>(*key, IDOK)->click();
    ASSERT_EQ(key->result(), QDialog::Accepted);
    // Country, mnemonic and sequence number are joined without separators: PL, ABC and 00001.
    EXPECT_EQ(key->GetRequest()->m_strCvcCommonName, QStringLiteral("PLABC00001"));
    CStrReplacer tags;
    key->GetRequest()->m_tags.ExportTo(tags);
    // The profile has no subject, yet the tag of the common name is filled, with the composed
    // reference. A text that uses this tag works for CV certificates too.
    QString cn = QStringLiteral("$(subject/commonName)");
    tags.Replace(cn);
    EXPECT_EQ(cn, QStringLiteral("PLABC00001"));

    // A file that is no CV request leaves only Back and Cancel.
    const std::string p10 = MakeRequest(scratch, "notcv", "/C=PL/CN=Jan");
    // A valid PKCS#10 request is used on purpose: the file is readable, but it is not of the kind
    // this policy asks for.
    script.MessageBox(IDOK, GetResString(IDS_CV_NOT_MATCHING), MB_OK | MB_ICONERROR);
    auto wrong = make(p10);
    wrong->show();
    QCoreApplication::processEvents();
    script.CheckDone();
    EXPECT_FALSE(Ctrl<QPushButton>(*wrong, IDOK)->isEnabled());
}

TEST(ReqP10Input, APublicKeySourceIsTakenInOrder)
{
    testpki::Scratch scratch;
    // One RSA key stands behind all the files except the junk, so the cases differ only in the
    // form in which the key is given.
    const std::string key = scratch("k.pem"), pub = scratch("pub.pem"), cert = scratch("c.pem"), der = scratch("c.der"),
                      req = scratch("r.p10"), junk = scratch("junk.txt");
    ASSERT_EQ(testpki::Openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", key}), 0);
    ASSERT_EQ(testpki::Openssl({"pkey", "-in", key, "-pubout", "-out", pub}), 0);
    ASSERT_EQ(testpki::Openssl({"req", "-new", "-x509", "-key", key, "-subj", "/CN=Jan", "-days", "1", "-out", cert}), 0);
    ASSERT_EQ(testpki::Openssl({"x509", "-in", cert, "-outform", "DER", "-out", der}), 0);
    ASSERT_EQ(testpki::Openssl({"req", "-new", "-key", key, "-subj", "/CN=Jan", "-out", req}), 0);
    // The temporary stream is closed at the end of the statement, so the text is on disk before it
    // is read.
    std::ofstream(junk) << "no key here\n";
    // A file is tried as a request, then as a key, then as a certificate. Junk fits none of them
    // and keeps the last kind tried, so the kind alone does not tell whether a key was found; the
    // text and KeyFileGivesKey do.
    const struct Case {
        std::string path;
        int32_t kind;
        bool key;
    } cases[] = {
        {req, kInputP10, true}, {pub, kInputKey, true}, {key, kInputKey, true},
        {cert, kInputCert, true}, {der, kInputCert, true}, {junk, kInputCert, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const KeyFile file = ReadKeyFile(QString::fromStdString(c.path));
        EXPECT_EQ(file.kind, c.kind);
        EXPECT_EQ(file.text.isEmpty(), !c.key) << "the tree shows what was read";
        EXPECT_EQ(KeyFileGivesKey(QString::fromStdString(c.path), file.kind, kFormatX509), c.key);
        EXPECT_FALSE(file.text.contains(QStringLiteral("PRIVATE"))) << "a private key is never shown";
    }
    std::string publicPem;
    std::ifstream in(pub);
    publicPem.assign(std::istreambuf_iterator<char>(in), {});
    // For a private key file the text shown is the public half, exactly as openssl wrote it to
    // pub.pem.
    EXPECT_EQ(ReadKeyFile(QString::fromStdString(key)).text.toStdString(), publicPem);
    // A request file read as a request: printed, or refused with the library's result.
    int result = 0;
    // The second argument chooses the kind of request: false for PKCS#10, true for a CV request.
    const auto text = PrintRequestFile(QString::fromStdString(req), false, &result);
    ASSERT_TRUE(text);
    // openssl versions differ in the spaces around the equals sign.
    EXPECT_TRUE(text->contains(QStringLiteral("CN=Jan")) || text->contains(QStringLiteral("CN = Jan"))) << text->toStdString();
    EXPECT_FALSE(PrintRequestFile(QString::fromStdString(junk), false, &result));
    EXPECT_NE(result, 0);
    EXPECT_FALSE(PrintRequestFile(QString::fromStdString(req), true, &result)) << "a PKCS#10 request is no CV request";
}

TEST_F(ReqP10Dialogs, ACancelledRoleEditorLeavesTheRoleAsItWas)
{
    std::string profile = TestProfile(false);
    const std::string sda = "<subjectDirectoryAttributes critical=\"0\"><role><roleName><generalName "
                            "type=\"uniformResourceIdentifier\"><uniformResourceIdentifier>urn:role:operator"
                            "</uniformResourceIdentifier></generalName></roleName></role></subjectDirectoryAttributes>";
    // Placed before the closing tag, so the role comes after the alternative names already in the
    // extensions.
    profile.insert(profile.find("</certificateExtensions>"), sda);
    ASSERT_NO_FATAL_FAILURE(Start(profile));
    auto dlg = ShownContent({});
    auto* list = Ctrl<CSortedListCtrl>(*dlg, 22593);
    ASSERT_TRUE(list);
    // Searched by its type, because the row number depends on how many items the profile has
    // before it.
    int roleRow = -1;
    for (int r = 0; r < list->Model()->rowCount(); ++r)
        if (list->Model()->GetItemText(r, CDlgReqP10Policy::kColType) == QStringLiteral("role"))
            roleRow = r;
    ASSERT_GE(roleRow, 0);
    // Returns a copy, so the state kept in before cannot change along with the request. If the
    // item were missing an empty role would come back and compare equal to itself, which is why
    // the name is checked first.
    auto role = [&] {
        for (const vocabulary::ReqItem& item : dlg->GetRequest()->m_items)
            if (item.row == roleRow)
                return std::get<vocabulary::CDlgSdA_DATA>(item.value);
        return vocabulary::CDlgSdA_DATA{};
    };
    const vocabulary::CDlgSdA_DATA before = role();
    ASSERT_FALSE(before.roleName.empty());
    int row = roleRow, column = CDlgReqP10Policy::kColValue;
    EXPECT_FALSE(dlg->FindEditRow(row, column, 0)) << "a role has its own editor";
    // The editor changes the name in place, then is cancelled.
    script.Dialog(QStringLiteral("CDlgInputRole"), [](QDialog& d) {
        d.show();
        QCoreApplication::processEvents();
        auto* role = dynamic_cast<editors::CDlgInputRole*>(&d);
        EXPECT_TRUE(role && role->NameOfRow(0));
        // Written through the pointer straight into the editor's data. If the editor worked on the
        // request's item instead of a copy, the change would survive the cancel and the comparison
        // below would fail.
        if (role && role->NameOfRow(0))
            role->NameOfRow(0)->value = QStringLiteral("urn:role:changed");
        return int(QDialog::Rejected);
    });
    // Emitted by hand in place of a real double click. The editor opens and closes within this
    // call, so its script has to be ready before.
    emit list->doubleClicked(list->Model()->index(roleRow, 0));
    script.CheckDone();
    EXPECT_TRUE(role() == before);
}

TEST_F(ReqP10Dialogs, EachPolicyKeepsItsOwnOptions)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    {
        // The administrator grants the operator a second policy.
        WriteProfile("grant", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("caadmin"));
        // The message of the work token is announced before the administrator's session is opened,
        // as opening it brings the message up.
        ExpectWorkTokenMessage(script);
        auto admin = Open("grant");
        AwaitWorkTokenMessage(script);
        const BrixHandles h = admin->GetHandles();
        // Gives policy 3 to account 4, the operator. The administrator's session ends with this
        // block, before the dialog is opened.
        ASSERT_EQ(brix_AddAccountCertPolicy(h.connection, h.userContext, h.sessionContext, 4, 3), 0);
    }
    // Built after the grant, so that its list of policies holds both.
    CDlgReqP10Main dlg(true, client.get(), 1, doc.get(), false, false);
    dlg.show();
    QCoreApplication::processEvents();
    auto* policies = Ctrl<QComboBox>(dlg, 22534);
    ASSERT_EQ(policies->count(), 2);
    auto choose = [&](int id) {
        const int index = policies->findData(id);
        ASSERT_GE(index, 0);
        policies->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the
        // signal is added by hand.
        emit policies->activated(index);
    };
    auto* name = Ctrl<QLineEdit>(dlg, 22322);
    auto* copies = Ctrl<QSpinBox>(dlg, 22548);
    choose(1);
    name->setText(QStringLiteral("osobisty"));
    // 4 is not the default, which is 1, so the checks can tell a restored count from a reset one.
    // The options of policy 3 are left and read again in the same way below, all without closing
    // the dialog.
    copies->setValue(4);
    choose(3);
    EXPECT_EQ(name->text(), QString()) << "a policy never saved starts empty";
    EXPECT_EQ(copies->value(), 1);
    name->setText(QStringLiteral("testowy"));
    choose(1);
    EXPECT_EQ(name->text(), QStringLiteral("osobisty"));
    EXPECT_EQ(copies->value(), 4);
    choose(3);
    EXPECT_EQ(name->text(), QStringLiteral("testowy"));
}

// The rule button opens the validity-rule dialog of the policy; leaving it
// without a rule leaves the rule's fill button as it was.
TEST_F(ReqP10Dialogs, TheRuleButtonOpensThePolicysValidityRule)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    auto dlg = ShownContent({});
    ASSERT_TRUE(dlg->IsContentLoaded());
    auto* apply = Ctrl<QPushButton>(*dlg, 22610);
    // Remembered rather than assumed, as the test is only about the button staying the same.
    const bool applyBefore = apply->isEnabled();
    // Queued before the click, because the rule dialog opens inside it; it is named by its class
    // and left at once without a rule.
    script.Dialog(QStringLiteral("CDlgReqTokenTime"), [](QDialog&) { return int(QDialog::Rejected); });
    Ctrl<QPushButton>(*dlg, 22609)->click();
    script.CheckDone();
    EXPECT_EQ(apply->isEnabled(), applyBefore);
}
