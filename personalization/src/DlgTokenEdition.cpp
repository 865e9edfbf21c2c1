/*
 * Shows one token with its editions, and lets the user open an edition's contents, view the status
 * history and change the token's status. Commands run through m_cmd, whose handlers depend on
 * m_row from OnSelection and on m_status and m_allowed from SetAllowed. FillDialog reads the
 * token's description and loads the list; BuildMenu asks the server for the status again each
 * time, so the choices offered follow its latest answer. The status belongs to the token, not to
 * the selected edition.
 */
#include "personalization/DlgTokenEdition.h"

#include "personalization/DlgTokenObject.h"

#include "TokenLists.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "gui/ControlHelpers.h"
#include "gui/SortedListCtrl.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "shell/StatHist.h"

#include "ui_DlgTokenEdition.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMenu>

namespace personalization {

namespace {
constexpr int kStatusHistory = 10124;
}

CDlgTokenEdition::CDlgTokenEdition(CRovDoc* doc, bool readOnly, int32_t tokenId, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgTokenEdition")),
      m_ui(std::make_unique<Ui::DlgTokenEdition>()),
      m_editions(std::make_unique<CTokenStatusList>()),
      m_readOnly(readOnly),
      m_tokenId(tokenId)
{
    m_ui->setupUi(this);
    SetIconId(709);
    const auto row = [this](gui::CCmdUI& ui) { ui.Enable(m_row != -1); };
    m_cmd.OnUpdate(22951, row);
    m_cmd.OnUpdate(22953, row);
    // The six status commands map to slots 0 to 5 of m_allowed by subtracting 1351, so 1353 reads
    // slot 2.
    m_cmd.OnUpdateRange(1351, 1356, [this](gui::CCmdUI& ui) {
        ui.Enable(!m_readOnly && m_allowed[static_cast<size_t>(ui.m_nID - 1351)]);
    });
    // Shared by double-click (29312) and the menu item (22951). Row returning null covers the case
    // of no selection.
    const auto contents = [this](int) {
        if (const StatusRow* r = m_editions->Row(m_row))
            OpenTokenContents(*GetDoc(), m_readOnly, r->id, -1, this);
    };
    m_cmd.OnCommand(29312, contents);
    m_cmd.OnCommand(22951, contents);
    // A row must be selected, yet the history opened is that of the token, using m_tokenId and the
    // last m_status.
    const auto history = [this](int) {
        if (m_row == -1)
            return;
        shell::CStatHist dlg(shell::kHistTokenChip, m_tokenId, m_status, GetDoc(), this);
        dlg.DoModal();
    };
    m_cmd.OnCommand(22953, history);
    m_cmd.OnCommand(kStatusHistory, history);
    m_cmd.OnCommand(22952, [this](int) {
        QMenu* menu = BuildMenu(false);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_ui->statusButton->mapToGlobal(m_ui->statusButton->rect().bottomLeft()));
    });
    m_cmd.OnCommandRange(1351, 1356, [this](int id) { ChangeStatus(id); });
    RouteButtons(*this, m_cmd);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgTokenEdition::accept);
}

CDlgTokenEdition::~CDlgTokenEdition() = default;

void CDlgTokenEdition::FillDialog()
{
    GetToolTip().AddToolsById();
    m_editions->Setup(m_ui->editionList, QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgTokenEdition\\Token"));
    connect(m_ui->editionList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgTokenEdition::OnSelection);
    connect(m_ui->editionList, &CSortedListCtrl::RowRightClicked, this, [this](int, int, const QPoint& point) {
        QMenu* menu = BuildMenu(true);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_ui->editionList->viewport()->mapToGlobal(point));
    });
    connect(m_ui->editionList, &QTreeView::doubleClicked, this, [this] { m_cmd.OnCmdMsg(29312); });
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff model, serial;
    int32_t status = 0, client = 0;
    // If the description cannot be read, the labels and m_allowed keep their earlier values, and
    // the edition list is still requested below.
    if (brix_TokenDesc(h.connection, h.userContext, h.sessionContext, m_tokenId,
                       reinterpret_cast<char16_t**>(model.GetDataRef()),
                       reinterpret_cast<char16_t**>(serial.GetDataRef()), &status, &client) == 0) {
        m_ui->modelValue->setText(ListTextView(model).toString());
        m_ui->serialValue->setText(ListTextView(serial).toString());
        m_ui->tokenIdValue->setText(QString::number(m_tokenId));
        m_ui->statusValue->setText(GetDoc()->Dictionaries().status.GetName(status));
        SetAllowed(status);
    }
    Load();
}

// A failed request leaves the rows as they were. OnSelection is called in both cases to bring
// m_row and the buttons into line with the list.
void CDlgTokenEdition::Load()
{
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff text;
    int32_t count = 0;
    if (brix_GetTokenUniqueEditions(h.connection, h.userContext, h.sessionContext, m_tokenId,
                                    reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0)
        m_editions->Fill(ListTextView(text), false);
    OnSelection();
}

void CDlgTokenEdition::OnSelection()
{
    m_row = SelectedRow(m_ui->editionList);
    m_ui->contentsButton->setEnabled(m_row != -1);
    m_ui->historyButton->setEnabled(m_row != -1);
    m_ui->statusButton->setEnabled(m_row != -1 && !m_readOnly);
}

// Clears the old permissions first so that none survive from the previous status. Each command
// from ChipStatusCommands must lie between 1351 and 1356: a smaller one would turn into a huge
// index through the cast to size_t.
void CDlgTokenEdition::SetAllowed(int32_t status)
{
    m_allowed.fill(false);
    m_status = status;
    for (const StatusCommand& c : ChipStatusCommands(status))
        m_allowed[static_cast<size_t>(c.command - 1351)] = true;
}

// Builds the status menu for the button, or with list set the longer one for a right-click on a
// row. The caller shows the menu and arranges its deletion.
QMenu* CDlgTokenEdition::BuildMenu(bool list)
{
    // The status as the server has it now.
    m_allowed.fill(false);
    const BrixHandles h = GetDoc()->GetHandles();
    int32_t status = 0;
    CDynBuff properties;
    if (brix_TokenInfo(h.connection, h.userContext, h.sessionContext, m_tokenId, &status,
                       reinterpret_cast<char16_t**>(properties.GetDataRef())) == 0)
        SetAllowed(status);
    QMenu* menu = BuildStatusMenu(m_cmd, 1351, this);
    if (!list)
        return menu;
    // The edition's certificate above the status items, its history below.
    const auto add = [this, menu](int id, const char* text, QAction* before) {
        auto* action = new QAction(QCoreApplication::translate("TokenMenus", text), menu);
        action->setData(id);
        connect(action, &QAction::triggered, menu, [this, id] { m_cmd.OnCmdMsg(id); });
        menu->insertAction(before, action);
        return action;
    };
    // Taken before anything is inserted, as it marks the top of the status items; the certificate
    // item and then the separator both go in front of it. The menu must not be empty here.
    QAction* first = menu->actions().front();
    add(22951, QT_TRANSLATE_NOOP("TokenMenus", "Pokaż certyfikat edycji.."), first);
    menu->insertSeparator(first);
    menu->addSeparator();
    add(22953, QT_TRANSLATE_NOOP("TokenMenus", "Pokaż historię statusu..."), nullptr);
    // Has to follow the insertions so that the two added items are covered as well.
    UpdateMenuUI(m_cmd, menu);
    return menu;
}

// Does nothing more when the dialog is read-only or the change did not go through. The label takes
// its new status from the command's own table entry, so a command that succeeds must have one in
// FindStatusTexts.
void CDlgTokenEdition::ChangeStatus(int command)
{
    if (m_readOnly || !personalization::ChangeTokenStatus(*GetDoc(), command, m_tokenId))
        return;
    m_ui->statusValue->setText(GetDoc()->Dictionaries().status.GetName(FindStatusTexts(command)->status));
    Load();
}

void CDlgTokenEdition::accept()
{
    // Saved here and in reject, so the list layout is kept whichever way the dialog ends.
    m_ui->editionList->SaveState();
    CRovDialog::accept();
}

void CDlgTokenEdition::reject()
{
    m_ui->editionList->SaveState();
    CRovDialog::reject();
}

void CDlgTokenEdition::closeEvent(QCloseEvent* event)
{
    // Closing the window counts as accept, not as the reject that QDialog would perform by
    // default.
    event->ignore();
    accept();
}

} // namespace personalization
