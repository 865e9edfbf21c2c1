// The identity fields page of the profile editor: the subject's RDN rules
// and the subjectAltName rules of a certificate profile.
#pragma once

#include "gui/RovPropertyPage.h"
#include "vocabulary/ProfileRecords.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class PageX509Subject;
}

class CSortedListCtrl;

namespace editors {

class CSheetNewX509;

// The rule editors the page opens: given the rule to edit (none for a new
// one), the edited rule or nothing when cancelled. The RDN rules have the
// element editors' by default; the name rules have none until one is set.
using RdnRuleEditor = std::function<std::optional<vocabulary::CDlgRDN_DATA>(
    QWidget* parent, const vocabulary::CDlgRDN_DATA* rule)>;
using NameRuleEditor = std::function<std::optional<vocabulary::CExtDlgGN_DATA>(
    QWidget* parent, const vocabulary::CExtDlgGN_DATA* rule)>;
void SetRdnRuleEditor(RdnRuleEditor editor);
void SetNameRuleEditor(NameRuleEditor editor);

class CPageX509Subject : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CPageX509Subject, 1, 0)

    static constexpr char16_t kSubjectKey[] = u"Software\\Halvor\\Tarnel\\List\\X509Subject\\Base";
    static constexpr char16_t kSanKey[] = u"Software\\Halvor\\Tarnel\\List\\X509Subject\\SAN";

    CPageX509Subject(int profileId, CRovDoc* doc, CSheetNewX509* sheet);
    ~CPageX509Subject() override;

    // Appends the subject section; the subjectAltName element goes into san.
    void WriteXml(QString& out, QString& san) const;
    bool CheckPage();
    bool IsAccepted() const { return m_accepted; }
    void SetAccepted(bool accepted) { m_accepted = accepted; }

    // A rule as the editors give it: a new last row.
    void AddSubjectRule(const vocabulary::CDlgRDN_DATA& rule);
    void AddNameRule(const vocabulary::CExtDlgGN_DATA& rule);
    const std::vector<vocabulary::CDlgRDN_DATA>& SubjectRules() const { return m_rdns; }
    const std::vector<vocabulary::CExtDlgGN_DATA>& NameRules() const { return m_names; }

    void OnAddSubject();
    void OnAddName();
    void OnRemove(bool san);
    void OnMove(bool san, int step);
    // A double click on a cell of a list (column as shown).
    void OnDoubleClick(bool san, int row, int column);
    void OnSetActive();

    bool OnKillActive() override;

protected:
    void FillPage() override;
    bool SaveData() override;
    void showEvent(QShowEvent* event) override;

private:
    void SetupList(CSortedListCtrl* list, const QString& key, const std::vector<uint32_t>& columns);
    void WriteRow(bool san, int row);
    int SelectedRow(bool san) const;
    void UpdateMoveButtons(bool san, int row);
    void SaveLayouts();

    std::unique_ptr<Ui::PageX509Subject> m_ui;
    CSheetNewX509* m_sheet;
    int m_profileId;
    bool m_accepted = false;
    // The rows' records, in list order.
    std::vector<vocabulary::CDlgRDN_DATA> m_rdns;
    std::vector<vocabulary::CExtDlgGN_DATA> m_names;
};

} // namespace editors
