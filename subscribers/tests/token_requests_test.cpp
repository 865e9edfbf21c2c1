// Token requests against the demo server: every status step of the request
// types, and a step no type allows, through the request record; the request
// view's buttons follow the steps open to the operator.
#include "CaseTestKit.h"

#include "subscribers/DlgIDRequestShow.h"

#include "gui/PropertyGrid.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRequest.h"

#include <QLabel>

using namespace casetest;

namespace {

// Answers the question for a rejection reason without a dialog, so the steps to 226 can run
// unattended.
struct Reason : IRequestStatusText {
    std::optional<QString> Ask() override { return QStringLiteral("Niekompletne dane"); }
};

class TokenRequests : public CaseTest {
protected:
    // A new request of the type in the status, for subscriber 4.
    int NewRequest(int type, int status)
    {
        const BrixHandles h = doc->GetHandles();
        int id = 0;
        // The status is passed straight to the call, so a request can start at any step without
        // going through the ones before it.
        const int rc = brix_AddTokenRequest(h.connection, h.userContext, h.sessionContext, 1, type, 1, 0, 4, u"",
                                            nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, u"", status,
                                            &id);
        EXPECT_EQ(rc, 0);
        return id;
    }
};

} // namespace

TEST_F(TokenRequests, EveryStepOfTheTypesIsTakenAndOthersAreRefused)
{
    Reason reason;
    // Puts the fixed answer in place for this test. The reason is declared first, so it outlives
    // the seam that refers to it.
    ScopedSeam<IRequestStatusText> reasons(reason);
    struct Step {
        int type, from, to;
        bool allowed;
    } steps[] = {
        {1, 221, 222, true}, {1, 221, 226, true}, {1, 222, 226, true}, {1, 221, 205, true}, {1, 205, 221, true},
        {1, 222, 203, true}, {1, 144, 223, true}, {1, 145, 226, true},
        {2, 221, 222, true}, {2, 221, 226, true}, {2, 222, 226, true}, {2, 221, 203, true}, {2, 205, 221, true},
        {3, 203, 226, true}, {3, 201, 205, true}, {3, 205, 201, true}, {3, 201, 203, true}, {3, 144, 223, true},
        {3, 145, 226, true}, {3, 201, 202, true},
        // What no type allows.
        {1, 221, 203, false}, {1, 145, 223, false}, {2, 222, 203, false}, {3, 221, 222, false}, {3, 202, 201, false},
        {1, 226, 221, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "type " << s.type << ": " << s.from << " -> " << s.to);
        // Each step gets a request of its own, so a step that fails or is refused cannot change
        // where the next one starts.
        const int id = NewRequest(s.type, s.from);
        CUlvRequest request(*doc, 0, id, 0);
        request.SetNewStatus(s.to);
        const int result = request.ChangeStatus();
        EXPECT_EQ(result == 0, s.allowed) << result;
        // A refused step must leave the stored status alone: for type 1 from 221 to 203 the store
        // still says 221.
        EXPECT_EQ(Store().Status("TokenRequest", id), s.allowed ? s.to : s.from);
        // Only a step to 226 asks for a reason, which is stored with the request as typed.
        if (s.allowed && s.to == 226) {
            const QString stored = QString::fromStdString(Store().Load("GetTokenRequestByID", id)["out16"]);
            EXPECT_EQ(stored, QStringLiteral("Niekompletne dane"));
        }
    }
}

TEST_F(TokenRequests, TheViewOffersTheOpenStepsAndTakesThem)
{
    // Installs the prompt that the script can answer, in place of a fixed text as in the test
    // above.
    InstallRequestStatusText();
    // Joins the ids of the enabled buttons in the order of this list, so the expected strings must
    // follow the same order.
    const auto enabled = [](QWidget* view) {
        QStringList ids;
        for (int id : {10196, 10197, 10198, 10199, 30012, 10200, 10201})
            if (gui::ctrl<QPushButton>(view, id)->isEnabled())
                ids << QString::number(id);
        return ids.join(' ');
    };
    {
        CDlgIDRequestShow view(false, 1, doc.get(), nullptr);
        view.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(gui::ctrl<QLabel>(&view, 10191)->text(), "ID:1    STATUS: Nowy");
        EXPECT_EQ(enabled(&view), "10196 10197 10198");
        gui_test::SaveShot(view.grab(), "token_request_view");

        Click(&view, 10196);
        // The click has already been carried out on the server here; in status 222 accepting is
        // closed and 10200 opens instead.
        EXPECT_EQ(Store().Status("TokenRequest", 1), 222);
        EXPECT_EQ(gui::ctrl<QLabel>(&view, 10191)->text(), "ID:1    STATUS: Zaakceptowany");
        EXPECT_EQ(enabled(&view), "10197 10200");

        // A rejection whose reason is not given changes nothing.
        script.Prompt(std::nullopt);
        script.MessageBox(IDOK, "Błąd zmiany statusu wniosku.", MB_OK);
        Click(&view, 10197);
        script.CheckDone();
        EXPECT_EQ(Store().Status("TokenRequest", 1), 222);
    }
    // The same request, still in status 222, offered two buttons above; the first argument alone
    // takes them away.
    CDlgIDRequestShow readOnly(true, 1, doc.get(), nullptr);
    readOnly.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(enabled(&readOnly), "");
}

TEST_F(TokenRequests, AnUnknownRequestIsReported)
{
    // Queued before the view is built, because the message may come up as soon as the request is
    // loaded.
    script.MessageBox(IDOK, "Nie można pobrać informacji o wniosku.", MB_OK | MB_ICONERROR);
    CDlgIDRequestShow view(false, 4040, doc.get(), nullptr);
    view.show();
    QCoreApplication::processEvents();
    script.CheckDone();
}

TEST_F(TokenRequests, LooksRightInPolishAndEnglish)
{
    // Shots gets a function that builds the dialog, not a finished one, so it can make a fresh
    // view whenever it needs one.
    Shots("token_request", [&] { return std::make_unique<CDlgIDRequestShow>(false, 2, doc.get(), nullptr); });
}
