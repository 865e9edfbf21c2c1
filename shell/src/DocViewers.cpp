/*
 * Shows a picture, an RTF document or a piece of text in a dialog. The two document viewers share
 * a base that keeps the document's ids and file path and builds a label from them with names from
 * the dictionaries. Constructors store the data and connect the buttons; the content is loaded
 * when FillDialog runs, and two of the dialogs register their anchors in AfterFill.
 */
#include "shell/DocViewers.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/StrConv.h"
#include "gui/Guard.h"
#include "gui/Seams.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "ui_DocJpg.h"
#include "ui_DocRtf.h"
#include "ui_EditInfo.h"

#include <QDialogButtonBox>

namespace shell {

// Without dictionaries both names are empty, but the label is still built around the document id.
// The messages passed in must expect id, type and format in this order.
QString DocumentLabel(uint32_t messageId, int docId, int typeId, int formatId, const CRovDictionaries* dicts)
{
    // A dictionary still loading is waited for.
    const QString type = dicts ? dicts->docTypes.GetName(typeId) : QString();
    const QString format = dicts ? dicts->docFormats.GetName(formatId) : QString();
    return FormatRes(messageId, docId, type, format);
}

// The base dialog gets no document. dicts is kept as a plain pointer and read when the label is
// built, so the dictionaries must live at least until FillDialog has run.
CDocViewer::CDocViewer(const QString& className, int docId, int typeId, int formatId, QString path,
                       const CRovDictionaries* dicts, QWidget* parent)
    : CRovDialog(nullptr, parent, className), m_docId(docId), m_typeId(typeId), m_formatId(formatId),
      m_path(std::move(path)), m_dicts(dicts)
{
    SetIconId(709);
}

QString CDocViewer::Label(uint32_t messageId) const
{
    return DocumentLabel(messageId, m_docId, m_typeId, m_formatId, m_dicts);
}

CDocJpg::CDocJpg(int docId, int typeId, int formatId, QString path, const CRovDictionaries* dicts, QWidget* parent)
    : CDocViewer(QStringLiteral("CDocJpg"), docId, typeId, formatId, std::move(path), dicts, parent),
      m_ui(std::make_unique<Ui::DocJpg>())
{
    m_ui->setupUi(this);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

CDocJpg::~CDocJpg() = default;

void CDocJpg::FillDialog()
{
    GetToolTip().AddToolsById();
    m_ui->documentLabel->setText(Label(IDS_DOC_LABEL_JPG));
    // A picture that does not load leaves the viewer empty.
    if (!Path().isEmpty())
        m_ui->picture->LoadPictureFile(Path());
}

CDocRtf::CDocRtf(int docId, int typeId, int formatId, QString path, const CRovDictionaries* dicts, QWidget* parent)
    : CDocViewer(QStringLiteral("CDocRtf"), docId, typeId, formatId, std::move(path), dicts, parent),
      m_ui(std::make_unique<Ui::DocRtf>())
{
    m_ui->setupUi(this);
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CDocRtf::~CDocRtf() = default;

void CDocRtf::FillDialog()
{
    GetToolTip().AddToolsById();
    GetToolTip().AddTool(m_ui->sizeGrip, uint32_t{IDS_SIZE_GRIP_TIP});
    m_ui->documentLabel->setText(Label(IDS_DOC_LABEL_RTF));
    if (!Path().isEmpty())
        m_ui->richEdit->LoadRtfFile(Path());
}

void CDocRtf::AfterFill()
{
    AddAnchor(22762, {0, 0}, {100, 100});
    AddAnchor(22761, {0, 0}, {100, 100});
    AddAnchor(IDOK, {100, 100}, {100, 100});
    AddAnchor(22763, {100, 100}, {100, 100});
}

// Delegates with an empty QString, which also selects the other overload, and then sets m_ansi;
// its presence makes FillDialog show the 8-bit text instead of m_wide.
CEditInfo::CEditInfo(QString title, QString label, QByteArray content, QWidget* parent)
    : CEditInfo(std::move(title), std::move(label), QString(), parent)
{
    m_ansi = std::move(content);
}

CEditInfo::CEditInfo(QString title, QString label, QString content, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CEditInfo")), m_ui(std::make_unique<Ui::EditInfo>()),
      m_title(std::move(title)), m_label(std::move(label)), m_wide(std::move(content))
{
    m_ui->setupUi(this);
    SetIconId(709);
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->copyButton, &QPushButton::clicked, this,
            [this] { gui::Guarded(this, ExceptionSite::Message::Command, [this] { OnCopy(); }); });
}

CEditInfo::~CEditInfo() = default;

void CEditInfo::FillDialog()
{
    GetToolTip().AddToolsById();
    GetToolTip().AddTool(m_ui->sizeGrip, uint32_t{IDS_SIZE_GRIP_TIP});
    setWindowTitle(m_title);
    m_ui->infoLabel->setText(m_label);
    // Tests whether 8-bit content was given, not whether it has any bytes, so an empty byte array
    // still takes this branch.
    if (m_ansi) {
        CStrConv conv(m_ansi->constData(), static_cast<int>(m_ansi->size()));
        // fromUtf16 without a length stops at the first zero, so text after an embedded zero is
        // not shown. A null result leaves the editor empty.
        const char16_t* wide = conv.GetWide();
        m_ui->textEdit->setPlainText(wide ? QString::fromUtf16(wide) : QString());
    } else {
        m_ui->textEdit->setPlainText(m_wide);
    }
}

void CEditInfo::AfterFill()
{
    AddAnchor(10102, {0, 0}, {100, 0});
    AddAnchor(10104, {0, 0}, {100, 100});
    AddAnchor(10103, {0, 100}, {0, 100});
    AddAnchor(IDOK, {100, 100}, {100, 100});
    AddAnchor(22321, {100, 100}, {100, 100});
}

// Takes the text from the editor rather than from m_wide or m_ansi, so both kinds of content are
// copied the same way.
void CEditInfo::OnCopy()
{
    // Unicode on the clipboard: nothing is lost to the 8-bit code page.
    gui::SetClipboardText(m_ui->textEdit->toPlainText());
}

}  // namespace shell
