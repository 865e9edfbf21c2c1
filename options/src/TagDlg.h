// The placeholder editor of the option pages: the text with a list of the
// tags it may hold; a double-clicked tag goes in at the cursor.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <span>

namespace Ui {
class TagDlg;
}  // namespace Ui

namespace options {

struct TagEntry {
    const char* tag;
    uint32_t description;  // string number
};

// The tags of a file-name pattern, of a print command and of the report
// line of a personalized token.
std::span<const TagEntry> FileNameTags();
std::span<const TagEntry> PrintCommandTags();
std::span<const TagEntry> ReportFormatTags();

class CTagDlg : public QDialog {
    Q_OBJECT
public:
    CTagDlg(const QString& title, std::span<const TagEntry> tags, const QString& text, QWidget* parent = nullptr);
    CTagDlg(uint32_t title, std::span<const TagEntry> tags, const QString& text, QWidget* parent = nullptr);
    ~CTagDlg() override;

    QString GetText() const;

private:
    std::unique_ptr<Ui::TagDlg> m_ui;
};

}  // namespace options
