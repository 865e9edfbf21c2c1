#include "TagDlg.h"

#include "ui_TagDlg.h"

#include "core/ResString.h"

#include <QTreeWidgetItem>

namespace options {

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
