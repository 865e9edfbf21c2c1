// The tag editor: a rule in a multi-line box above the list of the tags
// (placeholders) that make sense for it; a double click or Enter in the list
// puts the tag in at the caret. The owner picks the tags by a tag-set kind
// and may add its own before it opens the dialog.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace Ui {
class TagDlg;
}  // namespace Ui

namespace options {

// The fixed tag sets; the numbers are the ones the owners store.
enum TagSetKind : int {
    TagsNone = 0,           // dynamic entries only
    TagsUniqueness = 1,     // uniqueness of a certificate
    TagsUniquenessCv = 2,   // the same for a card-verifiable profile
    TagsOutputFile = 3,     // names of output files
    TagsPublication = 4,    // publication patterns
    TagsTokenKeyName = 5,   // key and certificate names on a token
    TagsTokenObject = 6,    // token object name (built from tags only)
    TagsNotification = 7,   // e-mail notifications
    TagsCertViewer = 8,     // certificate viewer command
    TagsCrlViewer = 9,      // CRL viewer command
    TagsRtfViewer = 10,     // RTF viewer command
    TagsPrintFile = 11,     // names of printed-output files
    TagsPrintCommand = 12,  // print commands
    TagsClientFields = 13,  // subscriber fields
    TagsReportLine = 14,    // report line of a personalized token
    TagsTokenUnique = 15,   // token uniqueness pattern, after the object list
    TagsAutonumber = 16,    // autonumber format
    TagsCardProfile = 17,   // card profile strings
    TagsTokenValues = 18,   // token values
    TagsKindCount
};

struct TagEntry {
    const char* tag;
    uint32_t description;  // string number
};

using TagRow = std::pair<QString, QString>;  // tag, description

// The fixed set of the kind, in its order; empty for kind 0 and for kinds
// outside the known ones.
std::span<const TagEntry> TagSet(int kind);

// The rows the editor lists: the object list's rows "$(name)" first (kind
// 15 only), then the fixed set, then the client tags. A kind outside the
// known ones lists nothing.
std::vector<TagRow> TagRows(int kind, const std::vector<TagRow>& objects = {});

// The process-wide client tags, shared by every editor until an owner
// empties them.
void ClearClientTags();
bool AddClientTag(const QString& tag, const QString& description);
// Adds the tags of the subscriber profile's attributes (pictures and files
// have none) with their labels; false when the profile cannot be had.
bool LoadClientTags(CRovDoc& doc, int profileId);
// Adds the subject and alternative-name tags the X.509 profile can fill;
// the profile must already be in the store of parsed profiles.
bool LoadProfileSubjectTags(int profileId);

class CTagDlg : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTagDlg, 2, 0)

    // restriction: -1 = the rule has no restriction setting, 0 = the result
    // may be modified, 1 = it may not.
    CTagDlg(uint32_t title, int kind, const QString& text, int restriction, QWidget* parent = nullptr);
    CTagDlg(const QString& title, int kind, const QString& text, int restriction, QWidget* parent = nullptr);
    ~CTagDlg() override;

    // The owner's objects (name, description) listed as "$(name)" before the
    // fixed tags of kind 15.
    void SetObjectList(std::vector<TagRow> objects) { m_objects = std::move(objects); }

    // The rule; after OK the edited one.
    QString GetText() const { return m_text; }
    // The restriction; after OK the checked choice (0 or 1), -1 for none.
    int GetRestriction() const { return m_restriction; }

    void done(int result) override;

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InsertSelectedTag();

    std::unique_ptr<Ui::TagDlg> m_ui;
    QString m_text;
    int m_restriction;
    QString m_title;
    int m_kind;
    std::vector<TagRow> m_objects;
};

}  // namespace options
