/*
 * Lets the user edit one QC statement, and separately pick a signature type for a request. In
 * CDlgQcS the data goes from SetData into m_data, from there into the widgets in FillDialog, and
 * back through OnOK, which replaces m_data only after Check has passed; GetData then hands the
 * copy out. The name of the chosen kind decides which group of fields is visible and which fields
 * Check looks at. CDlgInputQcS is smaller: it preselects an entry from a default text and leaves
 * the chosen text in m_strValue when accepted.
 */
#include "editors/DlgQcS.h"

#include "ui_DlgInputQcS.h"
#include "ui_DlgQcS.h"

#include "core/MessageBox.h"
#include "core/RovException.h"
#include "editors/DlgCurrencyCode.h"
#include "resources/string_ids.h"
#include "vocabulary/IsoTables.h"
#include "vocabulary_ui/Fillers.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

using vocabulary::CDlgQcS_DATA;

namespace editors {

namespace {

const QString kLimit = QStringLiteral("qcLimitValue");
const QString kRetention = QStringLiteral("qcRetentionPeriod");
const QString kSignatureType = QStringLiteral("subjectSignatureType");

// Accepts ASCII digits only, so digits of other scripts that QChar::isDigit would take are
// refused. An empty text yields true, which is why Check tests for emptiness first where a value
// is needed.
bool AllDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Selects the entry whose text begins with prefix (case-insensitive), as a
// drop-down list does when a text is typed; none when no entry begins so.
void SelectPrefix(QComboBox* combo, const QString& prefix)
{
    // Clearing first means a miss leaves nothing selected, and OnOK then refuses until the user
    // picks an entry. The first match wins; an empty prefix matches any text and so selects the
    // first entry.
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

// The pointer to the used kinds is kept and read later in FillDialog, so the set must outlive the
// dialog's filling.
CDlgQcS::CDlgQcS(const vocabulary::PresentKinds* used, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgQcS")), m_ui(std::make_unique<Ui::DlgQcS>()), m_used(used)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgQcS"));
    SetIconId(730);
    // The validator limits typing only: QLineEdit::setText does not apply it, so text loaded from
    // m_data can still hold other characters. Check therefore tests the digits again.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (QLineEdit* e : {m_ui->amountEdit, m_ui->exponentEdit, m_ui->retentionEdit})
        e->setValidator(digits);
    m_ui->currencyEdit->installEventFilter(this);
    connect(m_ui->kindCombo, &QComboBox::currentIndexChanged, this, &CDlgQcS::OnKindChanged);
    connect(m_ui->currencyButton, &QToolButton::clicked, this, &CDlgQcS::OnCurrency);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgQcS::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgQcS::reject);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it.
CDlgQcS::~CDlgQcS() = default;

// Runs the dialog on a copy of the statement. On cancel it returns false and the caller's
// statement is untouched; it is overwritten only after OnOK has accepted the values.
bool CDlgQcS::Edit(QWidget* parent, CDlgQcS_DATA& statement, const vocabulary::PresentKinds& used)
{
    CDlgQcS dlg(&used, parent);
    dlg.SetData(&statement);
    if (dlg.DoModal() != QDialog::Accepted)
        return false;
    return dlg.GetData(&statement);
}

bool CDlgQcS::SetData(const CDlgQcS_DATA* data)
{
    if (!data)
        return false;
    m_data = *data;
    return true;
}

bool CDlgQcS::GetData(CDlgQcS_DATA* data) const
{
    if (!data)
        return false;
    *data = m_data;
    return true;
}

// Returns the first failure with the number of the control at issue, or nullopt. A kind other than
// the three named constants needs no further fields and passes once it is chosen.
Verdict CDlgQcS::Check(const CDlgQcS_DATA& d)
{
    if (d.kind < 0)
        return Failure(IDS_NO_TYPE_CHOSEN, 22287);
    if (d.kindName == kSignatureType && d.selection < 0)
        return Failure(IDS_QCS_NO_SIGNATURE_TYPE, 22290);
    if (d.kindName == kRetention) {
        if (d.retentionPeriod.isEmpty())
            return Failure(IDS_QCS_NO_VALUE, 21175);
        if (!AllDigits(d.retentionPeriod))
            return Failure(IDS_QCS_BAD_CURRENCY, 21175);
    }
    if (d.kindName == kLimit) {
        if (d.currency.isEmpty())
            return Failure(IDS_QCS_NO_VALUE, 21170);
        // Either form of code will do: "EUR" is tried as an alphabetic code, while "978" fails
        // that, is all digits and is then looked up as a numeric code. The digit test keeps mixed
        // text such as "97a" away from the numeric lookup.
        if (!vocabulary::g_RovIsoCurency.IsAlphaCode(d.currency)
            && !(AllDigits(d.currency) && vocabulary::g_RovIsoCurency.IsNumericCode(d.currency)))
            return Failure(IDS_QCS_BAD_CURRENCY, 21170);
        // A number that is not all digits would be changed when written.
        const struct {
            const QString& text;
            int control;
        } numbers[] = {{d.amount, 22288}, {d.exponent, 22289}};
        for (const auto& n : numbers) {
            if (n.text.isEmpty())
                return Failure(IDS_QCS_NO_VALUE, n.control);
            if (!AllDigits(n.text))
                return Failure(IDS_QCS_BAD_CURRENCY, n.control);
        }
    }
    return std::nullopt;
}

void CDlgQcS::FillDialog()
{
    const vocabulary::Items kinds = vocabulary::g_RovQcStatement.GetItems(m_used);
    const vocabulary::Items types = vocabulary::g_RovSubjestSignatureType.GetItems();
    if (kinds.empty() || types.empty())
        ThrowGUIException();
    {
        // Adding the first item to an empty combo box changes its current index, which would run
        // OnKindChanged in the middle of filling. Signals stay blocked until the stored kind is
        // selected, and OnKindChanged is called once by hand further down. An unknown kind name
        // gives index -1, so nothing is selected.
        const QSignalBlocker block(m_ui->kindCombo);
        for (const vocabulary::Item& k : kinds)
            m_ui->kindCombo->addItem(k.name, k.id);
        m_ui->kindCombo->setCurrentIndex(m_ui->kindCombo->findText(m_data.kindName));
    }
    for (const vocabulary::Item& t : types)
        m_ui->signatureCombo->addItem(t.name, t.id);
    m_ui->signatureCombo->setCurrentIndex(m_ui->signatureCombo->findText(m_data.signatureType));
    m_ui->currencyEdit->setText(m_data.currency);
    m_ui->amountEdit->setText(m_data.amount);
    m_ui->exponentEdit->setText(m_data.exponent);
    m_ui->retentionEdit->setText(m_data.retentionPeriod);
    OnKindChanged();
    m_ui->kindCombo->setFocus();
}

// Shows the group that belongs to the chosen kind and hides the others; with no kind chosen, all
// three are hidden. Hidden fields keep their text, and OnOK still reads them.
void CDlgQcS::OnKindChanged()
{
    const QString kind = m_ui->kindCombo->currentText();
    m_ui->limitGroup->setVisible(kind == kLimit);
    m_ui->signatureGroup->setVisible(kind == kSignatureType);
    m_ui->retentionGroup->setVisible(kind == kRetention);
}

// F11 in the currency field acts like the button beside it. Returning true stops the key from
// reaching the edit field.
bool CDlgQcS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->currencyEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F11) {
        OnCurrency();
        return true;
    }
    return CRovDialog::eventFilter(watched, event);
}

void CDlgQcS::OnCurrency()
{
    CDlgCurrencyCode picker(this);
    picker.m_strCode = m_ui->currencyEdit->text();
    if (picker.DoModal() == IDOK)
        m_ui->currencyEdit->setText(picker.m_strCode);
}

void CDlgQcS::OnOK()
{
    CDlgQcS_DATA d = m_data;
    // Here kind is the row index, because Check takes a negative value as "nothing chosen". Once
    // Check passes it is replaced by the id stored with the item, so m_data ends up with the id
    // and not the row.
    d.kind = m_ui->kindCombo->currentIndex();
    d.kindName = m_ui->kindCombo->currentText();
    d.currency = m_ui->currencyEdit->text();
    d.amount = m_ui->amountEdit->text();
    d.exponent = m_ui->exponentEdit->text();
    d.selection = m_ui->signatureCombo->currentIndex();
    d.signatureType = m_ui->signatureCombo->currentText();
    d.retentionPeriod = m_ui->retentionEdit->text();
    if (!ReportCheck(*this, Check(d)))
        return;
    d.kind = m_ui->kindCombo->currentData().toInt();
    m_data = d;
    accept();
}

// ---- the request's value ---------------------------------------------------

CDlgInputQcS::CDlgInputQcS(const QString& defaultValue, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputQcS")),
      m_ui(std::make_unique<Ui::DlgInputQcS>()),
      m_default(defaultValue)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputQcS"));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputQcS::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputQcS::reject);
}

CDlgInputQcS::~CDlgInputQcS() = default;

void CDlgInputQcS::FillDialog()
{
    // Without entries the user could never get past OnOK, so an empty list counts as a failure
    // just like a failed fill.
    if (!vocabulary_ui::FillCombo(*m_ui->signatureCombo, vocabulary::g_RovSubjestSignatureType)
        || m_ui->signatureCombo->count() == 0)
        ThrowGUIException();
    SelectPrefix(m_ui->signatureCombo, m_default);
    m_ui->signatureCombo->setFocus();
}

void CDlgInputQcS::OnOK()
{
    const Verdict failure =
        m_ui->signatureCombo->currentIndex() < 0 ? Verdict(Failure(IDS_NO_TYPE_CHOSEN, 22768)) : std::nullopt;
    if (!ReportCheck(*this, failure))
        return;
    m_strValue = m_ui->signatureCombo->currentText();
    accept();
}

} // namespace editors
