// The external subscriber's view and the profile and key choice of the
// external-subscriber batch, against the demo server.
#include "SessionFixture.h"

#include "ShotKit.h"

#include "subscribers/DlgClientExtBatchSel.h"
#include "subscribers/DlgNewClientExternal.h"

#include "gui/PropertyGrid.h"
#include "gui/PropertyGridModel.h"
#include "remote/UlvClient.h"

#include <QComboBox>
#include <QLabel>

using namespace sessiontest;

// Checks two dialogs for external subscribers against the demo server. The view of a record is
// built once from a loaded subscriber, where a button opens the local form, and once from a record
// with just a profile id, where a notice replaces that button. The batch dialog must refuse OK
// until a profile and then a key are chosen. It also starts from choices kept in the registry, so
// its test deletes those values before and after.
TEST_F(OpenSessionTest, AnExternalSubscriberWithALocalCopyOpensIt)
{
    CUlvClient record(*doc, doc->GetVSpaceID(), doc->GetRaID(), 1);
    record.Load(1);
    // Everything below relies on subscriber 1 having been read, so a failed load ends the test
    // here.
    ASSERT_EQ(record.GetResult(), 0);
    record.Reload();
    CDlgNewClientExternal dlg(record, doc.get(), nullptr);
    dlg.show();
    Shot(dlg, "client_external");
    EXPECT_EQ(gui::ctrl<QLabel>(&dlg, 29674)->text(), QStringLiteral("Centrala"));
    EXPECT_EQ(gui::ctrl<QLabel>(&dlg, 29675)->text(), QStringLiteral("Pracownik"));
    EXPECT_TRUE(gui::ctrl<QLabel>(&dlg, 29672)->isHidden());
    ASSERT_EQ(dlg.Items().size(), 4u);
    dlg.Grid().SetFocusedItem(dlg.Items()[0]);
    // The signal is emitted by hand so that the description label is filled without real keyboard
    // focus. Item 0 gives its name and value on two lines, "Imię pracownika:" and "Jan".
    emit dlg.findChild<CPropertyGrid*>()->FocusChanged(dlg.Items()[0]);
    EXPECT_EQ(gui::ctrl<QLabel>(&dlg, 29671)->text(), QStringLiteral("Imię pracownika:\nJan"));
    script.Dialog(QStringLiteral("CDlgNewClient"), [](QDialog& d) {
        EXPECT_TRUE(d.windowTitle().contains(QStringLiteral("o ID:1"))) << d.windowTitle().toStdString();
        return QDialog::Accepted;
    });
    gui::ctrl<QPushButton>(&dlg, 29673)->click();
    script.CheckDone();
}

// The record is never loaded and gets a profile id alone. The two labels that named the unit and
// the group above have to behave accordingly: the first is empty, the notice is visible and the
// button to the local form is hidden.
TEST_F(OpenSessionTest, AnExternalSubscriberWithoutALocalCopySaysSo)
{
    CUlvClient record(*doc, doc->GetVSpaceID(), doc->GetRaID(), 1);
    record.SetProfileId(1);
    CDlgNewClientExternal dlg(record, doc.get(), nullptr);
    dlg.show();
    EXPECT_TRUE(gui::ctrl<QLabel>(&dlg, 29674)->text().isEmpty());
    EXPECT_TRUE(gui::ctrl<QLabel>(&dlg, 29672)->isVisible());
    EXPECT_TRUE(gui::ctrl<QPushButton>(&dlg, 29673)->isHidden());
}

TEST_F(OpenSessionTest, TheBatchNeedsAProfileAndAKey)
{
    {
        // Choices kept from an earlier run would preselect a profile, and the expected index of -1
        // with an empty key list would fail.
        CRegistry reg;
        reg.SetRoot(win::HKEY_CURRENT_USER);
        reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA"));
        reg.DeleteKey(u"CDlgClientExtBatchSel");
    }
    {
        CDlgClientExtBatchSel dlg(doc.get(), nullptr);
        dlg.show();
        auto* profiles = gui::ctrl<QComboBox>(&dlg, 29712);
        auto* keys = gui::ctrl<QComboBox>(&dlg, 22794);
        EXPECT_EQ(profiles->currentIndex(), -1);
        EXPECT_EQ(keys->count(), 0);
        script.MessageBox(IDOK, QStringLiteral("Brak wybranego profil subskrybenta"));
        gui::ctrl<QPushButton>(&dlg, 1)->click();
        script.CheckDone();
        profiles->setCurrentIndex(profiles->findData(1));
        // In Qt, setCurrentIndex does not emit activated, which stands for a choice by the user.
        // It is emitted by hand here, and the key list, empty until now, must then have entries.
        emit profiles->activated(profiles->currentIndex());
        ASSERT_GT(keys->count(), 0);
        // A chosen profile fills the keys but selects none, so the next OK is refused for the key.
        EXPECT_EQ(keys->currentIndex(), -1);
        script.MessageBox(IDOK, QStringLiteral("Brak wybranego klucz wyszukiwania"));
        gui::ctrl<QPushButton>(&dlg, 1)->click();
        script.CheckDone();
        keys->setCurrentIndex(keys->findText(QStringLiteral("PESEL")));
        Shot(dlg, "external_batch");
        gui::ctrl<QPushButton>(&dlg, 1)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.GetData().m_iCbxProfile, 1);
        // The accepted data holds both the position and the text of the key: PESEL is entry 0.
        EXPECT_EQ(dlg.GetData().m_iCbxKey, 0);
        EXPECT_EQ(dlg.GetData().m_strCbxKey, QStringLiteral("PESEL"));
    }
    // The stored key chooses the first key that begins with it, in any case.
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\CDlgClientExtBatchSel"));
    // The profile is stored along with the key, since the key list is empty without a profile. The
    // stored "naz" then selects "Nazwisko".
    reg.WriteDword(u"", u"m_iCbxProfile", 1);
    reg.WriteString(u"", u"m_strCbxKey", QStringLiteral("naz"));
    CDlgClientExtBatchSel dlg(doc.get(), nullptr);
    dlg.show();
    EXPECT_EQ(gui::ctrl<QComboBox>(&dlg, 22794)->currentText(), QStringLiteral("Nazwisko"));
    // Removes the values written above, so that a later dialog does not start from them.
    reg.DeleteKey(u"");
}
