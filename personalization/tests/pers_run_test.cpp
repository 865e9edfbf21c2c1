// The card's run window against the demo server: a run that cannot start
// ends with its message, an aborted run leaves the card's records "with
// errors", and the window looks right in both languages.
#include "PersCoreKit.h"
#include "RunTestKit.h"
#include "SessionFixture.h"

#include "personalization/DlgPersInfoToken.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/ResString.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "remote/BrixFunctions.h"
#include "vocabulary/IdReqInterface.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace personalization;
using issuance_test::WaitFor;

namespace {

class PersRun : public sessiontest::OpenSessionTest {
protected:
    // What the driver fills before it runs the window.
    static void Fill(CPersInfoTokenParams& p, int chipTokenId)
    {
        p.subscriberText = u"Jan Kowalski"_s;
        p.parentNodeText = u"Oddział"_s;
        p.chipTokenId = chipTokenId;
        p.cardSerial = u"CSN-RUN"_s;
        p.policyName = u"Karta pracownicza"_s;
    }
    static bool Enabled(QWidget& w, int id)
    {
        QPushButton* b = gui::ctrl<QPushButton>(&w, id);
        return b && b->isEnabled();
    }
};

} // namespace

// Without a token model the run says so, ends, and only its report and Close remain.
TEST_F(PersRun, WithoutAModelTheRunEndsWithItsMessage)
{
    int32_t code = -1;
    QString text;
    CDlgPersInfoToken dlg(doc.get(), 0, &code, &text, nullptr);
    Fill(dlg.Context(), 0);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    const QStringList lines = dlg.ReportTexts();
    EXPECT_TRUE(lines.contains(u"Subskrybent: Jan Kowalski"_s)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"Błąd pobrania modelu tokenu z bazy"_s)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(Enabled(dlg, IDOK));
    EXPECT_FALSE(Enabled(dlg, IDCANCEL));
    for (int id : {25307, 25301, 25302})
        EXPECT_FALSE(Enabled(dlg, id));
    EXPECT_EQ(gui::ctrl<QLabel>(&dlg, kCardSerialLabelId)->text(), u"CSN-RUN"_s);
    // A run that never started writes no outcome.
    EXPECT_EQ(code, -1);
}

// An abort seen at the first test stops the run and puts the card's chip
// record to "with errors": a stopped card is never counted as done.
TEST_F(PersRun, AnAbortedRunLeavesTheCardWithErrors)
{
    const int chip = perstest::NewChipToken(*doc, u"CSN-ABORT"_s);
    ASSERT_GT(chip, 0);
    CDlgPersInfoToken dlg(doc.get(), 1, nullptr, nullptr, nullptr);
    Fill(dlg.Context(), chip);
    dlg.Context().RequestAbort();
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    EXPECT_TRUE(dlg.ReportTexts().join(u'\n').contains(u"Przerwanie procesu przez operatora"_s));
    EXPECT_EQ(dlg.Params().result, issuance::kRunAborted);
    const auto sent = server->gw->LastInputs("ChangeTokenStatus");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Number(), chip);
    EXPECT_EQ(sent[1].Number(), kStatusPersonalizedWithErrors);
    EXPECT_EQ(dlg.Context().chipStatus, kStatusPersonalizedWithErrors);
}

TEST_F(PersRun, LooksRightInPolishAndEnglish)
{
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(language);
        CDlgPersInfoToken dlg(doc.get(), 1, nullptr, nullptr, nullptr);
        Fill(dlg.Context(), 0);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "pers_run_pl" : "pers_run_en");
    }
    gui::SetUiLanguage(kLangPolish);
}

// The edition a run records keeps its codes for the chip's next reprint or
// unlock, and its certificates.
TEST_F(PersRun, TheEditionOfARunKeepsItsCodes)
{
    const int chip = perstest::NewChipToken(*doc, u"CSN-EDITION"_s);
    ASSERT_GT(chip, 0);
    const BrixHandles h = doc->GetHandles();
    const QString pins = u"0\x1F" u"87654321\x1F" u"1234\x1E"_s;
    int edition = 0;
    ASSERT_EQ(brix_AddTokenEdition(h.connection, h.userContext, h.sessionContext, 0, chip, u"A1B2C3", u"5\x1F" u"1\x1F" u"4\x1E",
                                   1, reinterpret_cast<const char16_t*>(pins.utf16()), 1, &edition),
              0);
    EXPECT_GT(edition, 0);
    CDynBuff codes, unlock;
    int32_t count = 0, last = 0;
    ASSERT_EQ(brix_GetLastTokenEditionPins(h.connection, h.userContext, h.sessionContext, chip,
                                           reinterpret_cast<char16_t**>(codes.GetDataRef()), &count, &last,
                                           reinterpret_cast<char16_t**>(unlock.GetDataRef())),
              0);
    EXPECT_EQ(last, edition);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ListTextView(codes).toString(), pins);
    EXPECT_EQ(ListTextView(unlock).toString(), u"A1B2C3"_s);
}

// A certificate that is not put on the card stops the run with errors: the
// card's chip record goes to "with errors" and the outcome says why.
TEST_F(PersRun, ACertificateNotOnTheCardStopsTheRunWithErrors)
{
    const int chip = perstest::NewChipToken(*doc, u"CSN-CERT"_s);
    ASSERT_GT(chip, 0);
    vocabulary::IdReqInterface builder;
    builder.m_iCertIndex = 1;
    builder.m_iSlot = 0;
    builder.m_strPolicyName = u"Osobisty"_s;
    std::vector<vocabulary::IdReqInterface*> builders{&builder};
    int32_t code = 0;
    QString text;
    CDlgPersInfoToken dlg(doc.get(), 1, &code, &text, nullptr);
    Fill(dlg.Context(), chip);
    dlg.Context().modelId = 1;
    dlg.Context().policyId = 1;
    dlg.Context().certEntries = &builders;
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    const QString report = dlg.ReportTexts().join(u'\n');
    EXPECT_TRUE(report.contains(
        u"Element: token (1), uchwyt profilu (H1), polityka wydawania certyfikatów (Osobisty) - nie został osadzony na tokenie"_s))
        << report.toStdString();
    EXPECT_TRUE(report.contains(u"Wystąpiły błędy personalizacji tokenu, operacja przerwana"_s));
    EXPECT_FALSE(report.contains(u"Operacja zakończona sukcesem"_s));
    EXPECT_EQ(code, issuance::kRunAborted);
    EXPECT_EQ(text, u"Operaja przerwana z powodu błędów"_s);
    EXPECT_EQ(dlg.Context().chipStatus, kStatusPersonalizedWithErrors);
    EXPECT_TRUE(server->gw->LastInputs("AddTokenEdition").empty());
}
