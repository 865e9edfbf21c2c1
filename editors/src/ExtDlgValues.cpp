/*
 * Implements the dialogs for extensions that hold plain values instead of a list of nested
 * records, and the small number box used by the qualifier dialog. The extension dialogs follow one
 * path: FillDialog copies m_data to the widgets, OnOK reads them back and checks them, and GetXml
 * turns the stored record into text. When Refused returns true, OnOK returns without accepting and
 * the dialog stays open. Some dialogs keep state beside the record, such as the line end option of
 * the key identifier or the finished text of the extended key usage, and GetXml depends on it.
 */
#include "editors/ExtDlgValues.h"

#include "editors/ExtDlgCommon.h"
#include "editors/ExtensionXml.h"

#include "ui_ExtDlgAKI.h"
#include "ui_ExtDlgBC.h"
#include "ui_ExtDlgDER.h"
#include "ui_ExtDlgEKU.h"
#include "ui_ExtDlgHIC.h"
#include "ui_ExtDlgInputInt.h"
#include "ui_ExtDlgKU.h"
#include "ui_ExtDlgSKI.h"

#include "core/MessageBox.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "gui/RovPropertyPage.h"
#include "gui/Seams.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "vocabulary/Tables.h"
#include "vocabulary_ui/Fillers.h"

#include <QRegularExpressionValidator>

namespace editors {

using namespace vocabulary;

namespace {

// The connection goes through the virtual reject, so a dialog that overrides it still gets the
// call when the cancel button is clicked.
template <class Dialog, class Form>
void SetUpForm(Dialog* dialog, Form& ui, const char* className)
{
    ui.setupUi(dialog);
    dialog->setObjectName(QLatin1String(className));
    QObject::connect(ui.cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
}

// Length 3 gives the pattern [0-9]{0,3}, which accepts 0 to 999 and also an empty field. The
// validator limits typing but not setText, so a loaded value is not filtered. The parent owns the
// returned object.
QValidator* Digits(QObject* parent, int length)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(length)), parent);
}

// The session document of the window the editor was opened from, if any.
CRovDoc* DocOf(const QWidget* widget)
{
    // The search starts at the widget itself and goes outwards, and the nearest dialog or page
    // with a document wins. A dialog without one is passed over, so nested dialogs find the
    // document of the window around them.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* dialog = qobject_cast<const CRovDialog*>(w); dialog && dialog->GetDoc())
            return dialog->GetDoc();
        if (const auto* page = qobject_cast<const CRovPropertyPage*>(w); page && page->GetDoc())
            return page->GetDoc();
    }
    return nullptr;
}

}  // namespace

// Authority key identifier.

CExtDlgAKI::CExtDlgAKI(QWidget* parent) : CExtDlgForm(parent, "CExtDlgAKI")
{
    SetFixedSize(true);
    connect(m_ui->keyIdentifierCheck, &QCheckBox::clicked, this, &CRovDialog::SetModified);
    connect(m_ui->issuerSerialCheck, &QCheckBox::clicked, this, &CRovDialog::SetModified);
}

CExtDlgAKI::~CExtDlgAKI() = default;

void CExtDlgAKI::FillDialog()
{
    m_ui->keyIdentifierCheck->setChecked(m_data.keyIdentifier != 0);
    m_ui->issuerSerialCheck->setChecked(m_data.issuerAndSerial != 0);
}

void CExtDlgAKI::OnOK()
{
    m_data.keyIdentifier = m_ui->keyIdentifierCheck->isChecked() ? 1 : 0;
    m_data.issuerAndSerial = m_ui->issuerSerialCheck->isChecked() ? 1 : 0;
    // At least one of the two options is required. The record has taken both values by now, even
    // if the dialog stays open.
    if (!m_data.keyIdentifier && !m_data.issuerAndSerial && Refused(*this, RefusalOf(IDS_AKI_NO_OPTION, 5114)))
        return;
    accept();
}

// The return value comes from AkiXml; the text is assigned even when it is reported as not valid.
bool CExtDlgAKI::GetXml(QString& xml)
{
    bool valid = false;
    xml = AkiXml(m_data, valid);
    return valid;
}

// Basic constraints.

CExtDlgBC::CExtDlgBC(QWidget* parent) : CExtDlgForm(parent, "CExtDlgBC")
{
    SetFixedSize(true);
    m_ui->pathLengthEdit->setValidator(Digits(this, 3));
    connect(m_ui->caCheck, &QCheckBox::clicked, this, [this] {
        ApplyCa();
        SetModified();
    });
    connect(m_ui->pathLengthEdit, &QLineEdit::textEdited, this, &CRovDialog::SetModified);
}

CExtDlgBC::~CExtDlgBC() = default;

void CExtDlgBC::FillDialog()
{
    m_ui->caCheck->setChecked(m_data.cA != 0);
    m_ui->pathLengthEdit->setText(m_data.pathLength);
    ApplyCa();
}

// Disabling the path length keeps its text, so unticking and ticking the box again loses nothing.
// OnOK stores and checks that text whether or not the box is ticked.
void CExtDlgBC::ApplyCa()
{
    const bool ca = m_ui->caCheck->isChecked();
    m_ui->pathLengthLabel->setEnabled(ca);
    m_ui->pathLengthEdit->setEnabled(ca);
}

void CExtDlgBC::OnOK()
{
    m_data.cA = m_ui->caCheck->isChecked() ? 1 : 0;
    m_data.pathLength = m_ui->pathLengthEdit->text();
    if (Refused(*this, CheckPathLength(m_data.pathLength)))
        return;
    accept();
}

bool CExtDlgBC::GetXml(QString& xml)
{
    xml = BcXml(m_data);
    return true;
}

// Hold instruction code.

CExtDlgHIC::CExtDlgHIC(QWidget* parent) : CExtDlgForm(parent, "CExtDlgHIC")
{
    SetFixedSize(true);
    connect(m_ui->codeCombo, &QComboBox::activated, this, &CRovDialog::SetModified);
}

CExtDlgHIC::~CExtDlgHIC() = default;

// m_chosen tells a loaded record from a fresh dialog. It is needed because instruction 0 is a real
// code and cannot stand for no choice.
bool CExtDlgHIC::Load(const CExtDlgBase_DATA* record)
{
    if (!CExtDlgRecord::Load(record))
        return false;
    m_chosen = true;
    return true;
}

void CExtDlgHIC::FillDialog()
{
    // The server's hold codes: 1 none, 2 callissuer, 3 reject; the record keeps the code less one.
    QComboBox* combo = m_ui->codeCombo;
    const CRovDoc* doc = DocOf(parentWidget());
    // The session's dictionary is preferred. Without a document, or when the fill fails, whatever
    // the combo holds is cleared and the three fixed codes are used.
    if (!doc || !doc->Dictionaries().holdCodes.FillCombo(combo)) {
        combo->clear();
        int id = 1;
        for (const char* name : {"none", "callissuer", "reject"})
            combo->addItem(QLatin1String(name), id++);
    }
    // The entries carry the code as item data, so the lookup does not depend on their order:
    // instruction 1 looks for 2, which is callissuer in the fixed list. A fresh dialog starts with
    // no entry chosen, which OnOK then notices.
    combo->setCurrentIndex(m_chosen ? combo->findData(m_data.instruction + 1) : -1);
}

void CExtDlgHIC::OnOK()
{
    const int index = m_ui->codeCombo->currentIndex();
    if (index < 0 && Refused(*this, RefusalOf(IDS_HIC_NO_CODE, 4901)))
        return;
    const int id = m_ui->codeCombo->itemData(index).toInt();
    // Id 3 is stored as 2, and an id outside 1 to 3, which a dictionary could supply, is stored as
    // 0, the same as none.
    m_data.instruction = id >= 1 && id <= 3 ? id - 1 : 0;
    m_chosen = true;
    accept();
}

bool CExtDlgHIC::GetXml(QString& xml)
{
    xml = HicXml(m_data);
    return true;
}

// Key usage.

CExtDlgKU::CExtDlgKU(QWidget* parent) : CExtDlgForm(parent, "CExtDlgKU")
{
    SetFixedSize(true);
    // The nine boxes have consecutive ids, and box 5093 + i stands for flags[i], so flag 8 is box
    // 5101. FillDialog and OnOK use the same sum, so the ids must stay without gaps and in the
    // order of the flags.
    for (int id = 5093; id <= 5101; ++id)
        connect(gui::ctrl<QCheckBox>(this, id), &QCheckBox::clicked, this, &CRovDialog::SetModified);
}

CExtDlgKU::~CExtDlgKU() = default;

void CExtDlgKU::FillDialog()
{
    for (int i = 0; i < 9; ++i)
        gui::ctrl<QCheckBox>(this, 5093 + i)->setChecked(m_data.flags[size_t(i)] != 0);
}

void CExtDlgKU::OnOK()
{
    for (int i = 0; i < 9; ++i)
        m_data.flags[size_t(i)] = gui::ctrl<QCheckBox>(this, 5093 + i)->isChecked() ? 1 : 0;
    // The flags are already in the record here, which lets GetBits test them all at once for an
    // empty selection.
    if (m_data.GetBits() == 0 && Refused(*this, RefusalOf(IDS_KU_NO_FLAG, 5093)))
        return;
    accept();
}

bool CExtDlgKU::GetXml(QString& xml)
{
    bool valid = false;
    xml = KuXml(m_data, valid);
    return valid;
}

// Subject key identifier.

CExtDlgSKI::CExtDlgSKI(QWidget* parent) : CExtDlgForm(parent, "CExtDlgSKI")
{
    // The entries are added before the signal is connected, so filling the combo does not mark the
    // dialog as modified. The texts are also values: the record stores them and ApplyMethod
    // compares with them.
    m_ui->methodCombo->addItems({QStringLiteral("hash"), QStringLiteral("hex string")});
    connect(m_ui->methodCombo, &QComboBox::currentIndexChanged, this, [this] {
        ApplyMethod();
        SetModified();
    });
    connect(m_ui->hexEdit, &QPlainTextEdit::textChanged, this, [this] {
        ApplyMethod();
        SetModified();
    });
    connect(m_ui->convertButton, &QToolButton::clicked, this, &CExtDlgSKI::OnConvert);
}

CExtDlgSKI::~CExtDlgSKI() = default;

void CExtDlgSKI::FillDialog()
{
    // A method that is not among the entries gives -1, which leaves the combo empty and the hex
    // part disabled.
    m_ui->methodCombo->setCurrentIndex(m_ui->methodCombo->findText(m_data.method));
    m_ui->hexEdit->setPlainText(m_data.keyIdentifier);
    m_ui->removeLineEndsCheck->setChecked(m_removeLineEnds);
    ApplyMethod();
}

void CExtDlgSKI::ApplyMethod()
{
    const bool hex = m_ui->methodCombo->currentText() == QLatin1String("hex string");
    m_ui->hexGroup->setEnabled(hex);
    m_ui->convertButton->setEnabled(hex && !m_ui->hexEdit->toPlainText().isEmpty());
}

// Replaces the text by its hex form, asking first if it already reads as hex. The compact copy
// serves only that test: with line end removal ticked, AB and CD on two lines are tested as ABCD.
void CExtDlgSKI::OnConvert()
{
    const QString text = m_ui->hexEdit->toPlainText();
    if (text.isEmpty())
        return;
    QString compact = text;
    if (m_ui->removeLineEndsCheck->isChecked())
        compact.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (IsHexString(compact) && AfxMessageBox(IDS_SKI_ALREADY_HEX, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_ui->hexEdit->setPlainText(ConvertToHex(text));
    SetModified();
}

void CExtDlgSKI::OnOK()
{
    const QString method = m_ui->methodCombo->currentText();
    QString value = m_ui->hexEdit->toPlainText();
    const bool remove = m_ui->removeLineEndsCheck->isChecked();
    // The value is stored as it stands after CheckSki. Method, value and the line end option are
    // taken over together only once the check has passed, so a refusal leaves the earlier state
    // for GetXml.
    if (Refused(*this, CheckSki(method, value, remove)))
        return;
    m_data.method = method;
    m_data.keyIdentifier = value;
    m_removeLineEnds = remove;
    accept();
}

bool CExtDlgSKI::GetXml(QString& xml)
{
    bool valid = false;
    xml = SkiXml(m_data, m_removeLineEnds, valid);
    return valid;
}

// Raw DER extension.

CExtDlgDER::CExtDlgDER(QWidget* parent) : CExtDlgForm(parent, "CExtDlgDER")
{
    setSizeGripEnabled(true);
    for (QLineEdit* edit : {m_ui->nameEdit, m_ui->oidEdit})
        connect(edit, &QLineEdit::textEdited, this, &CRovDialog::SetModified);
    connect(m_ui->valueEdit, &QPlainTextEdit::textChanged, this, &CRovDialog::SetModified);
    connect(m_ui->loadButton, &QToolButton::clicked, this, &CExtDlgDER::OnLoad);
}

CExtDlgDER::~CExtDlgDER() = default;

void CExtDlgDER::FillDialog()
{
    m_ui->nameEdit->setText(m_data.name);
    m_ui->oidEdit->setText(m_data.oid);
    m_ui->valueEdit->setPlainText(m_data.der);
}

// Puts the bytes of a file into the value field as upper case hex, so the two bytes 48 and 10
// become 300A. A cancelled file choice or a failed read leaves the field as it was, and for a
// failed read the reason is shown.
void CExtDlgDER::OnLoad()
{
    const auto path = gui::PickOpenFile(this, GetResString(IDS_DER_FILE_TITLE), {},
                                        GetResString(IDS_DER_FILE_FILTER) + QStringLiteral(";;*"));
    if (!path)
        return;
    QString why;
    const std::optional<QByteArray> bytes = ReadUserFile(*path, kMaxFileBytes, &why);
    if (!bytes) {
        AfxMessageBox(why, MB_OK | MB_ICONERROR);
        return;
    }
    m_ui->valueEdit->setPlainText(QString::fromLatin1(bytes->toHex().toUpper()));
}

void CExtDlgDER::OnOK()
{
    const QString name = m_ui->nameEdit->text();
    const QString oid = m_ui->oidEdit->text();
    QString value = m_ui->valueEdit->toPlainText();
    const auto refusal = CheckDer(name, oid, value);
    // The refusal is recognised by its message text, so this comparison has to use the same string
    // resource as the check. The OID is selected before Refused runs, so typing can replace it at
    // once.
    if (refusal && refusal->message == GetResString(IDS_CLEARANCE_BAD_POLICY))
        m_ui->oidEdit->selectAll();
    if (Refused(*this, refusal))
        return;
    m_data.name = name;
    m_data.oid = oid;
    m_data.der = value;
    accept();
}

bool CExtDlgDER::GetXml(QString& xml)
{
    xml = DerXml(m_data);
    return true;
}

// Extended key usage. Each entry's mark: the table id of a standard
// purpose, 0 for an entry refilled from a record, -1 for one the user added.

CExtDlgEKU::CExtDlgEKU(QWidget* parent) : CExtDlgForm(parent, "CExtDlgEKU")
{
    SetFixedSize(true);
    // Here reserved holds the current row of the list, and -1 means none, so a fresh dialog does
    // not start with row 0 as current.
    m_data.reserved = -1;
    connect(m_ui->purposeList, &QListWidget::currentRowChanged, this, &CExtDlgEKU::UpdateMove);
    connect(m_ui->purposeList, &QListWidget::itemSelectionChanged, this, &CExtDlgEKU::UpdateMove);
    connect(m_ui->upButton, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(m_ui->downButton, &QPushButton::clicked, this, [this] { Move(1); });
    auto addRule = [this] {
        m_ui->addButton->setEnabled(!m_ui->ownNameEdit->text().isEmpty() && !m_ui->ownOidEdit->text().isEmpty());
    };
    connect(m_ui->ownNameEdit, &QLineEdit::textChanged, this, addRule);
    connect(m_ui->ownOidEdit, &QLineEdit::textChanged, this, addRule);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CExtDlgEKU::OnAdd);
    connect(m_ui->removeButton, &QPushButton::clicked, this, &CExtDlgEKU::OnRemove);
    m_ui->addButton->setEnabled(false);
}

CExtDlgEKU::~CExtDlgEKU() = default;

// The standard purposes are the default, and names from the record replace them completely, in
// their saved order. The selection comes afterwards because it is stored as positions in that
// list; a position beyond the end has no item and is skipped.
void CExtDlgEKU::FillDialog()
{
    QListWidget* list = m_ui->purposeList;
    vocabulary_ui::FillList(*list, g_RovEku);
    if (!m_data.names.empty()) {
        list->clear();
        for (const QString& name : m_data.names) {
            auto* item = new QListWidgetItem(name, list);
            item->setData(Qt::UserRole, 0);
        }
    }
    for (int32_t pos : m_data.selected)
        if (QListWidgetItem* item = list->item(pos))
            item->setSelected(true);
    // NoUpdate moves the current row without touching the selection just restored.
    if (m_data.reserved >= 0 && m_data.reserved < list->count())
        list->setCurrentRow(m_data.reserved, QItemSelectionModel::NoUpdate);
    UpdateMove();
}

void CExtDlgEKU::UpdateMove()
{
    const int p = m_ui->purposeList->currentRow();
    const int n = m_ui->purposeList->count();
    m_ui->upButton->setEnabled(p > 0);
    m_ui->downButton->setEnabled(p >= 0 && p < n - 1);
}

void CExtDlgEKU::Move(int delta)
{
    QListWidget* list = m_ui->purposeList;
    const int p = list->currentRow();
    const int to = p + delta;
    if (p < 0 || to < 0 || to >= list->count())
        return;
    // An item loses its selection when it is taken out of the list, so the state is remembered and
    // set again after the insertion. Moving a selected row 0 down leaves it selected at row 1.
    const bool selected = list->item(p)->isSelected();
    QListWidgetItem* item = list->takeItem(p);
    list->insertItem(to, item);
    item->setSelected(selected);
    list->setCurrentRow(to, QItemSelectionModel::NoUpdate);
    UpdateMove();
}

void CExtDlgEKU::OnAdd()
{
    const QString name = m_ui->ownNameEdit->text();
    const QString oid = m_ui->ownOidEdit->text();
    if (name.isEmpty() || oid.isEmpty())
        return;
    if (!IsPurposeOid(oid)) {
        AfxMessageBox(IDS_EKU_BAD_OID, MB_OK | MB_ICONERROR);
        return;
    }
    // The two-argument arg fills both places in one pass, so a name that contains %2 is not
    // replaced by the OID. The name myUse with OID 1.2.3 gives myUse(1.2.3), added at the end of
    // the list.
    auto* item = new QListWidgetItem(QStringLiteral("%1(%2)").arg(name, oid), m_ui->purposeList);
    item->setData(Qt::UserRole, -1);
    UpdateMove();
}

void CExtDlgEKU::OnRemove()
{
    const QList<QListWidgetItem*> selected = m_ui->purposeList->selectedItems();
    // Removal works only for a single selected entry with mark -1. Standard purposes stay, and so
    // do entries refilled from a record, which carry 0.
    if (selected.size() != 1 || selected.front()->data(Qt::UserRole).toInt() != -1)
        return;
    delete selected.front();
    UpdateMove();
}

void CExtDlgEKU::OnOK()
{
    QListWidget* list = m_ui->purposeList;
    m_data.reserved = list->currentRow();
    std::vector<int32_t> selected;
    std::vector<QString> names;
    // All names are kept, not just the selected ones, because the positions refer to the whole
    // list. With four entries and rows 1 and 3 selected, selected is {1, 3} and names has four
    // texts.
    for (int i = 0; i < list->count(); ++i) {
        names.push_back(list->item(i)->text());
        if (list->item(i)->isSelected())
            selected.push_back(i);
    }
    if (selected.empty() && Refused(*this, RefusalOf(IDS_EKU_NONE_SELECTED, 3101)))
        return;
    m_data.selected = selected;
    m_data.names = names;
    // This has to follow the two assignments above, since the text is made from the record.
    m_result = EkuPurposesText(m_data);
    accept();
}

bool CExtDlgEKU::GetXml(QString& xml)
{
    // An initialized dialog with a finished result uses the text from the last successful OK.
    // Otherwise the text is made from the record, and the return value is false if nothing is
    // selected there, although xml is still assigned.
    if (IsInitialized() && !m_result.isEmpty()) {
        xml = EkuXml(m_result);
        return true;
    }
    xml = EkuXml(EkuPurposesText(m_data));
    return !m_data.selected.empty();
}

// The number box.

CExtDlgInputInt::CExtDlgInputInt(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CExtDlgInputInt")), m_ui(std::make_unique<Ui::ExtDlgInputInt>())
{
    SetUpForm(this, *m_ui, "CExtDlgInputInt");
    SetFixedSize(true);
    // Nine digits allow at most 999999999, which still fits a signed 32-bit integer.
    m_ui->numberEdit->setValidator(Digits(this, 9));
    // m_strText follows the typing, so it has changed even if the box is then cancelled; callers
    // should read it only after OK.
    connect(m_ui->numberEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_strText = text;
        m_ui->okButton->setEnabled(!text.isEmpty());
    });
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CExtDlgInputInt::~CExtDlgInputInt() = default;

void CExtDlgInputInt::FillDialog()
{
    m_ui->numberEdit->setText(m_strText);
    GetToolTip().AddToolsById();
    // Setting the text does not emit textEdited, so the button stays off until the user types
    // something, even when an existing number is shown.
    m_ui->okButton->setEnabled(false);
}

}  // namespace editors
