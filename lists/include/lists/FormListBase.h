// The list view of a session: the search panel over the object list of one
// list kind at a time, the page on display as a model over the server's
// page text, paging, server-side sorting and column choice, the filter
// state per kind in the registry, row status styles and the export.
#pragma once

#include "lists/FilterDates.h"
#include "lists/ListExport.h"
#include "lists/ListKinds.h"
#include "lists/ListPageModel.h"
#include "lists/ListPaging.h"
#include "lists/ListSource.h"

#include "core/StatusLineParam.h"
#include "core/VersionObj.h"
#include "gui/ToolTipCtrl.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CRovDoc;
class CRovOption;
class QTreeView;

namespace Ui {
class FormListBase;
}

namespace lists {

class CSearchPanel;
class CColumnWidths;

class CFormListBase : public QWidget, public CVersionObj, private IStatusLineListener {
    Q_OBJECT
    friend class CSearchPanel;

public:
    TARNEL_VERSION(CFormListBase, 1, 0)

    // The filter record exchanged with the search panel.
    struct DATA {
        int Choice = 2;    // 0 all, 1 date and time, 2 key and value
        QDateTime From, To; // null when the date is left empty
        int Key = -1;
        QString Value;
        int Page = 0;
        int DataCopy = 0;
        int ClientProfileID = -1;
        int ClientProfiles = -1;
        int CurItem = -1;
    };

    // A source of pages for a kind (tests give their own); by default the
    // kind's remote functions over the document's connection.
    using SourceFactory = std::function<std::unique_ptr<IListSource>(const ListKindInfo&)>;

    CFormListBase(CRovDoc* doc, bool paged, QWidget* parent = nullptr);
    ~CFormListBase() override;

    void SetSourceFactory(SourceFactory factory) { m_sourceFactory = std::move(factory); }
    // The options read for row colours, status styles, check boxes and
    // UpdateAfterSortOrder; by default the session's.
    void SetOptions(const CRovOption* options);
    // The current local date and time the date shortcuts start from.
    using Clock = std::function<QDateTime()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // The first show with the kind the frame chose; runs once.
    void OnInitialUpdate(ListKind kind);
    // What the frame does when another kind of the same role is chosen: the
    // state of the old kind is saved, then the new one selected. The kind
    // already shown: nothing at all.
    void SwitchKind(ListKind kind);
    // Flag 1 leaves restoring the filter to the caller. Raises
    // RovGUIException for an unknown kind.
    int SelectKind(int flag, ListKind kind);
    bool CanClose() const { return true; }
    void SaveState();
    void LoadState();
    void RestoreFilter();

    // The search button ("Wyszukaj") and Enter in the value edit.
    void OnSearchButton();
    // Reloads the page on display (option UpdateAfterSortOrder).
    void Search();
    // After a command created or changed an object: with the option
    // UpdateAfterAdd the search runs again from the first page.
    void RefreshAfterChange();
    // Shows a page (1-based; any value on an unpaged view).
    virtual void UpdatePageInfo(int page);
    bool FetchPage(int page, ListPage& out);
    void ClearRows();

    // Export of the page on display (1421) and of every page (1422).
    void OnExportPage();
    virtual void ExportAll();

    // Columns: shown or hidden by the user (the next query leaves hidden
    // ones out); column 0 stays at the first place.
    void SetColumnVisible(int column, bool visible);
    // The columns input of the next query.
    QString VisibleColumns() const;
    std::vector<int> VisibleColumnList() const;

    ListKind Kind() const { return m_nKind; }
    const ListKindInfo* KindInfo() const { return m_kind; }
    bool IsPaged() const { return m_paging.IsPaged(); }
    int FindType() const { return m_nFindType; }
    void SetFindType(int type) { m_nFindType = type; }
    // The column that shows the status: the kind's, or the one the server's
    // header calls "Status" when the list has no such column; -1 for none.
    int StatusColumn() const;
    const ListPaging& Paging() const { return m_paging; }
    QString PageInfoText() const;
    DATA& Data() { return m_data; }
    // Reads the controls into the filter record; false without a search kind.
    bool ReadForm();
    void WriteForm();
    // The date shortcut buttons of the simple search.
    void OnDateShortcut(DateShortcut button);
    const ListQuery& LastQuery() const { return m_lastQuery; }

    // The option ShowListCheckBox: the rows have check boxes.
    bool ShowCheckBoxes() const;
    // The identifiers of the checked rows, in row order, into CheckedIds();
    // false with the check boxes off or no row checked.
    bool GetCheckedIds();
    const std::vector<int32_t>& CheckedIds() const { return m_checkedIds; }

    CListPageModel& Model() { return *m_model; }
    QTreeView* List() const;
    int SelectedItem() const { return m_nSelItem; }
    int32_t GetRowId(int row) const { return m_model->RowId(row); }
    // The registry key of the current kind's list state.
    QString ListKey() const;

    // The subscriber-profile combo of the subscriber and ID-request lists:
    // filled with the profiles the operator may use when such a kind is
    // selected; choosing one moves the list's registry key to the profile,
    // rebuilds the columns from its header and restores its filter.
    void FillClientProfileCombo();
    void OnSelchangeClientProfile();
    // The chosen profile's data come from an external system (view only).
    bool IsExternalData() const { return m_bExternalData; }

    // The expanded states of the properties pane's five groups of a
    // subscriber (parent node, profile, label, object data, metadata): kept
    // per subscriber list, read with the kind, and the states a pane
    // without the groups starts from. The source gives the pane's states
    // when the view saves them; false (no groups shown) keeps them.
    using PaneStates = std::array<bool, 5>;
    using PaneStatesSource = std::function<bool(PaneStates&)>;
    void SetPaneStatesSource(PaneStatesSource source) { m_paneSource = std::move(source); }
    const PaneStates& PaneFlags() const { return m_paneFlags; }
    // Takes the pane's states now (the operator opened or closed a group).
    void NotePaneStates();

    // The mode buttons and the extended search.
    CSearchPanel& SearchPanel() const { return *m_searchPanel; }
    // The criteria XML of an extended search (find type 2); set by the
    // search panel.
    void SetCriteriaBuilder(std::function<QString()> builder) { m_criteria = std::move(builder); }

    // The status display attributes changed (reload: they were read
    // again): the rows are styled anew and repainted without a new search.
    void OnListRefresh(bool reload);
    // The news of the options' status attributes, on the thread that changed
    // them: passed to OnListRefresh on the window's thread.
    void OnStatusLinesChanged(bool rebuilt) override;
    // The page size for a list that shows this many rows (the resize runs it).
    void SetVisibleRows(int rows);

signals:
    // The selected row changed (-1: none).
    void SelectionChanged(int row);
    // A double click on a row, with Shift held or not.
    void RowDoubleClicked(int row, bool shift);
    void RowRightClicked(int row, const QPoint& globalPos);
    // A text for the main window's status bar.
    void StatusText(const QString& text);
    // The subscriber profile changed; external: its data come from an
    // external system, so the list is for viewing only.
    void ExternalDataChanged(bool external);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnChangePage(int page);
    void OnSelchangeChoice();
    DateRange ShownDates() const;
    void ShowDates(const DateRange& dates);
    void OnDateChecked();
    void OnEqualDates();
    void OnChangeValue();
    void OnHeaderClick(int column);
    void OnColumnsChanged();
    void OnHeaderMenu(const QPoint& pos);
    void FillChoiceCombo();
    void FillKeyCombo();
    bool PrepareKind();
    void BuildColumns(const QString& header);
    void RebuildRowStyles();
    void UpdatePageSize();
    RowPaintOptions PaintOptions() const;
    ListQuery BuildQuery(int page) const;
    ExportLayout CurrentExportLayout() const;
    void SetPageSilently(int page);

    CRovDoc* m_pDoc;
    std::unique_ptr<Ui::FormListBase> m_ui;
    NewGui_ToolTipCtrl m_toolTip;
    CListPageModel* m_model;
    CSearchPanel* m_searchPanel = nullptr;
    CColumnWidths* m_widths;
    std::unique_ptr<IListSource> m_source;
    SourceFactory m_sourceFactory;
    std::function<QString()> m_criteria;
    Clock m_clock = [] { return QDateTime::currentDateTime(); };
    const CRovOption* m_options = nullptr;
    const ListKindInfo* m_kind = nullptr;
    ListKind m_nKind = 0;
    ListPaging m_paging;
    DATA m_data;
    ListQuery m_lastQuery;
    std::vector<int32_t> m_checkedIds;
    int m_nFindType = 0;
    int m_nStatusColumn = -1;
    int m_nSelItem = -1;
    int m_sortColumn = 0;
    bool m_ascending = false;
    bool m_initialized = false;
    bool m_bExternalData = false;
    PaneStates m_paneFlags{true, true, true, true, true};
    PaneStatesSource m_paneSource;
    void SelectClientProfile(bool saveFirst);
    bool ShowExternalNote();
    void RestoreFilterAndProfile();
};

} // namespace lists
