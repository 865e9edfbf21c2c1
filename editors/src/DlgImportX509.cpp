#include "editors/DlgImportX509.h"

#include "ProfileTypes.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/Icons.h"
#include "resources/string_ids.h"
#include "ui_DlgImportX509.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace editors {

CDlgImportX509::CDlgImportX509(int type, int format, const QString& name, const QString& description,
                               const QString& document, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgImportX509")), m_strName(name), m_strDescription(description),
      m_strDocument(document), m_ui(std::make_unique<Ui::DlgImportX509>()), m_type(type), m_format(format)
{
    m_ui->setupUi(this);
    SetIconId(732);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgImportX509::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgImportX509::reject);
    connect(m_ui->checkNameButton, &QToolButton::clicked, this,
            [this] { CheckProfileName(GetDoc(), *m_ui->nameEdit); });
}

CDlgImportX509::~CDlgImportX509() = default;

void CDlgImportX509::FillDialog()
{
    if (m_format == 2)
        setWindowTitle(GetResString(IDS_CVC_IMPORT_TITLE));
    FillProfileTypes(*m_ui->typeCombo, GetDoc(), true);
    m_ui->checkNameButton->setIcon(gui::TarnelIcon(817));
    m_ui->nameEdit->setText(m_strName);
    m_ui->descriptionEdit->setPlainText(m_strDescription);
    m_ui->documentEdit->setTabStopDistance(m_ui->documentEdit->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    m_ui->documentEdit->setPlainText(m_strDocument);
    m_ui->typeCombo->setCurrentIndex(m_ui->typeCombo->findData(((m_format << 8) | (m_type & 0xFF)) & 0xFFFF));
    m_ui->checkNameButton->setEnabled(!m_strName.isEmpty());
    connect(m_ui->nameEdit, &QLineEdit::textChanged, this, &CDlgImportX509::OnChangeName);
    connect(m_ui->descriptionEdit, &QPlainTextEdit::textChanged, this, &CRovDialog::SetModified);
}

void CDlgImportX509::AfterFill()
{
    AddAnchor(22558, {0, 0}, {100, 100});
    AddAnchor(22554, {0, 0}, {100, 0});
    AddAnchor(22555, {0, 0}, {100, 0});
    AddAnchor(22557, {0, 0}, {100, 0});
    AddAnchor(22556, {100, 0});
    AddAnchor(1, {100, 100});
    AddAnchor(2, {100, 100});
}

void CDlgImportX509::OnChangeName()
{
    SetModified();
    m_ui->checkNameButton->setEnabled(!m_ui->nameEdit->text().isEmpty());
}

void CDlgImportX509::OnOK()
{
    if (m_ui->typeCombo->currentIndex() < 0) {
        AfxMessageBox(IDS_PROFILE_NO_TYPE, MB_OK | MB_ICONERROR);
        m_ui->typeCombo->setFocus();
        return;
    }
    m_iType = m_ui->typeCombo->currentData().toInt();
    if (m_ui->nameEdit->text().isEmpty()) {
        AfxMessageBox(IDS_PROFILE_NO_NAME, MB_OK | MB_ICONERROR);
        m_ui->nameEdit->setFocus();
        return;
    }
    m_strName = m_ui->nameEdit->text();
    m_strDescription = m_ui->descriptionEdit->toPlainText();
    m_strDocument = m_ui->documentEdit->toPlainText();
    SetChanged(false);
    accept();
}

} // namespace editors
