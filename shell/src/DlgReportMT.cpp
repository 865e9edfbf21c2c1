/*
 * Asks for one token policy and an optional start and end, and turns the two local calendar
 * moments into seconds since the epoch. A date equal to NoDate stands for not set: it disables the
 * controls that depend on it and becomes 0 in the result. Date and whole-day changes lead to the
 * methods that enable the fields, and OK stores the values once a policy is selected.
 */
#include "shell/DlgReportMT.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "gui/ListFillers.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "ui_DlgReportMT.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace shell {

// Returns 0 when there is no usable moment, otherwise seconds from the UTC epoch: where local time
// equals UTC, 2 January 1970 at 00:00 gives 86400.
int64_t LocalCalendarTime(const QDate& date, const QTime& time)
{
    if (!date.isValid() || date == CDlgReportMT::NoDate())
        return 0;
    // Where clocks jump from 02:00 to 03:00, a requested 02:30 comes back as a different time, and
    // the comparison below turns it into 0.
    const QDateTime moment(date, time, Qt::LocalTime);
    // A moment skipped by a clock change is moved by Qt; it has no time of its own.
    if (!moment.isValid() || moment.time() != time || moment.date() != date)
        return 0;
    return moment.toSecsSinceEpoch();
}

CDlgReportMT::CDlgReportMT(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReportMT")), m_ui(std::make_unique<Ui::DlgReportMT>())
{
    m_ui->setupUi(this);
    SetIconId(735);
    const QDateTime now = QDateTime::currentDateTime();
    // A date edit shows its special text when it stands at its minimum, so NoDate has to be the
    // minimum for an unset date to appear blank.
    for (QDateEdit* date : {m_ui->startDate, m_ui->endDate}) {
        date->setMinimumDate(NoDate());
        date->setSpecialValueText(QStringLiteral(" "));
        date->setDate(now.date());
    }
    m_ui->startTime->setTime(now.time());
    m_ui->endTime->setTime(now.time());
    connect(m_ui->startDate, &QDateEdit::dateChanged, this, [this] { DateChanged(true); });
    connect(m_ui->endDate, &QDateEdit::dateChanged, this, [this] { DateChanged(false); });
    connect(m_ui->startWholeDay, &QCheckBox::toggled, this, &CDlgReportMT::ApplyWholeDay);
    connect(m_ui->endWholeDay, &QCheckBox::toggled, this, &CDlgReportMT::ApplyWholeDay);
    // Date and time move together as one moment: 10 March 14:00 becomes 3 March 14:00.
    connect(m_ui->weekBackButton, &QPushButton::clicked, this, [this] {
        const QDateTime shown(m_ui->startDate->date(), m_ui->startTime->time());
        const QDateTime back = shown.addDays(-7);
        m_ui->startDate->setDate(back.date());
        m_ui->startTime->setTime(back.time());
    });
    connect(m_ui->todayButton, &QPushButton::clicked, this, [this] {
        const QDateTime now = QDateTime::currentDateTime();
        m_ui->endDate->setDate(now.date());
        m_ui->endTime->setTime(now.time());
    });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgReportMT::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgReportMT::reject);
}

CDlgReportMT::~CDlgReportMT() = default;

void CDlgReportMT::FillDialog()
{
    GetToolTip().AddToolsById();
    if (GetDoc()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const BrixHandles h = GetDoc()->GetHandles();
        CDynBuff text;
        int count = 0;
        if (brix_AccountTokenPolicyList(h.connection, h.userContext, h.sessionContext, GetDoc()->GetOperID(),
                                        reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0)
            FillComboList(m_ui->policyCombo, ListTextView(text), count, true, -1);
        QApplication::restoreOverrideCursor();
    }
    // Clears a selection left by the filling, so the user has to pick a policy before ReadControls
    // accepts the dialog.
    m_ui->policyCombo->setCurrentIndex(-1);
    ApplyWholeDay();
}

// start picks the side that changed. Setting the start date to NoDate disables the week-back
// button and the start whole-day box, and leaves the buttons of the end side alone.
void CDlgReportMT::DateChanged(bool start)
{
    QDateEdit* date = start ? m_ui->startDate : m_ui->endDate;
    const bool set = date->date() != NoDate();
    (start ? static_cast<QWidget*>(m_ui->weekBackButton) : m_ui->todayButton)->setEnabled(set);
    (start ? m_ui->startWholeDay : m_ui->endWholeDay)->setEnabled(set);
    ApplyWholeDay();
}

void CDlgReportMT::ApplyWholeDay()
{
    const bool startSet = m_ui->startDate->date() != NoDate();
    const bool endSet = m_ui->endDate->date() != NoDate();
    m_ui->startTime->setEnabled(startSet && !m_ui->startWholeDay->isChecked());
    m_ui->endTime->setEnabled(endSet && !m_ui->endWholeDay->isChecked());
}

// Without a policy the focus moves to the combo even when validation messages are off, and the
// stored values stay as they were.
bool CDlgReportMT::ReadControls()
{
    const int index = m_ui->policyCombo->currentIndex();
    if (index < 0) {
        if (GetShowValidationMessages())
            AfxMessageBox(IDS_REPORT_NO_TOKEN_MODEL, MB_OK | MB_ICONERROR);
        m_ui->policyCombo->setFocus();
        return false;
    }
    m_policyId = m_ui->policyCombo->itemData(index).toInt();
    m_policyText = m_ui->policyCombo->itemText(index);
    // The whole-day limits go straight into the calculation and leave the time fields untouched.
    // One whole day without a clock change spans 86399 seconds, because its end is 23:59:59.
    m_start = LocalCalendarTime(m_ui->startDate->date(),
                                m_ui->startWholeDay->isChecked() ? QTime(0, 0, 0) : m_ui->startTime->time());
    m_end = LocalCalendarTime(m_ui->endDate->date(),
                              m_ui->endWholeDay->isChecked() ? QTime(23, 59, 59) : m_ui->endTime->time());
    return true;
}

void CDlgReportMT::accept()
{
    if (ReadControls())
        CRovDialog::accept();
}

}  // namespace shell
