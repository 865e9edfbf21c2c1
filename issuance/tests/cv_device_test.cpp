// The key pair CV run of a session logged in with a token: the pair is made
// on the token (SoftHSM2, a copy of its own per test), taken out of it for
// the files and certified by the demo CA as a CV certificate; a token that
// refuses to make the pair ends the run before anything is sent or saved.
#include "CvTestKit.h"
#include "PolicyProfileData.h"
#include "RunTestKit.h"
#include "SessionFixture.h"
#include "ShotKit.h"
#include "TokenLoginKit.h"

#include "issuance/DlgPersInfoKeyCV.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "kyp/errors.h"
#include "resources/string_ids.h"
#include "vocabulary/IdReqInterface.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>

using namespace sessiontest;
using issuance_test::WaitFor;

namespace {

using issuance_test::Out;

class CvDevice : public issuance_test::TokenLoginTest {
protected:
    std::string ServerData(const std::string& dir) override
    {
        return policy_data::SubjectProfileData(dir, issuance_test::kCvProfile);
    }

    static void HolderBuilder(vocabulary::IdReqInterface& builder)
    {
        builder.m_iProfileKind = 2;
        builder.m_strCvcCommonName = QStringLiteral("PLABCDE00001");
        builder.m_iKeyAlgorithm = kKeyAlgEcdsa;
        builder.m_strNamedCurve = QStringLiteral("secp256r1");
    }

    // The run of the builder's key pair, shown and ended; null when it does not end.
    std::unique_ptr<issuance::CDlgPersInfoKeyCV> Run(vocabulary::IdReqInterface& builder)
    {
        auto dlg = std::make_unique<issuance::CDlgPersInfoKeyCV>(doc.get(), 7, QStringLiteral("Jan Kowalski"),
                                                                 issuance_test::KeyPairCvOptions(), &builder, nullptr);
        dlg->show();
        return WaitFor([&] { return dlg->IsFinished(); }) ? std::move(dlg) : nullptr;
    }
};

// The pair comes from the token (its line and the key id the token gave),
// leaves nothing behind on it, and the CV certificate carries its public key.
TEST_F(CvDevice, TheKeyPairIsMadeOnTheSessionsTokenAndCertifiedAsACvCertificate)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const std::string before = TokenObjects();
    vocabulary::IdReqInterface builder;
    HolderBuilder(builder);
    // The token asks for its PIN before it makes the pair.
    prompts.Answer(1, Pki().user_pin);
    const auto run = Run(builder);
    ASSERT_TRUE(run);
    issuance::CDlgPersInfoKeyCV& dlg = *run;
    const QString report = Report(dlg);
    EXPECT_EQ(prompts.asked.size(), 3u);
    ASSERT_EQ(dlg.Params().result, 0) << report.toStdString();
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0);
    EXPECT_TRUE(report.contains(GetResString(IDS_KEY_IN_ROV_HSM).trimmed())) << report.toStdString();

    gui::ctrl<QLineEdit>(&dlg, 22787)->setText(base);
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, 22788), Qt::LeftButton);
    ASSERT_TRUE(dlg.ResultsSaved()) << Report(dlg).toStdString();
    Shot(dlg, "run_key_cv_token");
    const QDir out(base);
    const std::string certFile = out.filePath(QStringLiteral("cv_%1.cvcert").arg(certId)).toStdString();
    const std::string pubFile = out.filePath(QStringLiteral("pub_%1.pem").arg(certId)).toStdString();
    const std::string keyFile = out.filePath(QStringLiteral("key_%1.pem").arg(certId)).toStdString();
    const std::string parsed = Out({"asn1parse", "-inform", "DER", "-in", certFile});
    EXPECT_NE(parsed.find("appl [ 33 ]"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("appl [ 73 ]"), std::string::npos) << parsed;
    const std::string held = issuance_test::CvCertKeyDer(certFile);
    ASSERT_FALSE(held.empty());
    std::ofstream(scratch("held.der"), std::ios::binary) << held;
    EXPECT_EQ(Out({"pkey", "-pubin", "-inform", "DER", "-in", scratch("held.der"), "-text_pub", "-noout"}),
              Out({"pkey", "-pubin", "-in", pubFile, "-text_pub", "-noout"}));
    std::ofstream(scratch("pass")) << dlg.KeyPassword().toStdString();
    EXPECT_EQ(Out({"pkey", "-in", keyFile, "-passin", "file:" + scratch("pass"), "-pubout"}),
              Out({"pkey", "-pubin", "-in", pubFile}));
    // The success line names the id the token gave the pair: its key identifier.
    const std::string keyId =
        testpki::KeyIdentifierHex(reinterpret_cast<const unsigned char*>(held.data()), held.size());
    ASSERT_FALSE(keyId.empty());
    EXPECT_TRUE(report.toLower().contains(QStringLiteral("hash id = 0x") + QString::fromStdString(keyId)))
        << report.toStdString();
    EXPECT_EQ(TokenObjects(), before);
}

// The token makes no pair (its PIN prompt cancelled, or a curve it cannot be
// asked for): the generator's line with the code, the run fails, nothing is
// sent, saved or left on the token.
TEST_F(CvDevice, AKeyPairTheTokenDoesNotMakeEndsTheRunWithNothingSentOrSaved)
{
    struct Case {
        const char* what;
        bool pinCancelled;
        const char16_t* curve;
        int code;
    };
    for (const Case& c : {Case{"PIN prompt cancelled", true, u"secp256r1", KYP_ERR_PIN_CANCELLED},
                          Case{"curve unknown", false, u"secp999r9", KYP_ERR_INVALID_ARG}}) {
        SCOPED_TRACE(c.what);
        ResetDictionaries();
        ASSERT_NO_FATAL_FAILURE(LogIn());
        const std::string before = TokenObjects();
        vocabulary::IdReqInterface builder;
        HolderBuilder(builder);
        builder.m_strNamedCurve = QString::fromUtf16(c.curve);
        if (c.pinCancelled)
            prompts.Answer(2);
        {
            const auto run = Run(builder);
            ASSERT_TRUE(run);
            issuance::CDlgPersInfoKeyCV& dlg = *run;
            const QString report = Report(dlg);
            EXPECT_NE(dlg.Params().result, 0);
            EXPECT_EQ(dlg.Block().certId, 0);
            EXPECT_TRUE(report.contains(FormatRes(IDS_KEYS_NOT_GENERATED_TAB, c.code).trimmed()))
                << report.toStdString();
            EXPECT_TRUE(report.contains(GetResString(IDS_RUN_ERRORS))) << report.toStdString();
            EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, 22788)->isEnabled());
        }
        EXPECT_TRUE(prompts.answers.empty());
        EXPECT_EQ(server->gw->Calls("CreateCert"), 0);
        EXPECT_TRUE(QDir(base).isEmpty());
        EXPECT_EQ(TokenObjects(), before);
        doc.reset();
        token.reset();
    }
}

} // namespace
