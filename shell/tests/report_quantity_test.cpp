// The quantity report of the demo server, as the report routine asks for it
// and saves it.
#include "shell/DlgReportMT.h"
#include "shell/Reports.h"

#include "ShellSession.h"

#include "core/DynBuff.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"

#include <QFile>
#include <QTemporaryDir>

using namespace shell;

namespace {

class QuantityReport : public shelltest::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        doc = OpenAs("operator");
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
        const BrixHandles h = doc->GetHandles();
        CDynBuff report;
        const int rc = brix_CreateQuantityReport(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), 0,
                                                 LocalCalendarTime(from, QTime(12, 0)),
                                                 LocalCalendarTime(to, QTime(12, 0)), 1, 1, tokens, 0, 1, 1, 1, 1, 0,
                                                 0, format, u"raport.xsl", reinterpret_cast<char**>(report.GetDataRef()));
        text = QByteArray(report.GetCharData() ? report.GetCharData() : "");
        return rc;
    }

    std::unique_ptr<CRovDoc> doc;
};

}  // namespace

TEST_F(QuantityReport, CountsWhatWasMadeInThePeriod)
{
    QByteArray text;
    ASSERT_EQ(Create(QDate(2026, 2, 10), QDate(2026, 2, 11), true, kReportFormatText, text), 0);
    EXPECT_TRUE(text.startsWith("Raport ilościowy\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Certyfikaty: 1\nListy CRL: 1\nTokeny: 0\n")) << text.toStdString();

    ASSERT_EQ(Create(QDate(2026, 2, 9), QDate(2026, 2, 12), false, kReportFormatXml, text), 0);
    EXPECT_TRUE(text.contains("<certyfikaty>3</certyfikaty>\n  <crl>1</crl>\n</raport>")) << text.toStdString();

    // What the routine then saves: the text as it came, the style beside it.
    QTemporaryDir styles, out;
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
    EXPECT_EQ(Create(QDate(2026, 2, 11), QDate(2026, 2, 10), true, kReportFormatText, text), kReportBadRange);
}
