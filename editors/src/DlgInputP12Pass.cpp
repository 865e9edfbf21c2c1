/*
 * Asks for a password, its repetition and, if the constructor's flag says so, a friendly name.
 * After a passed check OnOK copies the texts to members and empties the password boxes. The
 * destructor wipes the members, so the caller must read them while the dialog still exists.
 */
#include "editors/DlgInputP12Pass.h"

#include "ui_DlgInputP12Pass.h"

#include "core/Format.h"
#include "resources/string_ids.h"

namespace editors {

namespace {

// Overwrites a secret before its text is released.
void Wipe(QString& secret)
{
    secret.fill(QChar(u'\0'));
    secret.clear();
}

} // namespace

CDlgInputP12Pass::CDlgInputP12Pass(bool friendlyName, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputP12Pass")),
      m_ui(std::make_unique<Ui::DlgInputP12Pass>()),
      m_friendlyName(friendlyName)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputP12Pass"));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputP12Pass::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputP12Pass::reject);
}

CDlgInputP12Pass::~CDlgInputP12Pass()
{
    Wipe(m_strPassword);
    Wipe(m_strRepeat);
}

// The order decides which message appears: a password that is both too short and wrongly repeated
// is reported as too short. The length counts UTF-16 units, so a character outside the basic plane
// counts as two.
Verdict CDlgInputP12Pass::Check(const QString& password, const QString& repeat, const QString& friendlyName,
                                   bool friendlyNameRequired)
{
    if (password.isEmpty())
        return Failure(IDS_NO_PASSWORD_VALUE, 5301);
    if (password.size() < kMinLength)
        return Refusal{FormatRes(IDS_PASSWORD_TOO_SHORT, kMinLength), 5301};
    if (repeat.isEmpty())
        return Failure(IDS_NO_PASSWORD_REPEAT, 5302);
    if (repeat != password)
        return Failure(IDS_P12_REPEAT_DIFFERS, 5302);
    if (friendlyNameRequired && friendlyName.isEmpty())
        return Failure(IDS_NO_FRIENDLY_NAME, 5303);
    return std::nullopt;
}

void CDlgInputP12Pass::FillDialog()
{
    // A password is never shown back: the boxes start empty.
    m_ui->friendlyEdit->setText(m_strFriendlyName);
    // The flag that enables the group is also the one OnOK passes to Check, so a name is never
    // demanded while its group is disabled.
    m_ui->friendlyGroup->setEnabled(m_friendlyName);
    m_ui->passwordEdit->setFocus();
}

void CDlgInputP12Pass::OnOK()
{
    const QString password = m_ui->passwordEdit->text();
    const QString repeat = m_ui->repeatEdit->text();
    const QString friendly = m_ui->friendlyEdit->text();
    if (!ReportCheck(*this, Check(password, repeat, friendly, m_friendlyName)))
        return;
    m_strPassword = password;
    m_strRepeat = repeat;
    m_strFriendlyName = friendly;
    // Reached only after a passed check; a refused entry stays in the boxes for correction.
    m_ui->passwordEdit->clear();
    m_ui->repeatEdit->clear();
    accept();
}

} // namespace editors
