/*
 * Shows a page whose three report buttons share one handler, which throws a GUI exception when the
 * form has no document.
 */
#include "shell/FormAdmStat.h"

#include "core/RovException.h"
#include "gui/Guard.h"
#include "ui_FormAdmStat.h"

namespace shell {

CFormAdmStat::CFormAdmStat(CRovDoc* doc, QWidget* parent)
    : CRovFormRight(parent), m_ui(std::make_unique<Ui::FormAdmStat>()), m_doc(doc)
{
    m_ui->setupUi(this);
    setObjectName("CFormAdmStat");
    SetViewName(QStringLiteral("CFormAdmStat"));
    // The click runs inside gui::Guarded as a command, so an exception from OnReport is raised
    // within that guard.
    for (QPushButton* button : {m_ui->currentReportsButton, m_ui->dailyButton, m_ui->periodButton})
        connect(button, &QPushButton::clicked, this,
                [this] { gui::Guarded(this, ExceptionSite::Message::Command, [this] { OnReport(); }); });
}

CFormAdmStat::~CFormAdmStat() = default;

void CFormAdmStat::FillForm()
{
    GetToolTip().AddToolsById();
}

void CFormAdmStat::OnReport()
{
    if (!m_doc)
        ThrowGUIException();
}

}  // namespace shell
