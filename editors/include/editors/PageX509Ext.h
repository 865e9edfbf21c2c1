// The extensions page of the profile editor: the extensions of one section
// of an X.509 profile in their order, each marked critical or not and
// edited through its extension editor.
#pragma once

#include "editors/ExtDlgBase.h"
#include "gui/RovPropertyPage.h"

#include <map>
#include <memory>
#include <vector>

namespace Ui {
class PageX509Ext;
}

class QMenu;

namespace editors {

class CSheetNewX509;

// One offered extension of a section.
struct OfferedExtension {
    int id;
    const char* name;
    bool editor;    // edited through its editor; otherwise a fixed fragment
    int critical;   // the new row's critical state: 1, 0 or -1 ("---")
};

class CPageX509Ext : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CPageX509Ext, 1, 0)

    // Page kinds: the sections.
    static constexpr int kCert = 1, kCrl = 2, kCrlEntry = 3;

    CPageX509Ext(int profileId, int kind, CRovDoc* doc, CSheetNewX509* sheet);
    ~CPageX509Ext() override;

    int Kind() const { return m_kind; }
    // The offered extensions of the page kind, in id order.
    static const std::vector<OfferedExtension>& Offered(int kind);

    bool CheckPage();
    bool IsAccepted() const { return m_accepted; }
    void SetAccepted(bool accepted) { m_accepted = accepted; }
    // Fills the page (when it never was) and collects its rows.
    bool Collect();
    bool WriteSection(QString& out, const QString& sanXml) const;
    bool EnsureSanRow();
    bool HasSanRow() const;
    bool HasBasicConstraints() const;
    bool HasNoRows() const;

    // The add menu: one entry per offered name (checked and disabled when
    // listed, "DER" always enabled); choosing one adds its row.
    std::unique_ptr<QMenu> BuildAddMenu();
    void AddById(int id);
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void OnListClick(int row, int column);
    void OnListDblClk(int row, int column);
    void OnSetActive();

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const CExtension& Row(int row) const { return *m_rows.at(size_t(row)).ext; }
    bool RowCritical(int row) const { return m_rows.at(size_t(row)).critical; }
    QString CellText(int row, int column) const;
    const std::vector<QString>& Collected() const { return m_collected; }

protected:
    void FillPage() override;
    void showEvent(QShowEvent* event) override;

private:
    struct ListRow {
        std::unique_ptr<CExtension> ext;
        bool critical = false;
        bool dashed = false;  // "---" until clicked
    };
    void AddRow(int critical, const QString& name, const QString& xml, bool valid, int id,
                std::unique_ptr<CExtDlgBase_DATA> record);
    void ShowStored();
    void Refresh();
    void Select(int row);
    int SelectedRow() const;
    void UpdateButtons(int row);
    int IdOf(const QString& name) const;
    QString ListKey() const;

    std::unique_ptr<Ui::PageX509Ext> m_ui;
    CSheetNewX509* m_sheet;
    int m_profileId;
    int m_kind;
    bool m_accepted;
    bool m_sanPending = false;
    std::map<int, int> m_counts;
    std::vector<ListRow> m_rows;
    std::vector<QString> m_collected;
};

} // namespace editors
