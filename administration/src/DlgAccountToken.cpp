/*
 * Shows the maker, information and serial number of the session's work token and takes a card
 * number and a choice to clear the token. FillDialog moves m_data into the widgets and OnOK moves
 * the input back. The clear choice also goes to the registry, from which DATA's constructor reads
 * it for the next dialog; cancelling stores nothing.
 */
#include "administration/DlgAccountToken.h"

#include "ui_DlgAccountToken.h"

#include "core/Registry.h"
#include "session/RovDoc.h"

#include "kyp/pkcs11.h"

namespace administration {

namespace {

constexpr char16_t kDataKey[] = u"Software\\Halvor\\Tarnel\\DATA\\CDlgAccountToken";
constexpr char16_t kClearValue[] = u"m_bBtnClearToken";

uint32_t ReadClearFlag()
{
    CRegistry reg;
    reg.SetBasePath(QString::fromUtf16(kDataKey));
    return reg.ReadDword(u"", kClearValue, 0);
}

void WriteClearFlag(int flag)
{
    CRegistry reg;
    reg.SetBasePath(QString::fromUtf16(kDataKey));
    reg.WriteDword(u"", kClearValue, static_cast<uint32_t>(flag));
}

// One text of the token in the selected slot; empty when it cannot be read.
QString TokenText(int (*read)(pkcs11_t*, char*, uint32_t, uint32_t*), pkcs11_t* token)
{
    char text[256] = {};
    uint32_t length = 0;
    if (read(token, text, sizeof text, &length) != 0)
        return {};
    // The text ends at the first zero byte or after 256 bytes, so a missing terminator does no
    // harm and the reported length is not needed.
    return QString::fromUtf8(text, static_cast<qsizetype>(qstrnlen(text, sizeof text)));
}

} // namespace

CDlgAccountToken::DATA::DATA() : m_bBtnClearToken(static_cast<int>(ReadClearFlag()))
{
}

CDlgAccountToken::CDlgAccountToken(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgAccountToken")), m_ui(std::make_unique<Ui::DlgAccountToken>())
{
    m_ui->setupUi(this);
    SetIconId(733);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgAccountToken::~CDlgAccountToken() = default;

bool CDlgAccountToken::IsBlueLabel(int id)
{
    return id >= 23226 && id <= 23228;
}

void CDlgAccountToken::FillDialog()
{
    GetToolTip().AddToolsById();
    CRovDoc* doc = GetDoc();
    // Without a document or a work token the three token texts stay as they were, and the dialog
    // still opens for input.
    pkcs11_t* token = doc && doc->GetWorkToken() ? doc->GetWorkTokenContext() : nullptr;
    if (token) {
        m_data.m_strTokenManufacturer = TokenText(pkcs11_get_token_manufacturer, token);
        m_data.m_strTokenInfo = TokenText(pkcs11_get_token_info, token);
        m_data.m_strTokenSerial = TokenText(pkcs11_get_token_serial, token);
    }
    m_ui->manufacturerText->setText(m_data.m_strTokenManufacturer);
    m_ui->modelText->setText(m_data.m_strTokenInfo);
    m_ui->serialText->setText(m_data.m_strTokenSerial);
    m_ui->numberEdit->setText(m_data.m_strCardNumber);
    m_ui->clearTokenCheck->setChecked(m_data.m_bBtnClearToken != 0);
}

void CDlgAccountToken::OnOK()
{
    // m_data has to be complete before accept ends the dialog.
    m_data.m_strCardNumber = m_ui->numberEdit->text();
    m_data.m_bBtnClearToken = m_ui->clearTokenCheck->isChecked() ? 1 : 0;
    WriteClearFlag(m_data.m_bBtnClearToken);
    accept();
}

} // namespace administration
