// A certificate policy whose stored values cannot be read is neither
// modified nor used as a template: the command says so and opens no sheet.
#include "../../shell/tests/ShellSession.h"

#include "policies/CertPolicyCommands.h"
#include "policies/Commands.h"

#include "gui/Controls.h"
#include "gui_test/Script.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks that editing a certificate policy, or using it as a template, ends in a message box when
// the server cannot load its values. SetUp replaces the fixture's server with one whose demo data
// lacks the load answer of policy 3, then registers the policy commands afresh. The test opens its
// session after that swap, selects the row of policy 3 in the list and calls both command
// handlers. The script answers the boxes, so each expected box is queued before the call that
// raises it.
class CertPolicyLoad : public shelltest::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // Policy 3 is listed, but the server cannot give its values.
        server.reset();
        server = std::make_unique<sessiontest::Server>(
            scratch("cert-policy-load.db"),
            shelltest::DemoDataCopy(scratch.dir(), "demo-cert-policy-load.txt", [](std::string& line) {
                // The space after the 3 is part of the prefix, so ids such as 30 keep their load
                // answers.
                if (line.starts_with("load GetCertPolicyByID 3 "))
                    line.clear();
            }));
        lists::ClearListCommandHandlers();
        policies::RegisterCommands();
    }
    void TearDown() override { lists::ClearListCommandHandlers(); }

    gui_test::Script script;
};

TEST_F(CertPolicyLoad, UnreadablePolicyOpensNoSheet)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    lists::CFormListBase view(doc.get(), true);
    view.resize(1000, 500);
    view.show();
    view.OnInitialUpdate(0x1005);
    QTest::mouseClick(gui::ctrl<QPushButton>(&view, 11814), Qt::LeftButton);
    lists::CListViewCommands commands(view, *doc);
    // Stays -1 when policy 3 is not listed; the assertion below then stops the test before an
    // invalid index is selected.
    int row = -1;
    for (int r = 0; r < view.Model().rowCount(); ++r)
        if (view.GetRowId(r) == 3)
            row = r;
    ASSERT_GE(row, 0);
    view.List()->selectionModel()->setCurrentIndex(view.Model().index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    for (const int command : {policies::kCertPolicyEdit, policies::kCertPolicyNewTemplate}) {
        script.MessageBox(IDOK, u"Dane polityki wydawania certyfikatów nie zostały pobrane."_s);
        lists::ListCommandContext ctx{view, *doc, commands, command};
        // Taken straight from the handler table, so the outcome does not depend on whether the
        // command is enabled for the row.
        lists::ListCommandHandlers().at(command)(ctx);
        // Checked inside the loop, so a box missed by the first command is not left over for the
        // second.
        script.CheckDone();
    }
}

} // namespace
