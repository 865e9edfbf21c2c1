// The subscriber list's certificate wizards under a policy of a CV profile:
// the options step, the content step, then the CV request run, whose CV
// certificate is the holder's: of the CV request, or of the public key with
// the holder reference the operator composes.
#include "CvTestKit.h"
#include "RunTestKit.h"
#include "WizardKit.h"
#include "SessionFixture.h"
#include "../../lists/tests/ShownList.h"
#include "../../requests/tests/PolicyProfileData.h"

#include "issuance/Commands.h"
#include "issuance/DlgPersInfoCVReq.h"

#include "core/Registry.h"
#include "gui/SmallControls.h"
#include "lists/CommandHandlers.h"
#include "vocabulary/ProfileXml.h"

#include "pexo/pexo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

using namespace sessiontest;
using issuance::CDlgPersInfoCVReq;
using namespace issuance_test;


namespace {

// Drives two list commands from the same EC key and expects the same holder reference in each
// saved certificate. The fixture starts a server on a scratch database, opens a document on it,
// and prepares two input files: a CV request and a bare public key. For each command the test
// first queues its answers to three dialogs in the script, then runs the command, which consumes
// them. The last answer hands the certificate id out through a captured variable, and the saved
// file is found by that id and parsed. Wizard settings and command handlers outlive a test, so
// they are cleared before and after it.
void ClearCvSettings()
{
    issuance_test::ClearWizardSettings();
}

class CvWizards : public ServerTest {
protected:
    void SetUp() override
    {
        ResetDictionaries();
        vocabulary::ClearProfileStores();
        // The folder has to exist before the profile data is written into it for the server's
        // start.
        std::filesystem::create_directory(scratch("data"));
        ASSERT_NO_THROW(server = std::make_unique<Server>(scratch("server.db"),
                                                          policy_data::SubjectProfileData(scratch("data"), kCvProfile)));
        // The profile needs the port of the running server, and Open then finds the profile by its
        // name.
        WriteProfile("cvwizard", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        ASSERT_NO_THROW(doc = Open("cvwizard"));
        ClearCvSettings();
        lists::ClearListCommandHandlers();
        issuance::RegisterCommands();
        const std::string key = scratch("holder.key");
        ASSERT_EQ(testpki::Openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", key}),
                  0);
        pub = scratch("holder.pub");
        ASSERT_EQ(testpki::Openssl({"pkey", "-in", key, "-pubout", "-out", pub}), 0);
        cvreq = scratch("holder.cvreq");
        // This reference equals the three parts typed for command 1261, "PL" + "ABCDE" + "00001",
        // so one final check serves both commands.
        ASSERT_TRUE(issuance_test::MakeCvRequest(key, "PLABCDE00001", cvreq));
    }
    // GoogleTest calls this even when a fatal assertion ended SetUp early, so doc may still be
    // null here, which reset() accepts.
    void TearDown() override
    {
        lists::ClearListCommandHandlers();
        ClearCvSettings();
        doc.reset();
        vocabulary::ClearProfileStores();
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::string cvreq, pub;
};

TEST_F(CvWizards, TheCvRequestOrAPublicKeyComesBackAsTheHoldersCvCertificate)
{
    ShownList list(*doc, 0x2005);
    ASSERT_TRUE(list.Select(1));
    for (int command : {1260, 1261}) {
        SCOPED_TRACE(command);
        // Each command saves to its own folder, out1260 or out1261, so the second pass cannot find
        // the first one's file.
        const QString base = QString::fromStdString(scratch("out" + std::to_string(command)));
        ASSERT_TRUE(QDir().mkpath(base));
        int certId = 0;
        script
            .Dialog(QStringLiteral("CDlgReqP10Main"),
                    [&](QDialog& d) {
                        auto* policies = gui::ctrl<QComboBox>(&d, kPolicyCombo);
                        // The policy is picked by its id, not its row; with no such id findData
                        // gives -1 and the combo is left without a selection.
                        policies->setCurrentIndex(policies->findData(1));
                        auto* file = gui::ctrl<NewGui_FilenameEdit>(&d, kFileEdit);
                        file->setText(QString::fromStdString(command == 1260 ? cvreq : pub));
                        // Text set from code does not count as the user's edit, so the modified
                        // mark and the signal are supplied by hand.
                        file->setModified(true);
                        emit file->editingFinished();
                        gui::ctrl<QLineEdit>(&d, kCertName)->setText(QStringLiteral("cv_$(CertID)"));
                        gui::ctrl<QCheckBox>(&d, kPem)->setChecked(true);
                        gui::ctrl<QLineEdit>(&d, kPemExt)->setText(QStringLiteral("cvcert"));
                        return Click(d, kNext);
                    })
            .Dialog(QStringLiteral("CDlgReqP10Policy"),
                    [&](QDialog& d) {
                        // From a public key the operator composes the holder reference.
                        if (command == 1261)
                            for (const auto& [id, text] : {std::pair{29408, "PL"}, std::pair{29409, "ABCDE"},
                                                           std::pair{29410, "00001"}})
                                gui::ctrl<QLineEdit>(&d, id)->setText(QString::fromLatin1(text));
                        return Click(d, IDOK);
                    })
            .Dialog(QStringLiteral("CDlgPersInfoCVReq"), [&](QDialog& d) {
                auto& run = static_cast<CDlgPersInfoCVReq&>(d);
                // The result is read only once the run has finished. The lambda returns an int, so
                // the fatal ASSERT macros, which return nothing, cannot be used in it.
                EXPECT_TRUE(WaitFor([&] { return run.IsFinished(); }));
                EXPECT_EQ(run.Params().result, 0) << run.ReportTexts().join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(run.Block().clientId, 1);
                EXPECT_EQ(run.Block().policyId, 1);
                certId = run.Block().certId;
                gui::ctrl<QLineEdit>(&d, kSaveFolder)->setText(base);
                Click(d, kSaveAndPrint);
                EXPECT_TRUE(run.ResultsSaved());
                return int(QDialog::Accepted);
            });
        EXPECT_TRUE(list.Run(command));
        script.CheckDone();
        ASSERT_GT(certId, 0);
        // The name pattern and extension from the options step meet here: id 7 gives cv_7.cvcert.
        const std::string path = (base + QStringLiteral("/cv_%1.cvcert").arg(certId)).toStdString();
        ASSERT_TRUE(QFile::exists(QString::fromStdString(path))) << QDir(base).entryList().join(' ').toStdString();
        cvcert_t* cert = nullptr;
        char chr[32] = {};
        ASSERT_EQ(cvcert_new_file(&cert, path.c_str()), 0);
        // A non-fatal check, so that the certificate is still freed when reading the reference
        // fails.
        EXPECT_EQ(cvcert_get_chr(cert, chr, sizeof chr, nullptr), 0);
        cvcert_free(&cert);
        EXPECT_STREQ(chr, "PLABCDE00001");
    }
}

} // namespace
