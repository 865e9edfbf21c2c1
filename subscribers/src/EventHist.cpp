/*
 * Lists the unique events of one token in a dialog: the constructor stores the kind and the
 * identifier, and FillDialog makes one remote call with the document's handles and turns the text
 * it returns into rows.
 */
#include "subscribers/EventHist.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "gui/ListFillers.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include "ui_EventHist.h"

CEventHist::CEventHist(int kind, int objectId, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CEventHist")),
      m_ui(std::make_unique<Ui::EventHist>()),
      m_kind(kind),
      m_objectId(objectId)
{
    m_ui->setupUi(this);
    SetIconId(709);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

CEventHist::~CEventHist() = default;

QTreeWidget* CEventHist::Events() const
{
    return m_ui->eventList;
}

void CEventHist::FillDialog()
{
    GetToolTip().AddToolsById();
    m_ui->eventList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // For a kind other than 0 nothing is asked of the server, and the header and list stay as
    // setupUi left them.
    if (m_kind != 0)
        return;
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff events;
    int count = 0;
    if (brix_TokenUniqueEventHistory(h.connection, h.userContext, h.sessionContext, m_objectId,
                                     reinterpret_cast<char16_t**>(events.GetDataRef()), &count) != 0) {
        AfxMessageBox(IDS_EVENT_HISTORY_FAILED, MB_OK | MB_ICONERROR);
        // Queued, so that done() runs from the event loop after FillDialog has returned, not in
        // the middle of filling.
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
        return;
    }
    m_ui->headerLabel->setText(FormatString(QStringLiteral("%s: ID:%d"), {FormatArg(QString()), FormatArg(m_objectId)}));
    FillListFromText(ListTextView(events), count, m_ui->eventList, true, false);
}
