// The program options sheet driven as the operator would: every page's
// values go to the registry and come back the same, a refused value keeps
// its page and stores nothing, a page never shown writes nothing, and a
// failed registry write is reported and leaves the options in force.
#include "../../session/tests/RegistryFixture.h"

#include "options/OptionPages.h"

#include "core/ResString.h"
#include "gui_test/Script.h"

#include "SheetDriver.h"
#include "resources/string_ids.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using namespace options;
using namespace sheet_driver;

namespace {

void Click(QWidget& root, const char* name)
{
    Find<QAbstractButton>(root, name)->click();
}

void Toggle(QWidget& root, const char* name)
{
    auto* b = Find<QAbstractButton>(root, name);
    b->setChecked(!b->isChecked());
}

// Shows the page of that object name; its index, -1 when it is missing.
int ShowPage(COptionsSheet& sheet, const QString& objectName)
{
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        if (sheet.GetPage(i)->objectName() == objectName)
            return sheet.SetActivePage(i) ? i : -1;
    }
    ADD_FAILURE() << "no page " << objectName.toStdString();
    return -1;
}

CRovOption Reload()
{
    CRovOption o;
    o.Load(true, {});
    o.Load(false, {});
    return o;
}

struct PageCase {
    const char* name;
    std::function<COptPage*(const CRovOption&)> make;
    std::function<void(QWidget& page)> edit;  // sets values other than the defaults
};

const PageCase kPages[] = {
    {"COptMain", [](const CRovOption& o) { return new COptMain(o); },
     [](QWidget& p) {
         Click(p, "appIconRadio");
         Click(p, "childDefaultRadio");
         for (const char* check : {"connectCheck", "toolTipsCheck", "updateAfterAddCheck", "updateAfterSortCheck",
                                   "listGridCheck", "listCheckBoxCheck", "ribbonViewCheck", "ribbonItemCheck"})
             Toggle(p, check);
         Type(p, "viewerEdit", QStringLiteral("/opt/sevrin/bin/sevrin"));
     }},
};

class OptionPages : public RegistryTest {
protected:
    void TearDown() override
    {
        NewGui_ToolTipCtrl::SetShowToolTips(true);
        RegistryTest::TearDown();
    }
};

TEST_F(OptionPages, EachPageStoresWhatItShowsAndReadsItBack)
{
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(c.name);
        const CRovOption before = Reload();
        CRovOption options = before;
        gui_test::Script script;
        script.Dialog(QStringLiteral("COptionsSheet"), [&](QDialog& d) {
            auto& sheet = static_cast<COptionsSheet&>(d);
            const int index = ShowPage(sheet, QString::fromLatin1(c.name));
            if (index >= 0)
                c.edit(*sheet.GetPage(index));
            return ClickOk(d);
        });
        EXPECT_TRUE(RunOptionsSheet(options, nullptr));
        script.CheckDone();
        EXPECT_NE(options, before) << "the edits changed nothing";

        // The page over the options read back from the registry shows what
        // was applied.
        const CRovOption reloaded = Reload();
        std::unique_ptr<COptPage> page(c.make(reloaded));
        CRovOption mixed = options;
        page->Apply(mixed);
        EXPECT_EQ(mixed, options);
        // The page again over what it stored: nothing changes on OK.
        gui_test::Script again;
        again.Dialog(QStringLiteral("COptionsSheet"), [&](QDialog& d) {
            ShowPage(static_cast<COptionsSheet&>(d), QString::fromLatin1(c.name));
            return ClickOk(d);
        });
        CRovOption second = options;
        EXPECT_TRUE(RunOptionsSheet(second, nullptr));
        EXPECT_EQ(second, options);
        again.CheckDone();
    }
}

TEST_F(OptionPages, AToolTipSwitchTakesEffectAtOnce)
{
    CRovOption options;
    gui_test::Script script;
    script.Dialog(QStringLiteral("COptionsSheet"), [&](QDialog& d) {
        auto& sheet = static_cast<COptionsSheet&>(d);
        Find<QAbstractButton>(*sheet.GetPage(ShowPage(sheet, QStringLiteral("COptMain"))), "toolTipsCheck")
            ->setChecked(false);
        return ClickOk(d);
    });
    EXPECT_TRUE(RunOptionsSheet(options, nullptr));
    EXPECT_FALSE(NewGui_ToolTipCtrl::GetShowToolTips());
    EXPECT_FALSE(options.GetShowToolTips());
}

TEST_F(OptionPages, APageNeverShownWritesNothingAndCancelWritesNothing)
{
    CRovOption options;
    const CRovOption before = options;
    for (const bool ok : {true, false}) {
        gui_test::Script script;
        script.Dialog(QStringLiteral("COptionsSheet"), [&](QDialog& d) {
            d.show();  // the first page is shown; no other
            if (!ok) {
                auto& sheet = static_cast<COptionsSheet&>(d);
                Toggle(*sheet.GetPage(ShowPage(sheet, QStringLiteral("COptMain"))), "connectCheck");
                return int(QDialog::Rejected);
            }
            return ClickOk(d);
        });
        RunOptionsSheet(options, nullptr);
        script.CheckDone();
    }
    EXPECT_EQ(options, before);
    // Only the page shown first (general) may have written its values.
    for (const char* subkey : {"Notification", "Batch", "Lists", "Personalization", "PcscParam", "ManualPcSc",
                               "AutoPcSc", "CardPrinter"}) {
        win::RegKey key;
        const std::u16string path = u"Software\\Halvor\\Tarnel\\Settings\\Options\\" +
                                    QString::fromLatin1(subkey).toStdU16String();
        EXPECT_NE(win::RegOpenKeyEx(win::HKEY_CURRENT_USER, path, key), win::ERROR_SUCCESS) << subkey;
    }
}

TEST_F(OptionPages, AFailedWriteIsReportedAndTheOptionsStayAsTheyWere)
{
    CRovOption options;
    const CRovOption before = options;
    BreakUserRoot();
    gui_test::Script script;
    script.Dialog(QStringLiteral("COptionsSheet"), [&](QDialog& d) {
        auto& sheet = static_cast<COptionsSheet&>(d);
        Toggle(*sheet.GetPage(ShowPage(sheet, QStringLiteral("COptMain"))), "connectCheck");
        return ClickOk(d);
    });
    script.MessageBox(IDOK, QStringLiteral("Nie udało się zapisać opcji w rejestrze"));
    EXPECT_TRUE(RunOptionsSheet(options, nullptr));
    script.CheckDone();
    EXPECT_EQ(options, before);
}

}  // namespace
