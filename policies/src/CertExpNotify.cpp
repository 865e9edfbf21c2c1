/*
 * Lets an operator view and change the expiry notice of one certificate policy: the days, the time
 * of day, the period and the mail fields. FillDialog reads the stored notice into the controls and
 * OnOK sends the controls back in one call, so the widgets themselves hold the state in between.
 * The policy record is loaded too, for the caption and for the subscriber profile that the tag
 * editor needs. The notify check box decides which controls are enabled, and UpdateControls
 * derives that state anew at each call.
 */
#include "policies/CertExpNotify.h"

#include "ui_DlgCertExpNotify.h"

#include "DialogHelpers.h"
#include "RemoteArgs.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/Tools.h"
#include "gui/Icons.h"
#include "policies/CertPolicySheets.h"
#include "policies/PolicyTags.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include <QIntValidator>
#include <QPushButton>

namespace policies {

CDlgCertExpNotify::CDlgCertExpNotify(CRovDoc* doc, int policyId, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgCertExpNotify")), m_ui(std::make_unique<Ui::DlgCertExpNotify>()),
      m_policyId(policyId)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgCertExpNotify"));
    SetIconId(751);
    // The validators filter what is typed but let a field be left empty, which is why OnOK starts
    // both numbers at 0.
    m_ui->daysEdit->setValidator(new QIntValidator(0, 32767, m_ui->daysEdit));
    m_ui->periodEdit->setValidator(new QIntValidator(0, 32767, m_ui->periodEdit));
    // The values set here stay in the dialog when FillDialog cannot read a stored notice.
    m_ui->daysEdit->setText(QStringLiteral("128"));
    m_ui->timeEdit->setTime(QTime::currentTime());
    connect(m_ui->notifyCheck, &QCheckBox::toggled, this, &CDlgCertExpNotify::UpdateControls);
    connect(m_ui->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &CDlgCertExpNotify::OnOK);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &CDlgCertExpNotify::reject);
    // The server fills the tags in; the editor offers them with the
    // attributes of the policy's subscriber profile.
    const auto tags = [this](QAbstractButton* button, QLineEdit* field, uint32_t title) {
        button->setIcon(gui::TarnelIcon(kTagBitmap));
        // m_clientProfileId is read at the click and not here, because FillDialog sets it later.
        // The field changes only when the editor returns true.
        connect(button, &QAbstractButton::clicked, this, [this, field, title] {
            QString text = field->text();
            if (EditNoticeTags(GetDoc(), m_clientProfileId, title, text, this))
                field->setText(text);
        });
    };
    tags(m_ui->fromTagButton, m_ui->fromEdit, IDS_CP_NOTIFY_FROM_TAGS_TITLE);
    tags(m_ui->toTagButton, m_ui->toEdit, IDS_CP_NOTIFY_TO_TAGS_TITLE);
    tags(m_ui->ccTagButton, m_ui->ccEdit, IDS_CP_NOTIFY_CC_TAGS_TITLE);
    tags(m_ui->bccTagButton, m_ui->bccEdit, IDS_CP_NOTIFY_BCC_TAGS_TITLE);
    tags(m_ui->titleTagButton, m_ui->titleEdit, IDS_CP_NOTIFY_TITLE_TAGS_TITLE);
    // The body is a plain text edit, so the helper above, which takes a QLineEdit, cannot serve
    // it.
    m_ui->bodyTagButton->setIcon(gui::TarnelIcon(kTagBitmap));
    connect(m_ui->bodyTagButton, &QAbstractButton::clicked, this, [this] {
        QString text = m_ui->bodyEdit->toPlainText();
        if (EditNoticeTags(GetDoc(), m_clientProfileId, IDS_CP_NOTIFY_BODY_TAGS_TITLE, text, this))
            m_ui->bodyEdit->setPlainText(text);
    });
    // toggled is emitted only when the state changes, so the initial state is applied by hand.
    UpdateControls();
}

CDlgCertExpNotify::~CDlgCertExpNotify() = default;

void CDlgCertExpNotify::UpdateControls()
{
    const bool on = m_ui->notifyCheck->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->scheduleGroup, m_ui->mailGroup, m_ui->policyLabel,
                                                      m_ui->daysLabel, m_ui->daysEdit, m_ui->daysUnitLabel})
        w->setEnabled(on);
}

void CDlgCertExpNotify::FillDialog()
{
    GetToolTip().AddToolsById();
    m_ui->policyLabel->clear();
    if (!GetDoc())
        return;
    PolicyRecord policy(*GetDoc());
    policy.Load(m_policyId);
    // A policy that fails to load leaves the caption empty and the profile id as it was; the
    // notice is still read below.
    if (policy.GetResult() == 0) {
        m_ui->policyLabel->setText(FormatRes(IDS_CP_NOTIFY_POLICY, TextOf(policy.Out<"name">()), m_policyId));
        m_clientProfileId = policy.Out<"clientProfileId">();
    }
    const BrixHandles h = GetDoc()->GetHandles();
    uint8_t enabled = 0;
    int days = 0, time = 0, period = 0;
    CDynBuff from, to, cc, bcc, subject, body;
    const auto out = [](CDynBuff& b) { return reinterpret_cast<char16_t**>(b.GetDataRef()); };
    // On failure the controls keep what the constructor put there, and the dialog stays usable.
    if (brix_GetCertPolicyAckByID(h.connection, h.userContext, h.sessionContext, m_policyId, &enabled, &days, &time,
                                  &period, out(from), out(to), out(cc), out(bcc), out(subject), out(body)) != 0)
        return;
    m_ui->daysEdit->setText(QString::number(days));
    // The time is held as seconds since midnight: 45296 gives 12:34:56. The remainder by 24 keeps
    // the hour in QTime's range, so 90000 shows as 01:00:00.
    m_ui->timeEdit->setTime(QTime(time / 3600 % 24, time % 3600 / 60, time % 60));
    m_ui->periodEdit->setText(QString::number(period));
    m_ui->fromEdit->setText(TextOf(from));
    m_ui->toEdit->setText(TextOf(to));
    m_ui->ccEdit->setText(TextOf(cc));
    m_ui->bccEdit->setText(TextOf(bcc));
    m_ui->titleEdit->setText(TextOf(subject));
    m_ui->bodyEdit->setPlainText(TextOf(body));
    m_ui->notifyCheck->setChecked(enabled != 0);
    // Needed when setChecked changed nothing and so emitted no signal.
    UpdateControls();
}

void CDlgCertExpNotify::OnOK()
{
    // The table order is the order of the checks: the first empty field gets the focus and ends
    // OnOK. Cc and Bcc are absent from it because they may be empty.
    const struct {
        bool empty;
        uint32_t message;
        QWidget* focus;
    } checks[] = {
        {m_ui->fromEdit->text().isEmpty(), IDS_CP_NOTIFY_NO_FROM, m_ui->fromEdit},
        {m_ui->toEdit->text().isEmpty(), IDS_CP_NOTIFY_NO_TO, m_ui->toEdit},
        {m_ui->titleEdit->text().isEmpty(), IDS_CP_NOTIFY_NO_TITLE, m_ui->titleEdit},
        {m_ui->bodyEdit->toPlainText().isEmpty(), IDS_CP_NOTIFY_NO_BODY, m_ui->bodyEdit},
    };
    for (const auto& c : checks)
        if (c.empty) {
            // The message can be switched off; the focus still moves and nothing is sent.
            if (GetShowValidationMessages())
                AfxMessageBox(c.message, MB_OK | MB_ICONERROR);
            c.focus->setFocus();
            return;
        }
    if (!GetDoc())
        return;
    int days = 0, period = 0;
    ParseInt(m_ui->daysEdit->text(), &days);
    ParseInt(m_ui->periodEdit->text(), &period);
    const QTime t = m_ui->timeEdit->time();
    // The reverse of the split in FillDialog: 12:34:56 gives 45296.
    const int seconds = t.hour() * 3600 + t.minute() * 60 + t.second();
    const BrixHandles h = GetDoc()->GetHandles();
    if (brix_ModifyCertPolicyAck(h.connection, h.userContext, h.sessionContext, m_policyId,
                                 m_ui->notifyCheck->isChecked() ? 1 : 0, days, seconds, period,
                                 W(m_ui->fromEdit->text()), W(m_ui->toEdit->text()), W(m_ui->ccEdit->text()),
                                 W(m_ui->bccEdit->text()), W(m_ui->titleEdit->text()),
                                 W(m_ui->bodyEdit->toPlainText())) != 0) {
        // Returning before accept keeps the dialog open with the entries intact.
        AfxMessageBox(IDS_CP_NOTIFY_NOT_STORED, MB_OK);
        return;
    }
    accept();
}

} // namespace policies
