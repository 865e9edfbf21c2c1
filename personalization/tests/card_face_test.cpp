// The card face on the simulated Evolis printer: the reverse of a layout
// reaches the printer as the ribbon converter makes it; a refused print
// rejects the card and leaves the run with errors.
#include "PersCoreKit.h"

#include "personalization/CardFace.h"
#include "personalization/TokenPersParams.h"

#include "card_devices/EvolisMem.h"
#include "core/RovOption.h"
#include "core/StrReplacer.h"

#include <evolis_sim/evolis_sim.h>

#include <dlfcn.h>

#include <string>

#include "tarnel_paths.h"

using namespace Qt::StringLiterals;
using namespace personalization;

namespace {

// One text field whose $(Name) is filled from the tags. SetUp renders it and the first test
// converts it again, so both results come from the same source.
const QByteArray kLayout =
    "<ulv:tokenLayout><header><name>rewers</name><resolution>300</resolution><width>1016</width>"
    "<height>648</height></header><text id=\"n\" x=\"40\" y=\"40\" width=\"600\" height=\"60\" "
    "fontName=\"DejaVu Sans\" fontSize=\"14\" fontStyle=\"bold\" color=\"#000000\" align=\"left\">$(Name)"
    "</text></ulv:tokenLayout>";

class CardFace : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, hence its check of sim.
    // The printer loads the same path as sim, so that the simulator functions looked up here can
    // tell what the printer did.
    void SetUp() override
    {
        ASSERT_TRUE(sim) << dlerror();
        reset = reinterpret_cast<decltype(&EvolisSimReset)>(dlsym(sim, "EvolisSimReset"));
        set = reinterpret_cast<decltype(&EvolisSimSet)>(dlsym(sim, "EvolisSimSet"));
        transcript = reinterpret_cast<decltype(&EvolisSimTranscript)>(dlsym(sim, "EvolisSimTranscript"));
        count = reinterpret_cast<decltype(&EvolisSimCount)>(dlsym(sim, "EvolisSimCount"));
        ASSERT_TRUE(reset && set && transcript && count);
        // Comes before the printer is opened, so that nothing left by an earlier test in the
        // process enters the counts.
        reset();
        ASSERT_TRUE(printer.Load(QStringLiteral(EVOLIS_SIM_PATH)));
        ASSERT_EQ(printer.Open("Evolis"), 0);
        ASSERT_EQ(printer.FeedToContactStation(), 0);
        p.SetReport(&report);
        p.manualFeeding = 0;
        // Starts as personalized without errors, so a test can tell whether PrintCardFace kept or
        // lowered the status.
        p.runStatus = kStatusPersonalized;
        p.printerKind = kPrinterEvolis;
        p.evolis = &printer;
        tags.Add(u"$(Name)"_s, u"Jan Kowalski"_s);
        // The tag must be added before this call, which puts the name into the text. The obverse
        // layout is empty, so only the reverse gets rendered although the options below ask for
        // both sides.
        ASSERT_EQ(RenderCardFaces(QByteArray(), kLayout, &tags, faces), 0);
        options.SetCardPrint(true);
        options.SetCardPrintRewers(true);
        options.SetCardPrintAwers(true);
    }
    void TearDown() override
    {
        // The printer is closed while the library is still held; after dlclose the function
        // pointers taken from sim must not be called.
        printer.Close();
        if (sim)
            dlclose(sim);
    }

    void* sim = dlopen(EVOLIS_SIM_PATH, RTLD_NOW);
    decltype(&EvolisSimReset) reset = nullptr;
    decltype(&EvolisSimSet) set = nullptr;
    decltype(&EvolisSimTranscript) transcript = nullptr;
    decltype(&EvolisSimCount) count = nullptr;
    card_devices::CEvolisMem printer;
    CTokenPersParams p;
    perstest::Report report;
    CStrReplacer tags;
    CardFaces faces;
    CRovOption options;
    const CardFaceModel model{true, true, true, u"Karta"_s, u"Legitymacja"_s};
};

} // namespace

TEST_F(CardFace, TheReverseIsPrintedAsTheRibbonConverterMakesIt)
{
    ASSERT_TRUE(faces.hasReverse);
    ASSERT_FALSE(faces.hasObverse);
    EXPECT_TRUE(PrintCardFace(p, model, faces, options));
    EXPECT_EQ(p.runStatus, kStatusPersonalized);

    // A second converter works from the layout and tags alone, so the comparison does not lean on
    // what RenderCardFaces stored.
    card_layout::CXmlConverter expected;
    ASSERT_EQ(expected.ConvertLayoutData(kLayout.constData(), long(kLayout.size()), {}, &tags, true, false), 0);
    ASSERT_EQ(expected.MakeRibbonData(false), 0);
    EXPECT_EQ(faces.reverse.GetRibbonBuffer(), expected.GetRibbonBuffer());
    const std::string sent = transcript();
    EXPECT_NE(sent.find("Sib\n"), std::string::npos) << sent;
    // The closing bracket makes the size exact: a buffer of size 500 looks for "<panels 500>",
    // which "<panels 5000>" does not match.
    EXPECT_NE(sent.find("<panels " + std::to_string(expected.GetRibbonBuffer().size()) + ">"), std::string::npos)
        << sent;
    EXPECT_EQ(count("printed"), 1);
    EXPECT_EQ(report.Count(3, u"Wydruk rewersu karty"_s), 1);
}

// The ribbon error is set after SetUp has opened the printer and fed the card, so those steps
// succeed and the print is what meets it.
TEST_F(CardFace, ARefusedPrintRejectsTheCard)
{
    set("ribbon", "error");
    EXPECT_FALSE(PrintCardFace(p, model, faces, options));
    EXPECT_EQ(p.runStatus, kStatusPersonalizedWithErrors);
    EXPECT_EQ(count("printed"), 0);
    EXPECT_EQ(count("rejected"), 1);
    // The error must be the last line reported, with nothing added after the rejection.
    EXPECT_EQ(report.lines.back().state, 1);
}

// A manual run prints no face and goes on: the printer is blocked.
TEST_F(CardFace, AManualRunPrintsNoFace)
{
    // Overrides the 0 from SetUp; faces and print options stay ready, so this flag alone stops the
    // print.
    p.manualFeeding = 1;
    EXPECT_TRUE(PrintCardFace(p, model, faces, options));
    EXPECT_EQ(report.Count(1, u"Graficzna personalizacja jest zablokowana w drukarce"_s), 1);
    EXPECT_EQ(count("printed"), 0);
}
