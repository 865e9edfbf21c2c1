/*
 * Edits a pair of names, an assigner and a party, each with its own string type. The constructor's
 * types and the assignerNeeded flag steer Check, and OnOK stores the two texts only after it
 * passes.
 */
#include "editors/DlgInputEdi.h"

#include "ui_DlgInputEdi.h"

#include "editors/DlgInputString.h"
#include "resources/string_ids.h"

namespace editors {

namespace {

// The string check of a text, failing on the given control.
Verdict CheckText(const QString& text, int type, int control)
{
    Verdict failure = CDlgInputString::Check(text, type);
    // The string check is not told which box the text came from, so the control to focus is filled
    // in here. On success there is no failure object to write to.
    if (failure)
        failure->focus = control;
    return failure;
}

} // namespace

CDlgInputEdi::CDlgInputEdi(const QString& nameAssigner, int assignerType, bool assignerNeeded, const QString& partyName,
                           int partyType, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputEdi")),
      m_ui(std::make_unique<Ui::DlgInputEdi>()),
      m_nameAssigner(nameAssigner),
      m_partyName(partyName),
      m_assignerType(assignerType),
      m_partyType(partyType),
      m_assignerNeeded(assignerNeeded)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputEdi"));
    // textEdited fires for the user's typing but not for setText, so FillDialog can load the boxes
    // without enabling OK.
    for (QLineEdit* e : {m_ui->nameAssignerEdit, m_ui->partyNameEdit})
        connect(e, &QLineEdit::textEdited, m_ui->okButton, [this] { m_ui->okButton->setEnabled(true); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputEdi::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputEdi::reject);
}

CDlgInputEdi::~CDlgInputEdi() = default;

Verdict CDlgInputEdi::Check(const QString& nameAssigner, int assignerType, bool assignerNeeded,
                               const QString& partyName, int partyType)
{
    // Two empty names are valid. Otherwise the party is required: "A" with an empty party is
    // refused at 29112, while an empty assigner with party "B" is refused only if assignerNeeded
    // is set.
    if (nameAssigner.isEmpty() && partyName.isEmpty())
        return std::nullopt;
    if (assignerNeeded && nameAssigner.isEmpty())
        return Failure(IDS_EDI_NO_NAME_ASSIGNER, 29111);
    if (partyName.isEmpty())
        return Failure(IDS_EDI_NO_PARTY_NAME, 29112);
    // An assigner that is not needed skips the string check, and OnOK stores it as typed.
    if (assignerNeeded)
        if (Verdict failure = CheckText(nameAssigner, assignerType, 29111))
            return failure;
    return CheckText(partyName, partyType, 29112);
}

void CDlgInputEdi::FillDialog()
{
    m_ui->nameAssignerEdit->setText(m_nameAssigner);
    m_ui->partyNameEdit->setText(m_partyName);
    m_ui->okButton->setEnabled(false);
    m_ui->nameAssignerEdit->setFocus();
}

void CDlgInputEdi::OnOK()
{
    const QString assigner = m_ui->nameAssignerEdit->text();
    const QString party = m_ui->partyNameEdit->text();
    if (!ReportCheck(*this, Check(assigner, m_assignerType, m_assignerNeeded, party, m_partyType)))
        return;
    m_strNameAssigner = assigner;
    m_strPartyName = party;
    accept();
}

} // namespace editors
