/*
 * Lets the operator choose, for one certificate policy, how certificate and key validity is set,
 * and keeps the choice in the registry under the policy's number. LoadTokenTimeSettings fills a
 * DATA, ShowValues puts it into the widgets, TakeValues reads the widgets back and SaveSettings
 * writes the result out. The dialog's m_data is the copy these steps share, so FillDialog has to
 * load before it shows, and OnOK has to take before it saves. A moment is held as two values, one
 * for its date and one for its time, and each is stored as a text of three numbers.
 */
#include "requests/DlgReqTokenTime.h"

#include "ui_DlgReqTokenTime.h"

#include "RequestDialogs.h"

#include "requests/TokenPageHelpers.h"

#include "core/MessageBox.h"
#include "core/RovException.h"
#include "resources/string_ids.h"

namespace requests {

namespace {

// Serves both as the dialog's name for CRovDialog and as the registry page that loading and saving
// open. Changing it would cut the dialog off from settings already saved.
const QString kClass = QStringLiteral("CDlgReqTokenTime");

// "%d %d %d" read into three numbers; nothing with fewer.
std::optional<std::array<int, 3>> ThreeNumbers(const QString& text)
{
    // Runs of whitespace count as one separator, and numbers after the third are ignored: "8 30 0
    // 99" gives 8, 30 and 0, while "8 30" and "8 x 0" give nothing.
    const QStringList parts = text.simplified().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return std::nullopt;
    std::array<int, 3> n{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // toInt reads base 10 here, so the zero-padded "08" written by TimeText is 8 and not a
        // malformed octal number.
        n[size_t(i)] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return n;
}

// Gives the stored date at midnight. A missing text, one that is not three numbers, or an
// impossible date such as one in month 13 gives the current moment instead, so the caller gets a
// valid value either way.
QDateTime ReadDate(const CRegistry& reg, const QString& key, const char16_t* name)
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto n = ThreeNumbers(reg.ReadString(key, name, std::nullopt, 4096));
    if (!n)
        return now;
    const QDate date((*n)[0], (*n)[1], (*n)[2]);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : now;
}

// Works like ReadDate, but the three numbers are hour, minute and second, placed on today's date
// because the callers use just the time part. Hour 24 is outside QTime's range and falls back to
// the current moment.
QDateTime ReadTime(const CRegistry& reg, const QString& key, const char16_t* name)
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto n = ThreeNumbers(reg.ReadString(key, name, std::nullopt, 4096));
    if (!n)
        return now;
    const QTime time((*n)[0], (*n)[1], (*n)[2]);
    return time.isValid() ? QDateTime(now.date(), time) : now;
}

QString DateText(const QDateTime& d)
{
    return QString::asprintf("%04d %02d %02d", d.date().year(), d.date().month(), d.date().day());
}

QString TimeText(const QDateTime& t)
{
    // Five minutes and three seconds past eight becomes "08 05 03", which ReadTime turns back into
    // the same time.
    return QString::asprintf("%02d %02d %02d", t.time().hour(), t.time().minute(), t.time().second());
}

} // namespace

CDlgReqTokenTime::DATA::DATA()
{
    // The clock is read once so that the eight moments start out equal. Separate readings could
    // fall on two sides of a second, or of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateTime* t : {&m_tmKeyDateFrom, &m_tmKeyTimeFrom, &m_tmKeyDateTo, &m_tmKeyTimeTo, &m_tmCertDateFrom,
                         &m_tmCertTimeFrom, &m_tmCertDateTo, &m_tmCertTimeTo})
        *t = now;
}

// Fills d whether or not anything was stored, with a default for each missing value, and returns
// true only if SaveSettings has left its mark for this policy. A caller content with the defaults
// can ignore the result, as FillDialog does.
bool LoadTokenTimeSettings(int32_t certPolicyId, CDlgReqTokenTime::DATA& d)
{
    const PageDataKey reg(kClass);
    const QString key = QString::number(certPolicyId);
    // The registry value is unsigned, so the -1 of a combo box with no unit chosen is stored as
    // 0xFFFFFFFF, and the cast back to int32_t makes it -1 again.
    auto number = [&](const char16_t* name, int32_t def) { return int32_t(reg.ReadDword(key, name, uint32_t(def))); };
    auto text = [&](const char16_t* name) { return reg.ReadString(key, name, std::nullopt, 4096); };
    d.m_iBtnFRA = number(u"m_iBtnFRA", kValidityFull);
    d.m_iBtnRNDT = number(u"m_iBtnRNDT", 0);
    d.m_iCbxTimeType = number(u"m_iCbxTimeType", -1);
    d.m_iCbxCertType = number(u"m_iCbxCertType", -1);
    d.m_iCbxKeyType = number(u"m_iCbxKeyType", -1);
    d.m_iBtnFullDay = number(u"m_iBtnFullDay", 0);
    d.m_iBtnDisabled = number(u"m_iBtnDisabled", 0);
    d.m_strEdTimeValue = text(u"m_strEdTimeValue");
    d.m_strCbxTimeType = text(u"m_strCbxTimeType");
    d.m_strEdCertValue = text(u"m_strEdCertValue");
    d.m_strCbxCertType = text(u"m_strCbxCertType");
    d.m_strEdKeyValue = text(u"m_strEdKeyValue");
    d.m_strCbxKeyType = text(u"m_strCbxKeyType");
    d.m_tmKeyDateFrom = ReadDate(reg, key, u"m_tmKeyDateFrom");
    d.m_tmKeyDateTo = ReadDate(reg, key, u"m_tmKeyDateTo");
    d.m_tmCertDateFrom = ReadDate(reg, key, u"m_tmCertDateFrom");
    d.m_tmCertDateTo = ReadDate(reg, key, u"m_tmCertDateTo");
    d.m_tmKeyTimeFrom = ReadTime(reg, key, u"m_tmKeyTimeFrom");
    d.m_tmKeyTimeTo = ReadTime(reg, key, u"m_tmKeyTimeTo");
    d.m_tmCertTimeFrom = ReadTime(reg, key, u"m_tmCertTimeFrom");
    d.m_tmCertTimeTo = ReadTime(reg, key, u"m_tmCertTimeTo");
    return reg.ReadDword(key, u"saved", 0) == 1;
}

// The value names are repeated as literals here, in LoadTokenTimeSettings and in LoadValidityRule
// of ReqP10Content.cpp. Renaming one means renaming it in all three, or the reader silently gets a
// default.
void CDlgReqTokenTime::SaveSettings() const
{
    PageDataKey reg(kClass);
    const QString key = QString::number(m_policyId);
    const DATA& d = m_data;
    // LoadValidityRule takes no other value of the policy into account unless this one is 1.
    reg.WriteDword(key, u"saved", 1);
    // A braced list in a range-for needs elements of one type. std::pair deduces const char16_t*
    // from each literal, so names of different lengths still fit together.
    for (const auto& [name, value] :
         {std::pair{u"m_iBtnFRA", d.m_iBtnFRA}, std::pair{u"m_iBtnRNDT", d.m_iBtnRNDT},
          std::pair{u"m_iCbxTimeType", d.m_iCbxTimeType}, std::pair{u"m_iCbxCertType", d.m_iCbxCertType},
          std::pair{u"m_iCbxKeyType", d.m_iCbxKeyType}, std::pair{u"m_iBtnFullDay", d.m_iBtnFullDay},
          std::pair{u"m_iBtnDisabled", d.m_iBtnDisabled}})
        reg.WriteDword(key, name, uint32_t(value));
    // Dates and times are turned into text first, so they can share this loop with the plain
    // strings.
    for (const auto& [name, value] :
         {std::pair{u"m_strEdTimeValue", d.m_strEdTimeValue}, std::pair{u"m_strCbxTimeType", d.m_strCbxTimeType},
          std::pair{u"m_strEdCertValue", d.m_strEdCertValue}, std::pair{u"m_strCbxCertType", d.m_strCbxCertType},
          std::pair{u"m_strEdKeyValue", d.m_strEdKeyValue}, std::pair{u"m_strCbxKeyType", d.m_strCbxKeyType},
          std::pair{u"m_tmKeyDateFrom", DateText(d.m_tmKeyDateFrom)},
          std::pair{u"m_tmKeyDateTo", DateText(d.m_tmKeyDateTo)},
          std::pair{u"m_tmCertDateFrom", DateText(d.m_tmCertDateFrom)},
          std::pair{u"m_tmCertDateTo", DateText(d.m_tmCertDateTo)},
          std::pair{u"m_tmKeyTimeFrom", TimeText(d.m_tmKeyTimeFrom)},
          std::pair{u"m_tmKeyTimeTo", TimeText(d.m_tmKeyTimeTo)},
          std::pair{u"m_tmCertTimeFrom", TimeText(d.m_tmCertTimeFrom)},
          std::pair{u"m_tmCertTimeTo", TimeText(d.m_tmCertTimeTo)}})
        reg.WriteString(key, name, value);
}

CDlgReqTokenTime::CDlgReqTokenTime(int32_t certPolicyId, int64_t, int64_t, QWidget* parent)
    : CRovDialog(nullptr, parent, kClass), m_ui(std::make_unique<Ui::DlgReqTokenTime>()), m_policyId(certPolicyId)
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    BindValueSpin(m_ui->offsetValueEdit, m_ui->offsetSpin);
    BindValueSpin(m_ui->certValueEdit, m_ui->certSpin);
    BindValueSpin(m_ui->keyValueEdit, m_ui->keySpin);
    // clicked comes from the operator and not from setChecked, so these handlers stay quiet while
    // ShowValues sets the buttons. That is why FillDialog calls OnModeChanged itself.
    for (QRadioButton* r : {m_ui->fullRadio, m_ui->relativeRadio, m_ui->absoluteRadio})
        connect(r, &QRadioButton::clicked, this, [this] { OnModeChanged(); });
    for (QRadioButton* r : {m_ui->nextDayRadio, m_ui->offsetRadio})
        connect(r, &QRadioButton::clicked, this, [this] { OnStartRuleChanged(); });
    // textChanged, unlike clicked, is also emitted when code sets the text. ShowValues therefore
    // blocks it, and RefreshSeconds does nothing until the dialog is initialized.
    for (QLineEdit* e : {m_ui->offsetValueEdit, m_ui->certValueEdit, m_ui->keyValueEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { RefreshSeconds(); });
    for (QComboBox* c : {m_ui->offsetUnitCombo, m_ui->certUnitCombo, m_ui->keyUnitCombo})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { RefreshSeconds(); });
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgReqTokenTime::~CDlgReqTokenTime() = default;

// The unit lists have to be filled before ShowValues runs, because a stored unit is a position in
// its list and is checked against the number of entries.
void CDlgReqTokenTime::FillDialog()
{
    for (QComboBox* c : {m_ui->offsetUnitCombo, m_ui->certUnitCombo, m_ui->keyUnitCombo})
        if (!FillPeriodUnits(c))
            ThrowGUIException();
    LoadTokenTimeSettings(m_policyId, m_data);
    // The periods in seconds show as the page opens.
    m_data.m_strStTimeSeconds = PeriodSecondsText(m_data.m_strEdTimeValue, m_data.m_iCbxTimeType);
    m_data.m_strStCertSeconds = PeriodSecondsText(m_data.m_strEdCertValue, m_data.m_iCbxCertType);
    m_data.m_strStKeySeconds = PeriodSecondsText(m_data.m_strEdKeyValue, m_data.m_iCbxKeyType);
    ShowValues();
    OnModeChanged();
}

void CDlgReqTokenTime::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CDlgReqTokenTime::ShowValues()
{
    const DATA& d = m_data;
    m_ui->fullRadio->setChecked(d.m_iBtnFRA == kValidityFull);
    m_ui->relativeRadio->setChecked(d.m_iBtnFRA == kValidityRelative);
    m_ui->absoluteRadio->setChecked(d.m_iBtnFRA == kValidityAbsolute);
    m_ui->nextDayRadio->setChecked(d.m_iBtnRNDT == 0);
    m_ui->offsetRadio->setChecked(d.m_iBtnRNDT == 1);
    // The value and text members are references into m_data, so the table copies no strings and
    // must not outlive this call.
    const struct {
        QLineEdit* edit;
        QComboBox* unit;
        QLabel* seconds;
        const QString& value;
        int32_t position;
        const QString& secondsText;
    } periods[] = {{m_ui->offsetValueEdit, m_ui->offsetUnitCombo, m_ui->offsetSecondsLabel, d.m_strEdTimeValue,
                    d.m_iCbxTimeType, d.m_strStTimeSeconds},
                   {m_ui->certValueEdit, m_ui->certUnitCombo, m_ui->certSecondsLabel, d.m_strEdCertValue,
                    d.m_iCbxCertType, d.m_strStCertSeconds},
                   {m_ui->keyValueEdit, m_ui->keyUnitCombo, m_ui->keySecondsLabel, d.m_strEdKeyValue,
                    d.m_iCbxKeyType, d.m_strStKeySeconds}};
    for (const auto& p : periods) {
        // Without the blockers, setting an edit or a unit would emit the change signals that
        // RefreshSeconds listens to, although the operator has changed nothing.
        const QSignalBlocker b1(p.edit), b2(p.unit);
        p.edit->setText(p.value);
        // A stored position beyond the end of the list selects nothing: with 4 units, position 3
        // is the last entry and 4 becomes -1. A stored -1 passes through unchanged.
        p.unit->setCurrentIndex(p.position < p.unit->count() ? p.position : -1);
        p.seconds->setText(p.secondsText);
    }
    m_ui->fullDayCheck->setChecked(d.m_iBtnFullDay != 0);
    m_ui->keyFromDate->setDate(d.m_tmKeyDateFrom.date());
    m_ui->keyFromTime->setTime(d.m_tmKeyTimeFrom.time());
    m_ui->keyToDate->setDate(d.m_tmKeyDateTo.date());
    m_ui->keyToTime->setTime(d.m_tmKeyTimeTo.time());
    m_ui->certFromDate->setDate(d.m_tmCertDateFrom.date());
    m_ui->certFromTime->setTime(d.m_tmCertTimeFrom.time());
    m_ui->certToDate->setDate(d.m_tmCertDateTo.date());
    m_ui->certToTime->setTime(d.m_tmCertTimeTo.time());
    m_ui->lockCheck->setChecked(d.m_iBtnDisabled != 0);
}

// Copies the widgets into m_data first and checks afterwards. After a refusal m_data therefore
// holds the rejected input, but OnOK has not saved it and the dialog stays open for correction.
bool CDlgReqTokenTime::TakeValues()
{
    DATA& d = m_data;
    d.m_iBtnFRA = m_ui->relativeRadio->isChecked() ? kValidityRelative
                  : m_ui->absoluteRadio->isChecked() ? kValidityAbsolute
                                                     : kValidityFull;
    d.m_iBtnRNDT = m_ui->offsetRadio->isChecked() ? 1 : 0;
    d.m_strEdTimeValue = m_ui->offsetValueEdit->text();
    d.m_iCbxTimeType = m_ui->offsetUnitCombo->currentIndex();
    d.m_strCbxTimeType = m_ui->offsetUnitCombo->currentText();
    d.m_strStTimeSeconds = m_ui->offsetSecondsLabel->text();
    d.m_strEdCertValue = m_ui->certValueEdit->text();
    d.m_iCbxCertType = m_ui->certUnitCombo->currentIndex();
    d.m_strCbxCertType = m_ui->certUnitCombo->currentText();
    d.m_strStCertSeconds = m_ui->certSecondsLabel->text();
    d.m_strEdKeyValue = m_ui->keyValueEdit->text();
    d.m_iCbxKeyType = m_ui->keyUnitCombo->currentIndex();
    d.m_strCbxKeyType = m_ui->keyUnitCombo->currentText();
    d.m_strStKeySeconds = m_ui->keySecondsLabel->text();
    d.m_iBtnFullDay = m_ui->fullDayCheck->isChecked() ? 1 : 0;
    d.m_tmKeyDateFrom = QDateTime(m_ui->keyFromDate->date(), QTime(0, 0));
    // Time fields get today's date just to form a complete QDateTime; SaveSettings writes out
    // their time part alone. Date fields get midnight for the same reason.
    d.m_tmKeyTimeFrom = QDateTime(QDate::currentDate(), m_ui->keyFromTime->time());
    d.m_tmKeyDateTo = QDateTime(m_ui->keyToDate->date(), QTime(0, 0));
    d.m_tmKeyTimeTo = QDateTime(QDate::currentDate(), m_ui->keyToTime->time());
    d.m_tmCertDateFrom = QDateTime(m_ui->certFromDate->date(), QTime(0, 0));
    d.m_tmCertTimeFrom = QDateTime(QDate::currentDate(), m_ui->certFromTime->time());
    d.m_tmCertDateTo = QDateTime(m_ui->certToDate->date(), QTime(0, 0));
    d.m_tmCertTimeTo = QDateTime(QDate::currentDate(), m_ui->certToTime->time());
    d.m_iBtnDisabled = m_ui->lockCheck->isChecked() ? 1 : 0;
    // The period fields count only in relative mode, so in the other two modes they may stay
    // empty.
    if (d.m_iBtnFRA != kValidityRelative)
        return true;
    // Always returns false, so a failed check can show its message, move the focus to the field
    // and leave TakeValues in one statement. The first failed check ends the list, and the
    // operator sees one message at a time.
    auto refuse = [](uint32_t text, QWidget* focus) {
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        focus->setFocus();
        return false;
    };
    // The offset is required only when the start rule uses it. With m_iBtnRNDT at 0 an empty
    // offset is accepted, while the certificate and key periods below are still demanded.
    if (d.m_iBtnRNDT == 1 && d.m_strEdTimeValue.isEmpty())
        return refuse(IDS_TIME_NO_OFFSET_VALUE, m_ui->offsetValueEdit);
    if (d.m_iBtnRNDT == 1 && d.m_iCbxTimeType < 0)
        return refuse(IDS_TIME_NO_OFFSET_UNIT, m_ui->offsetUnitCombo);
    if (d.m_strEdCertValue.isEmpty())
        return refuse(IDS_CP_NO_RENEWED_CERT_VALUE, m_ui->certValueEdit);
    if (d.m_iCbxCertType < 0)
        return refuse(IDS_CP_NO_RENEWED_CERT_UNIT, m_ui->certUnitCombo);
    if (d.m_strEdKeyValue.isEmpty())
        return refuse(IDS_CP_NO_RENEWED_KEY_VALUE, m_ui->keyValueEdit);
    if (d.m_iCbxKeyType < 0)
        return refuse(IDS_CP_NO_RENEWED_KEY_UNIT, m_ui->keyUnitCombo);
    return true;
}

// Enables the group that belongs to the chosen mode; full validity leaves both groups disabled. It
// ends with the start rule so that one call brings the whole page into step.
void CDlgReqTokenTime::OnModeChanged()
{
    const bool relative = m_ui->relativeRadio->isChecked(), absolute = m_ui->absoluteRadio->isChecked();
    m_ui->relativeGroup->setEnabled(relative);
    m_ui->absoluteGroup->setEnabled(absolute);
    OnStartRuleChanged();
}

void CDlgReqTokenTime::OnStartRuleChanged()
{
    m_ui->offsetPanel->setEnabled(m_ui->offsetRadio->isChecked());
}

void CDlgReqTokenTime::RefreshSeconds()
{
    // Filling the unit lists changes their current index before the dialog is ready. Returning
    // here keeps that from marking the page as modified.
    if (!IsInitialized())
        return;
    // Each of the six connected signals refreshes the three labels together, so the handler need
    // not know which field changed.
    m_ui->offsetSecondsLabel->setText(
        PeriodSecondsText(m_ui->offsetValueEdit->text(), m_ui->offsetUnitCombo->currentIndex()));
    m_ui->certSecondsLabel->setText(PeriodSecondsText(m_ui->certValueEdit->text(), m_ui->certUnitCombo->currentIndex()));
    m_ui->keySecondsLabel->setText(PeriodSecondsText(m_ui->keyValueEdit->text(), m_ui->keyUnitCombo->currentIndex()));
    SetModified();
}

// Settings are written only after TakeValues accepts the input. Cancel goes to reject and leaves
// the registry as it was.
void CDlgReqTokenTime::OnOK()
{
    if (!TakeValues())
        return;
    SaveSettings();
    CRovDialog::done(IDOK);
}

} // namespace requests
