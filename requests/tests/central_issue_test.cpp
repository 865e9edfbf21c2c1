// The central card-issue request from the subscriber list, and from the
// external list after the row's subscriber is merged into the local database.
#include "SessionFixture.h"
#include "ExternalListKit.h"
#include "../../lists/tests/ShownList.h"

#include "requests/Commands.h"

#include "lists/CommandHandlers.h"
#include "lists/FormListExt.h"
#include "lists/ListExtCommands.h"
#include "requests/DlgRequestClient.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace sessiontest;

namespace {

class CentralIssue : public OpenSessionTest {
protected:
    void SetUp() override
    {
        OpenSessionTest::SetUp();
        lists::ClearListCommandHandlers();
        requests::RegisterCommands();
    }
    void TearDown() override
    {
        lists::ClearListCommandHandlers();
        OpenSessionTest::TearDown();
    }
};

// The registration itself is the dialog's own test's.
int Leave(QDialog&)
{
    return QDialog::Rejected;
}

} // namespace

TEST_F(CentralIssue, TheSelectedSubscribersRequestIsOpened)
{
    ShownList list(*doc, 0x2005);
    ASSERT_TRUE(list.Select(1));
    script.Dialog(QStringLiteral("CDlgRequestClient"), Leave);
    EXPECT_TRUE(list.Run(1272));
    script.CheckDone();
}

TEST_F(CentralIssue, AnExternalSubscriberIsMergedFirst)
{
    ExpectMergedBefore(*doc, *server, script, QStringLiteral("CDlgRequestClient"), 1481);
}
