// The batch PKCS#12 run with key pairs the CA makes, against the demo
// server: each PKCS#12 holds the CA's key beside its certificate, and a
// reply whose key is missing or is not the certificate's makes the record a
// failed issue while the run goes on.
#include "BatchRunKit.h"
#include "RunTestKit.h"

#include "issuance/BatchP12Run.h"

#include "core/Format.h"
#include "core/KypKey.h"
#include "core/ResString.h"
#include "dask/dask.h"
#include "kyp/formats.h"
#include "kyp/p7.h"
#include "requests/WrappedKey.h"
#include "resources/string_ids.h"

#include <atomic>

using namespace Qt::Literals::StringLiterals;
using issuance::BatchP12Run;
using namespace batch_kit;

namespace {

using View = batch_kit::RunView;

using issuance_test::Out;

class BatchCaKeys : public BatchRunBase {
protected:
    void TearDown() override
    {
        if (server)
            server->demo->SetResponseChange(nullptr);
        BatchRunBase::TearDown();
    }

    issuance::BatchP12Settings CaKeySettings()
    {
        issuance::BatchP12Settings s = Settings();
        s.keySource = kKeyGenCa;
        return s;
    }

    // The record's PKCS#12, opened with the password: its certificate and
    // key must be a pair, and the certificate the demo CA's.
    void CheckPkcs12(int record, const std::string& password)
    {
        const std::string p12 = (folder + u"/"_s + QString::fromLatin1(kPesel[record]) + u".p12"_s).toStdString();
        const std::string pass = "pass:" + password;
        const std::string cert = scratch("cert" + std::to_string(record) + ".pem");
        const std::string key = scratch("key" + std::to_string(record) + ".pem");
        ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", pass, "-clcerts", "-nokeys", "-out", cert}), 0);
        ASSERT_EQ(testpki::Openssl({"pkcs12", "-in", p12, "-passin", pass, "-nocerts", "-nodes", "-out", key}), 0);
        const std::string certKey = Out({"x509", "-in", cert, "-noout", "-pubkey"});
        EXPECT_NE(certKey, "(failed)");
        EXPECT_EQ(certKey, Out({"pkey", "-in", key, "-pubout"}));
        EXPECT_EQ(testpki::Openssl({"verify", "-CAfile", server->demo->CaCertFile(), cert}), 0);
    }

    View view;
};

TEST_F(BatchCaKeys, EachRecordsPkcs12HoldsTheKeyTheCaMadeForItsCertificate)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1]}));
    const issuance::BatchP12Settings s = CaKeySettings();
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();

    EXPECT_TRUE(view.finished);
    EXPECT_EQ(run.Counters().goodIssues, 2) << view.lines.join(u'\n').toStdString();
    EXPECT_EQ(run.Counters().failedIssues, 0);
    EXPECT_TRUE(view.lines.contains(GetResString(IDS_REQUEST_CA_KEYS)));
    // The CA made both pairs: the run made none of its own.
    EXPECT_FALSE(view.lines.join(u'\n').contains(GetResString(IDS_BATCH_KEY_GENERATED)));
    const QList<QByteArray> passwords = ReadAll(printed).split('\n');
    ASSERT_EQ(passwords.size(), 3);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CheckPkcs12(i, passwords[i].toStdString());
    }
    // Two different pairs.
    EXPECT_NE(Out({"pkey", "-in", scratch("key0.pem"), "-pubout"}), Out({"pkey", "-in", scratch("key1.pem"), "-pubout"}));
    EXPECT_EQ(ReadAll(s.goodRecords), kHeader + kRecords[0] + kRecords[1]);
}

// The demo CA answers the second record without its key and the third with
// a key that is not its certificate's (enveloped for the operator all the
// same): both are failed issues and bad records, and the run goes on.
TEST_F(BatchCaKeys, AReplyWithoutTheCertificatesKeyMakesABadRecord)
{
    const std::string plain = scratch("foreign.der"), env = scratch("foreign.env");
    ASSERT_EQ(testpki::Openssl({"genpkey", "-algorithm", "RSA", "-outform", "DER", "-out", plain}), 0);
    ASSERT_EQ(testpki::Openssl({"cms", "-encrypt", "-binary", "-aes256", "-in", plain, "-outform", "DER", "-out", env,
                                testpki::Shared().operator_cert}),
              0);
    const QByteArray foreign = ReadAll(QString::fromStdString(env));
    ASSERT_FALSE(foreign.isEmpty());
    std::atomic<int> issues{0};
    server->demo->SetResponseChange([&](const std::string& function, dask_res_st* res) {
        if (function != "CreateCert")
            return;
        const int n = ++issues;
        if (n < 2)
            return;
        p7cinfo_t* key = nullptr;
        if (dask_res_get_wrapped_key(res, &key) != 0)
            return;
        dask_res_unlink_wrapped_key(res);
        p7cinfo_free(&key);
        if (n == 3 && p7cinfo_new_mem(&key, KYP_FORMAT_DER, foreign.constData(), uint32_t(foreign.size())) == 0 &&
            dask_res_set_wrapped_key(res, key) != 0)
            p7cinfo_free(&key);
    });
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1], kRecords[2]}));
    const issuance::BatchP12Settings s = CaKeySettings();
    BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();

    EXPECT_TRUE(view.finished);
    EXPECT_EQ(issues, 3);
    const issuance::BatchCounters& c = run.Counters();
    EXPECT_EQ(c.issues, 3);
    EXPECT_EQ(c.goodIssues, 1) << view.lines.join(u'\n').toStdString();
    EXPECT_EQ(c.failedIssues, 2);
    EXPECT_EQ(ReadAll(s.goodRecords), kHeader + kRecords[0]);
    EXPECT_EQ(ReadAll(s.badRecords), kHeader + kRecords[1] + kRecords[2]);
    EXPECT_EQ(view.errors, (QStringList{FormatRes(IDS_BATCH_SAVE_ERROR, 2), FormatRes(IDS_BATCH_SAVE_ERROR, 3)}));
    const QString report = view.lines.join(u'\n');
    EXPECT_TRUE(report.contains(FormatRes(IDS_WRAPPED_KEY_WRONG, requests::kWrappedKeyAbsent))) << report.toStdString();
    EXPECT_TRUE(report.contains(FormatRes(IDS_RUN_REPLY_NOT_MATCHING, GetResString(IDS_BATCH_CERT_KEY_MISMATCH))))
        << report.toStdString();
    // Only the first record's files are written.
    const QList<QByteArray> passwords = ReadAll(printed).split('\n');
    ASSERT_EQ(passwords.size(), 2);
    CheckPkcs12(0, passwords[0].toStdString());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QString::fromLatin1(kPesel[0]) + u".p12"_s});
}

} // namespace
