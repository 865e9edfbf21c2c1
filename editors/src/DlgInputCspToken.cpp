/*
 * Asks for the manufacturer, card type and serial number of a token. OnOK reads the boxes into
 * locals, passes them through Check and copies them to the members only if nothing is missing, so
 * a refusal leaves the members unchanged.
 */
#include "editors/DlgInputCspToken.h"

#include "ui_DlgInputCspToken.h"

#include "resources/string_ids.h"

namespace editors {

CDlgInputCspToken::CDlgInputCspToken(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputCspToken")), m_ui(std::make_unique<Ui::DlgInputCspToken>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputCspToken"));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputCspToken::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputCspToken::reject);
}

CDlgInputCspToken::~CDlgInputCspToken() = default;

// Reports the first gap only: with manufacturer and serial both empty, the user hears about the
// manufacturer first. The texts are not trimmed, so a single blank counts as filled.
Verdict CDlgInputCspToken::Check(const QString& manufacturer, const QString& cardType, const QString& serial)
{
    if (manufacturer.isEmpty())
        return Failure(IDS_NO_TOKEN_MANUFACTURER, 23305);
    if (cardType.isEmpty())
        return Failure(IDS_NO_CARD_TYPE, 22201);
    if (serial.isEmpty())
        return Failure(IDS_NO_CARD_SERIAL, 22202);
    return std::nullopt;
}

void CDlgInputCspToken::FillDialog()
{
    m_ui->manufacturerEdit->setFocus();
}

void CDlgInputCspToken::OnOK()
{
    const QString manufacturer = m_ui->manufacturerEdit->text();
    const QString cardType = m_ui->cardTypeEdit->text();
    const QString serial = m_ui->serialEdit->text();
    if (!ReportCheck(*this, Check(manufacturer, cardType, serial)))
        return;
    m_strManufacturer = manufacturer;
    m_strCardType = cardType;
    m_strSerial = serial;
    accept();
}

} // namespace editors
