// The quantity report's parameters, read without a server.
#include "shell/DlgReportIUO.h"

#include "core/ResString.h"
#include "gui/Controls.h"
#include "gui_test/Script.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace shell;

namespace {

// Finds a control by its numeric id and the widget type the caller expects, so the tests below
// never need the dialog's own members.
template <class T>
T* C(QDialog& d, int id)
{
    return gui::ctrl<T>(&d, id);
}

}  // namespace

// Each case leaves one choice unmade, presses OK and expects one message, an open dialog and the
// focus on the control to be filled in. The document is null, so picking a "chosen one" radio
// button leaves its combo with nothing selected.
TEST(DlgReportIUO, RefusesMissingChoicesWithTheFocusOnThem)
{
    const struct {
        const char* what;
        std::function<void(QDialog&)> set;
        uint32_t message;
        int focus;
    } cases[] = {
        {"no report",
         [](QDialog& d) {
             // With all three report switches off there is nothing to produce; the focus then goes
             // to the first of them, 29010.
             for (int id : {29010, 29014, 29016})
                 C<QCheckBox>(d, id)->setChecked(false);
         },
         IDS_REPORT_NO_SCOPE, 29010},
        {"no CA", [](QDialog& d) { C<QRadioButton>(d, 22777)->setChecked(true); }, IDS_REPORT_NO_CA, 21163},
        {"no certificate policy", [](QDialog& d) { C<QRadioButton>(d, 22779)->setChecked(true); },
         IDS_REPORT_NO_CERT_POLICY, 21164},
        {"no CRL policy", [](QDialog& d) { C<QRadioButton>(d, 22781)->setChecked(true); }, IDS_REPORT_NO_CRL_POLICY,
         21165},
        {"no token policy", [](QDialog& d) { C<QRadioButton>(d, 22783)->setChecked(true); },
         IDS_REPORT_NO_TOKEN_POLICY, 21166},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gui_test::Script script;
        // Queued before the click because the box opens while mouseClick is still running.
        script.MessageBox(IDOK, GetResString(c.message), MB_OK | MB_ICONERROR);
        CDlgReportIUO dlg(nullptr);
        dlg.show();
        c.set(dlg);
        QTest::mouseClick(C<QPushButton>(dlg, IDOK), Qt::LeftButton);
        script.CheckDone();
        EXPECT_TRUE(dlg.isVisible());
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(dlg.focusWidget(), nullptr);
        EXPECT_EQ(dlg.focusWidget()->property("ctrlId").toInt(), c.focus);
    }
}

TEST(DlgReportIUO, FullDaysCoverTheWholeDaysAndChoicesGiveTheirIds)
{
    gui_test::Script script;
    CDlgReportIUO dlg(nullptr);
    dlg.show();
    // Full days are on: the time pickers are off and do not count.
    EXPECT_FALSE(C<QTimeEdit>(dlg, 22674)->isEnabled());
    // The same day at both ends is the shortest full-day period: 9 April 00:00:00 to 9 April
    // 23:59:59.
    C<QDateEdit>(dlg, 22673)->setDate(QDate(2026, 4, 9));
    C<QDateEdit>(dlg, 22675)->setDate(QDate(2026, 4, 9));
    // Setting a value works on a disabled picker too, so 13:14:15 would show up in the start if
    // the dialog read it.
    C<QTimeEdit>(dlg, 22674)->setTime(QTime(13, 14, 15));
    // The entry's data, 7, has to come back as caId, not its index 0.
    C<QComboBox>(dlg, 21163)->addItem("Demo CA", 7);
    C<QRadioButton>(dlg, 22777)->setChecked(true);
    C<QComboBox>(dlg, 21163)->setCurrentIndex(0);
    C<QComboBox>(dlg, 21166)->addItem("Legitymacja", 3);
    C<QRadioButton>(dlg, 22783)->setChecked(true);
    C<QComboBox>(dlg, 21166)->setCurrentIndex(0);
    C<QCheckBox>(dlg, 29014)->setChecked(false);
    // The certificate report's switch takes its dependants along.
    EXPECT_TRUE(C<QCheckBox>(dlg, 21053)->isEnabled());
    // Switched off and on again, so that certs still ends up true while crls, switched off above
    // and left so, ends up false.
    C<QCheckBox>(dlg, 29010)->setChecked(false);
    EXPECT_FALSE(C<QCheckBox>(dlg, 21053)->isEnabled());
    EXPECT_FALSE(C<QRadioButton>(dlg, 22779)->isEnabled());
    C<QCheckBox>(dlg, 29010)->setChecked(true);
    QTest::mouseClick(C<QPushButton>(dlg, IDOK), Qt::LeftButton);
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const QuantityReportParams& p = dlg.Params();
    EXPECT_EQ(p.start, QDateTime(QDate(2026, 4, 9), QTime(0, 0, 0)));
    EXPECT_EQ(p.end, QDateTime(QDate(2026, 4, 9), QTime(23, 59, 59)));
    EXPECT_EQ(p.caId, 7);
    EXPECT_EQ(p.tokenPolicyId, 3);
    // The certificate policy radio button 22779 was not chosen, so the id stays 0.
    EXPECT_EQ(p.certPolicyId, 0);
    EXPECT_TRUE(p.certs);
    EXPECT_FALSE(p.crls);
    EXPECT_TRUE(p.tokens);
}
