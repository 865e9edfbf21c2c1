/*
 * Displays a client record with its profile, its linked node and its attributes, and saves nothing
 * itself. FillDialog() looks the profile up in the document's cache, hands it to the record when
 * found, and then lets m_items build the grid rows from the record. After that the grid's
 * FocusChanged signal drives the dialog: OnGridFocus() maps the focused row back to its attribute
 * and shows it as text, as a picture or as a hex dump. A record with a non-zero id can also be
 * opened in CDlgNewClient.
 */
#include "subscribers/DlgNewClientExternal.h"

#include "subscribers/DlgNewClient.h"

#include "gui/PropertyGrid.h"
#include "gui/PropertyGridItems.h"
#include "remote/UlvClient.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"

#include "ui_DlgNewClientExternal.h"

CDlgNewClientExternal::CDlgNewClientExternal(CUlvClient& record, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewClientExternal")),
      m_ui(std::make_unique<Ui::DlgNewClientExternal>()),
      m_record(record)
{
    m_ui->setupUi(this);
    SetIconId(736);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_ui->showClientButton, &QPushButton::clicked, this, &CDlgNewClientExternal::OnShowClient);
    connect(m_ui->attrGrid, &CPropertyGrid::FocusChanged, this, &CDlgNewClientExternal::OnGridFocus);
}

CDlgNewClientExternal::~CDlgNewClientExternal() = default;

CPropertyGridModel& CDlgNewClientExternal::Grid()
{
    return m_ui->attrGrid->Model();
}

void CDlgNewClientExternal::FillDialog()
{
    GetToolTip().AddToolsById();
    Grid().SetSectionsHidden(2);
    m_ui->paneGroup->hide();
    m_ui->picture->hide();
    m_ui->hexView->hide();
    m_ui->valueLabel->clear();
    CRovDoc& doc = *GetDoc();
    const std::shared_ptr<const CClientProfile> profile =
        ObjectCaches(doc).clientProfile.Get(doc, m_record.GetProfileId());
    m_ui->profileLabel->setText(profile ? profile->GetName() : QString());
    // A linked id of 0 means there is no node to look up. A node that fails to load or has no name
    // leaves the node label untouched, without a message.
    if (m_record.GetLinkedId() != 0) {
        CUlvClient node(doc, 0, 0, 1);
        node.Load(m_record.GetLinkedId());
        if (node.GetResult() == 0 && node.GetName())
            m_ui->nodeLabel->setText(QString::fromUtf16(node.GetName()));
    }
    if (profile)
        m_record.SetProfile(profile);
    m_items.BuildFrom(Grid(), m_record, true);
    // An id of 0 marks a record that is not local: the notice is shown and the button behind
    // OnShowClient() is hidden, because that method needs a real id to open.
    const bool local = m_record.GetId() != 0;
    m_ui->notLocalLabel->setVisible(!local);
    m_ui->showClientButton->setVisible(local);
}

void CDlgNewClientExternal::AfterResize(int, int)
{
    m_ui->valueLabel->setText(m_ui->valueLabel->text());
}

void CDlgNewClientExternal::OnGridFocus(int32_t item)
{
    // AttrOf() yields null for a row without an attribute. Returning then keeps the label and
    // panes of the attribute shown last.
    const remote::SubscriberAttr* a = item >= 0 ? subscribers::CAttrItems::AttrOf(Grid(), item) : nullptr;
    if (!a)
        return;
    // Both panes are emptied first, so HasPicture() and HasData() below report on this row and not
    // on the one before.
    m_ui->picture->Clear();
    m_ui->hexView->Clear();
    bool shown = false;
    if (a->dataType == 9) {
        m_ui->valueLabel->setText(a->description);
        // The cast gives null for any other kind of item, and a picture that is not loaded is
        // skipped too. The pane then stays empty and hidden, while the description is still shown.
        if (auto* picture = dynamic_cast<CPictItem*>(Grid().GetCustomItem(item)); picture && picture->m_loaded)
            m_ui->picture->SetPicture(picture->m_picture);
        shown = m_ui->picture->HasPicture();
    } else if (a->dataType == 10) {
        m_ui->valueLabel->setText(a->description);
        if (auto* file = dynamic_cast<CBinaryItem*>(Grid().GetCustomItem(item)); file && !file->m_path.isEmpty())
            m_ui->hexView->LoadFile(file->m_path);
        shown = m_ui->hexView->HasData();
    } else {
        QString text;
        Grid().GetItemText(item, text);
        m_ui->valueLabel->setText(a->description + QStringLiteral(":\n") + text);
    }
    // At most one pane is visible. For a text row shown stays false, which hides both panes and
    // their group.
    m_ui->picture->setVisible(shown && a->dataType == 9);
    m_ui->hexView->setVisible(shown && a->dataType == 10);
    m_ui->paneGroup->setTitle(shown ? a->label : QString());
    m_ui->paneGroup->setVisible(shown);
}

void CDlgNewClientExternal::OnShowClient()
{
    CDlgNewClient dlg(false, false, m_record.GetId(), 0, 0, 0, GetDoc(), this, false, -1);
    dlg.DoModal();
}
