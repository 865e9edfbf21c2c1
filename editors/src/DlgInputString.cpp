/*
 * Asks for one text, in a single line or a larger block, and accepts it only if it fits the
 * requested string type. Exactly one of m_line and m_block is created, and the other methods pick
 * the control by testing m_block. OK stays disabled until the text is changed.
 */
#include "editors/DlgInputString.h"

#include "ui_DlgInputString.h"
#include "ui_DlgInputStringExt.h"

#include "core/Format.h"
#include "core/StrConv.h"
#include "resources/string_ids.h"

namespace editors {

namespace {

constexpr int kTextControl = 22200;

} // namespace

CDlgInputString::CDlgInputString(const QString& text, int stringType, QWidget* parent, bool large)
    : CRovDialog(nullptr, parent, large ? QStringLiteral("CDlgInputStringExt") : QStringLiteral("CDlgInputString")),
      m_initial(text),
      m_type(stringType)
{
    setObjectName(QStringLiteral("CDlgInputString"));
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    if (large) {
        m_block = std::make_unique<Ui::DlgInputStringExt>();
        m_block->setupUi(this);
        ok = m_block->okButton;
        cancel = m_block->cancelButton;
        connect(m_block->textEdit, &QPlainTextEdit::textChanged, ok, [ok] { ok->setEnabled(true); });
    } else {
        m_line = std::make_unique<Ui::DlgInputString>();
        m_line->setupUi(this);
        ok = m_line->okButton;
        cancel = m_line->cancelButton;
        // textEdited fires for typing but not for setText(), so filling the field does not enable
        // OK. QPlainTextEdit has no such signal, which is why FillDialog() blocks its signals
        // instead.
        connect(m_line->textEdit, &QLineEdit::textEdited, ok, [ok] { ok->setEnabled(true); });
    }
    connect(ok, &QPushButton::clicked, this, &CDlgInputString::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CDlgInputString::reject);
}

CDlgInputString::~CDlgInputString() = default;

// nullopt means Cancel, which keeps it distinct from an empty text that was accepted.
std::optional<QString> CDlgInputString::Ask(QWidget* parent, const QString& text, int stringType)
{
    CDlgInputString input(text, stringType, parent);
    if (input.DoModal() != QDialog::Accepted)
        return std::nullopt;
    return input.m_strText;
}

// Empty text passes before the type is looked at, even for an unsupported type. For kUtf8 the test
// is about well-formed UTF-16: a lone surrogate such as 0xD800 is refused, because it has no UTF-8
// encoding.
Verdict CDlgInputString::Check(const QString& text, int stringType)
{
    if (text.isEmpty())
        return std::nullopt;
    bool fits = false;
    switch (stringType) {
    case kUtf8:
        fits = text.isValidUtf16();
        break;
    case kPrintable:
        fits = CStrConv(text).IsPrintable();
        break;
    case kIa5:
        fits = CStrConv(text).IsAscii();
        break;
    default:
        return Refusal{FormatRes(IDS_UNSUPPORTED_CHARSET, stringType), kTextControl};
    }
    if (!fits)
        return Refusal{FormatRes(IDS_TEXT_NOT_CHARSET, text), kTextControl};
    return std::nullopt;
}

QString CDlgInputString::Text() const
{
    return m_block ? m_block->textEdit->toPlainText() : m_line->textEdit->text();
}

void CDlgInputString::FillDialog()
{
    if (m_block) {
        const QSignalBlocker block(m_block->textEdit);
        m_block->textEdit->setPlainText(m_initial);
        m_block->okButton->setEnabled(false);
        m_block->textEdit->setFocus();
    } else {
        m_line->textEdit->setText(m_initial);
        m_line->okButton->setEnabled(false);
        m_line->textEdit->setFocus();
    }
}

void CDlgInputString::OnOK()
{
    // m_strText is set only after the check passes, so a refused text leaves the result untouched
    // and the dialog open.
    const QString text = Text();
    if (!ReportCheck(*this, Check(text, m_type)))
        return;
    m_strText = text;
    accept();
}

} // namespace editors
