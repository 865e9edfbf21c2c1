// The revocation code of a certificate set and shown through its dialog
// against the demo server, which keeps it.
#include "CaseTestKit.h"

#include "session/DlgCode.h"

#include <QLabel>
#include <QLineEdit>

using namespace casetest;

TEST_F(CaseTest, ARevocationCodeIsSetAndShown)
{
    // The handler is queued before DoModal, which does not return until the dialog has closed.
    script.Dialog("CDlgCode", [](QDialog& d) {
        QTest::keyClicks(gui::ctrl<QLineEdit>(&d, 29529), "K0d-2026");
        Click(&d, 1);
        // Returning the dialog's own result makes the check of DoModal below depend on the click
        // having accepted it.
        return d.result();
    });
    {
        CDlgCode set(CDlgCode::Set, 1, doc.get(), nullptr);
        EXPECT_EQ(set.DoModal(), int(QDialog::Accepted));
    }
    script.CheckDone();
    EXPECT_EQ(Store().Load("CertRevokeCode", 1)["code"], "K0d-2026");

    QString shown;
    script.Dialog("CDlgCode", [&](QDialog& d) {
        shown = gui::ctrl<QLabel>(&d, 29499)->text();
        // Here the handler closes the dialog with a fixed result, because only the label's text,
        // copied out before closing, is checked.
        return int(QDialog::Accepted);
    });
    {
        CDlgCode show(CDlgCode::Show, 1, doc.get(), nullptr);
        show.DoModal();
    }
    script.CheckDone();
    EXPECT_EQ(shown, "K0d-2026");
    Shots("revocation_code", [&] { return std::make_unique<CDlgCode>(CDlgCode::Set, 1, doc.get(), nullptr); });
}
