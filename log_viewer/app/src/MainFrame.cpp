#include "log_viewer_app/MainFrame.h"

#include "log_viewer_app/ExportDialog.h"
#include "log_viewer_app/MoreDialog.h"
#include "log_viewer_app/OptionsDialog.h"
#include "log_viewer_app/QueryDialogs.h"
#include "log_viewer_app/SearchDialog.h"
#include "log_viewer_app/SevrinApp.h"
#include "log_viewer_app/Version.h"
#include "log_viewer_core/messages.h"

#include "gui/Icons.h"
#include "gui/Seams.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace sevrin {

using namespace Qt::StringLiterals;

CTnChildFrame::CTnChildFrame(CTnSevrinerApp& app, std::unique_ptr<CTnSevrinerDoc> doc, QWidget* parent)
    : QWidget(parent), m_app(app), m_doc(std::move(doc)),
      m_model(std::make_unique<CTnRecordModel>(*m_doc->log(), app.ShownFields())), m_view(new QTableView(this)),
      m_progress(new QProgressBar(this)), m_icon(new QLabel(this))
{
    setWindowTitle(QFileInfo(m_doc->log()->log_path()).fileName());
    m_view->setObjectName(u"recordList"_s);
    m_view->setAccessibleName(u"Rekordy rejestru"_s);
    m_view->setModel(m_model.get());
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSortingEnabled(false);
    m_view->verticalHeader()->hide();
    // Uniform rows: the view never measures 100,000 rows to scroll them.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    m_view->horizontalHeader()->setSortIndicator(m_model->SortColumn(), Qt::AscendingOrder);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const bool ascending = !(m_model->SortColumn() == column && m_model->SortAscending());
        m_model->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        m_view->horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        UpdateStatusPanes();
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ShowRecordDetails(i.row()); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Panes: record count, sort, filter, the background check's progress,
    // the integrity icon and the integrity text.
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    constexpr int kWidths[] = {100, 224, 240, 240};
    for (int i = 0; i < kPanes; ++i) {
        m_panes[static_cast<size_t>(i)] = new QLabel(this);
        m_panes[static_cast<size_t>(i)]->setMinimumWidth(kWidths[i]);
        if (i == kIntegrity) {
            m_progress->setMaximumWidth(80);
            m_progress->setVisible(false);
            bar->addWidget(m_progress);
            m_icon->setObjectName(u"integrityIcon"_s);
            m_icon->setFixedWidth(20);
            m_icon->installEventFilter(this);
            bar->addWidget(m_icon);
        }
        bar->addWidget(m_panes[static_cast<size_t>(i)], i == kIntegrity ? 1 : 0);
    }
    layout->addWidget(bar);
    RestoreColumnOrder();
    m_progress->setRange(0, 1000);
    connect(m_doc.get(), &CTnSevrinerDoc::CheckProgress, this, [this](qint64 done, qint64 total) {
        m_progress->setVisible(true);
        m_progress->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
    });
    connect(m_doc.get(), &CTnSevrinerDoc::StatesChanged, this, [this] {
        m_progress->setVisible(false);
        m_model->StatesChanged();
        UpdateStatusPanes();
    });
    UpdateStatusPanes();
}

CTnChildFrame::~CTnChildFrame()
{
    if (m_doc->opened())
        SaveColumnLayout();
    m_view->setModel(nullptr);
}

bool CTnChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_icon && event->type() == QEvent::MouseButtonDblClick) {
        m_doc->ShowHeader();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

constexpr char16_t kOrder[] = u"ListView\\Order";
constexpr char16_t kEnable[] = u"ListView\\Enable";

} // namespace

void CTnChildFrame::SaveColumnLayout()
{
    CTnAppRegistry reg;
    const QHeaderView* header = m_view->horizontalHeader();
    // Under the title of column i: the column shown at position i.
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const QString title = m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        reg.WriteDword(kOrder, title, static_cast<uint32_t>(header->logicalIndex(i)));
        reg.WriteDword(kEnable, title, 1);
    }
}

void CTnChildFrame::RestoreColumnOrder()
{
    const CTnAppRegistry reg;
    const int count = m_model->columnCount();
    std::vector<int> order;
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        const QString title = m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        const int at = static_cast<int>(reg.ReadDword(kOrder, title, static_cast<uint32_t>(i)));
        // An order saved for other columns is no order for these: left as it is.
        if (at < 0 || at >= count || seen[static_cast<size_t>(at)])
            return;
        seen[static_cast<size_t>(at)] = true;
        order.push_back(at);
    }
    QHeaderView* header = m_view->horizontalHeader();
    for (int k = 0; k < count; ++k)
        header->moveSection(header->visualIndex(order[static_cast<size_t>(k)]), k);
}

void CTnChildFrame::UpdateStatusPanes()
{
    TnLog& log = *m_doc->log();
    m_panes[kCount]->setText(Format(IDS_LV_PANE_RECORDS, log.GetVisibleCount()));
    m_panes[kSort]->setText(Format(IDS_LV_PANE_SORT,
                                   m_model->headerData(m_model->SortColumn(), Qt::Horizontal, Qt::DisplayRole).toString(),
                                   Text(m_model->SortAscending() ? IDS_LV_SORT_ASCENDING : IDS_LV_SORT_DESCENDING)));
    m_panes[kFilter]->setText(
        Format(IDS_LV_PANE_FILTER, log.filtered() ? log.active_query().name : Text(IDS_LV_FILTER_NONE)));
    const int state = m_doc->ShownState();
    const int icon = state == kStatePassed ? 143 : state == kStateFailed ? 144 : 146;
    if (icon != m_iconId) {
        m_iconId = icon;
        m_icon->setPixmap(gui::TarnelIcon(icon).pixmap(16, 16));
        m_icon->setToolTip(StateText(state));
    }
    const TnVerdict verdict = m_doc->Verdict();
    m_panes[kIntegrity]->setText(m_doc->IntegrityText() + u" \u2014 "_s + verdict.summary);
    m_panes[kIntegrity]->setToolTip(verdict.reasons.join(u'\n'));
}

int CTnChildFrame::Find(TnCondition& condition, int start, bool backwards)
{
    const int row = m_doc->log()->FindRecord(condition, start, backwards);
    if (row >= 0) {
        m_model->SetFoundRecord(m_model->RecordAt(row)->number());
        m_view->scrollTo(m_model->index(row, 0));
    }
    return row;
}

CTnSearchDialog& CTnChildFrame::SearchDialog()
{
    if (!m_search)
        m_search = new CTnSearchDialog(*this);
    return *m_search;
}

void CTnChildFrame::OnFilter()
{
    CTnQueriesDialog dialog(m_app, this);
    if (dialog.DoModal() == QDialog::Accepted && dialog.selected() >= 0)
        ApplyFilter(dialog.selected());
}

void CTnChildFrame::ApplyFilter(int query)
{
    if (query < 0)
        m_doc->log()->RemoveFilter();
    else
        m_doc->ApplySavedQuery(static_cast<size_t>(query));
    m_model->Reload();
    UpdateStatusPanes();
}

void CTnChildFrame::ShowRecordDetails(int row)
{
    if (!m_model->RecordAt(row))
        return;
    CTnMoreDialog dialog(*this, row);
    dialog.DoModal();
}

void CTnChildFrame::RefreshColumns()
{
    m_model->SetFields(m_app.ShownFields());
    UpdateStatusPanes();
}

CTnMainFrame::CTnMainFrame(CTnSevrinerApp& app) : m_app(app), m_area(new QMdiArea(this))
{
    setObjectName(u"mainFrame"_s);
    setWindowTitle(Text(IDS_LV_APP_TITLE));
    setCentralWidget(m_area);
    m_area->setViewMode(QMdiArea::TabbedView);
    QMenu* file = menuBar()->addMenu(u"&Plik"_s);
    file->addAction(u"&Otwórz..."_s, QKeySequence::Open, this, &CTnMainFrame::OnFileOpen);
    file->addAction(u"&Ustawienia..."_s, this, [this] {
        CTnOptionsDialog dialog(m_app, this);
        dialog.SetRefresh([this] {
            for (CTnChildFrame* c : Children())
                c->RefreshColumns();
        });
        dialog.DoModal();
    });
    file->addSeparator();
    file->addAction(u"&Zakończ"_s, this, &QWidget::close);
    QMenu* reg = menuBar()->addMenu(u"&Rejestr"_s);
    reg->addAction(u"Szczegóły rejestru"_s, this, [this] {
        if (CTnChildFrame* c = ActiveChild())
            c->doc().ShowHeader();
    });
    reg->addAction(u"Weryfikuj integralność"_s, this, [this] {
        if (CTnChildFrame* c = ActiveChild())
            c->doc().CheckWithPreviousRegister();
    });
    reg->addAction(u"&Eksportuj"_s, QKeySequence(u"Ctrl+E"_s), this, [this] {
        if (CTnChildFrame* c = ActiveChild()) {
            CTnExportDialog dialog(m_app, *c, this);
            dialog.DoModal();
        }
    });
    reg->addAction(u"&Znajdź"_s, QKeySequence(u"Ctrl+F"_s), this, [this] {
        if (CTnChildFrame* c = ActiveChild()) {
            c->SearchDialog().show();
            c->SearchDialog().raise();
        }
    });
    reg->addAction(u"S&zczegóły rekordu"_s, QKeySequence(u"Ctrl+R"_s), this, [this] {
        if (CTnChildFrame* c = ActiveChild())
            c->ShowRecordDetails(c->view().currentIndex().row());
    });
    QAction* filter = reg->addAction(u"&Filtruj"_s, QKeySequence(u"Ctrl+Q"_s), this, [this] {
        if (CTnChildFrame* c = ActiveChild(); c && !c->doc().log()->filtered())
            c->OnFilter();
    });
    QAction* unfilter = reg->addAction(u"&Wyłącz filtrowanie"_s, QKeySequence(u"Ctrl+Z"_s), this, [this] {
        if (CTnChildFrame* c = ActiveChild())
            c->ApplyFilter(-1);
    });
    // Filtering while a filter is in force is off; removing it is on.
    connect(reg, &QMenu::aboutToShow, this, [this, filter, unfilter] {
        CTnChildFrame* c = ActiveChild();
        const bool filtered = c && c->doc().log()->filtered();
        filter->setEnabled(c && !filtered);
        unfilter->setEnabled(filtered);
    });
    QMenu* help = menuBar()->addMenu(u"Po&moc"_s);
    help->addAction(u"&Informacje o aplikacji..."_s, this, [this] {
        CTnAboutDialog about(this);
        about.DoModal();
    });
    m_app.SetMainWindow(this);
    statusBar();
}

CTnMainFrame::~CTnMainFrame()
{
    // Register windows go first: each waits for its background check.
    m_area->closeAllSubWindows();
    for (QMdiSubWindow* w : m_area->subWindowList())
        delete w;
}

CTnChildFrame* CTnMainFrame::OpenRegister(const QString& path, const QString& key_path)
{
    auto doc = std::make_unique<CTnSevrinerDoc>(m_app);
    if (!doc->OnOpenDocument(path, key_path))
        return nullptr;
    auto* child = new CTnChildFrame(m_app, std::move(doc));
    QMdiSubWindow* sub = m_area->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    child->show();
    child->doc().StartBackgroundCheck();
    return child;
}

void CTnMainFrame::OnFileOpen()
{
    if (!m_app.Token())
        return;
    const auto path = gui::PickOpenFile(this, Text(IDS_LV_OPEN_REGISTER_TITLE), {},
                                        PickerFilter(Text(IDS_LV_REGISTER_FILTER)));
    if (path)
        OpenRegister(*path);
}

CTnChildFrame* CTnMainFrame::ActiveChild() const
{
    QMdiSubWindow* sub = m_area->activeSubWindow();
    if (!sub && !m_area->subWindowList().isEmpty())
        sub = m_area->subWindowList().last();
    return sub ? qobject_cast<CTnChildFrame*>(sub->widget()) : nullptr;
}

QList<CTnChildFrame*> CTnMainFrame::Children() const
{
    QList<CTnChildFrame*> out;
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (auto* c = qobject_cast<CTnChildFrame*>(sub->widget()))
            out.append(c);
    return out;
}

} // namespace sevrin
