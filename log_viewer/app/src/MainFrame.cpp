/*
 * Runs the main window and the register windows inside it. A register window owns its document,
 * shows the log through a record model in a table and reports counts, sort order, filter and
 * integrity in its own status bar. Menu items, toolbar buttons and recent files carry a numeric
 * command id and meet in OnCommand, which passes register commands to the window in front.
 * OpenRegister opens the document first, then builds the window and only then starts the
 * background check, whose signals refresh the panes and the toolbar.
 */
#include "log_viewer_app/MainFrame.h"

#include "log_viewer_app/AlphaImageList.h"
#include "log_viewer_app/ExportDialog.h"
#include "log_viewer_app/MoreDialog.h"
#include "log_viewer_app/OptionsDialog.h"
#include "log_viewer_app/Pictomenu.h"
#include "log_viewer_app/QueryDialogs.h"
#include "log_viewer_app/SearchDialog.h"
#include "log_viewer_app/SevrinApp.h"
#include "log_viewer_app/Version.h"
#include "RegistryKeys.h"
#include "log_viewer_core/messages.h"

#include "gui/Seams.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <map>

namespace sevrin {

using namespace Qt::StringLiterals;

// The document has to be opened already: the initialiser dereferences its log for the model, and
// the title reads the log's path.
CTnChildFrame::CTnChildFrame(CTnSevrinerApp& app, std::unique_ptr<CTnSevrinerDoc> doc, QWidget* parent)
    : QWidget(parent), m_app(app), m_doc(std::move(doc)),
      m_model(std::make_unique<CTnRecordModel>(*m_doc->log(), app.ShownFields())), m_view(new QTableView(this))
{
    // The register's path: two registers of one name are told apart.
    setWindowTitle(QDir::toNativeSeparators(QFileInfo(m_doc->log()->log_path()).absoluteFilePath()));
    m_view->setObjectName(u"recordList"_s);
    m_view->setAccessibleName(u"Rekordy rejestru"_s);
    m_view->setModel(m_model.get());
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // A date and time stays on one line.
    m_view->setWordWrap(false);
    // The view's own sorting stays off: the click handler below picks the direction and calls the
    // model itself.
    m_view->setSortingEnabled(false);
    m_view->verticalHeader()->hide();
    // Uniform rows: the view never measures 100,000 rows to scroll them.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Wheel events arrive at the viewport, not at the view, so the filter for Ctrl and the wheel
    // sits there.
    m_view->viewport()->installEventFilter(this);
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    ShowSortIndicator();
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // "#" sorts nothing; the header has already moved its arrow there.
        if (column > 0) {
            // Only a click on the column already sorted ascending gives descending. Clicking
            // column 2 twice sorts it up, then down; a click on column 3 after that starts
            // ascending again.
            const bool ascending = !(m_model->SortColumn() == column && m_model->SortAscending());
            m_model->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        }
        // Sets the arrow from the model again, which a click on "#" has left unchanged.
        ShowSortIndicator();
        UpdateStatusPanes();
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ShowRecordDetails(i.row()); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The bar starts with its stretching separator; the record list's panes
    // go before it.
    m_statusBar = new CExtStatusControlBar(this);
    m_statusBar->SetIndicators({CExtStatusControlBar::kSeparator});
    m_statusBar->setMinimumHeight(20);
    layout->addWidget(m_statusBar);
    for (int column = 0; column < m_model->columnCount(); ++column)
        AutoSizeColumn(column);
    RestoreColumnOrder();
    connect(m_doc.get(), &CTnSevrinerDoc::CheckProgress, this, [this](qint64 done, qint64 total) {
        // UpdateStatusPanes takes the pane away without resetting m_progress, so the pane is
        // looked up by its id as well.
        if (m_progress && m_statusBar->CommandToIndex(kProgress) >= 0) {
            // The pane starts with the range 0 to 0; a report sets the scale to thousandths, so 3
            // of 8 gives 375. A total of zero shows as full instead of dividing by zero.
            m_progress->setRange(0, 1000);
            m_progress->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
        }
    });
    connect(m_doc.get(), &CTnSevrinerDoc::StatesChanged, this, [this] {
        m_model->StatesChanged();
        UpdateStatusPanes();
    });
    BuildStatusPanes();
}

CTnChildFrame::~CTnChildFrame()
{
    // The layout is saved while the model is still attached, because the header has no sections to
    // read without it.
    if (m_doc->opened())
        SaveColumnLayout();
    // The view is a child widget, which Qt deletes only after this class's members are gone. It
    // must let go of the model before the model is destroyed.
    m_view->setModel(nullptr);
}

bool CTnChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int turn = wheel->angleDelta().y();
        // A purely horizontal turn has a y of 0 and goes on to the view like any other event.
        if ((wheel->modifiers() & Qt::ControlModifier) && turn != 0) {
            // 15 pixels a step, whatever the step's size: right while the
            // wheel turns towards the user.
            constexpr int kStep = 15;
            QScrollBar* bar = m_view->horizontalScrollBar();
            bar->setValue(bar->value() + (turn < 0 ? kStep : -kStep));
            // The event ends here, so the same turn does not scroll the rows as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

constexpr char16_t kOrder[] = u"ListView\\Order";

} // namespace

void CTnChildFrame::SaveColumnLayout()
{
    CTnAppRegistry reg;
    const QHeaderView* header = m_view->horizontalHeader();
    // Under the title of column i: the column shown at position i.
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const QString title = m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        // With the columns #, A, B dragged into the order B, #, A, the value under "#" is 2, under
        // A it is 0 and under B it is 1.
        reg.WriteDword(kOrder, title, static_cast<uint32_t>(header->logicalIndex(i)));
        reg.WriteDword(kEnable, title, 1);
    }
}

// Reads the whole order before it moves anything. Sections move only once the values are known to
// name each column exactly once, so a bad value cannot leave the header half rearranged.
void CTnChildFrame::RestoreColumnOrder()
{
    const CTnAppRegistry reg;
    const int count = m_model->columnCount();
    std::vector<int> order;
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        const QString title = m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        // The column's own position is the default, so with nothing stored the order stays
        // natural. A stored value too large for an int turns negative in the cast and is refused
        // below.
        const int at = static_cast<int>(reg.ReadDword(kOrder, title, static_cast<uint32_t>(i)));
        // An order saved for other columns is no order for these: left as it is.
        if (at < 0 || at >= count || seen[static_cast<size_t>(at)])
            return;
        seen[static_cast<size_t>(at)] = true;
        order.push_back(at);
    }
    QHeaderView* header = m_view->horizontalHeader();
    // Filled from left to right: a column not yet placed stands at k or further right, so moving
    // it to k leaves positions 0 to k - 1 alone. Its present position is looked up each time
    // because earlier moves shift it.
    for (int k = 0; k < count; ++k)
        header->moveSection(header->visualIndex(order[static_cast<size_t>(k)]), k);
}

// Added panes stand at 0 to m_addedPanes - 1, in front of the separator. Going from the last to
// the first keeps the indexes still to visit unchanged by a deletion.
void CTnChildFrame::RemoveAddedPanes()
{
    for (int i = m_addedPanes - 1; i >= 0; --i) {
        CExtStatusControlBar::_STATUSBAR_PANE_ pane;
        if (m_statusBar->GetPaneRecord(i, pane))
            m_statusBar->DeletePane(pane.id);
    }
    m_addedPanes = 0;
}

// The new pane goes in at index m_addedPanes, just before the separator. The count rises only
// after a successful insertion, so it stays the index for the next pane. Returns 0, or -1 after
// telling the user.
int CTnChildFrame::AddTextPane(const QString& text, uint32_t id, int width)
{
    if (!m_statusBar->InsertPane(id, m_addedPanes)) {
        AfxMessageBox(IDS_LV_PANE_INDEX, MB_ICONERROR);
        return -1;
    }
    m_statusBar->SetPaneText(m_addedPanes, text);
    m_statusBar->SetPaneWidth(m_addedPanes, width);
    ++m_addedPanes;
    return 0;
}

void CTnChildFrame::AddProgressPane(uint32_t id, int width)
{
    auto* progress = new CExtStatusBarProgressCtrl(m_statusBar);
    progress->setRange(0, 0);
    progress->setValue(0);
    m_progress = progress;
    if (!m_statusBar->InsertPane(id, m_addedPanes)) {
        AfxMessageBox(IDS_LV_PANE_INDEX, MB_ICONERROR);
        delete progress;
        m_progress = nullptr;
        return;
    }
    const int index = m_statusBar->CommandToIndex(id);
    if (index < 0)
        return;
    m_statusBar->SetPaneWidth(index, width);
    m_statusBar->AttachPaneControl(progress, id, true);
    ++m_addedPanes;
}

void CTnChildFrame::AddIconPane(uint32_t id, int width, uint32_t bitmap)
{
    auto* icon = new CExtStaticCtrl(m_statusBar);
    icon->setObjectName(u"integrityIcon"_s);
    m_icon = icon;
    const QImage image = DecodeBitmap(LoadBitmapResource(bitmap));
    if (!m_statusBar->InsertPane(id, m_addedPanes)) {
        AfxMessageBox(IDS_LV_PANE_INDEX, MB_ICONERROR);
        delete icon;
        m_icon = nullptr;
        return;
    }
    const int index = m_statusBar->CommandToIndex(id);
    if (index < 0)
        return;
    m_statusBar->SetPaneWidth(index, width);
    m_statusBar->AttachPaneControl(icon, id, true);
    icon->setPixmap(QPixmap::fromImage(image));
    // Remembers which picture is shown, so that UpdateStatusPanes can tell when the state calls
    // for another one.
    m_iconId = static_cast<int>(bitmap);
    ++m_addedPanes;
}

namespace {

// Room beside a pane's text for its borders.
constexpr int kPanePadding = 12;

// Picks the bitmap resource for a state. Whatever is neither passed nor failed gets the third
// picture, so a register without a result looks different from both.
uint32_t IntegrityBitmap(int state)
{
    return state == kStatePassed ? 143 : state == kStateFailed ? 144 : 146;
}

} // namespace

// Starts again from the bare separator, so it can run repeatedly. The constructor calls it, and
// OpenRegister calls it once more after starting the check, when the progress pane may be needed.
// The order of the calls is the order of the panes from left to right.
void CTnChildFrame::BuildStatusPanes()
{
    RemoveAddedPanes();
    AddTextPane({}, kCount, 100);
    AddTextPane({}, kSort, 224);
    AddTextPane({}, kFilter, 240);
    if (m_doc->CheckRunning())
        AddProgressPane(kProgress, 80);
    AddIconPane(kIcon, 16, IntegrityBitmap(m_doc->ShownState()));
    AddTextPane({}, kIntegrity, 240);
    UpdateStatusPanes();
}

void CTnChildFrame::UpdateStatusPanes()
{
    TnLog& log = *m_doc->log();
    const auto set = [this](uint32_t id, const QString& text) {
        // Panes are found by id because their positions shift when the progress pane comes or
        // goes.
        const int index = m_statusBar->CommandToIndex(id);
        m_statusBar->SetPaneText(index, text);
        // A pane is never narrower than what it says.
        const int needed = m_statusBar->fontMetrics().horizontalAdvance(text) + kPanePadding;
        // A text 250 pixels wide needs 262, so a pane of 240 grows to 262. A shorter text later
        // leaves it at that width.
        CExtStatusControlBar::_STATUSBAR_PANE_ pane;
        if (m_statusBar->GetPaneRecord(index, pane) && pane.width < needed)
            m_statusBar->SetPaneWidth(index, needed);
    };
    set(kCount, Format(IDS_LV_PANE_RECORDS, log.GetVisibleCount()));
    set(kSort, Format(IDS_LV_PANE_SORT, GetFieldName(m_model->SortField()),
                      Text(m_model->SortAscending() ? IDS_LV_SORT_ASCENDING : IDS_LV_SORT_DESCENDING)));
    set(kFilter, Format(IDS_LV_PANE_FILTER, log.filtered() ? log.active_query().name : Text(IDS_LV_FILTER_NONE)));
    // The background check has ended: its pane goes, the icon shows its verdict.
    const int state = m_doc->ShownState();
    // Two cases call for new panes: the progress pane is still there after the check has ended, or
    // the picture shown no longer fits the state.
    if ((m_statusBar->CommandToIndex(kProgress) >= 0 && !m_doc->CheckRunning()) ||
        static_cast<int>(IntegrityBitmap(state)) != m_iconId) {
        // These three are the last of the added panes. Once they are gone, m_addedPanes is again
        // the index right after the filter pane, where the icon and the verdict are put back. The
        // count drops only for panes really deleted.
        for (uint32_t id : {kProgress, kIcon, kIntegrity})
            if (m_statusBar->CommandToIndex(id) >= 0 && m_statusBar->DeletePane(id))
                --m_addedPanes;
        AddIconPane(kIcon, 16, IntegrityBitmap(state));
        AddTextPane({}, kIntegrity, 240);
        m_statusBar->RepositionControls();
    }
    const TnVerdict verdict = m_doc->Verdict();
    // The verdict in one sentence; the icon's tip says why.
    set(kIntegrity, verdict.summary);
    // Without reasons the joined text would end in a line break, which trimmed() removes.
    if (m_icon)
        m_icon->setToolTip(QStringList{m_doc->IntegrityText(), verdict.reasons.join(u'\n')}.join(u'\n').trimmed());
}

// Returns the row found, or a negative number, in which case the mark and the scroll position stay
// as they were.
int CTnChildFrame::Find(TnCondition& condition, int start, bool backwards)
{
    const int row = m_doc->log()->FindRecord(condition, start, backwards);
    if (row >= 0) {
        // The record is marked by its number, not its row, since rows change with sorting and
        // filtering.
        m_model->SetFoundRecord(m_model->RecordAt(row)->number());
        m_view->scrollTo(m_model->index(row, 0));
    }
    return row;
}

// Creates the dialog on the first call and returns the same one for as long as m_search is set, so
// OnCommand can call this twice in a row.
CTnSearchDialog& CTnChildFrame::SearchDialog()
{
    if (!m_search)
        m_search = new CTnSearchDialog(*this);
    return *m_search;
}

// Filters only when the dialog is accepted with a query selected. The test for a negative
// selection matters, because ApplyFilter takes a negative number as the order to remove the
// filter.
void CTnChildFrame::OnFilter()
{
    CTnQueriesDialog dialog(m_app, this);
    if (dialog.DoModal() == QDialog::Accepted && dialog.selected() >= 0)
        ApplyFilter(dialog.selected());
}

// Takes the index of a saved query, or a negative number to remove the filter. The model has to
// reload in both cases, as the set of visible records has changed beneath it, and the panes then
// show the new count.
void CTnChildFrame::ApplyFilter(int query)
{
    if (query < 0)
        m_doc->log()->RemoveFilter();
    else
        m_doc->ApplySavedQuery(static_cast<size_t>(query));
    m_model->Reload();
    UpdateStatusPanes();
}

// A row without a record ends here. OnCommand passes -1 when the table has no current cell.
void CTnChildFrame::ShowRecordDetails(int row)
{
    if (!m_model->RecordAt(row))
        return;
    CTnMoreDialog dialog(*this, row);
    dialog.DoModal();
}

void CTnChildFrame::ShowSortIndicator()
{
    // A hidden sort field shows no arrow.
    m_view->horizontalHeader()->setSortIndicator(m_model->SortColumn(),
                                                 m_model->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CTnChildFrame::AutoSizeColumn(int column)
{
    // As wide as the wider of its content and its title.
    m_view->resizeColumnToContents(column);
    QHeaderView* header = m_view->horizontalHeader();
    header->resizeSection(column, std::max(header->sectionSize(column), header->sectionSizeHint(column)));
}

// Applies a changed choice of fields while keeping the user's order and widths. It works with
// field numbers because SetFields renumbers the columns: it notes the old layout, edits the list
// of fields, changes the model and then moves the columns to match the list.
void CTnChildFrame::RefreshColumns()
{
    // The columns as they stand now, by field ("#" as -1), with their widths.
    QHeaderView* header = m_view->horizontalHeader();
    std::vector<int> order;
    std::map<int, int> widths;
    for (int v = 0; v < header->count(); ++v) {
        const int column = header->logicalIndex(v);
        const int field = column == 0 ? -1 : m_model->FieldOf(column);
        order.push_back(field);
        widths[field] = header->sectionSize(column);
    }
    const std::vector<int> fields = m_app.ShownFields();
    const auto shown = [](const std::vector<int>& list, int field) {
        return std::find(list.begin(), list.end(), field) != list.end();
    };
    // Hidden columns go, the others keep their places; a column shown again
    // comes back after the nearest field before it.
    std::erase_if(order, [&](int field) { return field >= 0 && !shown(fields, field); });
    for (int field : fields) {
        if (shown(order, field))
            continue;
        // Looks for the largest field in the list that is smaller than the new one. With -1, 5, 2,
        // 9 and field 3 to add, that is 2, and the list becomes -1, 5, 2, 3, 9. As "#" counts as
        // -1, field 0 also finds a place, right after it.
        auto after = order.end();
        for (auto it = order.begin(); it != order.end(); ++it)
            if (*it < field && (after == order.end() || *it > *after))
                after = it;
        order.insert(after == order.end() ? order.end() : after + 1, field);
    }
    // From here on column numbers refer to the new fields, so the old order and widths must have
    // been read before.
    m_model->SetFields(fields);
    for (int k = 0; k < static_cast<int>(order.size()); ++k) {
        const int field = order[static_cast<size_t>(k)];
        // Column 0 is "#", which moves the fields up by one: with fields 4 and 7, field 7 is
        // column 2.
        const int column = field < 0 ? 0 : 1 + static_cast<int>(std::find(fields.begin(), fields.end(), field) - fields.begin());
        header->moveSection(header->visualIndex(column), k);
        // A column that was there before gets its old width back; one shown again has no entry and
        // is sized to its content.
        if (const auto width = widths.find(field); width != widths.end())
            header->resizeSection(column, width->second);
        else
            AutoSizeColumn(column);
    }
    // The sorted field may have a new column number now, or no column at all.
    ShowSortIndicator();
    // What is stored always names the columns there are.
    SaveColumnLayout();
    UpdateStatusPanes();
}

CTnMainFrame::CTnMainFrame(CTnSevrinerApp& app) : m_app(app), m_area(new QMdiArea(this))
{
    setObjectName(u"mainFrame"_s);
    setWindowTitle(Text(IDS_LV_APP_TITLE));
    setCentralWidget(m_area);
    m_area->setViewMode(QMdiArea::TabbedView);
    // Long paths keep their file name in sight.
    if (auto* tabs = m_area->findChild<QTabBar*>())
        tabs->setElideMode(Qt::ElideLeft);
    // The toolbar: flat, at the top, not movable.
    m_toolbar = addToolBar(u"Pasek narzędzi"_s);
    m_toolbar->setObjectName(u"toolBar"_s);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(16, 15));
    const std::map<uint32_t, QPixmap> images = ToolbarImages(kToolbar);
    for (uint32_t id : ToolbarButtons(kToolbar)) {
        // An id of 0 stands for a separator. Each other id travels in the action's data, which the
        // enabling of commands and the search for matching menu items below both use.
        if (id == 0) {
            m_toolbar->addSeparator();
            continue;
        }
        const auto image = images.find(id);
        QAction* a = m_toolbar->addAction(image != images.end() ? QIcon(image->second) : QIcon(), {});
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    // The status bar: the message pane, then the Caps Lock, Num Lock and
    // Scroll Lock indicators (Qt tells no lock state: they stay greyed).
    for (const char16_t* indicator : {u"CAP", u"NUM", u"SCRL"}) {
        auto* label = new QLabel(QString::fromUtf16(indicator), this);
        label->setEnabled(false);
        statusBar()->addPermanentWidget(label);
    }
    m_defaultMenu = CreateDefaultMenu();
    // The document menu has to exist before the loop below, which takes the buttons' texts from
    // it.
    m_documentMenu = CreateDocumentMenu();
    // A button's text and tooltip: its menu item's, without "&" and "...".
    for (QAction* button : m_toolbar->actions())
        for (QMenu* m : m_documentMenu)
            for (QAction* a : m->actions())
                if (!button->isSeparator() && !a->isSeparator() && a->data() == button->data()) {
                    // A text such as "&Find..." becomes "Find".
                    QString text = a->text().remove(u'&');
                    if (text.endsWith(u"..."))
                        text.chop(3);
                    button->setText(text);
                    button->setToolTip(text);
                }
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] { ShowMenu(); });
    UpdateRecentMenus();
    ShowMenu();
    m_app.SetMainWindow(this);
}

std::vector<QMenu*> CTnMainFrame::CreateMenu(uint32_t menu)
{
    Pictomenu builder;
    builder.LoadMenu(menu);
    builder.LoadToolbars({kToolbar});
    std::vector<QMenu*> menus = builder.Detach();
    for (QMenu* m : menus) {
        // The window becomes the parent, so the menus are deleted with it. The flags are passed
        // along because setParent with a parent alone resets them, and the menu would stop being a
        // popup.
        m->setParent(this, m->windowFlags());
        for (QAction* a : m->actions())
            if (!a->isSeparator())
                connect(a, &QAction::triggered, this, [this, id = a->data().toUInt()] { OnCommand(id); });
        // Each menu brings its commands and recent files up to date just before it opens.
        connect(m, &QMenu::aboutToShow, this, [this, m] { UpdateCommands(m); });
    }
    return menus;
}

std::vector<QMenu*> CTnMainFrame::CreateDefaultMenu()
{
    return CreateMenu(kDefaultMenu);
}

std::vector<QMenu*> CTnMainFrame::CreateDocumentMenu()
{
    return CreateMenu(kDocumentMenu);
}

void CTnMainFrame::ShowMenu()
{
    UpdateToolbar();
    // The title names the register in front.
    const CTnChildFrame* c = ActiveChild();
    setWindowTitle(c ? Text(IDS_LV_APP_TITLE) + u" - "_s + c->windowTitle() : Text(IDS_LV_APP_TITLE));
    const std::vector<QMenu*>& menus = Children().isEmpty() ? m_defaultMenu : m_documentMenu;
    // The right set is already in the bar. Its first menu is enough to tell, as the two sets are
    // made of separate menu objects.
    if (!menuBar()->actions().isEmpty() && menuBar()->actions().front() == menus.front()->menuAction())
        return;
    // The menus belong to the window, so clearing the bar takes them out without deleting them.
    menuBar()->clear();
    for (QMenu* m : menus)
        menuBar()->addMenu(m);
}

// Searches only the menus now in the bar, one level deep, and returns null when none of them has
// the command.
QAction* CTnMainFrame::MenuAction(uint32_t id) const
{
    for (QAction* top : menuBar()->actions())
        if (QMenu* m = top->menu())
            for (QAction* a : m->actions())
                if (!a->isSeparator() && a->data().toUInt() == id)
                    return a;
    return nullptr;
}

void CTnMainFrame::UpdateRecentMenus()
{
    for (const std::vector<QMenu*>* menus : {&m_defaultMenu, &m_documentMenu})
        for (QMenu* m : *menus)
            UpdateRecentMenu(m);
}

// Rebuilds the list in one menu: old entries go, and the present ones are inserted before the
// list's own item. A menu without that item is left alone.
void CTnMainFrame::UpdateRecentMenu(QMenu* menu)
{
    QAction* item = nullptr; // the list's own item, after its entries
    for (QAction* a : menu->actions()) {
        // The name is tested before the id because the first entry carries the same id as the
        // list's own item. actions() returns a copy, so deleting an entry does not disturb the
        // loop.
        if (a->objectName() == u"recentFile")
            delete a;
        else if (!a->isSeparator() && a->data().toUInt() == ID_FILE_MRU_FIRST)
            item = a;
    }
    if (!item)
        return;
    const CRecentFileList& recent = m_app.recent_files();
    const QString current = QDir::currentPath();
    for (int i = 0; i < recent.Entries().size(); ++i) {
        auto* entry = new QAction(recent.DisplayName(i, current), menu);
        entry->setObjectName(u"recentFile"_s);
        const uint32_t id = ID_FILE_MRU_FIRST + static_cast<uint32_t>(i);
        entry->setData(id);
        connect(entry, &QAction::triggered, this, [this, id] { OnCommand(id); });
        menu->insertAction(item, entry);
    }
    // The list's own item only fills the gap: it is never enabled, and it shows only while there
    // are no entries.
    item->setEnabled(false);
    item->setVisible(recent.Entries().isEmpty());
}

// Says whether a command can run now. No value means that the command does not depend on the
// register in front, and callers then leave the action as it is.
std::optional<bool> CTnMainFrame::CommandEnabled(uint32_t id) const
{
    CTnChildFrame* c = ActiveChild();
    const bool filtered = c && c->doc().log()->filtered();
    switch (id) {
    case ID_FILTER: return c && !filtered;
    case ID_FILTER_OFF: return filtered;
    // The check with the previous register only after a verifying read.
    case ID_CHECK_INTEGRITY: return c && c->doc().log()->file_state() != kStateNotChecked;
    case ID_EXPORT:
    case ID_FILE_CLOSE:
    case ID_REGISTER_DETAILS:
    case ID_RECORD_DETAILS:
    case ID_FIND: return c != nullptr;
    default: return std::nullopt;
    }
}

void CTnMainFrame::UpdateCommands(QMenu* menu)
{
    // The entries are replaced before the loop, so that it does not run over deleted actions.
    UpdateRecentMenu(menu);
    for (QAction* a : menu->actions()) {
        const uint32_t id = a->data().toUInt();
        if (const std::optional<bool> enabled = CommandEnabled(id))
            a->setEnabled(*enabled);
        else if (id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR) {
            a->setCheckable(true);
            a->setChecked((id == ID_VIEW_TOOLBAR ? static_cast<QWidget*>(m_toolbar) : statusBar())->isVisible());
        }
    }
}

// Buttons have no moment of opening, as menus have, so this runs from ShowMenu and whenever a
// document's states change.
void CTnMainFrame::UpdateToolbar()
{
    for (QAction* a : m_toolbar->actions())
        if (const std::optional<bool> enabled = CommandEnabled(a->data().toUInt()))
            a->setEnabled(*enabled);
}

void CTnMainFrame::OnCommand(uint32_t id)
{
    // An empty optional does not equal false, so only commands known to be disabled stop here.
    if (CommandEnabled(id) == false)
        return;
    CTnChildFrame* c = ActiveChild();
    // Recent files take a run of ids: the first id plus 2 is entry 2, counted from 0.
    if (id >= ID_FILE_MRU_FIRST && id < ID_FILE_MRU_FIRST + static_cast<uint32_t>(kRecentFiles)) {
        OpenRecentFile(static_cast<int>(id - ID_FILE_MRU_FIRST));
        return;
    }
    switch (id) {
    case ID_FILE_OPEN: OnFileOpen(); return;
    case ID_SETTINGS: {
        CTnOptionsDialog dialog(m_app, this);
        dialog.SetRefresh([this] {
            for (CTnChildFrame* child : Children())
                child->RefreshColumns();
        });
        dialog.DoModal();
        return;
    }
    case ID_APP_EXIT: close(); return;
    case ID_APP_ABOUT: {
        CTnAboutDialog about(this);
        about.DoModal();
        return;
    }
    case ID_VIEW_TOOLBAR: m_toolbar->setVisible(!m_toolbar->isVisible()); return;
    case ID_VIEW_STATUS_BAR: statusBar()->setVisible(!statusBar()->isVisible()); return;
    case ID_WINDOW_CASCADE:
        // Cascading and tiling arrange free windows, so the tabbed view is given up first.
        m_area->setViewMode(QMdiArea::SubWindowView);
        m_area->cascadeSubWindows();
        return;
    case ID_WINDOW_TILE_HORZ:
        m_area->setViewMode(QMdiArea::SubWindowView);
        m_area->tileSubWindows();
        return;
    default: break;
    }
    if (!c)
        return;
    switch (id) {
    case ID_FILE_CLOSE:
        // Falls back to the last window just as ActiveChild does. As c is not null, the list has
        // at least one window and last() is valid.
        if (QMdiSubWindow* sub = m_area->activeSubWindow() ? m_area->activeSubWindow() : m_area->subWindowList().last())
            sub->close();
        break;
    case ID_REGISTER_DETAILS: c->doc().ShowHeader(); break;
    case ID_CHECK_INTEGRITY: c->doc().CheckWithPreviousRegister(); break;
    case ID_EXPORT: {
        CTnExportDialog dialog(m_app, *c, this);
        dialog.DoModal();
        break;
    }
    case ID_FIND:
        c->SearchDialog().show();
        c->SearchDialog().raise();
        break;
    case ID_RECORD_DETAILS: c->ShowRecordDetails(c->view().currentIndex().row()); break;
    case ID_FILTER:
        if (!c->doc().log()->filtered())
            c->OnFilter();
        break;
    case ID_FILTER_OFF:
        if (c->doc().log()->filtered())
            c->ApplyFilter(-1);
        break;
    default: break;
    }
}

CTnMainFrame::~CTnMainFrame()
{
    // Register windows go first: each waits for its background check.
    m_area->closeAllSubWindows();
    // Closing a window with WA_DeleteOnClose only schedules its deletion, so those still listed
    // are deleted at once.
    for (QMdiSubWindow* w : m_area->subWindowList())
        delete w;
}

CTnChildFrame* CTnMainFrame::OpenRegister(const QString& path, const QString& key_path)
{
    // A register already open gets its window back instead of a second copy.
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (CTnChildFrame* open : Children()) {
        const TnLog* log = open->doc().log();
        // Both paths are made absolute and cleaned, so "a/../b" and "b" count as one file.
        // Symbolic links are not followed.
        if (log && QDir::cleanPath(QFileInfo(log->log_path()).absoluteFilePath()) == full) {
            m_area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(open->parentWidget()));
            m_app.AddToRecentFileList(path);
            UpdateRecentMenus();
            return open;
        }
    }
    auto doc = std::make_unique<CTnSevrinerDoc>(m_app);
    // Opened before there is a widget: a failure frees the document and leaves no empty tab
    // behind.
    if (!doc->OnOpenDocument(path, key_path))
        return nullptr;
    auto* child = new CTnChildFrame(m_app, std::move(doc));
    QMdiSubWindow* sub = m_area->addSubWindow(child);
    // Closing the tab deletes the register window and the document it owns.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Queued, so that ShowMenu runs after the deletion and can fall back to the default menu when
    // the last register has gone.
    connect(sub, &QObject::destroyed, this, [this] { ShowMenu(); }, Qt::QueuedConnection);
    connect(&child->doc(), &CTnSevrinerDoc::StatesChanged, this, &CTnMainFrame::UpdateToolbar);
    // Maximised in its tab: it fills the window, shown yet or not.
    sub->showMaximized();
    // The check starts once the signals are connected. The panes are then built again because the
    // constructor ran before the check and had no reason to add the progress pane.
    child->doc().StartBackgroundCheck();
    child->BuildStatusPanes();
    m_app.AddToRecentFileList(path);
    UpdateRecentMenus();
    ShowMenu();
    return child;
}

CTnChildFrame* CTnMainFrame::OpenRecentFile(int index)
{
    const QString path = m_app.recent_files().Entry(index);
    if (path.isEmpty())
        return nullptr;
    const QFileInfo file(path);
    // A file that is gone or unreadable is reported and dropped from the list, and the menus
    // follow at once, since the ids of the later entries change.
    if (!file.isFile() || !file.isReadable()) {
        ShowMessage(IDS_LV_RECENT_FILE_GONE, MB_OK | MB_ICONWARNING, path);
        m_app.RemoveFromRecentFileList(index);
        UpdateRecentMenus();
        return nullptr;
    }
    return OpenRegister(path);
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
    // The area may have windows without one being active. The last in the list then counts as the
    // one in front, so null means there is no register window.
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
