// Every dialog of the run and token folders that the list commands open,
// built as the commands build it: the constructor talks to no server,
// shows and creates no window, and gives the dialog its class name, its
// form's caption and its big icon.
#include "DialogTable.h"

#include "issuance/ConfirmDialogs.h"
#include "issuance/DlgPersInfoCVReq.h"
#include "issuance/DlgPersInfoKeyCV.h"
#include "issuance/DlgPersInfoKeyCert.h"
#include "issuance/DlgPersInfoP10.h"
#include "personalization/DlgPersInfoToken.h"
#include "personalization/DlgTokenCert.h"
#include "personalization/DlgTokenDist.h"
#include "personalization/DlgTokenEdition.h"
#include "personalization/DlgTokenObject.h"
#include "personalization/DlgTokenPins.h"
#include "personalization/DlgTokenUnique.h"
#include "personalization/DlgUnlockPin.h"
#include "policies/DlgTokenLayout.h"

namespace {

using dialog_table::Row;

class RunAndTokenDialogConstruction : public sessiontest::OpenSessionTest {};

TEST_F(RunAndTokenDialogConstruction, ListCommandDialogsAreBuiltQuietly)
{
    ASSERT_TRUE(doc);
    using namespace issuance;
    using namespace personalization;
    const int id = 1;
    const QString name = QStringLiteral("Jan Kowalski");

#define DLG(T, ...) DIALOG_TABLE_MAKE(T, __VA_ARGS__)
    const std::vector<Row> rows = {
        // The runs of the subscriber list's request wizards (the caption comes with the run's kind).
        {"CDlgPersInfoP10", nullptr, 720,
         DLG(CDlgPersInfoP10, 1, d, id, name, P10RunOptions{}, nullptr, v)},
        {"CDlgPersInfoP10", nullptr, 720,
         DLG(CDlgPersInfoP10, 0, d, id, name, P10RunOptions{}, nullptr, v)},
        {"CDlgPersInfoCVReq", nullptr, 720,
         DLG(CDlgPersInfoCVReq, 1, d, P10RunOptions{}, nullptr, v)},
        {"CDlgPersInfoCVReq", nullptr, 720,
         DLG(CDlgPersInfoCVReq, 0, d, P10RunOptions{}, nullptr, v)},
        {"CDlgPersInfoKeyCert", nullptr, 720,
         DLG(CDlgPersInfoKeyCert, d, id, name, KeyCertRunOptions{}, nullptr, v)},
        {"CDlgPersInfoKeyCV", nullptr, 720,
         DLG(CDlgPersInfoKeyCV, d, id, name, KeyCvRunOptions{}, nullptr, v)},
        // The card run of the token wizard.
        {"CDlgPersInfoToken", nullptr, 720, DLG(CDlgPersInfoToken, d, 0, nullptr, nullptr, v)},
        // Tokens: repair, envelope reprint, PIN reset.
        {"CDlgRepairToken", "Potwierdzenie naprawy numeru seryjnego tokenu CHIP", 721, DLG(CDlgRepairToken, id, d, v)},
        {"CDlgPinTemplate", "Wybór szblonu koperty z kodami zabezpieczjącymi", 721, DLG(CDlgPinTemplate, v)},
        {"CDlgUnlockPin", nullptr, 735, DLG(CDlgUnlockPin, 1, d, nullptr)},
        {"CDlgUnlockPin", nullptr, 735, DLG(CDlgUnlockPin, 0, d, nullptr)},
        // Token contents, editions, distribution and the dialogs they open.
        {"CDlgTokenEdition", "Edycje tokenu", 709, DLG(CDlgTokenEdition, d, false, id, v)},
        {"CDlgTokenDist", nullptr, 721, DLG(CDlgTokenDist, id, 0, d, v)},
        {"CDlgTokenObject", "Obiekty subskrybenta", 709, DLG(CDlgTokenObject, d, false, id, nullptr)},
        {"CDlgTokenUnique", "Zawartość tokenu", 709, DLG(CDlgTokenUnique, d, false, id, 0, v)},
        {"CDlgTokenCert", "Certyfikaty osadzone na tokenie", 709, DLG(CDlgTokenCert, d, false, id, v)},
        {"CDlgTokenPins", "Piny edycji tokenu", 721, DLG(CDlgTokenPins, d, id, v)},
        {"CDlgTokenLayout", "Widok szaty graficznej tokenu", 721,
         DLG(policies::CDlgTokenLayout, d, id, policies::CDlgTokenLayout::kLayoutEdition, v)},
        {"CDlgTokenLayout", "Widok szaty graficznej tokenu", 721,
         DLG(policies::CDlgTokenLayout, d, id, policies::CDlgTokenLayout::kPolicyLayout, v)},
    };
#undef DLG

    dialog_table::CheckQuietConstruction(rows, doc.get(), *server);
}

} // namespace
