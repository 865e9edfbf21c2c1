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

}  // namespace

std::span<const TagEntry> FileNameTags()
{
    return kFileNameTags;
}

std::span<const TagEntry> PrintCommandTags()
{
    return kPrintCommandTags;
}

CTagDlg::CTagDlg(uint32_t title, std::span<const TagEntry> tags, const QString& text, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TagDlg>())
{
    m_ui->setupUi(this);
    setWindowTitle(GetResString(title));
    m_ui->tagText->setText(text);
    for (const TagEntry& t : tags)
        new QTreeWidgetItem(m_ui->tagList, {QString::fromLatin1(t.tag), GetResString(t.description)});
    m_ui->tagList->resizeColumnToContents(0);
    connect(m_ui->tagList, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { m_ui->tagText->insert(item->text(0)); });
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CTagDlg::~CTagDlg() = default;

QString CTagDlg::GetText() const
{
    return m_ui->tagText->text();
}

}  // namespace options
