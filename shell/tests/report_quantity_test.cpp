// The quantity report of the demo server, as the report routine asks for it
// and saves it.
#include "shell/DlgReportIUO.h"
#include "shell/DlgReportMT.h"
#include "shell/Reports.h"

#include "ShellSession.h"

#include "core/DynBuff.h"
#include "gui/Controls.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace shell;

namespace {

// Opens a document as the operator and asks the server for the quantity report directly, without a
// dialog. The dialog tests below use the same call to work out the text they expect.
class QuantityReport : public shelltest::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        doc = OpenAs("operator");
        // When this fails the test body is skipped but TearDown runs, so doc can be null there.
        ASSERT_TRUE(doc);
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        doc.reset();
    }
    // Noon to noon of the days: the demo objects made at midnight fall
    // inside in any time zone of half a day.
    int Create(QDate from, QDate to, bool tokens, int format, QByteArray& text)
    {
        // From 10 to 11 February the period is 10 February 12:00 to 11 February 12:00, which holds
        // one midnight, that of the 11th. The CA is 0, so no single CA is named.
        return Ask(0, LocalCalendarTime(from, QTime(12, 0)), LocalCalendarTime(to, QTime(12, 0)), tokens, format,
                   text);
    }
    // Takes the times as they are, so a caller can ask for exactly the seconds the dialog would
    // produce. The result code is returned and the report goes to text, whatever the code is.
    int Ask(int ca, int64_t from, int64_t to, bool tokens, int format, QByteArray& text)
    {
        const BrixHandles h = doc->GetHandles();
        // The call stores its buffer through GetDataRef(), so report holds it until this method
        // returns.
        CDynBuff report;
        const int rc = brix_CreateQuantityReport(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), ca,
                                                 from, to, 1, 1, tokens, 0, 1, 1, 1, 1, 0, 0, format, u"raport.xsl",
                                                 reinterpret_cast<char**>(report.GetDataRef()));
        // Copies the characters before report goes out of scope. A call that delivered no buffer
        // gives an empty text instead of a null pointer.
        text = QByteArray(report.GetCharData() ? report.GetCharData() : "");
        return rc;
    }

    std::unique_ptr<CRovDoc> doc;
};

// The demo data with a second CA in the operator's space, with a
// certificate and a CRL policy of its own.
class QuantityDialog : public QuantityReport {
protected:
    // Calls the SetUp of AccountTest and skips that of QuantityReport, which would open a document
    // on the server that is about to be replaced.
    void SetUp() override
    {
        shelltest::AccountTest::SetUp();
        // Drops the old server first. With the assignment alone the new one would be constructed
        // while the old one still existed.
        server.reset();
        // Certificate policy 4 and CRL policy 3 both load with caId=2, so they belong to the new
        // CA 2. This gives the dialog two CAs whose policy lists differ.
        server = std::make_unique<sessiontest::Server>(
            scratch("training.db"),
            shelltest::DemoDataCopy(scratch.dir(), "demo-training.txt", [](std::string&) {},
                                    "row CA 2 vspace=1 status=33 | Aktywny | CA szkoleniowy | Pośredni urząd CA |\n"
                                    "row CertPolicy 4 vspace=1 status=43 | Aktywna | Certyfikaty kursantów | | 30\n"
                                    "row CrlPolicy 3 vspace=1 status=43 | Aktywna | CRL szkoleniowa | Pełna | 24\n"
                                    "load GetCertPolicyByID 4 | clientProfileId=1 | caId=2\n"
                                    "load GetCrlPolicyByID 3 | vspaceId=1 | caId=2\n"));
        doc = OpenAs("operator");
        ASSERT_TRUE(doc);
    }
    template <class T>
    static T* C(QDialog& d, int id)
    {
        return gui::ctrl<T>(&d, id);
    }
    // The entries of a combo as "id:text".
    static QStringList Entries(QDialog& d, int id)
    {
        // Id and text are joined so that one list comparison covers the ids, the texts and their
        // order.
        QStringList out;
        const QComboBox* combo = C<QComboBox>(d, id);
        for (int i = 0; i < combo->count(); ++i)
            out << QString::number(combo->itemData(i).toInt()) + ':' + combo->itemText(i);
        return out;
    }
    // Looks the control up as QAbstractButton, so that it serves radio buttons and push buttons
    // alike.
    static void Click(QDialog& d, int id) { QTest::mouseClick(C<QAbstractButton>(d, id), Qt::LeftButton); }
};

}  // namespace

TEST_F(QuantityReport, CountsWhatWasMadeInThePeriod)
{
    QByteArray text;
    // Only the midnight of 11 February lies in this period: one certificate and one CRL. The
    // tokens are asked for, so their line is there even with a count of 0.
    ASSERT_EQ(Create(QDate(2026, 2, 10), QDate(2026, 2, 11), true, kReportFormatText, text), 0);
    EXPECT_TRUE(text.startsWith("Raport ilościowy\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Certyfikaty: 1\nListy CRL: 1\nTokeny: 0\n")) << text.toStdString();

    // Noon of the 9th to noon of the 12th takes in three midnights, and the certificates rise to
    // 3. The text searched for runs up to the closing tag, which shows that no token count follows
    // when tokens are not asked for.
    ASSERT_EQ(Create(QDate(2026, 2, 9), QDate(2026, 2, 12), false, kReportFormatXml, text), 0);
    EXPECT_TRUE(text.contains("<certyfikaty>3</certyfikaty>\n  <crl>1</crl>\n</raport>")) << text.toStdString();

    // What the routine then saves: the text as it came, the style beside it.
    QTemporaryDir styles, out;
    // An empty style file is enough here, as only its presence beside the report is checked.
    QFile(styles.filePath("raport.xsl")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteReportFile(out.filePath("r.xml"), text, kReportFormatXml, styles.path(), "raport.xsl"));
    QFile saved(out.filePath("r.xml"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), text);
    EXPECT_TRUE(QFile::exists(out.filePath("raport.xsl")));
}

TEST_F(QuantityReport, AnEndBeforeTheStartIsRefused)
{
    QByteArray text;
    // Noon of the 11th to noon of the 10th is a period of minus one day. The refusal arrives as
    // the call's result, the same code that CheckReportResult turns into the range message.
    EXPECT_EQ(Create(QDate(2026, 2, 11), QDate(2026, 2, 10), true, kReportFormatText, text), kReportBadRange);
}

TEST_F(QuantityDialog, ListsTheSpacesCasAndPoliciesAndAChosenCasOwn)
{
    CDlgReportIUO dlg(doc.get());
    dlg.show();
    EXPECT_EQ(Entries(dlg, 21163), QStringList({"1:Demo CA", "2:CA szkoleniowy"}));
    // Nothing is chosen for the operator.
    for (int id : {21163, 21164, 21165, 21166})
        EXPECT_EQ(C<QComboBox>(dlg, id)->currentIndex(), -1) << id;
    // The policies of CA 1 come first in both lists, which lets the checks below cut them out with
    // mid().
    const QStringList allCert{"1:Certyfikaty osobiste", "2:Certyfikaty serwerów", "3:Certyfikaty testowe",
                              "4:Certyfikaty kursantów"};
    const QStringList allCrl{"1:CRL dzienna", "2:CRL przyrostowa", "3:CRL szkoleniowa"};
    EXPECT_EQ(Entries(dlg, 21164), allCert);
    EXPECT_EQ(Entries(dlg, 21165), allCrl);
    EXPECT_EQ(Entries(dlg, 21166), QStringList({"1:Legitymacja pracownicza", "2:Token administratora"}));
    // The combos are filled but disabled as long as no radio button asks for a particular entry.
    for (int id : {21163, 21164, 21165, 21166})
        EXPECT_FALSE(C<QComboBox>(dlg, id)->isEnabled()) << id;

    // A chosen CA without a selection has no policies; a selection brings its own.
    Click(dlg, 22777);
    EXPECT_TRUE(C<QComboBox>(dlg, 21163)->isEnabled());
    EXPECT_TRUE(Entries(dlg, 21164).isEmpty());
    EXPECT_TRUE(Entries(dlg, 21165).isEmpty());
    // Index 1 is CA 2, so only the two policies loaded with caId=2 remain.
    C<QComboBox>(dlg, 21163)->setCurrentIndex(1);
    EXPECT_EQ(Entries(dlg, 21164), QStringList({"4:Certyfikaty kursantów"}));
    EXPECT_EQ(Entries(dlg, 21165), QStringList({"3:CRL szkoleniowa"}));
    // Refilling the list selects nothing, so the user still has to choose a policy of the new CA.
    EXPECT_EQ(C<QComboBox>(dlg, 21164)->currentIndex(), -1);
    C<QComboBox>(dlg, 21163)->setCurrentIndex(0);
    // Back on CA 1, certificate policies 1 to 3 and CRL policies 1 and 2 are listed; those of CA 2
    // are gone.
    EXPECT_EQ(Entries(dlg, 21164), allCert.mid(0, 3));
    EXPECT_EQ(Entries(dlg, 21165), allCrl.mid(0, 2));
    // Returning to all CAs brings the full lists back, although a CA is still selected in its
    // combo.
    Click(dlg, 22776);
    EXPECT_EQ(Entries(dlg, 21164), allCert);
    EXPECT_EQ(Entries(dlg, 21165), allCrl);
}

// Drives the whole run, from the dialog through the server to the saved file, then asks the server
// directly for the same period and CA and compares the two texts.
TEST_F(QuantityDialog, ARunSavesTheServersReportForTheChosenPeriodWithItsStyle)
{
    QTemporaryDir styles, out;
    QFile style(styles.filePath("raport.xsl"));
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    style.write("<xsl/>");
    style.close();
    gui_test::Script script;
    script
        .Dialog("CDlgReportIUO",
                [](QDialog& d) {
                    C<QDateEdit>(d, 22673)->setDate(QDate(2026, 2, 10));
                    C<QDateEdit>(d, 22675)->setDate(QDate(2026, 2, 12));
                    // The CA comes before the policy, because switching to a chosen CA empties the
                    // policy list and selecting the CA fills it again. A policy picked earlier
                    // would be lost.
                    Click(d, 22777);
                    C<QComboBox>(d, 21163)->setCurrentIndex(0);
                    Click(d, 22779);
                    C<QComboBox>(d, 21164)->setCurrentIndex(1);
                    // Takes the tokens out of the report, which is why the saved text may not
                    // contain a <tokeny> element.
                    C<QCheckBox>(d, 29016)->setChecked(false);
                    Click(d, IDOK);
                    return d.result();
                })
        .SaveFile(out.filePath("r.xml"));
    ReportRequest request;
    request.doc = doc.get();
    request.format = kReportFormatXml;
    request.style = "raport.xsl";
    request.styleFolder = styles.path();
    request.reportsFolder = out.path();
    RunQuantityReport(request);
    script.CheckDone();

    // Whole days of the local calendar, CA 1, no token count.
    QByteArray expected;
    // The dialog's dates widened to whole days: 10 February 00:00:00 to 12 February 23:59:59.
    // Taking the expected text from the server spares the test fixed counts.
    ASSERT_EQ(Ask(1, LocalCalendarTime(QDate(2026, 2, 10), QTime(0, 0)),
                  LocalCalendarTime(QDate(2026, 2, 12), QTime(23, 59, 59)), false, kReportFormatXml, expected),
              0);
    QFile saved(out.filePath("r.xml"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_EQ(text, expected);
    // Two empty texts would be equal as well, so these checks make sure that a real XML report was
    // compared.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<raport od=")) << text.toStdString();
    EXPECT_TRUE(text.contains("<certyfikaty>")) << text.toStdString();
    EXPECT_FALSE(text.contains("<tokeny>")) << text.toStdString();
    QFile copied(out.filePath("raport.xsl"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    // Compares the content, not just the presence, so an empty copy of the style would fail.
    EXPECT_EQ(copied.readAll(), "<xsl/>");
}
