/*
 * Compares a client's current attributes with those of one older version, side by side. FillDialog
 * loads the client into m_client, lists the attributes with their current values and fills the
 * version list; choosing a version loads it into m_hist and fills the third column. Rows are
 * matched by position, so the label and value lists must keep the same order. A client with one
 * picture keeps it on show, while with several the picture panes follow the chosen attribute row.
 */
#include "subscribers/DlgClientHist.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "subscribers/Texts.h"
#include "gui/ListFillers.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include "ui_DlgClientHist.h"

#include <QGuiApplication>

CDlgClientHist::CDlgClientHist(int clientId, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgClientHist")),
      m_ui(std::make_unique<Ui::DlgClientHist>()),
      m_clientId(clientId)
{
    m_ui->setupUi(this);
    SetIconId(709);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // The version shown follows the selection, however it was made: a mouse
    // click makes a row current before it selects it, the keys select first.
    connect(m_ui->versionsList, &QTreeWidget::itemSelectionChanged, this, &CDlgClientHist::OnVersionChanged);
    connect(m_ui->comparisonList, &QTreeWidget::currentItemChanged, this, &CDlgClientHist::OnComparisonChanged);
}

CDlgClientHist::~CDlgClientHist() = default;

QTreeWidget* CDlgClientHist::Versions() const
{
    return m_ui->versionsList;
}

QTreeWidget* CDlgClientHist::Comparison() const
{
    return m_ui->comparisonList;
}

void CDlgClientHist::ChooseVersion(int row)
{
    m_ui->versionsList->setCurrentItem(m_ui->versionsList->topLevelItem(row));
}

// Fills one pane: 0 is the current side, any other value the historic side. Clearing first means
// that empty bytes leave a blank pane instead of the previous picture, and the pane is shown again
// because other paths hide it.
void CDlgClientHist::ShowPicture(int which, const QByteArray& bytes)
{
    NewGui_PictureCtrl* picture = which == 0 ? m_ui->currentPicture : m_ui->historicPicture;
    picture->Clear();
    if (!bytes.isEmpty())
        picture->LoadFromBuffer(bytes);
    picture->show();
}

void CDlgClientHist::FillDialog()
{
    GetToolTip().AddToolsById();
    QTreeWidget* diff = m_ui->comparisonList;
    SetListColumns({subscribers::ResText(IDS_CLIENT_HIST_ATTR), subscribers::ResText(IDS_CLIENT_HIST_CURRENT),
                    subscribers::ResText(IDS_CLIENT_HIST_HISTORIC)},
                   diff);
    // Kept as base texts before any picture name is added, so a later title is the base plus one
    // name and names do not pile up.
    m_currentCaption = m_ui->currentGroup->title();
    m_historicCaption = m_ui->historicGroup->title();
    CRovDoc& doc = *GetDoc();
    m_client = std::make_unique<CUlvClient>(doc, doc.GetVSpaceID(), doc.GetRaID(), 1);
    m_client->Load(m_clientId);
    if (m_client->GetResult() != 0) {
        AfxMessageBox(IDS_CLIENT_LOAD_FAILED_DOT, MB_OK);
        return;
    }
    for (const SubscriberRowLabel& row : m_client->FillLabels()) {
        auto* item = new QTreeWidgetItem(QStringList{row.label});
        // The attribute's column number travels with the row; OnComparisonChanged uses it to find
        // the attribute and its picture.
        item->setData(0, Qt::UserRole, row.itemData);
        diff->addTopLevelItem(item);
    }
    const BrixHandles h = doc.GetHandles();
    CDynBuff history;
    int count = 0;
    if (brix_ClientHistory(h.connection, h.userContext, h.sessionContext, m_clientId,
                           reinterpret_cast<char16_t**>(history.GetDataRef()), &count) == 0)
        FillListFromText(ListTextView(history), count, m_ui->versionsList, true, false);
    m_client->Reload();
    const auto values = m_client->FillValues();
    // Value i belongs to row i created from FillLabels. An unset value leaves the cell blank, and
    // an index past the last row is skipped because topLevelItem returns null.
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i])
            if (QTreeWidgetItem* item = diff->topLevelItem(static_cast<int>(i)))
                item->setText(1, *values[i]);
    for (int column = 0; column < 3; ++column)
        diff->resizeColumnToContents(column);
    if (m_client->CountPictures() == 1) {
        ShowPicture(0, m_client->GetFirstPictureData());
        m_ui->currentGroup->setTitle(m_currentCaption + m_client->GetFirstPictureLabel());
        m_ui->historicGroup->setTitle(m_historicCaption + m_client->GetFirstPictureLabel());
    }
}

void CDlgClientHist::OnVersionChanged()
{
    if (!IsInitialized() || !m_client)
        return;
    m_histRow = -1;
    m_histId = -1;
    m_ui->historicPicture->Clear();
    // Exactly one selected item counts; none or several leave m_histRow at -1 and end the update
    // below.
    const QList<QTreeWidgetItem*> selected = m_ui->versionsList->selectedItems();
    QTreeWidgetItem* current = selected.size() == 1 ? selected.front() : nullptr;
    if (current)
        m_histRow = m_ui->versionsList->indexOfTopLevelItem(current);
    // With two or more pictures the panes depend on the attribute row, so they are hidden until
    // one is chosen.
    if (m_client->CountPictures() >= 2) {
        m_ui->currentPicture->Clear();
        m_ui->currentPicture->hide();
        m_ui->historicPicture->hide();
        m_ui->currentGroup->setTitle(m_currentCaption);
        m_ui->historicGroup->setTitle(m_historicCaption);
    }
    m_ui->comparisonList->clearSelection();
    if (m_histRow < 0)
        return;
    const QVariant data = current->data(0, Qt::UserRole);
    // The id comes from the item's data when present, otherwise from the first column's text, so a
    // row reading 17 loads version 17.
    m_histId = data.isValid() ? data.toInt() : current->text(0).toInt();
    m_hist = std::make_unique<CUlvHistClient>(*GetDoc());
    m_hist->Load(m_histId);
    if (m_hist->GetResult() != 0)
        return;
    m_hist->Reload();
    const auto values = m_hist->FillValues();
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i])
            if (QTreeWidgetItem* item = m_ui->comparisonList->topLevelItem(static_cast<int>(i)))
                item->setText(2, *values[i]);
    if (m_hist->CountPictures() == 1)
        ShowPicture(1, m_hist->GetFirstPictureData());
    for (int column = 0; column < 3; ++column)
        m_ui->comparisonList->resizeColumnToContents(column);
}

void CDlgClientHist::OnComparisonChanged()
{
    if (!IsInitialized() || !m_client || m_client->CountPictures() <= 1)
        return;
    QTreeWidgetItem* current = m_ui->comparisonList->currentItem();
    if (!current)
        return;
    const int column = current->data(0, Qt::UserRole).toInt();
    const remote::ISubscriberProfile* profile = m_client->GetProfile();
    const remote::SubscriberAttr* attr = nullptr;
    if (profile)
        for (const remote::SubscriberAttr* a : profile->GetAttrs())
            if (a && a->column == column)
                attr = a;
    m_ui->currentPicture->Clear();
    m_ui->historicPicture->Clear();
    // Only an attribute of dataType 9 brings up the panes; any other row, or one without a
    // matching attribute, hides them and restores the plain titles.
    if (!attr || attr->dataType != 9) {
        m_ui->currentGroup->setTitle(m_currentCaption);
        m_ui->historicGroup->setTitle(m_historicCaption);
        m_ui->currentPicture->hide();
        m_ui->historicPicture->hide();
        return;
    }
    m_ui->currentGroup->setTitle(m_currentCaption + m_client->GetNameByKey(column));
    ShowPicture(0, m_client->GetValueByKey(column));
    // Before a version has been loaded m_hist is null, which gives the plain title and an empty
    // pane.
    m_ui->historicGroup->setTitle(m_historicCaption + (m_hist ? m_hist->GetNameByKey(column) : QString()));
    ShowPicture(1, m_hist ? m_hist->GetValueByKey(column) : QByteArray());
}
