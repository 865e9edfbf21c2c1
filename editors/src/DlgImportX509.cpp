/*
 * Lets the user confirm the name, description and type of a profile document before it is
 * imported. FillDialog loads the constructor's values into the controls, and OnOK copies the
 * edited ones back into members that the caller reads after accept. Each combo entry carries
 * format and type packed into one number by TypeValue, which ties FillTypes, the preselection and
 * the result together. OnCheckName is an optional remote query and does not affect OnOK.
 */
#include "editors/DlgImportX509.h"

#include "ui_DlgImportX509.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "gui/WaitCursor.h"

#include <QApplication>

#include <algorithm>

namespace editors {

namespace {

// Type ids that FillTypes does not offer together with the CVC format.
constexpr int kNoCvcTypes[] = {5, 6};

using gui::WaitCursor;

} // namespace

CDlgImportX509::CDlgImportX509(int type, int format, const QString& name, const QString& description,
                               const QString& document, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgImportX509")),
      m_strName(name),
      m_strDescription(description),
      m_strDocument(document),
      m_ui(std::make_unique<Ui::DlgImportX509>()),
      m_type(type),
      m_format(format)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgImportX509"));
    setSizeGripEnabled(true);
    SetIconId(732);
    connect(m_ui->nameEdit, &QLineEdit::textChanged, this, &CDlgImportX509::OnChangeName);
    connect(m_ui->descriptionEdit, &QPlainTextEdit::textChanged, this, &CDlgImportX509::SetModified);
    connect(m_ui->typeCombo, &QComboBox::activated, this, &CDlgImportX509::SetModified);
    connect(m_ui->checkNameButton, &QToolButton::clicked, this, &CDlgImportX509::OnCheckName);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgImportX509::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgImportX509::reject);
}

CDlgImportX509::~CDlgImportX509() = default;

// Searches for both tags of a pair anywhere in the text, without parsing it, so order and nesting
// play no part and an opening tag with attributes does not match. CVC is tested first, so a text
// holding both pairs counts as CVC; 0 means neither was found.
int CDlgImportX509::DocumentFormat(const QString& text)
{
    if (text.contains(QLatin1String("<cvcProfile>")) && text.contains(QLatin1String("</cvcProfile>")))
        return kFormatCvc;
    if (text.contains(QLatin1String("<x509Profile>")) && text.contains(QLatin1String("</x509Profile>")))
        return kFormatX509;
    return 0;
}

void CDlgImportX509::FillDialog()
{
    const WaitCursor wait;
    if (m_format == kFormatCvc)
        setWindowTitle(GetResString(IDS_IMPORT_CVC_TITLE));
    FillTypes();
    {
        // Blocking the signal keeps setText from running OnChangeName, so the button state which
        // that slot would set is set by hand below.
        const QSignalBlocker block(m_ui->nameEdit);
        m_ui->nameEdit->setText(m_strName);
    }
    m_ui->checkNameButton->setEnabled(!m_strName.isEmpty());
    m_ui->descriptionEdit->setPlainText(m_strDescription);
    m_ui->documentEdit->setPlainText(m_strDocument);
    // Needs the entries from FillTypes. If the pair is not among them, findData gives -1, nothing
    // is selected and OnOK refuses until the user picks a type.
    m_ui->typeCombo->setCurrentIndex(m_ui->typeCombo->findData(TypeValue(m_format, m_type)));
}

void CDlgImportX509::AfterFill()
{
    AddAnchor(22558, {0, 0}, {100, 100});
    AddAnchor(22554, {0, 0}, {100, 0});
    AddAnchor(22555, {0, 0}, {100, 0});
    AddAnchor(22557, {0, 0}, {100, 0});
    AddAnchor(22556, {100, 0});
    AddAnchor(IDOK, {100, 100});
    AddAnchor(IDCANCEL, {100, 100});
}

// Crosses the formats with the types. With two formats, one of them CVC, and eight types including
// 5 and 6, the combo gets 2 * 8 - 2 = 14 entries. Without a document it stays empty.
void CDlgImportX509::FillTypes()
{
    QComboBox* combo = m_ui->typeCombo;
    combo->clear();
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    CRovDictionaries& dicts = doc->Dictionaries();
    int formatPos = 0, formatId = 0;
    QString formatName;
    dicts.profFormats.GetStartPosition(formatPos);
    while (dicts.profFormats.GetNext(formatPos, formatId, formatName)) {
        int typePos = 0, typeId = 0;
        QString typeName;
        dicts.profTypes.GetStartPosition(typePos);
        while (dicts.profTypes.GetNext(typePos, typeId, typeName)) {
            if (formatId == kFormatCvc && std::find(std::begin(kNoCvcTypes), std::end(kNoCvcTypes), typeId) != std::end(kNoCvcTypes))
                continue;
            combo->addItem(formatName + u'/' + typeName, TypeValue(formatId, typeId));
        }
    }
}

void CDlgImportX509::OnChangeName()
{
    SetModified();
    m_ui->checkNameButton->setEnabled(!m_ui->nameEdit->text().isEmpty());
}

void CDlgImportX509::OnCheckName()
{
    const QString typed = m_ui->nameEdit->text();
    const QString name = typed.trimmed();
    // The trimmed name goes back into the box, so the name that was checked is also the one OnOK
    // would take.
    if (name != typed)
        m_ui->nameEdit->setText(name);
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    int exists = 0;
    int result = 0;
    {
        // The inner block ends the life of the wait cursor before a message box opens.
        const WaitCursor wait;
        const BrixHandles h = doc->GetHandles();
        result = brix_CheckX509Name(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(),
                                    reinterpret_cast<const char16_t*>(name.utf16()), &exists);
    }
    // The result is tested first, because after a failed call exists may still hold its initial 0,
    // which would read as a free name.
    if (result != 0)
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    else if (exists != 0)
        AfxMessageBox(FormatRes(IDS_X509_NAME_EXISTS, name), MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(FormatRes(IDS_X509_NAME_FREE, name), MB_OK | MB_ICONINFORMATION);
}

void CDlgImportX509::OnOK()
{
    if (m_ui->typeCombo->currentIndex() < 0) {
        ReportCheck(*this, Failure(IDS_IMPORT_NO_TYPE, 22554));
        return;
    }
    if (m_ui->nameEdit->text().isEmpty()) {
        ReportCheck(*this, Failure(IDS_IMPORT_NO_NAME, 22555));
        return;
    }
    // This is the packed TypeValue of format and type, not the bare type id.
    m_iType = m_ui->typeCombo->currentData().toInt();
    m_strName = m_ui->nameEdit->text();
    m_strDescription = m_ui->descriptionEdit->toPlainText();
    accept();
}

} // namespace editors
