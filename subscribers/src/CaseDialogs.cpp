/*
 * Three modal dialogs: a case's content and signatures, one email, and a group change for all
 * items of a node up to a day. Each constructor wires the buttons, and FillDialog loads the data
 * through the document's handles. The server's texts arrive in CDynBuff buffers and are read
 * through ListTextView. In the group dialog, ReadInputs gathers the choices, Count asks how many
 * items they cover, and OnExecute counts, asks for confirmation and makes the change.
 */
#include "subscribers/CaseDialogs.h"

#include "subscribers/CaseLists.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/ListFillers.h"
#include "gui/PictureCtrl.h"
#include "gui/SortedListCtrl.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include "ui_DlgCaseItems.h"
#include "ui_DlgEmailShow.h"
#include "ui_DlgGroupPreprod.h"

#include <QDateTime>
#include <QVBoxLayout>

namespace {

constexpr int kSplitterId = 32493;

} // namespace

CDlgCaseItems::CDlgCaseItems(CRovDoc* doc, int caseId, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgCaseItems")), m_ui(std::make_unique<Ui::DlgCaseItems>()), m_caseId(caseId)
{
    m_ui->setupUi(this);
    SetIconId(709);
    connect(m_ui->closeButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

CDlgCaseItems::~CDlgCaseItems() = default;

void CDlgCaseItems::FillDialog()
{
    // The bar between the groups, which does not move.
    auto* layout = new QVBoxLayout(m_ui->splitterPlace);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new NewGui_SplitterCtrl(m_ui->splitterPlace->rect(), m_ui->splitterPlace, kSplitterId);
    layout->addWidget(splitter);
    // Locked, so the bar can't be dragged.
    splitter->SetLocked(true);
    GetToolTip().AddToolsById();
    // The list's behaviour is set before the server is asked, so it holds even if the call fails.
    subscribers::SetupCaseList(m_ui->signatureList, QString(), false);
    CDynBuff content, signatures;
    int rows = 0;
    const BrixHandles h = BrixSource(*GetDoc()).Get();
    // Both texts come from one call; if it fails, the tree and the list are not filled.
    if (brix_CaseItemInfo(h.connection, h.userContext, h.sessionContext, m_caseId,
                          reinterpret_cast<char16_t**>(content.GetDataRef()),
                          reinterpret_cast<char16_t**>(signatures.GetDataRef()), &rows) != 0) {
        AfxMessageBox(IDS_BRIX_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    FillTreeFromText(m_ui->contentTree, ListTextView(content));
    m_ui->contentTree->expandAll();
    subscribers::FillCaseList(m_ui->signatureList, ListTextView(signatures));
}

void CDlgCaseItems::AfterFill()
{
    // The pairs are percentages of the window for the top left and bottom right corners. {0, 0}
    // with {100, 100} grows both ways, {0, 100} with {100, 100} grows in width and follows the
    // bottom edge, and {100, 100} twice only moves.
    AddAnchor(21165, {0, 0}, {100, 100});
    AddAnchor(22279, {0, 0}, {100, 100});
    AddAnchor(21166, {0, 100}, {100, 100});
    AddAnchor(21163, {0, 100}, {100, 100});
    AddAnchor(22277, {0, 100}, {100, 100});
    AddAnchor(1, {100, 100}, {100, 100});
    AddAnchor(22278, {100, 100}, {100, 100});
}

CDlgEmailShow::CDlgEmailShow(int messageId, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgEmailShow")),
      m_ui(std::make_unique<Ui::DlgEmailShow>()),
      m_messageId(messageId)
{
    m_ui->setupUi(this);
    SetIconId(733);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

CDlgEmailShow::~CDlgEmailShow() = default;

void CDlgEmailShow::FillDialog()
{
    GetToolTip().AddToolsById();
    // The call needs a place for these numbers, but the dialog shows only the texts.
    int n1 = 0, n2 = 0, n3 = 0, n4 = 0, n11 = 0;
    CDynBuff texts[6];
    const BrixHandles h = BrixSource(*GetDoc()).Get();
    auto out = [&](int i) { return reinterpret_cast<char16_t**>(texts[i].GetDataRef()); };
    // On failure the fields are left alone and no message appears.
    if (brix_GetEmailByID(h.connection, h.userContext, h.sessionContext, m_messageId, &n1, &n2, &n3, &n4, out(0),
                          out(1), out(2), out(3), out(4), out(5), &n11) != 0)
        return;
    // The order follows the call's outputs: texts 0 to 4 go to these edits, text 5 is the body.
    // Moving an entry would put a text in the wrong field.
    QLineEdit* edits[] = {m_ui->fromEdit, m_ui->toEdit, m_ui->ccEdit, m_ui->bccEdit, m_ui->subjectEdit};
    for (int i = 0; i < 5; ++i)
        edits[i]->setText(ListTextView(texts[i]).toString());
    m_ui->bodyEdit->setPlainText(ListTextView(texts[5]).toString());
}

CDlgGroupPreprod::CDlgGroupPreprod(int mode, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgGroupPreprod")),
      m_ui(std::make_unique<Ui::DlgGroupPreprod>()),
      m_mode(mode)
{
    m_ui->setupUi(this);
    SetIconId(733);
    m_ui->datePicker->setDate(QDate::currentDate());
    // Steps back from the date shown, so repeated clicks go further back; the yesterday button
    // always counts from the current date.
    connect(m_ui->dayBackButton, &QPushButton::clicked, this, [this] {
        if (m_ui->datePicker->date().isValid())
            m_ui->datePicker->setDate(m_ui->datePicker->date().addDays(-1));
    });
    connect(m_ui->yesterdayButton, &QPushButton::clicked, this,
            [this] { m_ui->datePicker->setDate(QDate::currentDate().addDays(-1)); });
    connect(m_ui->todayButton, &QPushButton::clicked, this, [this] { m_ui->datePicker->setDate(QDate::currentDate()); });
    connect(m_ui->countButton, &QPushButton::clicked, this, &CDlgGroupPreprod::OnCount);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgGroupPreprod::OnExecute);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CRovDialog::reject);
}

CDlgGroupPreprod::~CDlgGroupPreprod() = default;

// The last second of the day in local time, as seconds since 1970, so the whole chosen day is
// covered. On a machine set to UTC, 1 January 1970 gives 86399.
int64_t CDlgGroupPreprod::DayEnd(const QDate& day)
{
    return QDateTime(day, QTime(23, 59, 59), Qt::LocalTime).toSecsSinceEpoch();
}

void CDlgGroupPreprod::FillDialog()
{
    GetToolTip().AddToolsById();
    // Each hint belongs to one mode; for Emails both stay hidden.
    m_ui->acceptedHint->setVisible(m_mode == Receive);
    m_ui->producedHint->setVisible(m_mode == Release);
    const uint32_t caption = m_mode == Receive   ? IDS_GROUP_RECEIVE_CAPTION
                             : m_mode == Release ? IDS_GROUP_RELEASE_CAPTION
                                                 : IDS_GROUP_EMAIL_CAPTION;
    setWindowTitle(GetResString(caption));
    // The shown hint's lines fit.
    for (QLabel* hint : {m_ui->acceptedHint, m_ui->producedHint})
        hint->setMinimumHeight(hint->heightForWidth(width() - 60));

    QComboBox* combo = m_ui->nodeCombo;
    combo->clear();
    const BrixHandles h = BrixSource(*GetDoc()).Get();
    int base = 0;
    CDynBuff tree;
    // The operator's base node comes first, as the tree is asked for from there. If either call
    // fails, the combo stays empty.
    if (brix_GetAccountBaseClient(h.connection, h.userContext, h.sessionContext, GetDoc()->GetOperID(), &base) != 0 ||
        brix_GetClientTree(h.connection, h.userContext, h.sessionContext, base,
                           reinterpret_cast<char16_t**>(tree.GetDataRef())) != 0)
        return;
    // Records of a number, a text, the node id and its name, and more; a
    // record without a name ends the list.
    QString first;
    // A record of 1, x, 17, Main becomes the entry "Main" with 17 as its data. An empty record,
    // such as the one after a closing separator, has too few fields and ends the loop.
    for (QStringView record : ListTextView(tree).split(QChar(0x1E))) {
        const QList<QStringView> fields = record.split(QChar(0x1F));
        if (fields.size() < 4 || fields[3].isEmpty())
            break;
        // Remembers the first node the server sent, because sorting below changes the positions.
        if (first.isEmpty())
            first = fields[3].toString();
        combo->addItem(fields[3].toString(), fields[2].toInt());
    }
    combo->model()->sort(0);
    // After sorting, the first node is found again by name and preselected. With no entries
    // nothing is selected.
    combo->setCurrentIndex(combo->findText(first));
}

// A value is taken over only if there is a selected node or a valid date; otherwise the field
// keeps its default from Inputs. Callers treat a negative node as none.
CDlgGroupPreprod::Inputs CDlgGroupPreprod::ReadInputs() const
{
    Inputs in;
    if (m_ui->nodeCombo->currentIndex() >= 0)
        in.node = m_ui->nodeCombo->currentData().toInt();
    in.branch = m_ui->branchCheck->isChecked() ? 1 : 0;
    if (m_ui->datePicker->date().isValid())
        in.dayEnd = DayEnd(m_ui->datePicker->date());
    return in;
}

// Emails have a call of their own; the token call serves both other modes, with flag 1 for Receive
// and 0 for Release. The number is shown only on success, and an empty result means the call
// failed.
std::optional<int> CDlgGroupPreprod::Count(const Inputs& in)
{
    const BrixHandles h = BrixSource(*GetDoc()).Get();
    int count = 0;
    const int result = m_mode == Emails
                           ? brix_GetEmailProdCount(h.connection, h.userContext, h.sessionContext, in.node, in.branch,
                                                    in.dayEnd, &count)
                           : brix_GetTokenRequestProdCount(h.connection, h.userContext, h.sessionContext, in.node,
                                                           in.branch, in.dayEnd, m_mode == Receive ? 1 : 0, &count);
    if (result != 0)
        return std::nullopt;
    m_ui->countValue->setText(QString::number(count));
    return count;
}

// Unlike OnExecute, this gives no message when there is no node or the count fails.
void CDlgGroupPreprod::OnCount()
{
    const Inputs in = ReadInputs();
    if (in.node >= 0)
        Count(in);
}

// The change needs a node and is confirmed with the number of items it moves.
void CDlgGroupPreprod::OnExecute()
{
    // The same inputs serve the count and the change, so the number confirmed refers to the same
    // node, branch setting and day.
    const Inputs in = ReadInputs();
    if (in.node < 0) {
        AfxMessageBox(IDS_GROUP_NO_NODE, MB_OK | MB_ICONERROR);
        m_ui->nodeCombo->setFocus();
        return;
    }
    // Counts again even if the count button was used, since the choices may have changed since
    // then.
    const std::optional<int> count = Count(in);
    if (!count) {
        AfxMessageBox(IDS_GROUP_STATUS_FAILED, MB_OK);
        return;
    }
    // Any answer but yes leaves the dialog open with its choices.
    if (AfxMessageBox(FormatRes(IDS_GROUP_CONFIRM, *count), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const BrixHandles h = BrixSource(*GetDoc()).Get();
    // The choice of call and the flag must mirror those in Count, or the change would move other
    // items than were counted.
    const int result = m_mode == Emails ? brix_ChangeEmailProdStatus(h.connection, h.userContext, h.sessionContext,
                                                                      in.node, in.branch, in.dayEnd)
                                        : brix_ChangeTokenRequestProdStatus(h.connection, h.userContext,
                                                                            h.sessionContext, in.node, in.branch,
                                                                            in.dayEnd, m_mode == Receive ? 1 : 0);
    if (result != 0)
        AfxMessageBox(IDS_GROUP_STATUS_FAILED, MB_OK);
    done(QDialog::Accepted);
}
