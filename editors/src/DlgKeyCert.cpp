/*
 * Two forms for output file settings kept in the registry: one for separate key, certificate,
 * public key and chain files, the other for a PKCS#12 file. Both work alike: Load() reads the
 * registry into m_data and shows it, while Save() collects the controls into m_data, checks it on
 * request and writes it back. The registry value names equal the member names and must be the same
 * in Load() and Save(), or a setting would not survive a round trip.
 */
#include "editors/DlgKeyCert.h"

#include "ui_DlgKeyCert.h"
#include "ui_DlgP12.h"

#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/Format.h"
#include "gui/FileHelpers.h"
#include "options/TagDlg.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"

namespace editors {

namespace {

constexpr int kTagMode = 3;

// Values of the registry: texts and numbers by member name.
class Values {
public:
    // Keeps a reference to the registry object, so a Values must not outlive it.
    Values(CRegistry& reg, const QString& subkey) : m_reg(reg), m_subkey(subkey) {}
    // Texts longer than 2048 characters are cut, which bounds what a registry value can put into a
    // control.
    void Read(const char16_t* name, QString& value) { value = m_reg.ReadString(m_subkey, name, QString()).left(2048); }
    void Read(const char16_t* name, int& value, int def)
    {
        // Negative numbers survive the unsigned storage: -1 is written as 4294967295 and comes
        // back as -1, the index that means no selection.
        value = static_cast<int>(m_reg.ReadDword(m_subkey, name, static_cast<uint32_t>(def)));
    }
    void Write(const char16_t* name, const QString& value) { m_reg.WriteString(m_subkey, name, value); }
    void Write(const char16_t* name, int value) { m_reg.WriteDword(m_subkey, name, static_cast<uint32_t>(value)); }

private:
    CRegistry& m_reg;
    QString m_subkey;
};

// FormatAt() relies on this order: DER at index 0, PEM at index 1. A new format has to be added in
// both places.
void FillFormats(QComboBox* combo)
{
    combo->clear();
    combo->addItem(QStringLiteral("DER"), kFormatDer);
    combo->addItem(QStringLiteral("PEM"), kFormatPem);
}

// A remembered format: its text names the entry (the number may be an index
// or a format, so it cannot).
void SelectFormat(QComboBox* combo, const QString& text)
{
    // An unknown or empty text is not found, giving -1 and no selection, which Check() later
    // refuses if that format is required.
    combo->setCurrentIndex(combo->findText(text));
}

// The format of the entry at index; 0 for none.
int FormatAt(int index)
{
    return index == 0 ? kFormatDer : index == 1 ? kFormatPem : 0;
}

// Ignores case, as Windows file names do, so "Key" and "KEY" count as the same file.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The field changes only on OK; after Cancel it keeps the text it had.
void RunTagEditor(uint32_t title, QLineEdit* edit)
{
    options::CTagDlg tags(title, kTagMode, edit->text(), -1);
    if (tags.DoModal() == IDOK)
        edit->setText(tags.GetText());
}

} // namespace

// ---- key and certificate files ---------------------------------------------

CDlgKeyCert::CDlgKeyCert(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgKeyCert")), m_ui(std::make_unique<Ui::DlgKeyCert>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgKeyCert"));
    // With a parent the form becomes an ordinary child widget that can sit inside another window;
    // without one it stays a dialog of its own.
    if (parent)
        setWindowFlags(Qt::Widget);
    SetRememberSize(false);
    connect(m_ui->pubCheck, &QCheckBox::toggled, this, &CDlgKeyCert::UpdateDependents);
    connect(m_ui->chainCheck, &QCheckBox::toggled, this, &CDlgKeyCert::UpdateDependents);
    connect(m_ui->keyTagsButton, &QToolButton::clicked, this, [this] { RunTagEditor(IDS_KC_TAGS_KEY, m_ui->keyNameEdit); });
    connect(m_ui->certTagsButton, &QToolButton::clicked, this,
            [this] { RunTagEditor(IDS_KC_TAGS_CERT, m_ui->certNameEdit); });
    connect(m_ui->pubTagsButton, &QToolButton::clicked, this, [this] { RunTagEditor(IDS_KC_TAGS_PUB, m_ui->pubNameEdit); });
    // The combos need their entries before ToControls() runs, because it selects formats by
    // searching for their text.
    for (QComboBox* c : {m_ui->keyFormatCombo, m_ui->certFormatCombo, m_ui->pubFormatCombo, m_ui->chainFormatCombo})
        FillFormats(c);
    ToControls();
}

CDlgKeyCert::~CDlgKeyCert() = default;

void CDlgKeyCert::FillDialog()
{
    ToControls();
}

void CDlgKeyCert::AfterFill()
{
    GetToolTip().AddToolsById();
}

// Fields that belong to an unchecked option are disabled but keep their content, so checking the
// option again brings the old choice back.
void CDlgKeyCert::UpdateDependents()
{
    const bool pub = m_ui->pubCheck->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->pubFormatLabel, m_ui->pubFormatCombo, m_ui->pubNameLabel,
                                                      m_ui->pubNameEdit, m_ui->pubTagsButton})
        w->setEnabled(pub);
    m_ui->chainFormatCombo->setEnabled(m_ui->chainCheck->isChecked());
}

void CDlgKeyCert::ToControls()
{
    SelectFormat(m_ui->keyFormatCombo, m_data.m_strCbxPkFormat);
    m_ui->keyNameEdit->setText(m_data.m_strEdPkName);
    SelectFormat(m_ui->certFormatCombo, m_data.m_strCbxCertFormat);
    m_ui->certNameEdit->setText(m_data.m_strEdCertName);
    // Only 1 counts as checked; another number from the registry shows as unchecked and becomes 0
    // at the next FromControls().
    m_ui->pubCheck->setChecked(m_data.m_bBtnPub == 1);
    SelectFormat(m_ui->pubFormatCombo, m_data.m_strCbxPubFormat);
    m_ui->pubNameEdit->setText(m_data.m_strEdPubName);
    m_ui->chainCheck->setChecked(m_data.m_bBtnExt == 1);
    SelectFormat(m_ui->chainFormatCombo, m_data.m_strCbxExtFormat);
    // Called directly because toggled fires only when a check box changes state, and the values
    // just loaded may equal the ones already shown.
    UpdateDependents();
}

// The format numbers stored here are combo indexes, -1 for none. Check() needs them in this form
// and turns them into format constants.
void CDlgKeyCert::FromControls()
{
    m_data.m_strCbxPkFormat = m_ui->keyFormatCombo->currentText();
    m_data.m_iCbxPkFormat = m_ui->keyFormatCombo->currentIndex();
    m_data.m_strEdPkName = m_ui->keyNameEdit->text();
    m_data.m_strCbxCertFormat = m_ui->certFormatCombo->currentText();
    m_data.m_iCbxCertFormat = m_ui->certFormatCombo->currentIndex();
    m_data.m_strEdCertName = m_ui->certNameEdit->text();
    m_data.m_bBtnPub = m_ui->pubCheck->isChecked() ? 1 : 0;
    m_data.m_strCbxPubFormat = m_ui->pubFormatCombo->currentText();
    m_data.m_iCbxPubFormat = m_ui->pubFormatCombo->currentIndex();
    m_data.m_strEdPubName = m_ui->pubNameEdit->text();
    m_data.m_bBtnExt = m_ui->chainCheck->isChecked() ? 1 : 0;
    m_data.m_strCbxExtFormat = m_ui->chainFormatCombo->currentText();
    m_data.m_iCbxExtFormat = m_ui->chainFormatCombo->currentIndex();
}

// Validates first and converts last, so a refusal leaves d unchanged. On success the indexes
// become format constants in place, so run it once on data fresh from FromControls(); a second run
// would take a constant for an index. The first problem found is the one reported.
Verdict CDlgKeyCert::Check(DATA& d)
{
    if (d.m_iCbxPkFormat < 0)
        return Failure(IDS_KC_NO_KEY_FORMAT, 28916);
    if (d.m_strEdPkName.isEmpty())
        return Failure(IDS_KC_NO_KEY_NAME, 28913);
    if (d.m_iCbxCertFormat < 0)
        return Failure(IDS_KC_NO_CERT_FORMAT, 28917);
    if (d.m_strEdCertName.isEmpty())
        return Failure(IDS_KC_NO_CERT_NAME, 28914);
    if (SameName(d.m_strEdCertName, d.m_strEdPkName))
        return Failure(IDS_KC_CERT_IS_KEY, 28913);
    // The public key settings matter only when that file is wanted. Its name must differ from both
    // others, since equal names would mean one file for two contents.
    if (d.m_bBtnPub == 1) {
        if (d.m_iCbxPubFormat < 0)
            return Failure(IDS_KC_NO_PUB_FORMAT, 28915);
        if (d.m_strEdPubName.isEmpty())
            return Failure(IDS_KC_NO_PUB_NAME, 28944);
        if (SameName(d.m_strEdPubName, d.m_strEdPkName))
            return Failure(IDS_KC_PUB_IS_KEY, 28913);
        if (SameName(d.m_strEdPubName, d.m_strEdCertName))
            return Failure(IDS_KC_PUB_IS_CERT, 28913);
    }
    if (d.m_bBtnExt == 1 && d.m_iCbxExtFormat < 0)
        return Failure(IDS_KC_NO_CHAIN_FORMAT, 28943);
    d.m_iCbxPkFormat = FormatAt(d.m_iCbxPkFormat);
    d.m_iCbxCertFormat = FormatAt(d.m_iCbxCertFormat);
    // An unused format keeps its raw index, which may be -1, because it was not validated above.
    if (d.m_bBtnPub == 1)
        d.m_iCbxPubFormat = FormatAt(d.m_iCbxPubFormat);
    if (d.m_bBtnExt == 1)
        d.m_iCbxExtFormat = FormatAt(d.m_iCbxExtFormat);
    return std::nullopt;
}

// Missing numbers default to -1, no selection, and missing flags to 0, unchecked. The format shown
// depends on the stored text alone, so the numbers read here do not affect the combos.
void CDlgKeyCert::Load(CRegistry& reg, const QString& subkey)
{
    Values v(reg, subkey);
    v.Read(u"m_strCbxPkFormat", m_data.m_strCbxPkFormat);
    v.Read(u"m_iCbxPkFormat", m_data.m_iCbxPkFormat, -1);
    v.Read(u"m_strEdPkName", m_data.m_strEdPkName);
    v.Read(u"m_strCbxCertFormat", m_data.m_strCbxCertFormat);
    v.Read(u"m_iCbxCertFormat", m_data.m_iCbxCertFormat, -1);
    v.Read(u"m_strEdCertName", m_data.m_strEdCertName);
    v.Read(u"m_bBtnPub", m_data.m_bBtnPub, 0);
    v.Read(u"m_strCbxPubFormat", m_data.m_strCbxPubFormat);
    v.Read(u"m_iCbxPubFormat", m_data.m_iCbxPubFormat, -1);
    v.Read(u"m_strEdPubName", m_data.m_strEdPubName);
    v.Read(u"m_bBtnExt", m_data.m_bBtnExt, 0);
    v.Read(u"m_strCbxExtFormat", m_data.m_strCbxExtFormat);
    v.Read(u"m_iCbxExtFormat", m_data.m_iCbxExtFormat, -1);
    ToControls();
}

// Writes the settings even when the check fails; only the return value tells the caller. Without a
// check, or after a failed one, the format numbers are stored as combo indexes, after a successful
// one as format constants. Index 1, for example, is stored as 1 in the first case and as
// kFormatPem in the second.
bool CDlgKeyCert::Save(CRegistry& reg, const QString& subkey, bool check)
{
    SetShowValidationMessages(check);
    FromControls();
    const bool ok = !check || ReportCheck(*this, Check(m_data));
    Values v(reg, subkey);
    v.Write(u"m_strCbxPkFormat", m_data.m_strCbxPkFormat);
    v.Write(u"m_iCbxPkFormat", m_data.m_iCbxPkFormat);
    v.Write(u"m_strEdPkName", m_data.m_strEdPkName);
    v.Write(u"m_strCbxCertFormat", m_data.m_strCbxCertFormat);
    v.Write(u"m_iCbxCertFormat", m_data.m_iCbxCertFormat);
    v.Write(u"m_strEdCertName", m_data.m_strEdCertName);
    v.Write(u"m_bBtnPub", m_data.m_bBtnPub);
    v.Write(u"m_strCbxPubFormat", m_data.m_strCbxPubFormat);
    v.Write(u"m_iCbxPubFormat", m_data.m_iCbxPubFormat);
    v.Write(u"m_strEdPubName", m_data.m_strEdPubName);
    v.Write(u"m_bBtnExt", m_data.m_bBtnExt);
    v.Write(u"m_strCbxExtFormat", m_data.m_strCbxExtFormat);
    v.Write(u"m_iCbxExtFormat", m_data.m_iCbxExtFormat);
    return ok;
}

// ---- PKCS#12 file ------------------------------------------------------------

CDlgP12::CDlgP12(int subscriberProfileId, QWidget* parent, CRovDoc* doc)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgP12")),
      m_ui(std::make_unique<Ui::DlgP12>()),
      m_profileId(subscriberProfileId),
      m_doc(doc)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgP12"));
    if (parent)
        setWindowFlags(Qt::Widget);
    SetRememberSize(false);
    // Index and data agree for these entries, 0 to 2, and Check() tests the index against that
    // range. Reordering them would also change the meaning of the stored number.
    m_ui->passTypeCombo->addItem(QStringLiteral("ASCII Numeric"), 0);
    m_ui->passTypeCombo->addItem(QStringLiteral("ASCII Alpha"), 1);
    m_ui->passTypeCombo->addItem(QStringLiteral("ASCII AlphaNum"), 2);
    // The range starts at 0 so that an unset length can be shown; Check() then refuses it. The
    // range is set before ToControls(), because setValue() clamps to the limits in force.
    m_ui->passCountSpin->setRange(0, kMaxGenerated);
    // Has to come before ToControls(), which looks up the remembered template among these files.
    FillComboFiles(m_ui->templateCombo, SessionOptions().GetPassTemplateDir());
    for (QRadioButton* r : {m_ui->noPasswordRadio, m_ui->userPasswordRadio, m_ui->generatedPasswordRadio})
        connect(r, &QRadioButton::toggled, this, &CDlgP12::OnProtection);
    connect(m_ui->fileNameTagsButton, &QToolButton::clicked, this,
            [this] { OnNameTags(IDS_P12_TAGS_FILE, m_ui->fileNameEdit); });
    connect(m_ui->friendlyNameTagsButton, &QToolButton::clicked, this,
            [this] { OnNameTags(IDS_P12_TAGS_FRIENDLY, m_ui->friendlyNameEdit); });
    ToControls();
}

CDlgP12::~CDlgP12() = default;

void CDlgP12::FillDialog()
{
    ToControls();
}

void CDlgP12::AfterFill()
{
    GetToolTip().AddToolsById();
}

// Reads the state of the generated-password button itself, so it does not matter which of the
// three buttons fired.
void CDlgP12::OnProtection()
{
    const bool generated = m_ui->generatedPasswordRadio->isChecked();
    m_ui->generatedGroup->setEnabled(generated);
    m_ui->templateLabel->setEnabled(generated);
    m_ui->templateCombo->setEnabled(generated);
}

void CDlgP12::OnNameTags(uint32_t title, QLineEdit* edit)
{
    options::CTagDlg tags(title, kTagMode, edit->text(), -1);
    // Client tags need both a document and a profile number above 0; otherwise the tag editor
    // opens without them.
    if (m_doc && m_profileId > 0)
        options::LoadClientTags(*m_doc, m_profileId);
    if (tags.DoModal() == IDOK)
        edit->setText(tags.GetText());
}

// The array order must match the numbers of kNoPassword, kUserPassword and kGeneratedPassword,
// because FromControls() stores those constants and the stored number is the array index here. A
// number outside 0 to 2, such as the -1 for no choice, leaves the buttons as they are.
void CDlgP12::ToControls()
{
    QRadioButton* radios[] = {m_ui->noPasswordRadio, m_ui->userPasswordRadio, m_ui->generatedPasswordRadio};
    if (m_data.m_iNUSPass >= 0 && m_data.m_iNUSPass <= 2)
        radios[m_data.m_iNUSPass]->setChecked(true);
    // The type is restored by its text, not by m_iCbxPassType; a text that is not in the list
    // leaves nothing selected.
    const int byText = m_ui->passTypeCombo->findText(m_data.m_strCbxPassType);
    m_ui->passTypeCombo->setCurrentIndex(byText);
    m_ui->passCountSpin->setValue(m_data.m_iEdPassCount);
    m_ui->templateCombo->setCurrentIndex(m_ui->templateCombo->findText(m_data.m_strCbxPassTemplate));
    m_ui->addCertsCheck->setChecked(m_data.m_bBtnAddCerts == 1);
    m_ui->fileNameEdit->setText(m_data.m_strEdFileName);
    m_ui->friendlyNameEdit->setText(m_data.m_strEdFriendlyName);
    // The toggled signals may not have fired if the same button was already checked, so the
    // dependent controls are updated here.
    OnProtection();
}

void CDlgP12::FromControls()
{
    m_data.m_iNUSPass = m_ui->generatedPasswordRadio->isChecked() ? kGeneratedPassword
                        : m_ui->userPasswordRadio->isChecked()    ? kUserPassword
                        : m_ui->noPasswordRadio->isChecked()      ? kNoPassword
                                                                  : -1;
    m_data.m_strCbxPassType = m_ui->passTypeCombo->currentText();
    m_data.m_iCbxPassType = m_ui->passTypeCombo->currentIndex();
    m_data.m_iEdPassCount = m_ui->passCountSpin->value();
    m_data.m_strCbxPassTemplate = m_ui->templateCombo->currentText();
    m_data.m_bBtnAddCerts = m_ui->addCertsCheck->isChecked() ? 1 : 0;
    m_data.m_strEdFileName = m_ui->fileNameEdit->text();
    m_data.m_strEdFriendlyName = m_ui->friendlyNameEdit->text();
}

Verdict CDlgP12::Check(DATA& d)
{
    // A PKCS#12 file holds the private key: it is always protected.
    if (d.m_iNUSPass != kUserPassword && d.m_iNUSPass != kGeneratedPassword)
        return Failure(IDS_P12_NEEDS_PASSWORD, 5124);
    // Type, length and template concern generated passwords only; with a user password they are
    // ignored, whatever they hold.
    if (d.m_iNUSPass == kGeneratedPassword) {
        if (d.m_iCbxPassType < 0 || d.m_iCbxPassType > 2)
            return Failure(IDS_P12_NO_PASS_TYPE, 5128);
        // Zero means no length was given and has its own message. A length from 1 to kMinGenerated
        // - 1 gets the range message instead. The spin box stops at kMaxGenerated, so values from
        // this form cannot exceed the upper limit.
        if (d.m_iEdPassCount == 0)
            return Failure(IDS_P12_NO_PASS_LENGTH, 5130);
        if (d.m_iEdPassCount < kMinGenerated || d.m_iEdPassCount > kMaxGenerated)
            return Refusal{FormatRes(IDS_P12_PASS_LENGTH_RANGE, kMinGenerated, kMaxGenerated), 5130};
        if (d.m_strCbxPassTemplate.isEmpty())
            return Failure(IDS_P12_NO_TEMPLATE, 5133);
    }
    if (d.m_strEdFileName.isEmpty())
        return Failure(IDS_P12_NO_FILE_NAME, 5136);
    return std::nullopt;
}

void CDlgP12::Load(CRegistry& reg, const QString& subkey)
{
    Values v(reg, subkey);
    // A missing value gives 0, which selects the no-password button, so an untouched new form is
    // refused by Check() until a protection is chosen.
    v.Read(u"m_iNUSPass", m_data.m_iNUSPass, 0);
    v.Read(u"m_strCbxPassType", m_data.m_strCbxPassType);
    v.Read(u"m_iCbxPassType", m_data.m_iCbxPassType, -1);
    v.Read(u"m_iEdPassCount", m_data.m_iEdPassCount, 0);
    v.Read(u"m_strCbxPassTemplate", m_data.m_strCbxPassTemplate);
    v.Read(u"m_bBtnAddCerts", m_data.m_bBtnAddCerts, 0);
    v.Read(u"m_strEdFileName", m_data.m_strEdFileName);
    v.Read(u"m_strEdFriendlyName", m_data.m_strEdFriendlyName);
    ToControls();
}

// As in the key and certificate form, the values are written even if the check fails. Check()
// alters nothing here, so m_iCbxPassType is always stored as the combo index.
bool CDlgP12::Save(CRegistry& reg, const QString& subkey, bool check)
{
    SetShowValidationMessages(check);
    FromControls();
    const bool ok = !check || ReportCheck(*this, Check(m_data));
    Values v(reg, subkey);
    v.Write(u"m_iNUSPass", m_data.m_iNUSPass);
    v.Write(u"m_strCbxPassType", m_data.m_strCbxPassType);
    v.Write(u"m_iCbxPassType", m_data.m_iCbxPassType);
    v.Write(u"m_iEdPassCount", m_data.m_iEdPassCount);
    v.Write(u"m_strCbxPassTemplate", m_data.m_strCbxPassTemplate);
    v.Write(u"m_bBtnAddCerts", m_data.m_bBtnAddCerts);
    v.Write(u"m_strEdFileName", m_data.m_strEdFileName);
    v.Write(u"m_strEdFriendlyName", m_data.m_strEdFriendlyName);
    return ok;
}

} // namespace editors
