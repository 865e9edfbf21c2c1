// The batch PKCS#12 run of a session logged in with a token: each record's
// key pair is made on the token (a SoftHSM2 copy of the test's own), taken
// out whole and saved with the certificate the demo CA issued for it.
#include "BatchRunKit.h"
#include "RunTestKit.h"
#include "TokenLoginKit.h"

#include "issuance/BatchP12Run.h"

#include "core/ResString.h"
#include "resources/string_ids.h"

using namespace Qt::Literals::StringLiterals;
using namespace batch_kit;

namespace {

using View = batch_kit::RunView;

using issuance_test::Out;

using BatchDevice = BatchRunOn<issuance_test::TokenSessionTest>;

TEST_F(BatchDevice, TheRecordsKeyPairIsMadeOnTheSessionsTokenAndSavedWithItsCertificate)
{
    const std::string before = TokenObjects();
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    const issuance::BatchP12Settings s = Settings();
    // The token asks for its PIN before it makes the pair.
    prompts.Answer(1, sessiontest::Pki().user_pin);
    View view;
    issuance::BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();

    EXPECT_TRUE(view.finished);
    const QString report = view.lines.join(u'\n');
    EXPECT_EQ(prompts.asked.size(), 3u);
    ASSERT_EQ(run.Counters().goodIssues, 1) << report.toStdString();
    EXPECT_TRUE(report.contains(GetResString(IDS_KEY_IN_ROV_HSM).trimmed())) << report.toStdString();
    const QList<QByteArray> passwords = ReadAll(printed).split('\n');
    ASSERT_EQ(passwords.size(), 2);
    const std::string p12 = (folder + u"/"_s + QString::fromLatin1(kPesel[0]) + u".p12"_s).toStdString();
    const std::string pass = "pass:" + passwords[0].toStdString();
    const std::string cert = scratch("cert.pem"), key = scratch("key.pem");
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", pass, "-clcerts", "-nokeys", "-out", cert}), 0);
    ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", pass, "-nocerts", "-nodes", "-out", key}), 0);
    EXPECT_EQ(Out({"x509", "-in", cert, "-noout", "-pubkey"}), Out({"pkey", "-in", key, "-pubout"}));
    EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), cert}), 0);
    // The success line names the id the token gave the pair: its key identifier.
    const std::string spki = scratch("pub.der");
    ASSERT_EQ(testpki::Openssl({"pkey", "-in", key, "-pubout", "-outform", "DER", "-out", spki}), 0);
    const QByteArray der = ReadAll(QString::fromStdString(spki));
    const std::string keyId =
        testpki::KeyIdentifierHex(reinterpret_cast<const unsigned char*>(der.constData()), size_t(der.size()));
    ASSERT_FALSE(keyId.empty());
    EXPECT_TRUE(report.toLower().contains(u"hash id = 0x"_s + QString::fromStdString(keyId))) << report.toStdString();
    EXPECT_EQ(TokenObjects(), before);
}

} // namespace
