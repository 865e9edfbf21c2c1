// The program's windows: the main frame with its register windows, each a
// record list with the status bar panes of its register.
#pragma once

#include "log_viewer_app/RecordModel.h"
#include "log_viewer_app/SevrinDoc.h"

#include <QLabel>
#include <QMainWindow>
#include <QTableView>

#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QProgressBar;

namespace sevrin {

// One register's window: the list of its records and the status panes
// (record count, sort, filter, register integrity).
class CTnSearchDialog;

class CTnChildFrame : public QWidget {
    Q_OBJECT
public:
    CTnChildFrame(CTnSevrinerApp& app, std::unique_ptr<CTnSevrinerDoc> doc, QWidget* parent = nullptr);
    ~CTnChildFrame() override;

    CTnSevrinerDoc& doc() { return *m_doc; }
    CTnRecordModel& model() { return *m_model; }
    QTableView& view() { return *m_view; }
    QLabel& pane(int i) { return *m_panes[static_cast<size_t>(i)]; }
    enum Pane { kCount, kSort, kFilter, kIntegrity, kPanes };

    void UpdateStatusPanes();
    // Finds the first record from the row on (or back from it) that meets
    // the condition, marks it and scrolls to it; its row, or -1.
    int Find(TnCondition& condition, int start, bool backwards);
    // The modeless search dialog, made on first use.
    CTnSearchDialog& SearchDialog();
    // The filter command: the saved queries, and the one chosen applied.
    void OnFilter();
    // Filters with the saved query, or removes the filter (index -1).
    void ApplyFilter(int query);
    // Shows the details of the record on the row.
    void ShowRecordDetails(int row);
    void RefreshColumns();
    // The columns' order and shown state under their titles in the
    // registry; the order comes back when the register is opened again.
    void SaveColumnLayout();
    void RestoreColumnOrder();
    // The register's integrity icon (143, 144 or 146); a double click on it
    // shows the register's header.
    QLabel& icon_pane() { return *m_icon; }
    int icon_id() const { return m_iconId; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CTnSevrinerApp& m_app;
    std::unique_ptr<CTnSevrinerDoc> m_doc;
    std::unique_ptr<CTnRecordModel> m_model;
    CTnSearchDialog* m_search = nullptr;
    QTableView* m_view;
    std::array<QLabel*, kPanes> m_panes{};
    QProgressBar* m_progress;
    QLabel* m_icon;
    int m_iconId = 0;
};

class CTnMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CTnMainFrame(CTnSevrinerApp& app);
    ~CTnMainFrame() override;

    // Opens a register in a window of its own; the window, or null.
    CTnChildFrame* OpenRegister(const QString& path, const QString& key_path = {});
    // The open command: the picker, then OpenRegister.
    void OnFileOpen();
    CTnChildFrame* ActiveChild() const;
    QList<CTnChildFrame*> Children() const;

private:
    CTnSevrinerApp& m_app;
    QMdiArea* m_area;
};

} // namespace sevrin
