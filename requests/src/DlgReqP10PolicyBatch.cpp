/*
 * Lets the user set key and certificate validity dates for a batch of requests under one policy.
 * FillDialog loads the policy into a builder, proposes dates by the stored time rule and shows
 * them; OnNext writes the pickers back into the builder, converts and tags the dates, and closes
 * with IDOK. The dates travel as eight QDateTime values in a fixed order that SetPickers, OnNext
 * and m_data.m_values share. m_data.m_builders holds a plain pointer to the builder owned by
 * m_builder, so that pointer must not be used after this dialog is gone.
 */
#include "requests/DlgReqP10PolicyBatch.h"
#include "requests/DlgReqTokenTime.h"

#include "LoadingProgress.h"

#include "ui_DlgReqP10PolicyBatch.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/StatusText.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include <QApplication>
#include <QLabel>

namespace requests {

CDlgReqP10PolicyBatch::CDlgReqP10PolicyBatch(int policyId, const QString& policyName, const QString& title, CRovDoc* doc,
                                             QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqP10PolicyBatch")),
      m_ui(std::make_unique<Ui::DlgReqP10PolicyBatch>()),
      m_policyId(policyId),
      m_policyName(policyName),
      m_title(title)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgReqP10PolicyBatch"));
    SetIconId(735);
    m_loadingBar = AddLoadingBar(m_ui->statusBar);
    m_data.m_values.fill(QDateTime::currentDateTime());
    // Stays off until FillDialog has loaded the builder, whose periods OnRuleConfig passes on.
    m_ui->ruleConfigButton->setEnabled(false);
    connect(m_ui->ruleConfigButton, &QPushButton::clicked, this, [this] { OnRuleConfig(); });
    connect(m_ui->ruleFillButton, &QPushButton::clicked, this, [this] { OnRuleFill(); });
    connect(m_ui->backButton, &QPushButton::clicked, this, [this] { done(kBack); });
    connect(m_ui->nextButton, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_ui->consentCheck, &QCheckBox::toggled, this, &CRovDialog::SetModified);
}

// Defined here, where the Ui type is complete, because the unique_ptr in m_ui must be able to
// delete it.
CDlgReqP10PolicyBatch::~CDlgReqP10PolicyBatch() = default;

void CDlgReqP10PolicyBatch::done(int result)
{
    // QDialog::Rejected is 0; callers get IDCANCEL in its place, and other results pass through
    // unchanged.
    CRovDialog::done(result == QDialog::Rejected ? IDCANCEL : result);
}

bool CDlgReqP10PolicyBatch::FillDatesByRule(vocabulary::IdReqInterface* builder)
{
    if (!builder)
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    // One reading of the clock serves both the rule lookup and the proposal, so the two work from
    // the same instant.
    ProposeValidity(*builder, LoadTokenTimeRule(builder->m_iPolicyId, now), now);
    return true;
}

bool CDlgReqP10PolicyBatch::SetValidityTexts(vocabulary::IdReqInterface* builder)
{
    return builder && SetUtcValidity(*builder);
}

void CDlgReqP10PolicyBatch::FillDialog()
{
    LoadingStages stages(m_loadingBar, 4);
    m_builder = std::make_unique<POLICY_P10_BATCH>();
    m_builder->m_pDoc = GetDoc();
    m_builder->m_iPolicyId = m_policyId;
    m_builder->m_strPolicyName = m_policyName;
    m_data.m_builders.push_back(m_builder.get());

    // A policy that cannot be read leaves no builder to hand on: the batch ends here.
    const auto fail = [this] {
        m_data.m_builders.clear();
        AfxMessageBox(IDS_BATCH_POLICY_INFO_FAILED, MB_OK | MB_ICONERROR);
        ThrowGUIException();
    };
    if (!m_builder->LoadPublishAndArchive())
        fail();
    stages.Step();
    m_builder->LoadPolicyPeriods();
    stages.Step();
    FillDatesByRule(m_builder.get());
    BuilderToPickers();
    stages.Step();
    if (!m_builder->LoadPolicyXml())
        fail();
    stages.Step();
    m_ready = true;
    SetStatusText(QString());
    m_pane = new QLabel(m_title, m_ui->statusBar);
    m_ui->statusBar->addWidget(m_pane, 1);
    m_ui->statusBar->addWidget(new QLabel(m_ui->statusBar));
    m_ui->ruleConfigButton->setEnabled(true);
    // Puts the proposed dates into the record, so that showEvent restores them and not the current
    // time set by the constructor.
    m_data.m_values = BuilderValues(*m_builder);
}

void CDlgReqP10PolicyBatch::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CDlgReqP10PolicyBatch::showEvent(QShowEvent* event)
{
    // Shown again after Back from the next step: the record as last accepted.
    if (IsInitialized())
        RecordToPickers();
    CRovDialog::showEvent(event);
}

void CDlgReqP10PolicyBatch::BuilderToPickers()
{
    SetPickers(BuilderValues(*m_builder));
}

// Entries go in pairs, a date and then its time: v[0] and v[1] are the key start, v[2] and v[3]
// the key end, and v[4] to v[7] the same for the certificate. The other half of each entry is
// ignored.
void CDlgReqP10PolicyBatch::SetPickers(const std::array<QDateTime, 8>& v)
{
    m_ui->keyFromDateEdit->setDate(v[0].date());
    m_ui->keyFromTimeEdit->setTime(v[1].time());
    m_ui->keyToDateEdit->setDate(v[2].date());
    m_ui->keyToTimeEdit->setTime(v[3].time());
    m_ui->certFromDateEdit->setDate(v[4].date());
    m_ui->certFromTimeEdit->setTime(v[5].time());
    m_ui->certToDateEdit->setDate(v[6].date());
    m_ui->certToTimeEdit->setTime(v[7].time());
}

void CDlgReqP10PolicyBatch::RecordToPickers()
{
    SetPickers(m_data.m_values);
    m_ui->consentCheck->setChecked(m_data.m_bBtnPublish == 1);
}

void CDlgReqP10PolicyBatch::OnRuleConfig()
{
    if (!m_builder)
        return;
    CDlgReqTokenTime dlg(m_policyId, m_builder->m_iCertPeriod, m_builder->m_iKeyPeriod, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_ui->ruleFillButton->setEnabled(true);
    const auto rule = LoadTokenTimeRule(m_policyId, QDateTime::currentDateTime());
    // A locked rule unchecks the dates group; an unlocked rule, or none at all, checks it.
    m_ui->datesGroup->setChecked(!(rule && rule->locked));
}

void CDlgReqP10PolicyBatch::OnRuleFill()
{
    // The proposal replaces whatever was typed in the pickers; without a builder they stay as they
    // are.
    const bool filled = FillDatesByRule(m_builder.get());
    if (filled) {
        m_ui->ruleFillButton->setEnabled(true);
        BuilderToPickers();
    }
}

void CDlgReqP10PolicyBatch::OnNext()
{
    POLICY_P10_BATCH* b = Builder();
    if (!b)
        return;
    // Each picker supplies one half of its entry, and the other half is filler. A key start of 5
    // March 14:30 is stored as 5 March 00:00 in entry 0 and as today 14:30 in entry 1.
    const auto date = [](const QDateEdit* e) { return QDateTime(e->date(), QTime(0, 0)); };
    const auto time = [](const QTimeEdit* e) { return QDateTime(QDate::currentDate(), e->time()); };
    m_data.m_values = {date(m_ui->keyFromDateEdit),  time(m_ui->keyFromTimeEdit),  date(m_ui->keyToDateEdit),
                       time(m_ui->keyToTimeEdit),    date(m_ui->certFromDateEdit), time(m_ui->certFromTimeEdit),
                       date(m_ui->certToDateEdit),   time(m_ui->certToTimeEdit)};
    m_data.m_bBtnPublish = m_ui->consentCheck->isChecked() ? 1 : 0;
    SetBuilderValues(*b, m_data.m_values);
    b->m_bPublish = m_data.m_bBtnPublish == 1;
    // On failure the page stays open with the user's input, and the tags are not touched.
    if (!SetValidityTexts(b)) {
        AfxMessageBox(IDS_TOKEN_VALIDITY_NOT_CONVERTED, MB_OK | MB_ICONERROR);
        m_ui->certFromDateEdit->setFocus();
        return;
    }
    if (m_pane)
        m_pane->setText(m_title);
    const QString summary = BatchValiditySummary(*b);
    // Next can be pressed again after Back, so tags from the earlier pass are dropped first.
    m_data.m_tags.RemoveAll();
    SetBatchValidityTags(*b, summary, m_data.m_tags);
    done(IDOK);
}

} // namespace requests
