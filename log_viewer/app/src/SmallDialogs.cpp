/*
 * Small helpers for opening a register: a size formatter, a dialog that picks what to do with the
 * file and a dialog that collects the PIN. Both dialogs take their data in the constructor, show
 * it in FillDialog and end through accept or reject. TakePin empties the edit as it copies the
 * digits out, so a PIN can be read from the dialog once.
 */
#include "log_viewer_app/SmallDialogs.h"

#include "ui_TnOpenActionDialog.h"
#include "ui_TnPinDialog.h"

#include <QRegularExpressionValidator>

#include <openssl/crypto.h>

#include <cstring>

namespace sevrin {

using namespace Qt::StringLiterals;

QString RegisterSizeText(uint64_t bytes)
{
    const float kb = static_cast<float>(bytes) * (1.0f / 1024.0f);
    // Strictly greater: 1048576 bytes is exactly 1024 KB and stays "1024.00 KB", while 1048577
    // becomes "1.00 MB".
    if (kb > 1024.0f)
        return QString::asprintf("%4.2f MB", static_cast<double>(kb / 1024.0f));
    return QString::asprintf("%4.2f KB", static_cast<double>(kb));
}

CTnOpenActionDialog::CTnOpenActionDialog(const QString& size_text, QWidget* parent)
    : CRovDialog(nullptr, parent, u"CTnOpenActionDialog"_s), m_ui(std::make_unique<Ui::TnOpenActionDialog>()),
      m_size(size_text)
{
    m_ui->setupUi(this);
    const QRadioButton* radios[] = {m_ui->openRadio, m_ui->verifyRadio, m_ui->backgroundRadio};
    for (int i = 0; i < 3; ++i)
        connect(radios[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Switching radios also fires toggled(false) for the one left behind; without this
            // test that signal could overwrite the new choice.
            if (on) {
                m_action = i;
                m_ui->openButton->setEnabled(true);
            }
        });
    connect(m_ui->openButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CTnOpenActionDialog::~CTnOpenActionDialog() = default;

void CTnOpenActionDialog::FillDialog()
{
    m_ui->sizeEdit->setText(m_size);
}

CTnPinDialog::CTnPinDialog(Info info, QWidget* parent)
    : CRovDialog(nullptr, parent, u"CTnPinDialog"_s), m_ui(std::make_unique<Ui::TnPinDialog>()),
      m_info(std::move(info))
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::Tool);
    m_ui->pinEdit->setMaxLength(kMaxPin);
    m_ui->pinEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,8}"_s), this));
    connect(m_ui->pinEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_ui->okButton->setEnabled(!text.isEmpty()); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CTnPinDialog::~CTnPinDialog()
{
    m_ui->pinEdit->clear();
}

void CTnPinDialog::FillDialog()
{
    m_ui->processEdit->setText(m_info.process);
    m_ui->readerEdit->setText(m_info.reader);
    m_ui->cardEdit->setText(m_info.card);
    m_ui->keyEdit->setText(m_info.key);
    m_ui->pinEdit->setFocus();
}

// Returns the number of UTF-8 bytes copied, without a terminating zero, or -1 with out untouched
// when the PIN is longer than size.
int CTnPinDialog::TakePin(char* out, uint32_t size)
{
    QByteArray pin = m_ui->pinEdit->text().toUtf8();
    m_ui->pinEdit->clear();
    const bool fits = static_cast<uint32_t>(pin.size()) <= size;
    if (fits)
        std::memcpy(out, pin.constData(), static_cast<size_t>(pin.size()));
    const int length = fits ? static_cast<int>(pin.size()) : -1;
    // Wiped after length is taken, and also when the PIN did not fit.
    OPENSSL_cleanse(pin.data(), static_cast<size_t>(pin.size()));
    return length;
}

} // namespace sevrin
