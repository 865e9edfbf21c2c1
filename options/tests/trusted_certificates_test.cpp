/*
 * Checks how a certificate list is kept under two registry roots, the machine's and the user's,
 * and edited on an options page. Load joins the two, with machine entries first and marked as
 * such; Commit writes the user's entries back under the user root and puts the names and paths of
 * the whole list into the given options. The tests fill the registry by hand, change the list
 * directly or through the page, and then read the registry again, so order, numbering and the
 * machine mark are checked on what was stored.
 */
#include "options/OptCerts.h"
#include "options/TrustedCertificates.h"

#include "../../session/tests/RegistryFixture.h"

#include "core/Registry.h"
#include "core/RovOption.h"
#include "gui/SortedListCtrl.h"
#include "gui_test/Script.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using namespace options;

namespace {

std::unique_ptr<CRegistry> Certificates(bool machine)
{
    auto reg = std::make_unique<CRegistry>();
    reg->SetRoot(machine ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER);
    reg->SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options\\Certificates"));
    return reg;
}

// Entries are stored as pairs of values, Name0 with Path0 and so on without gaps. A failed
// assertion ends only this helper, not the test that called it.
void Write(bool machine, const std::vector<std::pair<const char*, const char*>>& pairs)
{
    auto reg = Certificates(machine);
    for (size_t i = 0; i < pairs.size(); ++i) {
        ASSERT_TRUE(reg->WriteString(u"", QStringLiteral("Name%1").arg(i), QString::fromUtf8(pairs[i].first)));
        ASSERT_TRUE(reg->WriteString(u"", QStringLiteral("Path%1").arg(i), QString::fromUtf8(pairs[i].second)));
    }
}

TrustedCertificate User(const char* name, const char* path)
{
    return {QString::fromUtf8(name), QString::fromUtf8(path), false};
}

} // namespace

using TrustedCertificatesTest = RegistryTest;

TEST_F(TrustedCertificatesTest, MachineEntriesStayUnderTheMachineRoot)
{
    Write(true, {{"Root CA", "/etc/ca/root.pem"}, {"Sub CA", "/etc/ca/sub.pem"}});
    Write(false, {{"Mine", "/home/op/mine.pem"}});

    std::vector<TrustedCertificate> list = CTrustedCertificates::Load();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].machine);
    EXPECT_TRUE(list[1].machine);
    EXPECT_EQ(list[2], User("Mine", "/home/op/mine.pem"));

    // The user adds one; committing twice must not copy or repeat anything.
    list.push_back(User("Ośrodek", "/home/op/ośrodek.pem"));
    CRovOption options;
    // The second round commits the same list over what the first one stored. Had a commit copied
    // the machine entries under the user root, Load would give them twice and Name1 there would
    // not be Ośrodek.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(CTrustedCertificates::Commit(list, options));
        EXPECT_EQ(CTrustedCertificates::Load(), list) << round;
    }
    EXPECT_EQ(options.GetCertificateNames(),
              QStringList({"Root CA", "Sub CA", "Mine", QString::fromUtf8("Ośrodek")}));
    const auto user = Certificates(false);
    EXPECT_EQ(user->ReadString(u"", u"Name1"), QString::fromUtf8("Ośrodek"));
    EXPECT_EQ(user->ReadString(u"", u"Name2"), QString());
    EXPECT_EQ(Certificates(true)->ReadString(u"", u"Name1"), QStringLiteral("Sub CA"));
}

TEST_F(TrustedCertificatesTest, RemovedEntriesLeaveNoStaleValues)
{
    Write(false, {{"a", "/a"}, {"b", "/b"}, {"c", "/c"}, {"d", "/d"}});
    std::vector<TrustedCertificate> list = CTrustedCertificates::Load();
    // Removing b moves c to number 1 and d to number 2. The old number 3 has to be cleared, or /d
    // would remain in Path3 with no entry that owns it.
    list.erase(list.begin() + 1);
    CRovOption options;
    ASSERT_TRUE(CTrustedCertificates::Commit(list, options));
    EXPECT_EQ(CTrustedCertificates::Load(), list);
    EXPECT_EQ(Certificates(false)->ReadString(u"", u"Path3"), QString());

    ASSERT_TRUE(CTrustedCertificates::Commit({}, options));
    EXPECT_TRUE(CTrustedCertificates::Load().empty());
    EXPECT_TRUE(options.GetCertificatePaths().isEmpty());
}

TEST_F(TrustedCertificatesTest, FailedWriteLeavesTheOptionsAsTheyWere)
{
    CRovOption options;
    options.SetCertificates({QStringLiteral("old")}, {QStringLiteral("/old")});
    // The root is broken only after the options have their old value, so the failing write is what
    // is tested: Commit must return false and must not have put the new list into the options.
    BreakUserRoot();
    EXPECT_FALSE(CTrustedCertificates::Commit({User("new", "/new")}, options));
    EXPECT_EQ(options.GetCertificateNames(), QStringList{QStringLiteral("old")});
}

namespace {

CRovOption LoadedCertOptions()
{
    CRovOption o;
    o.Load(true, {});
    o.Load(false, {});
    return o;
}

QPushButton* Button(QWidget& page, const char* name)
{
    auto* b = page.findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

void SelectCertRow(COptCerts& page, int row)
{
    // Selecting goes through the list's selection model; ClearAndSelect drops the earlier
    // selection, so one whole row is selected and the remove button's state depends on that row
    // alone.
    auto* list = page.findChild<CSortedListCtrl*>(QStringLiteral("certList"));
    list->selectionModel()->select(list->Model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

TEST_F(TrustedCertificatesTest, ThePageAddsUserEntriesAndLeavesTheMachineRootsEntriesThere)
{
    Write(true, {{"Root CA", "/etc/ca/root.pem"}});
    Write(false, {{"Mine", "/home/op/mine.pem"}});
    CRovOption options = LoadedCertOptions();
    COptCerts page(options);
    page.show();
    ASSERT_EQ(page.Rows().size(), 2u);
    EXPECT_TRUE(page.Rows()[0].machine);

    gui_test::Script script;
    // The prompt refuses an empty name, then an empty path.
    script.Dialog(QStringLiteral("CDlgInputCert"), [&](QDialog& d) {
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
        auto* path = d.findChild<QLineEdit*>(QStringLiteral("pathEdit"));
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("okButton"));
        // The answer is set before the click that needs it, since the message box is modal and the
        // click returns only after it closes.
        script.MessageBox(IDOK, QStringLiteral("Brak nazwy"));
        ok->click();
        name->setText(QStringLiteral("Nowy"));
        script.MessageBox(IDOK, QStringLiteral("Brak certyfikatu"));
        ok->click();
        path->setText(QStringLiteral("/home/op/nowy.pem"));
        ok->click();
        return int(QDialog::Rejected);  // the dialog closed itself with OK
    });
    Button(page, "addButton")->click();
    script.CheckDone();
    ASSERT_EQ(page.Rows().size(), 3u);

    // A machine row cannot be removed; of several selected rows the first goes.
    SelectCertRow(page, 0);
    EXPECT_FALSE(Button(page, "removeButton")->isEnabled());
    ASSERT_TRUE(page.Commit());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::vector<TrustedCertificate> stored = CTrustedCertificates::Load();
        ASSERT_EQ(stored.size(), 3u);
        EXPECT_EQ(stored[0], (TrustedCertificate{"Root CA", "/etc/ca/root.pem", true}));
        EXPECT_EQ(stored[2], User("Nowy", "/home/op/nowy.pem"));
        EXPECT_EQ(Certificates(false)->ReadString(u"", u"Name0"), QStringLiteral("Mine"));
        EXPECT_EQ(LoadedCertOptions().GetCertificateNames(), options.GetCertificateNames());
        // The sheet opened again over the options in force shows the same rows.
        COptCerts again(options);
        again.show();
        EXPECT_EQ(again.Rows(), stored);
        ASSERT_TRUE(again.Commit());
    }

    // Row 1 is Mine, the first user entry. With it gone Nowy takes over number 0 under the user
    // root, and two entries remain: the machine's and this one.
    SelectCertRow(page, 1);
    ASSERT_TRUE(Button(page, "removeButton")->isEnabled());
    Button(page, "removeButton")->click();
    ASSERT_TRUE(page.Commit());
    EXPECT_EQ(CTrustedCertificates::Load().size(), 2u);
    EXPECT_EQ(Certificates(false)->ReadString(u"", u"Name0"), QStringLiteral("Nowy"));
}

TEST_F(TrustedCertificatesTest, AnImportedListKeepsTheMachineEntriesMachineEntries)
{
    Write(true, {{"Root CA", "/etc/ca/root.pem"}});
    CRovOption options = LoadedCertOptions();
    COptCerts page(options);
    page.show();
    CRovOption imported;
    // Imported options hold names and paths but no machine mark, so the page has to match them
    // against the machine's entries. The one machine entry is used once: the first Root CA becomes
    // the machine's, the identical second one a user entry, as does x.
    imported.SetCertificates({"Root CA", "Root CA", "x"}, {"/etc/ca/root.pem", "/etc/ca/root.pem", "/x"});
    ASSERT_TRUE(page.LoadOptions(imported));
    const std::vector<TrustedCertificate> want{
        {"Root CA", "/etc/ca/root.pem", true}, User("Root CA", "/etc/ca/root.pem"), User("x", "/x")};
    EXPECT_EQ(page.Rows(), want);
    CRovOption out;
    ASSERT_TRUE(page.SaveOptions(out));
    EXPECT_EQ(out.GetCertificateNames(), imported.GetCertificateNames());
}
