// The key pair CV run with the key pair the CA makes, against the demo
// server: the request orders the key for the operator, the saved private
// key is the CA's and the CV certificate's; a reply without the key fails
// the run and leaves nothing to save.
#include "CvTestKit.h"
#include "PolicyProfileData.h"
#include "RunTestKit.h"
#include "SessionFixture.h"

#include "issuance/DlgPersInfoKeyCV.h"
#include "requests/WrappedKey.h"

#include "core/Format.h"
#include "core/KypKey.h"
#include "core/ResString.h"
#include "dask/dask.h"
#include "kyp/p7.h"
#include "resources/string_ids.h"
#include "vocabulary/IdReqInterface.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <filesystem>
#include <fstream>

using namespace sessiontest;
using issuance::CDlgPersInfoKeyCV;
using issuance_test::Out;
using issuance_test::WaitFor;

namespace {

class CvCaKeys : public ServerTest {
protected:
    void SetUp() override
    {
        ResetDictionaries();
        std::filesystem::create_directory(scratch("data"));
        server = std::make_unique<Server>(scratch("server.db"),
                                          policy_data::SubjectProfileData(scratch("data"), issuance_test::kCvProfile));
        WriteProfile("cv", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("cv");
        ASSERT_TRUE(doc);
        base = QString::fromStdString(scratch("out"));
        ASSERT_TRUE(QDir().mkpath(base));
        builder.m_iProfileKind = 2;
        builder.m_strCvcCommonName = QStringLiteral("PLABCDE00001");
        options = issuance_test::KeyPairCvOptions();
        options.keySource = kKeyGenCa;
        // Whether each issue's response carried a wrapped key; with strip, it goes.
        server->demo->SetResponseChange([this](const std::string& function, dask_res_st* res) {
            if (function != "CreateCert")
                return;
            p7cinfo_t* key = nullptr;
            if (dask_res_get_wrapped_key(res, &key) != 0 || !key)
                return;
            ++wrapped;
            if (!strip)
                return;
            dask_res_unlink_wrapped_key(res);
            p7cinfo_free(&key);
        });
    }

    void TearDown() override
    {
        if (server)
            server->demo->SetResponseChange(nullptr);
        ServerTest::TearDown();
    }

    QString Report(const CDlgPersInfoKeyCV& dlg) const { return dlg.ReportTexts().join(QLatin1Char('\n')); }

    std::unique_ptr<CRovDoc> doc;
    vocabulary::IdReqInterface builder;
    issuance::KeyCvRunOptions options;
    QString base;
    std::atomic<int> wrapped{0};
    std::atomic<bool> strip{false};
};

TEST_F(CvCaKeys, TheSavedKeyIsTheCasAndTheCvCertificatesKey)
{
    CDlgPersInfoKeyCV dlg(doc.get(), 7, QStringLiteral("Jan Kowalski"), options, &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    ASSERT_EQ(dlg.Params().result, 0) << Report(dlg).toStdString();
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0);
    EXPECT_EQ(wrapped, 1);
    EXPECT_TRUE(Report(dlg).contains(GetResString(IDS_REQUEST_CA_KEYS).trimmed())) << Report(dlg).toStdString();
    gui::ctrl<QLineEdit>(&dlg, 22787)->setText(base);
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, 22788), Qt::LeftButton);
    ASSERT_TRUE(dlg.ResultsSaved()) << Report(dlg).toStdString();

    const QDir out(base);
    const std::string keyFile = out.filePath(QStringLiteral("key_%1.pem").arg(certId)).toStdString();
    const std::string certFile = out.filePath(QStringLiteral("cv_%1.cvcert").arg(certId)).toStdString();
    const std::string secret = scratch("pass");
    std::ofstream(secret) << dlg.KeyPassword().toStdString();
    const std::string held = scratch("held_key.der");
    std::ofstream(held, std::ios::binary) << issuance_test::CvCertKeyDer(certFile);
    const std::string certKey = Out({"pkey", "-pubin", "-inform", "DER", "-in", held});
    EXPECT_NE(certKey, "(failed)");
    EXPECT_EQ(Out({"pkey", "-in", keyFile, "-passin", "file:" + secret, "-pubout"}), certKey);
}

TEST_F(CvCaKeys, AReplyWithoutTheKeyFailsTheRunAndNothingIsSaved)
{
    strip = true;
    CDlgPersInfoKeyCV dlg(doc.get(), 7, QStringLiteral("Jan Kowalski"), options, &builder, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    EXPECT_EQ(wrapped, 1);
    EXPECT_NE(dlg.Params().result, 0);
    EXPECT_EQ(dlg.Block().certId, 0);
    EXPECT_TRUE(Report(dlg).contains(FormatRes(IDS_WRAPPED_KEY_WRONG, requests::kWrappedKeyAbsent)))
        << Report(dlg).toStdString();
    EXPECT_TRUE(dlg.KeyPassword().isEmpty());
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, 22788)->isEnabled());
    gui::ctrl<QLineEdit>(&dlg, 22787)->setText(base);
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, 22788), Qt::LeftButton);
    EXPECT_FALSE(dlg.ResultsSaved());
    EXPECT_TRUE(QDir(base).entryList(QDir::Files).isEmpty());
}

} // namespace
