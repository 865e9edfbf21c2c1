/*
 * Edits one subject directory attribute, whose type decides which input controls are visible.
 * SetData stores the record in m_data and FillDialog spreads it over the widgets and three record
 * lists; OnSelChangeType then shows the controls for the chosen type by way of the kKinds table.
 * OnOK gathers the widgets into a new record with Read, passes it to Check and replaces m_data
 * only if nothing was refused. Role authorities, the role name and security categories are edited
 * in dialogs of their own and live in the record lists until then.
 */
#include "editors/DlgSdA.h"

#include "editors/DlgSecurityCategory.h"
#include "editors/ExtDlgGNBase.h"

#include "vocabulary/IsoTables.h"
#include "vocabulary_ui/Fillers.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/StrConv.h"
#include "core/TextHelpers.h"
#include "resources/string_ids.h"

#include "ui_DlgSdA.h"


using namespace editors;

namespace {

QStringList NameCells(const CExtDlgGNBase_DATA& gn)
{
    return {gn.kindName, gn.GetValueText()};
}

QStringList CategoryTextCells(const CDlgSecurityCategory_DATA& c)
{
    return {c.secretOfficeEmail, GetText(c)};
}

// Describes what the value group looks like for one attribute type: its title and the controls to
// show. The id -1 stands for birthDateCheck, which is reached through m_ui and not by number.
struct KindView {
    const char* kind;
    uint32_t caption;
    std::initializer_list<int> controls;
};

const KindView kKinds[] = {
    {"title", IDS_SDA_CAPTION_TITLE, {22688, 22689, 22682}},
    {"placeOfBirth", IDS_SDA_CAPTION_PLACE, {22688, 22689, 22682}},
    {"dateOfBirth", IDS_SDA_CAPTION_BIRTH, {22683, -1}},
    {"gender", IDS_SDA_CAPTION_GENDER, {22684}},
    {"countryOfCitizenship", IDS_SDA_CAPTION_CITIZENSHIP, {22690}},
    {"countryOfResidence", IDS_SDA_CAPTION_RESIDENCE, {22690}},
    {"role", IDS_SDA_CAPTION_ROLE, {22685, 22691, 22272, 22692, 22274, 22686, 22271}},
    {"email", IDS_SDA_CAPTION_EMAIL, {22688}},
    {"serialNumber", IDS_SDA_CAPTION_SERIAL, {22688}},
    {"clearance", IDS_SDA_CAPTION_CLEARANCE,
     {29003, 22701, 22702, 22703, 21058, 21063, 21068, 21070, 22693, 22694, 22273, 22695, 22275}},
};

// Holds the ids used in kKinds, apart from -1. An id added there must be added here too, or its
// control would stay visible after switching to another type.
constexpr int kValueControls[] = {22688, 22689, 22682, 22683, 22684, 22690, 22685, 22691, 22272, 22692, 22274,
                                  22686, 22271, 29003, 22701, 22702, 22703, 21058, 21063, 21068, 21070, 22693,
                                  22694, 22273, 22695, 22275};
// The position matters: entry i belongs to classList[i] in both FillDialog and Read, so reordering
// these ids would change the meaning of stored data.
constexpr int kClassIds[] = {22702, 22703, 21058, 21063, 21068, 21070};

} // namespace

CDlgSdA::CDlgSdA(const vocabulary::PresentKinds* used, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgSdA")), m_ui(std::make_unique<Ui::DlgSdA>()), m_used(used),
      m_authorities(nullptr, nullptr, nullptr, nullptr, &NameCells),
      m_roleNames(nullptr, nullptr, nullptr, nullptr, &NameCells),
      m_categories(nullptr, nullptr, nullptr, nullptr, &CategoryTextCells)
{
    m_ui->setupUi(this);
    SetIconId(730);
    SetFixedSize(true);
    m_data.genderCode = -1;
    // Starting values for a new attribute: no gender, and the second class box, 22703, ticked.
    // SetData replaces them along with the rest of m_data.
    m_data.classList = {0, 1, 0, 0, 0, 0};
    // The widgets exist only after setupUi, so the lists made with null pointers in the
    // initialiser are replaced here, before Connect is called on them.
    m_authorities = RecordList<CExtDlgGNBase_DATA>(m_ui->authorityList, nullptr, m_ui->authorityUpButton,
                                                   m_ui->authorityDownButton, &NameCells);
    m_roleNames = RecordList<CExtDlgGNBase_DATA>(m_ui->roleNameList, nullptr, nullptr, nullptr, &NameCells);
    m_categories = RecordList<CDlgSecurityCategory_DATA>(m_ui->categoryList, nullptr, m_ui->categoryUpButton,
                                                         m_ui->categoryDownButton, &CategoryTextCells);
    m_authorities.Connect(this, [this](int row, int) { OnAuthorityOpen(row); });
    m_roleNames.Connect(this, [this](int, int) { OnRoleName(); });
    m_categories.Connect(this, [this](int row, int) { OnCategoryOpen(row); });
    // The two lists were given no remove button, so removal is wired up by hand.
    connect(m_ui->authorityRemoveButton, &QPushButton::clicked, this, [this] { m_authorities.Remove(); });
    connect(m_ui->categoryRemoveButton, &QPushButton::clicked, this, [this] { m_categories.Remove(); });
    connect(m_ui->authorityAddButton, &QPushButton::clicked, this, &CDlgSdA::OnAuthorityAdd);
    connect(m_ui->categoryAddButton, &QPushButton::clicked, this, &CDlgSdA::OnCategoryAdd);
    connect(m_ui->roleNameButton, &QPushButton::clicked, this, &CDlgSdA::OnRoleName);
    connect(m_ui->typeCombo, &QComboBox::activated, this, &CDlgSdA::OnSelChangeType);
    connect(m_ui->birthDateCheck, &QCheckBox::toggled, m_ui->birthDateEdit, &QWidget::setEnabled);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgSdA::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgSdA::reject);
    m_ui->countryEdit->installEventFilter(this);
}

CDlgSdA::~CDlgSdA() = default;

bool CDlgSdA::SetData(const CDlgSdA_DATA* data)
{
    if (!data)
        return false;
    m_data = *data;
    return true;
}

bool CDlgSdA::GetData(CDlgSdA_DATA* data) const
{
    if (!data)
        return false;
    *data = m_data;
    return true;
}

// Tests only the fields of the chosen type and returns the first refusal. The show flag makes it
// stricter: with show=false a missing charset passes, country codes are not looked up, and a
// missing type is refused without text. Types without a branch here, such as role and clearance,
// are accepted as they are.
Verdict CDlgSdA::Check(const CDlgSdA_DATA& d, bool show)
{
    const QString& k = d.attributeName;
    if (k.isEmpty())
        return Refusal{show ? GetResString(IDS_SDA_NO_TYPE) : QString(), 22681};
    if (k == QLatin1String("title") || k == QLatin1String("placeOfBirth")) {
        // For a title without a charset, show=true gives a refusal at control 22682, while
        // show=false ends the check successfully, since a value cannot be tested without knowing
        // its charset.
        if (d.charset.isEmpty()) {
            if (show)
                return Refusal{GetResString(IDS_SDA_NO_CHARSET), 22682};
            return std::nullopt;
        }
        if (d.value.isEmpty())
            return std::nullopt;
        const int tag = CharsetToAsn1Tag(d.charset);
        // In ASN.1, 12 is UTF8String and 19 is PrintableString; other string types are refused
        // before the value is compared with the charset.
        if (tag != 12 && tag != 19)
            return Refusal{FormatRes(IDS_CHARSET_UNSUPPORTED, d.charset), 22682};
        if (!FitsCharset(d.value, d.charset))
            return Refusal{FormatRes(IDS_SDA_VALUE_CHARSET, d.value, d.charset), 22688};
        return std::nullopt;
    }
    if (k == QLatin1String("dateOfBirth")) {
        if (!d.dateOfBirth.isNull() && !d.dateOfBirth.isValid())
            return Refusal{GetResString(IDS_SDA_BAD_DATE), 22683};
        return std::nullopt;
    }
    if (k == QLatin1String("gender")) {
        // Refused with an empty text, so only the control is named. The initial code -1 ends up
        // here if no gender was picked.
        if (d.genderCode != 70 && d.genderCode != 77)
            return Refusal{QString(), 22684};
        return std::nullopt;
    }
    if (k == QLatin1String("countryOfCitizenship") || k == QLatin1String("countryOfResidence")) {
        // An empty country is accepted; only a code that was entered has to be a known two-letter
        // one.
        if (show && !d.country.isEmpty() && !vocabulary::g_RovIsoCountry.IsAlpha2Code(d.country))
            return Refusal{FormatRes(IDS_BAD_COUNTRY_F11, d.country), 22690};
        return std::nullopt;
    }
    if (k == QLatin1String("email")) {
        if (!d.value.isEmpty() && !CStrConv(d.value).IsAscii())
            return Refusal{FormatRes(IDS_SDA_VALUE_NOT_IA5, d.value), 22688};
        return std::nullopt;
    }
    if (k == QLatin1String("serialNumber")) {
        if (!d.value.isEmpty() && !CStrConv(d.value).IsPrintable())
            return Refusal{FormatRes(IDS_SDA_VALUE_NOT_PRINTABLE, d.value), 22688};
        return std::nullopt;
    }
    return std::nullopt;
}

void CDlgSdA::FillDialog()
{
    m_ui->typeCombo->clear();
    for (const vocabulary::Item& item : vocabulary::g_RovSubjectDirAttr.GetItems(m_used))
        m_ui->typeCombo->addItem(item.name, item.id);
    if (!vocabulary_ui::FillCombo(*m_ui->charsetCombo, vocabulary::g_RovSDACharset) ||
        !vocabulary_ui::FillCombo(*m_ui->genderCombo, vocabulary::g_RovSDASex))
        ThrowGUIException();
    m_ui->charsetCombo->model()->sort(0);
    m_ui->genderCombo->model()->sort(0);
    const QStringList names = {GetResString(IDS_COL_GN_TYPE), GetResString(IDS_COL_DESCRIPTION)};
    SetUpRecordList(*m_ui->authorityList, QStringLiteral("Software\\Halvor\\Tarnel\\List\\CDlgSdA\\Authority"), names);
    SetUpRecordList(*m_ui->roleNameList, QStringLiteral("Software\\Halvor\\Tarnel\\List\\CDlgSdA\\Role"), names);
    SetUpRecordList(*m_ui->categoryList, QStringLiteral("Software\\Halvor\\Tarnel\\List\\CDlgSdA\\Clearance"),
                    {GetResString(IDS_COL_TYPE), GetResString(IDS_COL_DESCRIPTION)});

    SelectText(*m_ui->typeCombo, m_data.attributeName);
    m_ui->valueEdit->setText(m_data.value);
    SelectText(*m_ui->charsetCombo, m_data.charset);
    // The check box stands for "a date is given". Without a valid date the field shows today but
    // is disabled, and Read returns a null QDate as long as the box is off, so today's date is not
    // stored by accident.
    m_ui->birthDateCheck->setChecked(m_data.dateOfBirth.isValid());
    m_ui->birthDateEdit->setDate(m_data.dateOfBirth.isValid() ? m_data.dateOfBirth : QDate::currentDate());
    // Set by hand because toggled is emitted only when the state changes, and the box may already
    // have the right state.
    m_ui->birthDateEdit->setEnabled(m_data.dateOfBirth.isValid());
    // Looks for the code and not for a row number, because the entries have just been sorted by
    // text. A code that is not in the list gives -1 and leaves nothing selected.
    m_ui->genderCombo->setCurrentIndex(m_ui->genderCombo->findData(m_data.genderCode));
    m_ui->countryEdit->setText(m_data.country);
    m_ui->policyEdit->setText(m_data.policyId);
    for (size_t i = 0; i < std::size(kClassIds); ++i)
        gui::ctrl<QCheckBox>(this, kClassIds[i])->setChecked(m_data.classList[i] != 0);
    m_authorities.SetItems(m_data.roleAuthority);
    m_roleNames.SetItems(m_data.roleName);
    m_categories.SetItems(m_data.securityCategories);
    // Needed because the combo box is connected through activated, which selection by code does
    // not emit.
    OnSelChangeType();
}

void CDlgSdA::AfterFill()
{
    GetToolTip().AddToolsById();
}

bool CDlgSdA::IsRedLabel(int id)
{
    // This label is visible only for title and placeOfBirth.
    return id == 22689;
}

// Hides the value controls and then shows those of the chosen type. Hiding happens only once a
// table entry matches, so with no type selected the controls stay as they were. Hidden controls
// keep their contents.
void CDlgSdA::OnSelChangeType()
{
    const QString kind = CurrentText(*m_ui->typeCombo);
    for (const KindView& view : kKinds) {
        if (kind != QLatin1String(view.kind))
            continue;
        for (int id : kValueControls)
            gui::ctrl<QWidget>(this, id)->hide();
        m_ui->birthDateCheck->hide();
        m_ui->valueGroup->setTitle(GetResString(view.caption));
        for (int id : view.controls) {
            if (id == -1)
                m_ui->birthDateCheck->show();
            else
                gui::ctrl<QWidget>(this, id)->show();
        }
        return;
    }
}

bool CDlgSdA::eventFilter(QObject* watched, QEvent* event)
{
    // The filtered field only takes country codes, so the condition is constant here, unlike in
    // the RDN dialogs.
    if (HandleCountryKey(watched, event, m_ui->countryEdit, true))
        return true;
    return CRovDialog::eventFilter(watched, event);
}

void CDlgSdA::OnAuthorityAdd()
{
    CExtDlgGNBase dlg(0, this);
    if (dlg.DoModal() == IDOK)
        m_authorities.Append(dlg.Data());
}

void CDlgSdA::OnAuthorityOpen(int row)
{
    if (row < 0 || row >= m_authorities.Count())
        return;
    // The dialog edits a copy, and the row changes only after IDOK.
    CExtDlgGNBase dlg(0, this);
    dlg.SetData(&m_authorities.Items()[size_t(row)]);
    if (dlg.DoModal() == IDOK) {
        dlg.GetData(&m_authorities.Items()[size_t(row)]);
        m_authorities.Update(row);
    }
}

// Serves both the button and the opening of a row. With exactly one name in the list it edits that
// name; with an empty list it appends the new one, so using the button again does not add a
// second.
void CDlgSdA::OnRoleName()
{
    CExtDlgGNBase dlg(0, this);
    const bool one = m_roleNames.Count() == 1;
    if (one)
        dlg.SetData(&m_roleNames.Items().front());
    if (dlg.DoModal() != IDOK)
        return;
    if (one) {
        dlg.GetData(&m_roleNames.Items().front());
        m_roleNames.Update(0);
    } else {
        m_roleNames.Append(dlg.Data());
    }
}

void CDlgSdA::OnCategoryAdd()
{
    CDlgSecurityCategory dlg(this);
    if (dlg.DoModal() == IDOK)
        m_categories.Append(dlg.Data());
}

void CDlgSdA::OnCategoryOpen(int row)
{
    if (row < 0 || row >= m_categories.Count())
        return;
    CDlgSecurityCategory dlg(this);
    dlg.SetData(&m_categories.Items()[size_t(row)]);
    if (dlg.DoModal() == IDOK) {
        dlg.GetData(&m_categories.Items()[size_t(row)]);
        m_categories.Update(row);
    }
}

// Collects the contents of the widgets into a new record without touching m_data. Fields of types
// not currently shown are read as well, so attributeName tells which of them count.
CDlgSdA_DATA CDlgSdA::Read() const
{
    CDlgSdA_DATA d;
    d.attributeName = CurrentText(*m_ui->typeCombo);
    // Without a selection currentData() is an invalid QVariant whose toInt() gives 0, which could
    // be taken for a real id. The explicit -1 keeps "nothing chosen" apart; genderCode is treated
    // the same way.
    d.attributeNumber = m_ui->typeCombo->currentIndex() < 0 ? -1 : m_ui->typeCombo->currentData().toInt();
    d.value = m_ui->valueEdit->text();
    d.charset = CurrentText(*m_ui->charsetCombo);
    d.dateOfBirth = m_ui->birthDateCheck->isChecked() ? m_ui->birthDateEdit->date() : QDate();
    d.genderCode = m_ui->genderCombo->currentIndex() < 0 ? -1 : m_ui->genderCombo->currentData().toInt();
    d.genderText = CurrentText(*m_ui->genderCombo);
    d.country = m_ui->countryEdit->text();
    d.policyId = m_ui->policyEdit->text();
    for (size_t i = 0; i < std::size(kClassIds); ++i)
        d.classList[i] = gui::ctrl<QCheckBox>(this, kClassIds[i])->isChecked() ? 1 : 0;
    d.roleAuthority = m_authorities.Items();
    d.roleName = m_roleNames.Items();
    d.securityCategories = m_categories.Items();
    return d;
}

void CDlgSdA::OnOK()
{
    CDlgSdA_DATA values = Read();
    // A refusal leaves both m_data and the dialog open for correction; the record is moved into
    // m_data only after this point.
    if (const Verdict refusal = Check(values, GetShowValidationMessages()))
        return Refuse(*this, *refusal);
    m_data = std::move(values);
    accept();
}
