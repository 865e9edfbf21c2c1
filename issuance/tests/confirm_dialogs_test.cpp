// The serial-number repair confirmation of a chip token against the demo
// server, and the choice of a PIN envelope template from the template folder.
#include "SessionFixture.h"
#include "ShotKit.h"

#include "issuance/ConfirmDialogs.h"

#include "core/ResString.h"
#include "core/RovOption.h"
#include "gui/Language.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace sessiontest;
using issuance::CDlgPinTemplate;
using issuance::CDlgRepairToken;

namespace {

constexpr int kDemoToken = 1; // CHIP-0001

void ClickId(QDialog& d, int id)
{
    QTest::mouseClick(gui::ctrl<QPushButton>(&d, id), Qt::LeftButton);
}

TEST_F(OpenSessionTest, TheRepairOfATokenNeedsAPrefixAndTheExactCode)
{
    struct Case {
        const char* name;
        const char* prefix;
        int code; // 0 empty, 1 as shown, 2 with a blank before it
        uint32_t message;
    };
    const Case cases[] = {
        {"no prefix", "", 1, IDS_REPAIR_NO_PREFIX},
        {"no code", "x", 0, IDS_REPAIR_CODE_MISSING},
        {"blank before the code", "x", 2, IDS_REPAIR_CODE_WRONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgRepairToken dlg(kDemoToken, doc.get(), nullptr);
        script.Dialog(QStringLiteral("CDlgRepairToken"), [&](QDialog& d) {
                gui::ctrl<QLineEdit>(&d, 29010)->setText(QString::fromUtf8(c.prefix));
                const QString code = dlg.GetCode();
                gui::ctrl<QLineEdit>(&d, 29428)->setText(c.code == 0 ? QString() : c.code == 1 ? code : " " + code);
                ClickId(d, IDOK);
                EXPECT_TRUE(d.isVisible());
                return QDialog::Rejected;
            })
            .MessageBox(IDOK, GetResString(c.message));
        EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
        EXPECT_TRUE(dlg.GetData().m_strNewSerial.isEmpty());
        script.CheckDone();
    }

    CDlgRepairToken dlg(kDemoToken, doc.get(), nullptr);
    script.Dialog(QStringLiteral("CDlgRepairToken"), [&](QDialog& d) {
        auto* prefix = gui::ctrl<QLineEdit>(&d, 29010);
        EXPECT_EQ(prefix->text(), QStringLiteral("x"));
        prefix->clear();
        QTest::keyClicks(prefix, QStringLiteral("abcd"));
        EXPECT_EQ(prefix->text(), QStringLiteral("abc"));
        EXPECT_EQ(gui::ctrl<QLabel>(&d, 29429)->text(), QStringLiteral("CHIP-0001"));
        EXPECT_EQ(dlg.GetCode().size(), 8);
        gui::ctrl<QLineEdit>(&d, 29428)->setText(dlg.GetCode());
        ClickId(d, IDOK);
        return QDialog::Rejected;
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetData().m_strSerial, QStringLiteral("CHIP-0001"));
    EXPECT_EQ(dlg.GetData().m_strNewSerial, QStringLiteral("abcCHIP-0001"));
    script.CheckDone();
}

TEST_F(OpenSessionTest, ATokenThatCannotBeReadEndsTheRepairWithAMessage)
{
    CDlgRepairToken dlg(999999, doc.get(), nullptr);
    script.Dialog(QStringLiteral("CDlgRepairToken"), nullptr).MessageBox(IDOK, GetResString(IDS_REPAIR_NO_TOKEN_INFO));
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    script.CheckDone();
}

class PinTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = std::make_shared<CRovOption>(SessionOptions());
        folder = QString::fromStdString(scratch("pin"));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
        for (const char* name : {"a.rtf", "b.rtf"}) {
            QFile f(folder + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override { SetSessionOptions(previous); }
    void UseFolder(const QString& path)
    {
        auto options = std::make_shared<CRovOption>(*previous);
        options->SetTemplatesPin(path);
        SetSessionOptions(options);
    }

    testpki::Scratch scratch;
    gui_test::Script script;
    std::shared_ptr<const CRovOption> previous;
    QString folder;
};

TEST_F(PinTemplates, TheFilesOfTheFolderAreOfferedAndOneMustBeChosen)
{
    UseFolder(folder);
    CDlgPinTemplate dlg(nullptr);
    script.Dialog(QStringLiteral("CDlgPinTemplate"), [&](QDialog& d) {
            auto* combo = gui::ctrl<QComboBox>(&d, 22964);
            QStringList names;
            for (int i = 0; i < combo->count(); ++i)
                names << combo->itemText(i);
            names.sort();
            EXPECT_EQ(names, (QStringList{QStringLiteral("a.rtf"), QStringLiteral("b.rtf")}));
            EXPECT_EQ(combo->currentIndex(), -1);
            ClickId(d, IDOK);
            EXPECT_TRUE(d.isVisible());
            combo->setCurrentIndex(combo->findText(QStringLiteral("b.rtf")));
            ClickId(d, IDOK);
            return QDialog::Rejected;
        })
        .MessageBox(IDOK, GetResString(IDS_PIN_TEMPLATE_NOT_CHOSEN));
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetTemplateName(), QStringLiteral("b.rtf"));
    script.CheckDone();
}

TEST_F(PinTemplates, WithoutAFolderTheListIsEmptyAndCancelLeavesNoAnswer)
{
    for (const QString& path : {QString(), folder + QStringLiteral("/missing")}) {
        UseFolder(path);
        CDlgPinTemplate dlg(nullptr);
        script.Dialog(QStringLiteral("CDlgPinTemplate"), [&](QDialog& d) {
            EXPECT_EQ(gui::ctrl<QComboBox>(&d, 22964)->count(), 0);
            ClickId(d, IDCANCEL);
            return QDialog::Rejected;
        });
        EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
        EXPECT_TRUE(dlg.GetTemplateName().isEmpty());
        script.CheckDone();
    }
}

// Both windows in Polish and English, for a person to look at.
TEST_F(OpenSessionTest, ConfirmDialogShotsInBothLanguages)
{
    for (const auto& [lang, suffix] : {std::pair{kLangPolish, "pl"}, std::pair{kLangEnglish, "en"}}) {
        ASSERT_TRUE(gui::SetUiLanguage(lang));
        const std::string s = suffix;
        {
            CDlgRepairToken dlg(kDemoToken, doc.get(), nullptr);
            dlg.show();
            Shot(dlg, ("repair_token_" + s).c_str());
        }
        {
            CDlgPinTemplate dlg(nullptr);
            dlg.show();
            Shot(dlg, ("pin_template_" + s).c_str());
        }
    }
    gui::SetUiLanguage(kLangPolish);
}

} // namespace
