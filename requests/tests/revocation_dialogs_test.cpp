// The revocation, renewal and CRL dialogs in the operator's session, on
// their own and through the commands that send what they gather.
#include "SessionFixture.h"
#include "CertStatus.h"
#include "DialogKit.h"
#include "../../lists/tests/ShownList.h"

#include "requests/Commands.h"
#include "requests/RevocationDialogs.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"
#include "shell/SessionCommands.h"
#include "testpki/process.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>


using namespace sessiontest;
using requests::CDlgReqCRL;
using requests::CDlgReqRenewCert;
using requests::CDlgReqRevCert;
using requests_test::Choose;
using requests_test::Ctrl;
using requests_test::Shots;

namespace {

// Fixture for the dialog tests. It runs in the open session it inherits and adds a look into the
// server's own store, so a test can tell a revocation that took effect from one that only showed
// its message. Expected message boxes and modal dialogs are queued in script before the action
// that raises them, and CheckDone follows that action.
class RevocationDialogs : public OpenSessionTest {
protected:
    // Takes the status from the server's database file and not through the session, so it shows
    // what the server has stored.
    int Status(int certId)
    {
        return StoredCertStatus(scratch("server.db"), certId);
    }
};

} // namespace

TEST_F(RevocationDialogs, ReasonSixAsksForAHoldCodeAndAnyOtherSendsNone)
{
    // The second argument is the certificate id, or -1 for a group. The third picks the CA wording
    // and is false for an ordinary certificate.
    CDlgReqRevCert dlg(doc.get(), 1, false, nullptr);
    dlg.show();
    QCoreApplication::processEvents();
    auto* reasons = Ctrl<QComboBox>(dlg, 21160);
    auto* holdGroup = Ctrl<QGroupBox>(dlg, 22596);
    EXPECT_EQ(dlg.windowTitle(), GetResString(IDS_REVOKE_CERT_TITLE));
    EXPECT_EQ(Ctrl<QLabel>(dlg, 29530)->text(), GetResString(IDS_REVOCATION_ONE_OPERATOR));
    // No reason is preselected, so OK without a choice has to be refused below.
    EXPECT_EQ(reasons->currentIndex(), -1);
    // findData returns -1 for data that no item carries: reason 2 is not offered for this
    // certificate.
    EXPECT_EQ(reasons->findData(2), -1);
    EXPECT_FALSE(holdGroup->isVisible());
    EXPECT_FALSE(Ctrl<QGroupBox>(dlg, 22672)->isVisible());
    EXPECT_FALSE(Ctrl<QLineEdit>(dlg, 21178)->isEnabled()) << "no revocation code on the certificate";

    // The box opens inside click(), so its answer must be queued first. The missing reason is
    // reported before the hold code comes into question.
    script.MessageBox(IDOK, GetResString(IDS_NO_REVOCATION_REASON), MB_OK | MB_ICONERROR);
    Ctrl<QPushButton>(dlg, 1)->click();
    script.CheckDone();
    Choose(reasons, 6);
    EXPECT_TRUE(holdGroup->isVisible());
    script.MessageBox(IDOK, GetResString(IDS_NO_HOLD_CODE), MB_OK | MB_ICONERROR);
    Ctrl<QPushButton>(dlg, 1)->click();
    script.CheckDone();
    EXPECT_TRUE(dlg.isVisible());

    // Another reason hides the group and takes no hold code.
    Choose(Ctrl<QComboBox>(dlg, 21162), Ctrl<QComboBox>(dlg, 21162)->itemData(0).toInt());
    // A hold code was picked while reason 6 was set, so the -1 expected in m_nHoldCode shows that
    // another reason drops it, not that none was ever chosen.
    Choose(reasons, 1);
    EXPECT_FALSE(holdGroup->isVisible());
    Ctrl<QCheckBox>(dlg, 22680)->setChecked(true);
    EXPECT_TRUE(Ctrl<QGroupBox>(dlg, 22672)->isVisible());
    Ctrl<QDateEdit>(dlg, 22670)->setDate(QDate(2026, 3, 1));
    Ctrl<QTimeEdit>(dlg, 22671)->setTime(QTime(12, 30, 0));
    Ctrl<QPushButton>(dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nReason, 1);
    EXPECT_EQ(dlg.m_nHoldCode, -1);
    // The moment is entered in local time and handed on in UTC with a Z at the end. On a machine
    // one hour ahead of UTC, 12:30 on 1 March 2026 gives 20260301113000Z. The expected text is
    // converted in the same zone, so the test holds in other zones too.
    EXPECT_EQ(dlg.InvalidityText(),
              QDateTime(QDate(2026, 3, 1), QTime(12, 30), Qt::LocalTime).toUTC().toString("yyyyMMddHHmmss").toLatin1() +
                  "Z");

    // The dialog above is already closed, so the factory builds a new one and picks reason 6 to
    // have the hold group in the picture.
    Shots("revocation_dialog", [&] {
        auto d = std::make_unique<CDlgReqRevCert>(doc.get(), 1, false, nullptr);
        d->show();
        QCoreApplication::processEvents();
        Choose(gui::ctrl<QComboBox>(d.get(), 21160), 6);
        return d;
    });
}

TEST_F(RevocationDialogs, ACaCertificateHidesTheCodeAndAGroupNamesItself)
{
    CDlgReqRevCert ca(doc.get(), 1, true, nullptr);
    ca.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(ca.windowTitle(), GetResString(IDS_REVOKE_CA_CERT_TITLE));
    EXPECT_EQ(Ctrl<QLabel>(ca, 29530)->text(), GetResString(IDS_REVOCATION_NEEDS_INSPECTOR));
    // The code field is hidden for a CA certificate, while for an ordinary certificate without a
    // code it is only disabled.
    EXPECT_FALSE(Ctrl<QLineEdit>(ca, 21178)->isVisible());
    CDlgReqRevCert group(doc.get(), -1, false, nullptr);
    group.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Ctrl<QLabel>(group, 29530)->text(), GetResString(IDS_GROUP_REVOCATION));
}

TEST_F(RevocationDialogs, TheCrlDialogOffersDeltaOnlyForADeltaPolicy)
{
    CDlgReqCRL dlg(doc.get());
    dlg.show();
    QCoreApplication::processEvents();
    auto* policies = Ctrl<QComboBox>(dlg, 10025);
    auto* delta = Ctrl<QCheckBox>(dlg, 6901);
    EXPECT_EQ(policies->currentIndex(), -1);
    EXPECT_FALSE(delta->isEnabled());
    // OK checks for a policy first; the dialog stays open and takes the choice made next.
    script.MessageBox(IDOK, GetResString(IDS_NO_CRL_POLICY), MB_OK | MB_ICONERROR);
    Ctrl<QPushButton>(dlg, 1)->click();
    script.CheckDone();
    Choose(policies, 2);
    EXPECT_TRUE(delta->isEnabled());
    // The box is ticked under policy 2 and then disabled by the change to policy 1. m_bDelta must
    // still come out as 0, so a tick left from the former policy does not reach the request.
    delta->setChecked(true);
    Choose(policies, 1);
    EXPECT_FALSE(delta->isEnabled());
    Ctrl<QPushButton>(dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nPolicy, 1);
    EXPECT_EQ(dlg.m_bDelta, 0);

    Shots("crl_dialog", [&] { return std::make_unique<CDlgReqCRL>(doc.get()); });
    Shots("renewal_dialog", [&] { return std::make_unique<CDlgReqRenewCert>(doc.get(), nullptr); });
}

TEST_F(RevocationDialogs, TheCertificateCommandsSendWhatTheDialogsGather)
{
    // The handlers are registered for the whole process, so the table is emptied before the
    // requests commands go in.
    lists::ClearListCommandHandlers();
    requests::RegisterCommands();
    ShownList list(*doc, 0x2000);

    // Renewal of certificate 1, then its revocation.
    ASSERT_TRUE(list.Select(1));
    // The dialog runs modally inside Run, so this function plays the operator: it fills the
    // controls, presses OK and returns the dialog's result.
    script.Dialog(QStringLiteral("CDlgReqRenewCert"), [](QDialog& d) {
        gui::ctrl<QCheckBox>(&d, 20701)->setChecked(true);
        gui::ctrl<QPushButton>(&d, 1)->click();
        return d.result();
    });
    // The message carries a value after its fixed text, so only the part before the first percent
    // sign is given. A text like "List %1 made" would leave "List ".
    script.MessageBox(IDOK, GetResString(IDS_RENEWAL_DONE).section(QLatin1Char('%'), 0, 0), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(list.Run(1290));
    script.CheckDone();

    script.Dialog(QStringLiteral("CDlgReqRevCert"), [](QDialog& d) {
        QCoreApplication::processEvents();
        Choose(gui::ctrl<QComboBox>(&d, 21160), 6);
        Choose(gui::ctrl<QComboBox>(&d, 21162), gui::ctrl<QComboBox>(&d, 21162)->itemData(0).toInt());
        gui::ctrl<QPushButton>(&d, 1)->click();
        return d.result();
    });
    script.MessageBox(IDOK, FormatRes(IDS_REVOCATION_ACCEPTED, 1), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(list.Run(1296));
    script.CheckDone();
    // Read from the store after the message, so the acceptance shown to the operator is backed by
    // the server's record.
    EXPECT_EQ(Status(1), 56);

    // A cancelled dialog sends nothing.
    const int calls = server->gw->Calls("RevokeCert");
    script.Dialog(QStringLiteral("CDlgReqRevCert"), [](QDialog&) { return int(QDialog::Rejected); });
    ASSERT_TRUE(list.Run(1296));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("RevokeCert"), calls);

    // A CRL on demand through the session command: the message names the new list.
    const shell::SessionCommandHandler* crl = shell::FindSessionCommand(0x200B);
    ASSERT_TRUE(crl);
    // The id of the new list is the server's to give. The newest id from before the command is
    // kept to show that a later list was made.
    const int crlBefore = NewestCrlId(scratch("server.db"));
    script.Dialog(QStringLiteral("CDlgReqCRL"), [](QDialog& d) {
        QCoreApplication::processEvents();
        Choose(gui::ctrl<QComboBox>(&d, 10025), 1);
        gui::ctrl<QPushButton>(&d, 1)->click();
        return d.result();
    });
    script.MessageBox(IDOK, GetResString(IDS_CRL_MADE).section(QLatin1Char('%'), 0, 0), MB_OK | MB_ICONINFORMATION);
    (*crl)(*doc, list.view.get());
    script.CheckDone();
    const int crlId = NewestCrlId(scratch("server.db"));
    EXPECT_GT(crlId, crlBefore);
    // back() on an empty list is undefined, so the check has to stop the test here. The full text,
    // with the id now known, is compared next.
    ASSERT_FALSE(script.Seen().empty());
    EXPECT_EQ(script.Seen().back().text.toStdString(), FormatRes(IDS_CRL_MADE, crlId).toStdString());
}

// The certificate renewed is known with another key than the one the CA
// renews: the renewal is reported as unusable, never as done.
TEST_F(RevocationDialogs, ARenewedCertificateOfAnotherKeyIsReportedUnusable)
{
    const std::string key = scratch("inny.key"), der = scratch("inny.der");
    // Makes a self-signed certificate on a fresh RSA key, which therefore differs from the key
    // being renewed. DER output lets the file's bytes serve directly as the exported certificate.
    ASSERT_EQ(testpki::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-subj",
                            "/CN=Inny klucz", "-days", "1", "-outform", "DER", "-out", der}),
              0);
    QFile file(QString::fromStdString(der));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray other = file.readAll();
    ASSERT_FALSE(other.isEmpty());
    // Replaces the server's answer to CertExport with a success that holds the foreign
    // certificate. The bytes are captured by value, so the reply does not depend on the local
    // variable.
    server->gw->On("CertExport", [other](const gateway::Call&) {
        return gateway::Reply{0, {gateway::Value::I32(1), gateway::Value::File(other.toStdString())}};
    });

    lists::ClearListCommandHandlers();
    requests::RegisterCommands();
    ShownList list(*doc, 0x2000);
    ASSERT_TRUE(list.Select(1));
    script.Dialog(QStringLiteral("CDlgReqRenewCert"), [](QDialog& d) {
        gui::ctrl<QPushButton>(&d, 1)->click();
        return d.result();
    });
    script.MessageBox(IDOK, GetResString(IDS_RENEWAL_KEY_MISMATCH), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(list.Run(1290));
    script.CheckDone();
    // One export and one renewal were called: the request did reach the server, and only its
    // outcome is reported as unusable.
    EXPECT_EQ(server->gw->Calls("CertExport"), 1);
    EXPECT_EQ(server->gw->Calls("RenewCert"), 1);
}

TEST_F(RevocationDialogs, AGroupRevocationAsksOnceAndCountsEachCertificate)
{
    lists::ClearListCommandHandlers();
    requests::RegisterCommands();
    CRovOption options = SessionOptions();
    // The group is chosen by ticking rows, so the list is built with options that show the check
    // boxes.
    options.SetShowListCheckBox(true);
    ShownList list(*doc, 0x2000, &options);
    // Certificate 1 is valid, 2 already revoked: one of the two fails.
    for (int row = 0; row < list.view->Model().rowCount(); ++row) {
        // Rows follow the order of the list, not the ids, so each row's id is looked up before it
        // is ticked.
        const int id = list.view->GetRowId(row);
        list.view->Model().SetChecked(row, id == 1 || id == 2);
    }
    script.Dialog(QStringLiteral("CDlgReqRevCert"), [](QDialog& d) {
        QCoreApplication::processEvents();
        EXPECT_EQ(gui::ctrl<QLabel>(&d, 29530)->text(), GetResString(IDS_GROUP_REVOCATION));
        Choose(gui::ctrl<QComboBox>(&d, 21160), 1);
        gui::ctrl<QPushButton>(&d, 1)->click();
        return d.result();
    });
    // The refusal of certificate 2 is shown by its request, then the count.
    script.MessageBox(IDOK, GetResString(IDS_REVOCATION_FAILED), MB_OK | MB_ICONERROR);
    // Two certificates were ticked, one was revoked and one was refused, hence 2, 1 and 1.
    script.MessageBox(IDOK, FormatRes(IDS_GROUP_REVOCATION_DONE, 2, 1, 1), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(list.Run(1296));
    script.CheckDone();
    EXPECT_EQ(Status(1), 57);

    // A certificate with a revocation code is left to a revocation of its own.
    const BrixHandles h = doc->GetHandles();
    // Gives certificate 3 a revocation code by calling the server directly; 0 means that the call
    // succeeded.
    ASSERT_EQ(brix_ChangeCertRevokeCode(h.connection, h.userContext, h.sessionContext, 3, u"12345678"), 0);
    // Each row gets the result of the comparison, so this also clears the ticks left on
    // certificates 1 and 2.
    for (int row = 0; row < list.view->Model().rowCount(); ++row)
        list.view->Model().SetChecked(row, list.view->GetRowId(row) == 3);
    // Only the message is queued, with no revocation dialog: the group is refused before a reason
    // is asked for.
    script.MessageBox(IDOK, GetResString(IDS_GROUP_REVOCATION_CODE), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(list.Run(1296));
    script.CheckDone();
    EXPECT_EQ(Status(3), 56);

    // Without the server's revocation rules nothing is revoked.
    server->gw->Inject(gateway::Fault::WrongOperation, "GetCertRevocationInfo");
    // Certificate 3 is still the one ticked, yet this run ends with another message, so the rules
    // are fetched before the codes of the certificates are judged.
    script.MessageBox(IDOK, GetResString(IDS_REVOCATION_INFO_FAILED), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(list.Run(1296));
    script.CheckDone();
    EXPECT_EQ(Status(3), 56);
}
