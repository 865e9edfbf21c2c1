#include "TagDlg.h"

#include "ui_TagDlg.h"

#include "core/ResString.h"
#include "resources/string_ids.h"

#include <QTreeWidgetItem>

namespace options {

namespace {

const TagEntry kFileNameTags[] = {
    {"%d", IDS_TAG_DATE},           {"%t", IDS_TAG_TIME},         {"%i", IDS_TAG_COPY},
    {"$(DocID)", IDS_TAG_DOC_ID},   {"$(PinID)", IDS_TAG_PIN_ID}, {"$(LabelID)", IDS_TAG_LABEL_ID},
    {"$(PassID)", IDS_TAG_PASS_ID}, {"%T", IDS_TAG_GUID},
};

const TagEntry kPrintCommandTags[] = {{"%p", IDS_TAG_PRINTER}, {"%f", IDS_TAG_PRINT_FILE}};

const TagEntry kReportFormatTags[] = {
    {"$(Tab)", IDS_TAG_TAB},
    {"$(ClientID)", IDS_TAG_CLIENT_ID},
    {"$(ClientName)", IDS_TAG_CLIENT_NAME},
    {"$(ClientDisplayName)", IDS_TAG_CLIENT_DISPLAY_NAME},
    {"$(TokenID)", IDS_TAG_TOKEN_ID},
    {"$(CardSn)", IDS_TAG_CARD_SN},
    {"$(CERT_POLICYNAME[0])", IDS_TAG_CERT_POLICY_NAME_0},
    {"$(CERT_FROMCERT[0])", IDS_TAG_CERT_FROM_0},
    {"$(CERT_TOCERT[0])", IDS_TAG_CERT_TO_0},
    {"$(CERT_FROMCERT_DMR[0])", IDS_TAG_CERT_FROM_DMR_0},
    {"$(CERT_TOCERT_DMR[0])", IDS_TAG_CERT_TO_DMR_0},
    {"$(CERT_FROMCERT_MR[0])", IDS_TAG_CERT_FROM_MR_0},
    {"$(CERT_TOCERT_MR[0])", IDS_TAG_CERT_TO_MR_0},
    {"$(CERT_FROMKEY[0])", IDS_TAG_KEY_FROM_0},
    {"$(CERT_FROMKEY_DMR[0])", IDS_TAG_KEY_FROM_DMR_0},
    {"$(CERT_FROMKEY_MR[0])", IDS_TAG_KEY_FROM_MR_0},
    {"$(CERT_TOKEY[0])", IDS_TAG_KEY_TO_0},
    {"$(CERT_TOKEY_DMR[0])", IDS_TAG_KEY_TO_DMR_0},
    {"$(CERT_TOKEY_MR[0])", IDS_TAG_KEY_TO_MR_0},
    {"$(DocID)", IDS_TAG_DOC_ID},
    {"$(PinID)", IDS_TAG_PIN_ID},
    {"$(LabelID)", IDS_TAG_LABEL_ID},
    {"$(PassID)", IDS_TAG_PASS_ID},
    {"$(PRINT_DATA_DMR)", IDS_TAG_PRINT_DATE},
    {"$(PRINT_TIME_HMS)", IDS_TAG_PRINT_TIME},
};

}  // namespace

std::span<const TagEntry> FileNameTags()
{
    return kFileNameTags;
}

std::span<const TagEntry> PrintCommandTags()
{
    return kPrintCommandTags;
}

std::span<const TagEntry> ReportFormatTags()
{
    return kReportFormatTags;
}

CTagDlg::CTagDlg(const QString& title, std::span<const TagEntry> tags, const QString& text, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TagDlg>())
{
    m_ui->setupUi(this);
    setWindowTitle(title);
    m_ui->tagText->setText(text);
    for (const TagEntry& t : tags)
        new QTreeWidgetItem(m_ui->tagList, {QString::fromLatin1(t.tag), GetResString(t.description)});
    m_ui->tagList->resizeColumnToContents(0);
    connect(m_ui->tagList, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { m_ui->tagText->insert(item->text(0)); });
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CTagDlg::CTagDlg(uint32_t title, std::span<const TagEntry> tags, const QString& text, QWidget* parent)
    : CTagDlg(GetResString(title), tags, text, parent)
{
}

CTagDlg::~CTagDlg() = default;

QString CTagDlg::GetText() const
{
    return m_ui->tagText->text();
}

}  // namespace options
