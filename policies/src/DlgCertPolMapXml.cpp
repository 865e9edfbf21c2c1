/*
 * Shows the element map of a certificate policy as a list of rows and lets the user switch rules
 * on and edit them. FillDialog loads the policy's profile into m_builder, makes m_rows from it,
 * lays the stored map over them and shows the result. Edits go into m_rows first, and OK writes
 * the rows as XML to the server. A row has the same index in m_rows and in the list, and the
 * handlers rely on that.
 */
#include "policies/DlgCertPolMapXml.h"

#include "ui_DlgCertPolMapXml.h"

#include "DialogHelpers.h"
#include "RemoteArgs.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/XmlChars.h"
#include "gui/Icons.h"
#include "gui/Language.h"
#include "options/TagDlg.h"
#include "policies/CertPolicySheets.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary/ProfileXml.h"

#include <QEvent>
#include <QHeaderView>
#include <QPalette>
#include <QTreeWidget>

namespace policies {

namespace {

constexpr int kMapDialogIcon = 735;
enum Column { ColActive, ColRestriction, ColLocation, ColLabel, ColType, ColRule, ColCharset, ColFlags, ColCount };
// The titles stand in the order of Column, since InitList assigns them by position.
constexpr uint32_t kTitles[ColCount] = {
    IDS_COL_RULE_ACTIVE, IDS_COL_RULE_RESTRICTION, IDS_COL_LOCATION, IDS_COL_LABEL,
    IDS_COL_TYPE,        IDS_COLUMN_VALUE,         IDS_COL_CHARSET,  IDS_COL_PROFILE_RESTRICTION};

// The columns' layout is kept per language, as their titles' widths differ.
QString LayoutValue()
{
    return QStringLiteral("Columns%1").arg(gui::UiLanguage());
}

QString RestrictionText(int restriction)
{
    switch (restriction) {
    case ModifyAllowed: return GetResString(IDS_RULE_MODIFY_ALLOWED);
    case ModifyForbidden: return GetResString(IDS_RULE_MODIFY_FORBIDDEN);
    default: return {};
    }
}

}  // namespace

CDlgCertPolMapXml::CDlgCertPolMapXml(int policyId, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgCertPolMapXml")),
      m_ui(std::make_unique<Ui::DlgCertPolMapXml>()),
      m_policyId(policyId)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgCertPolMapXml"));
    SetIconId(kMapDialogIcon);
    m_ui->ruleList->installEventFilter(this);
    m_ui->editRuleButton->setEnabled(false);
    connect(m_ui->ruleList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { EditRule(m_ui->ruleList->indexOfTopLevelItem(item)); });
    // itemChanged also fires when code changes an item, so OnItemChanged has to tell such changes
    // from the user's clicks by m_filling.
    connect(m_ui->ruleList, &QTreeWidget::itemChanged, this, &CDlgCertPolMapXml::OnItemChanged);
    connect(m_ui->ruleList, &QTreeWidget::itemSelectionChanged, this, &CDlgCertPolMapXml::OnSelectionChanged);
    connect(m_ui->editRuleButton, &QPushButton::clicked, this, [this] { EditRule(m_selected); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgCertPolMapXml::OnButtonOk);
}

CDlgCertPolMapXml::~CDlgCertPolMapXml() = default;

bool CDlgCertPolMapXml::InitList()
{
    QTreeWidget* list = m_ui->ruleList;
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    // Sorting would move the items away from their entries in m_rows, which are found by index.
    list->setSortingEnabled(false);
    QStringList titles;
    for (uint32_t id : kTitles)
        titles << GetResString(id);
    list->setColumnCount(ColCount);
    list->setHeaderLabels(titles);
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QString::fromUtf16(kListKey));
    QByteArray state(4096, '\0');
    const uint32_t size = reg.ReadData(u"", LayoutValue(), state.data(), static_cast<uint32_t>(state.size()));
    state.resize(size);
    // With no stored value, or one that restoreState turns down, the flag stays false. The columns
    // then start at the title's width plus 24 pixels, until FillDialog fits them to their
    // contents.
    m_layoutRestored = size != 0 && list->header()->restoreState(state);
    if (!m_layoutRestored)
        for (int c = 0; c < ColCount; ++c)
            list->setColumnWidth(c, list->fontMetrics().horizontalAdvance(titles[c]) + 24);
    return list->columnCount() == ColCount;
}

void CDlgCertPolMapXml::SaveListLayout()
{
    const QByteArray state = m_ui->ruleList->header()->saveState();
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QString::fromUtf16(kListKey));
    reg.WriteData(u"", LayoutValue(), state.constData(), static_cast<uint32_t>(state.size()));
}

void CDlgCertPolMapXml::FillDialog()
{
    m_ui->editRuleButton->setIcon(gui::TarnelIcon(kTagBitmap));
    // OK stays off through the early returns below, so a dialog that could not load its data opens
    // but cannot store anything.
    m_ui->okButton->setEnabled(false);
    if (!InitList())
        ThrowGUIException();
    m_builder = std::make_unique<CERT_POLICY>();
    m_builder->m_iPolicyId = m_policyId;
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    PolicyRecord policy(*doc);
    policy.Load(m_policyId);
    if (policy.GetResult() != 0)
        return;
    // EditRule loads the tags of this client profile and does nothing while the id is not
    // positive.
    m_clientProfileId = policy.Out<"clientProfileId">();
    const BrixHandles h = doc->GetHandles();
    CDynBuff profile, map;
    if (brix_GetCertPolicyProfileXml(h.connection, h.userContext, h.sessionContext, m_policyId,
                                     reinterpret_cast<char16_t**>(profile.GetDataRef()))
        != 0)
        return;
    m_profileXml = TextOf(profile);
    // Without the stored map, OK would drop the stored rules.
    const bool mapRead = brix_GetCertPolicyMapXml(h.connection, h.userContext, h.sessionContext, m_policyId,
                                                  reinterpret_cast<char16_t**>(map.GetDataRef()))
                         == 0;
    // After a failed read the text is empty: the rows still appear, without stored rules, but
    // m_loaded stays false and OK stays off.
    const QString mapText = mapRead ? TextOf(map) : QString();
    vocabulary::CRovXmlCertPolicy store;
    if (!m_builder->LoadPolicyProfile(store, m_profileXml, mapText))
        ThrowGUIException();
    // The order matters: the rows come from the loaded builder, the stored entries are laid over
    // them, and ShowRow then puts the active state, restriction and rule into the items.
    FillRows();
    if (const auto read = ReadElementMap(mapText))
        ApplyElementMap(m_rows, *read);
    for (size_t row = 0; row < m_rows.size(); ++row)
        ShowRow(static_cast<int>(row));
    // Without a kept layout a column is as wide as its title or its widest cell.
    if (!m_layoutRestored)
        for (int c = 0; c < ColCount; ++c)
            m_ui->ruleList->resizeColumnToContents(c);
    m_loaded = mapRead;
    m_ui->okButton->setEnabled(m_loaded);
}

void CDlgCertPolMapXml::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CDlgCertPolMapXml::FillRows()
{
    // Without this flag the check states set below would reach OnItemChanged and be taken for
    // clicks of the user.
    m_filling = true;
    m_ui->ruleList->clear();
    m_rows = ElementMapRows(*m_builder);
    const QIcon tick = gui::ThemeIcon("emblem-ok-symbolic"), cross = gui::ThemeIcon("window-close-symbolic");
    for (const ElementMapRow& row : m_rows) {
        auto* item = new QTreeWidgetItem(m_ui->ruleList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ColActive, Qt::Unchecked);
        item->setIcon(ColActive, row.tick ? tick : cross);
        item->setData(ColActive, Qt::UserRole, row.mayCarryRule ? 1 : 0);
        item->setText(ColLocation, row.rdn ? QStringLiteral("Basic DN") : QStringLiteral("subjectAltName"));
        item->setText(ColLabel, row.label);
        item->setText(ColType, row.type);
        item->setText(ColCharset, row.charset);
        item->setText(ColFlags, row.flags);
        if (row.greyed)
            for (int c = 0; c < ColCount; ++c) {
                item->setForeground(c, QColor(128, 0, 0));
                item->setBackground(c, palette().color(QPalette::Midlight));
            }
    }
    m_filling = false;
}

// Copies the entry of one row into its item, after loading and after an edit. An index without an
// item or without an entry is ignored.
void CDlgCertPolMapXml::ShowRow(int row)
{
    QTreeWidgetItem* item = m_ui->ruleList->topLevelItem(row);
    if (!item || row >= static_cast<int>(m_rows.size()))
        return;
    m_filling = true;
    const ElementMapEntry& e = m_rows[static_cast<size_t>(row)].entry;
    item->setCheckState(ColActive, e.active ? Qt::Checked : Qt::Unchecked);
    item->setText(ColRestriction, RestrictionText(e.restriction));
    item->setText(ColRule, e.rule);
    m_filling = false;
}

void CDlgCertPolMapXml::OnItemChanged(QTreeWidgetItem* item, int column)
{
    const int row = m_ui->ruleList->indexOfTopLevelItem(item);
    // Other columns hold nothing the user changes in place, so a check mark in the first column is
    // the one change taken over.
    if (m_filling || column != ColActive || row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_rows[static_cast<size_t>(row)].entry.active = item->checkState(ColActive) == Qt::Checked;
}

void CDlgCertPolMapXml::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_ui->ruleList->selectedItems();
    // -1 stands for no selection; the display is then empty and the edit button off, and EditRule
    // turns such a row down.
    m_selected = selected.isEmpty() ? -1 : m_ui->ruleList->indexOfTopLevelItem(selected.front());
    m_ruleText = m_selected >= 0 ? m_rows[static_cast<size_t>(m_selected)].entry.rule : QString();
    m_ui->ruleDisplay->setText(m_ruleText);
    m_ui->editRuleButton->setEnabled(m_selected >= 0 && m_rows[static_cast<size_t>(m_selected)].mayCarryRule);
}

void CDlgCertPolMapXml::EditRule(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_clientProfileId <= 0 || !m_builder || !GetDoc())
        return;
    ElementMapRow& r = m_rows[static_cast<size_t>(row)];
    // A double-click gets here even for a row whose edit button is off, so whether the row opens
    // the editor is tested here as well.
    if (!r.opensEditor)
        return;
    // The client tags are not held by this dialog, so they are emptied and loaded afresh for this
    // policy's profile before the tag dialog opens.
    options::ClearClientTags();
    options::LoadClientTags(*GetDoc(), m_clientProfileId);
    options::CTagDlg tags(IDS_RULE_MAP_TITLE, options::TagsNone, r.entry.rule,
                          r.entry.restriction == ModifyAllowed ? ModifyAllowed : ModifyForbidden, this);
    if (tags.DoModal() != QDialog::Accepted)
        return;
    // Text that XML cannot hold is turned down before the row changes, so the row keeps its
    // earlier rule and restriction.
    if (!IsXmlText(tags.GetText())) {
        AfxMessageBox(GetResString(kMsgFieldNotStorable).arg(r.label), MB_OK | MB_ICONERROR);
        return;
    }
    // A restriction other than ModifyAllowed becomes ModifyForbidden, so after an accepted edit
    // the row has one of these two, even if it had neither before.
    r.entry.restriction = tags.GetRestriction() == ModifyAllowed ? ModifyAllowed : ModifyForbidden;
    r.entry.rule = tags.GetText();
    ShowRow(row);
    // An edit leaves the selection as it is, so OnSelectionChanged does not run and the displayed
    // rule has to be renewed here.
    if (row == m_selected) {
        m_ruleText = r.entry.rule;
        m_ui->ruleDisplay->setText(m_ruleText);
    }
}

QString CDlgCertPolMapXml::BuildMapXml() const
{
    return WriteElementMap(ElementMapEntries(m_rows));
}

void CDlgCertPolMapXml::OnButtonOk()
{
    if (!m_loaded || !GetDoc())
        return;
    m_mapXml = BuildMapXml();
    // An empty map is reported as not stored and is not sent, so it cannot replace the map on the
    // server.
    if (m_mapXml.isEmpty()) {
        AfxMessageBox(IDS_RULE_MAP_NOT_STORED, MB_OK);
        return;
    }
    const BrixHandles h = GetDoc()->GetHandles();
    // A result other than 0 is a failure: the dialog stays open with the edits in m_rows, and OK
    // can be tried again.
    if (brix_ChangeCertPolicyMapXml(h.connection, h.userContext, h.sessionContext, m_policyId, W(m_mapXml)) != 0) {
        AfxMessageBox(IDS_RULE_MAP_NOT_STORED, MB_OK);
        return;
    }
    SaveListLayout();
    accept();
}

void CDlgCertPolMapXml::reject()
{
    // The column layout is kept on cancel too, as it is independent of the rules.
    SaveListLayout();
    CRovDialog::reject();
}

bool CDlgCertPolMapXml::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list edits the selected rule.
    if (watched == m_ui->ruleList && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The default button follows the focus: the edit button while the list has it, OK
        // otherwise. The event is passed on, so the list still handles its focus as usual.
        const bool in = event->type() == QEvent::FocusIn;
        m_ui->okButton->setDefault(!in);
        m_ui->editRuleButton->setDefault(in);
    }
    return CRovDialog::eventFilter(watched, event);
}

}  // namespace policies
