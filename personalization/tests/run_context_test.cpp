// The run context without a card: its defaults, placeholders, report
// header, printer lines and the steps that need no server.
#include "PersCoreKit.h"

#include "personalization/TokenPersParams.h"

#include "card_devices/Fargo.h"
#include "card_devices/Matica.h"
#include "core/RovOption.h"
#include "core/SmartTag.h"

#include <QDate>
#include <QTime>

using namespace Qt::StringLiterals;
using namespace personalization;

namespace {

// Copies the tags into a map for lookup by name. Reading a missing name with [] adds an empty
// value, so absence has to be tested with count.
std::map<QString, QString> Tags(const CSmartTag& tags)
{
    std::map<QString, QString> m;
    tags.ForEach([&](const QString& name, const QString& value) { m[name] = value; });
    return m;
}

} // namespace

TEST(RunContext, NewContextHoldsNothing)
{
    CTokenPersParams p;
    // -1 means not chosen yet; the tests below use 0 for automatic and 1 for manual feeding.
    EXPECT_EQ(p.manualFeeding, -1);
    EXPECT_EQ(p.printerKind, kPrinterNone);
    // 0 stands for no record. The status steps rely on it to skip parts that a run does not have.
    for (int v : {p.cardId, p.chipTokenId, p.mifareTokenId, p.requestId, p.chipEditionId, p.mifareEditionId, p.caseId,
                  p.certId, p.runStatus, p.documentationId, p.labelId, p.envelopeId})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(p.emailRegistered, 0);
    EXPECT_FALSE(p.AbortRequested());
}

TEST(RunContext, PlaceholdersAsTheTableGivesThem)
{
    // The ids run from 11 to 18, all different, so two placeholders that swapped their fields
    // would be noticed.
    CTokenPersParams p;
    p.chipTokenId = 11;
    p.cardSerial = u"CSN"_s;
    p.visualSerial = u"VSN"_s;
    p.mifareSerial = u"MSN"_s;
    p.tokenValue = u"TV"_s;
    p.cardVendor = u"Vendor"_s;
    p.cardModel = u"Model"_s;
    p.requestId = 12;
    p.stockTokenId = 13;
    p.modelName = u"Karta"_s;
    p.modelId = 14;
    p.pkcs11Library = u"/usr/lib/lib.so"_s;
    p.cardId = 15;
    p.mifareTokenId = 16;
    p.policyId = 17;
    p.policyName = u"Profil"_s;
    p.certPolicyId = 18;
    p.certPolicyName = u"Polityka"_s;
    CSmartTag tags;
    // With escaping off the values come back as plain text and can be compared with the fields
    // directly.
    tags.SetRtfEscape(false);
    // Set before AddTokenTags, which must leave a value the caller gave: the result is "given" and
    // not the chip token id 11.
    tags.SetTag(u"$(TokenID)"_s, u"given"_s);
    p.AddTokenTags(tags);
    auto m = Tags(tags);
    // Several values appear under two names, such as the card serial. The case and certificate ids
    // were not set and still give "0", unlike the document and edition ids below, which give no
    // tag at all.
    const std::pair<QString, QString> expected[] = {
        {u"$(TokenID)"_s, u"given"_s},          {u"$(CardSn)"_s, u"CSN"_s},
        {u"$(PersoCSN)"_s, u"CSN"_s},           {u"$(CardVSn)"_s, u"VSN"_s},
        {u"$(PersoVisualCSN)"_s, u"VSN"_s},     {u"$(MifareSn)"_s, u"MSN"_s},
        {u"$(PersoMifareCSN)"_s, u"MSN"_s},     {u"$(TokenSn)"_s, u"TV"_s},
        {u"$(TokenCSN)"_s, u"TV"_s},            {u"$(CardVendor)"_s, u"Vendor"_s},
        {u"$(CardModel)"_s, u"Model"_s},        {u"$(RequestID)"_s, u"12"_s},
        {u"$(StockTokenID)"_s, u"13"_s},        {u"$(TokenModelName)"_s, u"Karta"_s},
        {u"$(TokenModelID)"_s, u"14"_s},        {u"$(TokenModelPKCS11Lib)"_s, u"/usr/lib/lib.so"_s},
        {u"$(TokenUniqueID)"_s, u"15"_s},       {u"$(TokenMifareID)"_s, u"16"_s},
        {u"$(TokenPersID)"_s, u"17"_s},         {u"$(TokenPersName)"_s, u"Profil"_s},
        {u"$(CertPolicyID)"_s, u"18"_s},        {u"$(CertPolicyName)"_s, u"Polityka"_s},
        {u"$(CaseID)"_s, u"0"_s},               {u"$(CertID)"_s, u"0"_s},
    };
    // A missing tag reads as empty here, so it fails the comparison with its name in the message.
    for (const auto& [tag, value] : expected)
        EXPECT_EQ(m[tag], value) << tag.toStdString();
    // Absence matters here: an unregistered document has no placeholder, not one with 0.
    // $(TokenPolicyID) is missing although policyId is set, since that id goes out as
    // $(TokenPersID).
    for (const QString& absent : {u"$(DocID)"_s, u"$(LabelID)"_s, u"$(PinID)"_s, u"$(ChipEditionID)"_s,
                                  u"$(MifareEditionID)"_s, u"$(TokenPolicyID)"_s})
        EXPECT_EQ(m.count(absent), 0u) << absent.toStdString();
    const QDate d = QDate::currentDate();
    EXPECT_EQ(m[u"$(PRINT_DATA_DMR)"_s], d.toString(u"dd.MM.yyyy"_s));
    // Eight characters fit a time such as 09:05:07. The value itself is not compared because the
    // clock moves on between the two readings.
    EXPECT_EQ(m[u"$(PRINT_TIME_HMS)"_s].size(), 8);

    // Registered documents and editions give their ids.
    CSmartTag more;
    // The three documents need their flag as well as an id, while the two editions are given an id
    // alone.
    p.documentationRegistered = p.labelRegistered = p.envelopeRegistered = 1;
    p.documentationId = 21;
    p.labelId = 22;
    p.envelopeId = 23;
    p.chipEditionId = 24;
    p.mifareEditionId = 25;
    // A fresh tag set is filled, so nothing left from the first pass can satisfy the checks. For
    // the same reason $(TokenID) now gives 11.
    p.AddTokenTags(more);
    m = Tags(more);
    EXPECT_EQ(m[u"$(DocID)"_s], u"21"_s);
    EXPECT_EQ(m[u"$(LabelID)"_s], u"22"_s);
    EXPECT_EQ(m[u"$(PinID)"_s], u"23"_s);
    EXPECT_EQ(m[u"$(ChipEditionID)"_s], u"24"_s);
    EXPECT_EQ(m[u"$(MifareEditionID)"_s], u"25"_s);
    EXPECT_EQ(m[u"$(TokenID)"_s], u"11"_s);
}

TEST(RunContext, HeaderNamesTheRunKind)
{
    // Kind 2 is checked by a part of its line, the others by the whole text.
    const std::pair<int, QString> kinds[] = {
        {1, u"Rodzaj operacji: lokalna personalizacja tokenu"_s},
        {2, u"na podstawie pliku wsadu"_s},
        {7, u"Rodzaj operacji: wniosek o certyfikat X.509 (PKCS#10)"_s},
        {12, u"Rodzaj operacji: wniosek o certyfikat CVC (klucz publiczny)"_s},
        {14, u"Rodzaj operacji: masowe inicjowanie tokenów na podstawie pliku wsadu"_s},
    };
    for (const auto& [kind, text] : kinds) {
        // A new report and context for each kind keep the counts of 1 meaningful.
        perstest::Report report;
        CTokenPersParams p;
        p.SetReport(&report);
        p.SetRunKind(kind);
        p.WriteRunHeader();
        EXPECT_EQ(report.Count(text), 1) << kind << report.All().toStdString();
        EXPECT_EQ(report.Count(u"Rodzaj operacji"_s), 1);
        EXPECT_EQ(report.Count(u"Data: "_s), 1);
        // Counted by the start of the line, so that the same letters inside another line do not
        // add to it.
        EXPECT_EQ(std::count_if(report.lines.begin(), report.lines.end(),
                                [](const perstest::Line& l) { return l.text.startsWith(u"OS: "_s); }),
                  1);
        EXPECT_EQ(report.Count(u"Serwer: 5.0.0"_s), 0) << "no made-up server version";
    }
    perstest::Report report;
    CTokenPersParams p;
    p.SetReport(&report);
    p.SetRunKind(1);
    // The run kind is still 1, but this flag takes precedence: the line names the additional
    // objects and the text for local personalisation is gone.
    p.objectsOnly = 1;
    p.WriteRunHeader();
    EXPECT_EQ(report.Count(u"personalizacja dodatkowych obiektów na tokenie"_s), 1);
    EXPECT_EQ(report.Count(u"lokalna personalizacja"_s), 0);
    report.lines.clear();
    // Kind 0 writes no line about the kind, even with objectsOnly still set from above.
    p.SetRunKind(0);
    p.WriteRunHeader();
    EXPECT_EQ(report.Count(u"Rodzaj operacji"_s), 0);
}

TEST(RunContext, PrinterLines)
{
    perstest::Report report;
    CTokenPersParams p;
    p.SetReport(&report);
    p.manualFeeding = 0;
    // A printer without a device answers nothing, so its lines show what is written when the
    // values are empty.
    card_devices::CFargo fargo(nullptr);
    p.printerKind = kPrinterFargo;
    p.fargo = &fargo;
    p.ReadPrinterInfo();
    ASSERT_EQ(report.lines.size(), 7u) << report.All().toStdString();
    EXPECT_EQ(report.lines[0].text, u"Automatyczne podawanie tokenów"_s);
    // The label is written even when the value is empty, so the number of lines does not depend on
    // what the printer answers.
    EXPECT_EQ(report.lines[1].text, u"Model drukarki: "_s);
    EXPECT_EQ(report.lines[6].text, u"Ilość kart wydrukowanych: "_s);

    report.lines.clear();
    card_devices::CMatica matica;
    // printerKind decides which printer is meant; the Fargo pointer is still set from the first
    // half and must add no lines.
    p.printerKind = kPrinterMatica;
    p.matica = &matica;
    p.manualFeeding = 1;
    p.ReadPrinterInfo();
    // The feeding line is the whole output here, with no printer details after it.
    ASSERT_EQ(report.lines.size(), 1u);
    EXPECT_EQ(report.lines[0].text, u"Ręczne podawanie tokenów"_s);
}

TEST(RunContext, StepsThatNeedNoServer)
{
    perstest::Report report;
    perstest::Prompts prompts;
    CTokenPersParams p;
    p.SetReport(&report);
    p.SetPrompts(&prompts);
    p.manualFeeding = 1;

    // Records without an id change nothing.
    EXPECT_TRUE(p.SetTokenStatus(73));
    EXPECT_TRUE(p.SetTokenUniqueStatus(73));
    EXPECT_TRUE(p.SetTokenMifareStatus(73));
    EXPECT_TRUE(report.lines.empty());

    // With manual feeding closing ends nothing; rejecting ends the run.
    p.ClosePrinter();
    EXPECT_EQ(report.finished, 0);
    p.RejectCardAndClose();
    EXPECT_EQ(report.finished, 1);
    // With manual feeding there is no card for a printer to move, so both calls succeed and the
    // operator is not asked.
    EXPECT_TRUE(p.RejectCardWithRetry(true));
    EXPECT_TRUE(p.EjectCard());
    EXPECT_EQ(prompts.interventionAsks, 0);

    EXPECT_FALSE(p.CheckAbort());
    p.RequestAbort();
    // CheckAbort uses up the request: it returns true, writes the message once and clears the
    // flag, as the next check shows. A caller has to act on this result, since the flag will not
    // tell it again.
    EXPECT_TRUE(p.CheckAbort());
    EXPECT_FALSE(p.AbortRequested());
    EXPECT_EQ(report.Count(2, u"Przerwanie procesu przez operatora"_s), 1);

    // A Fargo printer moves no card when not all kinds are asked for.
    card_devices::CFargo fargo(nullptr);
    // Automatic feeding is needed to get past the manual case above, which would return before
    // looking at the printer kind.
    p.manualFeeding = 0;
    p.printerKind = kPrinterFargo;
    p.fargo = &fargo;
    // The same printer fails and asks the operator when called with true, as the next test shows.
    // With false it is not tried at all.
    EXPECT_TRUE(p.RejectCardWithRetry(false));
    EXPECT_EQ(prompts.interventionAsks, 0);

    // Without a subscriber no document is registered.
    report.lines.clear();
    // 1 means success although nothing was registered, so a run without a subscriber goes on. The
    // flag below stays 0, which keeps the envelope's id out of the placeholders.
    EXPECT_EQ(p.CreateDocRecord(1, 1, "koperta"), 1);
    EXPECT_EQ(p.envelopeRegistered, 0);
    EXPECT_EQ(p.CreateEmailRecord(1, {}), 1);

    // A missing model or policy ends the run.
    report.finished = 0;
    EXPECT_FALSE(p.CheckModelAndPolicy());
    EXPECT_EQ(report.Count(1, u"Błąd pobrania modelu tokenu z bazy"_s), 1);
    EXPECT_GE(report.finished, 1);

    // A run without errors goes on.
    p.runStatus = kStatusPersonalized;
    // The status is the plain personalised one, so the check lets the run continue.
    EXPECT_TRUE(p.CheckRunErrors(u"błąd"_s));
}

// A printer that cannot move the card asks the operator; abort stops the run.
TEST(RunContext, FailingRejectAsksTheOperator)
{
    perstest::Report report;
    perstest::Prompts prompts;
    CTokenPersParams p;
    p.SetReport(&report);
    p.SetPrompts(&prompts);
    p.manualFeeding = 0;
    // Without a device each attempt to move the card fails, which is what leads to the questions
    // below.
    card_devices::CFargo fargo(nullptr);
    p.printerKind = kPrinterFargo;
    p.fargo = &fargo;
    // Answers are taken in order: the first attempt fails and is retried, the second fails and is
    // passed over. That makes two questions and two error lines, and the call returns true because
    // the operator chose to continue.
    prompts.interventions = {IPersPrompts::kRetry, IPersPrompts::kContinue};
    EXPECT_TRUE(p.RejectCardWithRetry(true));
    EXPECT_EQ(prompts.interventionAsks, 2);
    EXPECT_EQ(report.Count(1, u"Karta nie została wysunięta"_s), 2);
    EXPECT_FALSE(p.AbortRequested());

    prompts.interventions = {IPersPrompts::kAbort};
    // An abort makes the call return false and also leaves the request set, so later steps can see
    // it, and ends the run.
    EXPECT_FALSE(p.RejectCardWithRetry(true));
    EXPECT_TRUE(p.AbortRequested());
    EXPECT_GE(report.finished, 1);

    // A failed eject is reported and the run goes on.
    report.lines.clear();
    // Ejecting differs from rejecting: the failure is kept in lastPrinterResult and reported once,
    // without a question, and the call still returns true. The abort request left from above does
    // not change that.
    EXPECT_TRUE(p.EjectCard());
    EXPECT_NE(p.lastPrinterResult, 0);
    EXPECT_EQ(report.Count(1, u"Karta nie została wysunięta"_s), 1);
}
