/*
 * Shows the two sides of a token layout in a dialog. FillDialog clears both picture controls, then
 * gets the sides for m_id, either from the server in the edition mode or from the document's cache
 * of policy layouts in the other modes. Cached sides go through ShowPolicyLayout, which tries them
 * as XML first, while the server's sides are loaded straight from their buffers.
 */
#include "policies/DlgTokenLayout.h"

#include "ui_DlgTokenLayout.h"

#include "core/DynBuff.h"
#include "gui/PictureCtrl.h"
#include "remote/BrixFunctions.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"

namespace policies {

namespace {

// The length comes from the caller because the layout call reports it apart from the buffer. The
// bytes are copied, so the result outlives b.
QByteArray Bytes(const CDynBuff& b, int length)
{
    return QByteArray(reinterpret_cast<const char*>(b.GetBytes()), length);
}

} // namespace

void ShowPolicyLayout(NewGui_PictureCtrl* picture, const CDynBuff& layout)
{
    const QByteArray data = Bytes(layout, int(layout.GetSize()));
    // Data the XML preview refuses is loaded as a plain buffer. An empty side is skipped, and the
    // picture stays as it was.
    if (!data.isEmpty() && !picture->LoadLayoutPreviewXml(data))
        picture->LoadFromBuffer(data);
}

CDlgTokenLayout::CDlgTokenLayout(CRovDoc* doc, int id, int mode, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgTokenLayout")), m_ui(std::make_unique<Ui::DlgTokenLayout>()),
      m_id(id), m_mode(mode)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgTokenLayout"));
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CDlgTokenLayout::~CDlgTokenLayout() = default;

void CDlgTokenLayout::FillDialog()
{
    GetToolTip().AddToolsById();
    m_ui->obversePicture->Clear();
    m_ui->reversePicture->Clear();
    CRovDoc& doc = *GetDoc();
    if (m_mode == kLayoutEdition) {
        const BrixHandles h = doc.GetHandles();
        int32_t first = 0, obverseLength = 0, reverseLength = 0;
        int64_t second = 0;
        CDynBuff obverse, reverse;
        // On a non-zero result the pictures stay cleared.
        if (brix_GetTokenLayoutByID(h.connection, h.userContext, h.sessionContext, m_id, &first, &second,
                                    obverse.GetDataRef(), &obverseLength, reverse.GetDataRef(), &reverseLength) != 0)
            return;
        m_ui->obversePicture->LoadFromBuffer(Bytes(obverse, obverseLength));
        m_ui->reversePicture->LoadFromBuffer(Bytes(reverse, reverseLength));
        return;
    }
    const auto layout = ObjectCaches(doc).tokenPolicyLayout.Find(m_id);
    if (!layout)
        return;
    ShowPolicyLayout(m_ui->reversePicture, layout->GetBack());
    ShowPolicyLayout(m_ui->obversePicture, layout->GetFront());
}

} // namespace policies
