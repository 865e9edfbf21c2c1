/*
 * Runs the dialog that picks which token requests a batch personalizes: model, client profile,
 * token policies, filters, sorting, validity shift, start time and register files. Choices unlock
 * from the top down: model and profile fill the policy list, selected policies unlock the first
 * filter, and each step unlocks the next, while a change higher up clears what lies below. m_busy
 * mutes the handlers while code changes the lists. FromControls copies the widgets into m_data,
 * and part of m_data is kept in the registry per model, saved on a model or profile change, on
 * start and on cancel.
 */
#include "requests/DlgReqIDBatchConfig.h"

#include "ui_DlgReqIDBatchConfig.h"

#include "BatchRegisters.h"

#include "requests/DlgReqBatchConfig.h"

#include "core/DateTime.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/FileHelpers.h"
#include "gui/Icons.h"
#include "gui/ListFillers.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/ClientProfile.h"
#include "session/ObjectCaches.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"
#include "session/TokenModel.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>

namespace requests {

namespace {

constexpr int kMaxLimit = 999;
constexpr int kMaxShift = 32767;
constexpr int kNone = 0;  // "BRAK" in a field list
// Filter value lists carry two data items: the request count in Qt::UserRole, where addItem puts
// it, and the raw field value here. Using the same role for both would lose one of them.
constexpr int kValueRole = Qt::UserRole + 1;

// The titles are shared with the other batch dialog, so a differing number of registers stops the
// build instead of reading past the array.
static_assert(std::size(kRegisterTitles) == CDlgReqIDBatchConfig::kRegisterCount);
// Same order as m_registerEdits: operations, errors, correct, wrong, report.
constexpr const char* kRegisterSuffixes[CDlgReqIDBatchConfig::kRegisterCount] = {"_reg.txt", "_err.txt", "_ok.txt",
                                                                                 "_failed.txt", "_OperatorRaport.txt"};

// Drops the selection and, with empty set, the items too. Both can emit currentIndexChanged, so
// the handlers that call this hold m_busy; otherwise they would re-enter each other.
void Clear(QComboBox* combo, bool empty = false)
{
    if (empty)
        combo->clear();
    combo->setCurrentIndex(-1);
}

bool ShowsField(const QComboBox* fieldList)
{
    // Index -1 (nothing picked) and index 0 (the "no field" entry) both count as no field; real
    // fields start at 1.
    return fieldList->currentIndex() > kNone;
}

int ChosenData(const QComboBox* combo)
{
    // Without a selection currentData() converts to 0, which could pass for a real id or count, so
    // -1 marks "none" instead.
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

CDlgReqIDBatchConfig::Choice ChoiceOf(const QComboBox* combo)
{
    return {combo->currentIndex() < 0 ? QString() : combo->currentText(), combo->currentIndex()};
}

} // namespace

// True for a model that is only printed, with neither chip nor Mifare. OnModelOrProfileChange
// disables clearCheck for such a model.
bool IsGraphicOnly(const CTokenModel& model)
{
    return model.HasGraphicPersonalization() && !model.HasChip() && !model.HasMifare();
}

// Wires the widgets and groups them into arrays, so that handlers can work by position. The four
// filter and four sort arrays must keep their screen order, because the handlers unlock position n
// + 1 after n.
CDlgReqIDBatchConfig::CDlgReqIDBatchConfig(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqIDBatchConfig")), m_ui(std::make_unique<Ui::DlgReqIDBatchConfig>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgReqIDBatchConfig"));
    SetIconId(735);
    m_data.m_startDate = m_data.m_startTime = QDateTime::currentDateTime();
    m_filterFields = {m_ui->filter1FieldCombo, m_ui->filter2FieldCombo, m_ui->filter3FieldCombo, m_ui->filter4FieldCombo};
    m_filterValues = {m_ui->filter1ValueCombo, m_ui->filter2ValueCombo, m_ui->filter3ValueCombo, m_ui->filter4ValueCombo};
    m_sortFields = {m_ui->sort1FieldCombo, m_ui->sort2FieldCombo, m_ui->sort3FieldCombo, m_ui->sort4FieldCombo};
    m_sortOrders = {m_ui->sort1OrderCombo, m_ui->sort2OrderCombo, m_ui->sort3OrderCombo, m_ui->sort4OrderCombo};
    m_registerEdits = {m_ui->operationsEdit, m_ui->errorsEdit, m_ui->correctEdit, m_ui->wrongEdit, m_ui->reportEdit};
    const QToolButton* browse[kRegisterCount] = {m_ui->operationsButton, m_ui->errorsButton, m_ui->correctButton,
                                                 m_ui->wrongButton, m_ui->reportButton};
    for (int i = 0; i < kRegisterCount; ++i) {
        // i is captured by value, since the loop variable is gone when the button is clicked.
        connect(browse[i], &QToolButton::clicked, this, [this, i] {
            QLineEdit* e = m_registerEdits[size_t(i)];
            const QString path = ShowFileDialogRes(false, kRegisterTitles[i], IDS_REGISTER_FILE_FILTER,
                                                   GetResString(IDS_REPORT_EXTENSION), e->text(), 1, this);
            if (!path.isEmpty()) {
                e->setText(path);
                // Marks the path as the user's own choice after setText has cleared the flag, so
                // SetDefaultRegisterNames leaves it alone.
                e->setModified(true);
            }
        });
        m_registerEdits[size_t(i)]->installEventFilter(this);
    }
    // activated comes only from a user's choice, so filling the lists and resetting them to -1 in
    // FillDialog does not run the handler. It also comes when the same entry is picked again,
    // which then reloads the policies.
    for (QComboBox* c : {m_ui->modelCombo, m_ui->profileCombo})
        connect(c, &QComboBox::activated, this, [this] { OnModelOrProfileChange(); });
    connect(m_ui->policyList, &QTreeWidget::itemSelectionChanged, this, [this] { OnPolicyRowsChanged(); });
    for (int n = 0; n < kFilters; ++n) {
        connect(m_filterFields[size_t(n)], &QComboBox::currentIndexChanged, this, [this, n] { OnFilterField(n); });
        connect(m_filterValues[size_t(n)], &QComboBox::currentIndexChanged, this, [this, n] { OnFilterValue(n); });
    }
    for (int m = 0; m < kSorts; ++m) {
        connect(m_sortFields[size_t(m)], &QComboBox::currentIndexChanged, this, [this, m] { OnSortField(m); });
        connect(m_sortOrders[size_t(m)], &QComboBox::currentIndexChanged, this, [this, m] { OnSortOrder(m); });
    }
    connect(m_ui->shiftValueEdit, &QLineEdit::textChanged, this, [this] { OnShiftChanged(); });
    connect(m_ui->shiftUnitCombo, &QComboBox::currentIndexChanged, this, [this] { OnShiftChanged(); });
    connect(m_ui->allRadio, &QRadioButton::toggled, this, [this] { UpdateLinks(); });
    connect(m_ui->nowButton, &QPushButton::clicked, this, [this] {
        // The clock is read once so that date and time belong to the same moment, even around
        // midnight.
        const QDateTime now = QDateTime::currentDateTime();
        m_ui->startDateEdit->setDate(now.date());
        m_ui->startTimeEdit->setTime(now.time());
    });
    connect(m_ui->startButton, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

CDlgReqIDBatchConfig::~CDlgReqIDBatchConfig() = default;

// Fills the lists that do not depend on a choice and leaves everything below model and profile
// locked. Without token models, or when the profile call fails, it shows a message and throws, so
// the rest of the setup is skipped.
void CDlgReqIDBatchConfig::FillDialog()
{
    const CRovOption& options = SessionOptions();
    if (!options.GetShowAdvancedPersOpt())
        m_ui->clearCheck->hide();
    m_ui->limitSpin->setRange(1, kMaxLimit);
    m_ui->limitSpin->setValue(1);
    m_ui->allRadio->setChecked(true);
    UpdateLinks();
    m_ui->startDateEdit->setDate(m_data.m_startDate.date());
    m_ui->startTimeEdit->setTime(m_data.m_startTime.time());

    CRovDoc& doc = *GetDoc();
    m_ui->printerLabel->setText(options.GetCardPrinterName().isEmpty()
                                    ? GetResString(IDS_IDBATCH_NO_PRINTER)
                                    : FormatText(u"%s [%s]", options.GetCardPrinterName(),
                                                 doc.Dictionaries().printerTypes.GetName(options.GetCardPrinterIndex())));
    m_ui->policyList->setHeaderLabels(
        {GetResString(IDS_IDBATCH_COL_ID), GetResString(IDS_IDBATCH_COL_NAME), GetResString(IDS_IDBATCH_COL_COUNT)});
    m_ui->policyList->setSortingEnabled(false);

    // Must be set before SetDefaultRegisterNames below, which builds the file names from it.
    m_started = QDateTime::currentDateTime();
    m_ui->statusBar->addWidget(new QLabel(GetResString(IDS_IDBATCH_STATUS), m_ui->statusBar), 1);
    for (QComboBox* order : m_sortOrders) {
        // The item data, not the position, goes into the sort text: 0 is descending, 1 ascending.
        // ReadCriteria reads it through currentData().
        order->addItem(GetResString(IDS_ORDER_DESCENDING), 0);
        order->addItem(GetResString(IDS_ORDER_ASCENDING), 1);
        // A combo box selects its first item by itself when it is filled, so the selection is
        // taken back; an order at index -1 means the user has not chosen yet.
        order->setCurrentIndex(-1);
    }
    for (QToolButton* b : {m_ui->operationsButton, m_ui->errorsButton, m_ui->correctButton, m_ui->wrongButton,
                           m_ui->reportButton})
        b->setIcon(gui::TarnelIcon(809));
    for (QLineEdit* e : m_registerEdits)
        CompletePathsFromFileSystem(e);
    SetDefaultRegisterNames(options.GetBatchReports());

    m_ui->shiftValueEdit->setValidator(new QIntValidator(0, kMaxShift, m_ui->shiftValueEdit));
    m_ui->shiftValueEdit->clear();
    for (uint32_t id : kPeriodUnitTextIds)
        m_ui->shiftUnitCombo->addItem(GetResString(id));
    m_ui->shiftUnitCombo->setCurrentIndex(m_data.m_iCbxOffsetValidType);
    m_ui->shiftSecondsLabel->setText(m_data.m_strStOffsetValidExample);

    const BrixHandles h = doc.GetHandles();
    CDynBuff models, profiles;
    int count = 0;
    // The order of these tests matters. The list is filled inside the condition, through the comma
    // operator, only after the call has succeeded with text and a positive count; the last test
    // then catches a list that still came out empty.
    if (brix_TokenModelByVsID(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(),
                              reinterpret_cast<char16_t**>(models.GetDataRef()), &count) != 0 ||
        !models.GetString() || count <= 0 ||
        (FillComboList(m_ui->modelCombo, ListTextView(models), count, false, -1), m_ui->modelCombo->count() == 0)) {
        AfxMessageBox(IDS_TOKEN_NO_MODELS, MB_OK | MB_ICONERROR);
        ThrowGUIException();
    }
    m_ui->modelCombo->setCurrentIndex(-1);
    if (brix_AccountClientProfileList(h.connection, h.userContext, h.sessionContext, doc.GetOperID(), 2,
                                      reinterpret_cast<char16_t**>(profiles.GetDataRef()), &count) != 0) {
        AfxMessageBox(IDS_IDBATCH_NO_PROFILES, MB_OK | MB_ICONERROR);
        ThrowGUIException();
    }
    // An empty profile list is not an error here. The combo box stays empty, m_iCbxClientProfile
    // stays -1, and FromControls refuses the start for lack of a profile.
    if (profiles.GetString())
        FillComboList(m_ui->profileCombo, ListTextView(profiles), count, false, -1);
    m_ui->profileCombo->setCurrentIndex(-1);
    ResetLowerPart();
}

void CDlgReqIDBatchConfig::AfterFill()
{
    GetToolTip().AddToolsById();
}

// Swallows Enter in the register fields, so that confirming a file name does not press a default
// button of the dialog.
bool CDlgReqIDBatchConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return CRovDialog::eventFilter(watched, event);
}

void CDlgReqIDBatchConfig::UpdateLinks()
{
    const bool limit = m_ui->limitRadio->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_ui->limitSpin), static_cast<QWidget*>(m_ui->limitLabel)})
        w->setEnabled(limit);
}

void CDlgReqIDBatchConfig::EnableFiles(bool on)
{
    for (QLineEdit* e : m_registerEdits)
        e->setEnabled(on);
    for (QToolButton* b : {m_ui->operationsButton, m_ui->errorsButton, m_ui->correctButton, m_ui->wrongButton,
                           m_ui->reportButton})
        b->setEnabled(on);
}

// Proposes one name per register from the folder, the time stored in m_started and a suffix. For
// the folder /data, the first name is /data/, then the 14-digit stamp, then _reg.txt. An empty
// folder falls back to /tmp. All five names share one stamp, so the files of a run sort together.
void CDlgReqIDBatchConfig::SetDefaultRegisterNames(const QString& folder)
{
    const QString base = folder.isEmpty() ? QStringLiteral("/tmp") : folder;
    const QString stamp = m_started.toString(QStringLiteral("yyyyMMddHHmmss"));
    for (int i = 0; i < kRegisterCount; ++i) {
        QLineEdit* e = m_registerEdits[size_t(i)];
        // Only text that is both present and modified is kept; an emptied field gets its default
        // back.
        if (!e->text().isEmpty() && e->isModified())
            continue;
        e->setText(base + u'/' + stamp + QLatin1String(kRegisterSuffixes[i]));
        e->setModified(false);
    }
}

// Locks and deselects the filters and sorts. The value lists are emptied because their entries
// depend on the selected policies, while the field lists keep their items, which
// FillCriteriaFields loads for the profile.
void CDlgReqIDBatchConfig::ResetCriteria()
{
    // The old value is kept and put back at the end, so a caller that already holds m_busy does
    // not lose it when this returns.
    const bool busy = std::exchange(m_busy, true);
    for (QComboBox* v : m_filterValues)
        v->clear();
    for (auto* lists : {&m_filterFields, &m_filterValues, &m_sortFields, &m_sortOrders})
        for (QComboBox* c : *lists) {
            c->setEnabled(false);
            c->setCurrentIndex(-1);
        }
    m_ui->allRadio->setChecked(true);
    UpdateLinks();
    m_busy = busy;
}

// State while no usable model and profile are chosen. Policy rows from before stay visible but
// disabled until OnModelOrProfileChange gets as far as clearing them.
void CDlgReqIDBatchConfig::ResetLowerPart()
{
    ResetCriteria();
    m_ui->policyList->setEnabled(false);
    EnableFiles(false);
}

// Loads the field names for the chosen profile into the filter and sort lists. If the call fails
// or returns no text, names stays empty and each list offers only the "no field" entry.
void CDlgReqIDBatchConfig::FillCriteriaFields()
{
    const bool busy = std::exchange(m_busy, true);
    QStringList names;
    CRovDoc& doc = *GetDoc();
    const BrixHandles h = doc.GetHandles();
    CDynBuff header;
    if (brix_TokenRequestListHeader(h.connection, h.userContext, h.sessionContext, m_data.m_iCbxClientProfile,
                                    reinterpret_cast<char16_t**>(header.GetDataRef())) == 0 &&
        header.GetString())
        names = ListTextView(header).toString().split(u'\x1f');
    for (auto* lists : {&m_filterFields, &m_sortFields})
        for (QComboBox* c : *lists) {
            c->clear();
            // This entry takes index 0 and shifts the real fields by one; FieldNumber takes the
            // shift back.
            c->addItem(GetResString(IDS_IDBATCH_NO_FIELD));
            c->addItems(names);
            c->setCurrentIndex(-1);
        }
    m_busy = busy;
}

// Collects the ids of the selected rows from column 0, in list order, and adds up their request
// counts from column 2. Rows 7 with 3 requests and 9 with 5 give the ids 7 and 9 and the sum 8.
// The figures are read back from the shown text, so the columns must stay plain numbers.
std::vector<int32_t> CDlgReqIDBatchConfig::SelectedPolicies(int* requests) const
{
    std::vector<int32_t> ids;
    int sum = 0;
    for (int i = 0; i < m_ui->policyList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_ui->policyList->topLevelItem(i);
        if (!row->isSelected())
            continue;
        ids.push_back(row->text(0).toInt());
        sum += row->text(2).toInt();
    }
    if (requests)
        *requests = sum;
    return ids;
}

// Turns the list position into the zero-based field number: index 3 is field 2. Without a field
// the result is negative, so callers test ShowsField first.
int CDlgReqIDBatchConfig::FieldNumber(const QComboBox* fieldList)
{
    return fieldList->currentIndex() - 1;
}

// Any change of the selection throws away the filters, since their values and counts were fetched
// for the previous set of policies. With at least one row selected, only the first filter field is
// opened; the sorts wait for OnFilterField.
void CDlgReqIDBatchConfig::OnPolicyRowsChanged()
{
    if (m_busy)
        return;
    ResetCriteria();
    if (m_ui->policyList->selectedItems().isEmpty())
        return;
    m_filterFields[0]->setEnabled(true);
    m_ui->allRadio->setChecked(true);
    UpdateLinks();
    EnableFiles(true);
}

// Reacts to a new field in filter n: clears what depended on the old one, then asks the server
// side for the values that occur in this field among the requests still matching the filters
// before n.
void CDlgReqIDBatchConfig::OnFilterField(int n)
{
    if (m_busy)
        return;
    m_busy = true;
    // The selection is encoded here because the value query below sends it; m_expected gets the
    // unfiltered sum at the same time.
    const std::vector<int32_t> ids = SelectedPolicies(&m_data.m_expected);
    m_data.m_tokenPolicyIds = ids;
    m_data.m_tokenPolicyWire = TokenPolicyIdsWire(ids);
    // Stays true only if each filter before n has a field. For n = 0 the loop does not run, so the
    // first filter always passes.
    bool earlier = true;
    for (int i = 0; i < n; ++i)
        earlier = earlier && ShowsField(m_filterFields[size_t(i)]);
    if (earlier) {
        Clear(m_filterValues[size_t(n)], true);
        // Later filters offered values narrowed down by this one, so they are emptied and locked.
        // OnFilterValue opens the next one again once a value is picked.
        for (int i = n + 1; i < kFilters; ++i) {
            Clear(m_filterFields[size_t(i)]);
            Clear(m_filterValues[size_t(i)], true);
            m_filterFields[size_t(i)]->setEnabled(false);
            m_filterValues[size_t(i)]->setEnabled(false);
        }
        // The first filter also resets sorting and opens the first sort field. This happens for
        // the "no field" entry as well, so picking that entry is the way to sort without
        // filtering.
        if (n == 0) {
            for (int m = 0; m < kSorts; ++m) {
                Clear(m_sortFields[size_t(m)]);
                Clear(m_sortOrders[size_t(m)]);
                m_sortFields[size_t(m)]->setEnabled(m == 0);
                m_sortOrders[size_t(m)]->setEnabled(false);
            }
        }
        if (!ShowsField(m_filterFields[size_t(n)])) {
            // Going from index 0 back to -1 lets the user pick "no field" again later and still
            // get a change signal.
            Clear(m_filterFields[size_t(n)]);
            m_filterValues[size_t(n)]->setEnabled(false);
        } else {
            QComboBox* values = m_filterValues[size_t(n)];
            values->setEnabled(true);
            // Criteria of the earlier filters only. For n = 2 it holds the fields and raw values
            // of filters 0 and 1, taken from kValueRole because the display text may differ.
            std::vector<RequestFilter> before;
            for (int i = 0; i < n; ++i)
                before.push_back({FieldNumber(m_filterFields[size_t(i)]),
                                  m_filterValues[size_t(i)]->currentData(kValueRole).toString()});
            const std::optional<QString> criteria = FilterText(before);
            CRovDoc& doc = *GetDoc();
            const BrixHandles h = doc.GetHandles();
            CDynBuff text;
            int count = 0;
            // If FilterText gives no result, the query is skipped and the value list stays empty
            // but enabled.
            if (criteria &&
                brix_GetTokenRequestValues(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(),
                                           m_data.m_iCbxClientProfile, m_data.m_tokenPolicyWire.constData(),
                                           int(m_data.m_tokenPolicyWire.size()),
                                           reinterpret_cast<const char16_t*>(criteria->utf16()),
                                           FieldNumber(m_filterFields[size_t(n)]),
                                           reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0 &&
                text.GetString())
                for (const RequestFieldValue& v : ParseRequestFieldValues(ListTextView(text).toString())) {
                    // The count becomes the item's default data, which ReadCriteria later uses as
                    // the expected number of requests.
                    values->addItem(v.display, v.count);
                    values->setItemData(values->count() - 1, v.value, kValueRole);
                }
            // Undoes the automatic selection of the first value. m_busy is still set, so
            // OnFilterValue does not open the next filter before the user has chosen.
            values->setCurrentIndex(-1);
        }
    }
    m_busy = false;
}

// A chosen value unlocks the field list of the next filter. The last filter has no successor,
// which the n + 1 test covers along with the array bound.
void CDlgReqIDBatchConfig::OnFilterValue(int n)
{
    if (m_busy || n + 1 >= kFilters)
        return;
    m_busy = true;
    if (m_filterValues[size_t(n)]->currentIndex() >= 0)
        m_filterFields[size_t(n + 1)]->setEnabled(true);
    else
        Clear(m_filterFields[size_t(n + 1)]);
    m_busy = false;
}

// Choosing a field opens its order list. Choosing "no field" clears this sort and all after it,
// because a later key makes no sense without the earlier one: dropping sort 1 of four also clears
// and locks sorts 2, 3 and 4.
void CDlgReqIDBatchConfig::OnSortField(int m)
{
    if (m_busy)
        return;
    m_busy = true;
    if (!ShowsField(m_sortFields[size_t(m)])) {
        for (int i = m; i < kSorts; ++i) {
            Clear(m_sortFields[size_t(i)]);
            Clear(m_sortOrders[size_t(i)]);
            if (i > m) {
                m_sortFields[size_t(i)]->setEnabled(false);
                m_sortOrders[size_t(i)]->setEnabled(false);
            }
        }
        m_sortOrders[size_t(m)]->setEnabled(false);
    } else {
        m_sortOrders[size_t(m)]->setEnabled(true);
    }
    m_busy = false;
}

// An order completes sort m, so the next field list opens.
void CDlgReqIDBatchConfig::OnSortOrder(int m)
{
    if (m_busy || m + 1 >= kSorts)
        return;
    if (m_sortOrders[size_t(m)]->currentIndex() >= 0)
        m_sortFields[size_t(m + 1)]->setEnabled(true);
}

// Keeps the example text beside the shift up to date. Only the text is requested from PeriodToSpan
// here; OnStart asks for the seconds. Changes made before the dialog is initialized or under
// m_busy are not user edits and must not mark the dialog as modified.
void CDlgReqIDBatchConfig::OnShiftChanged()
{
    if (!IsInitialized() || m_busy)
        return;
    m_data.m_strEdOffsetValue = m_ui->shiftValueEdit->text();
    m_data.m_iCbxOffsetValidType = m_ui->shiftUnitCombo->currentIndex();
    PeriodToSpan(m_data.m_strEdOffsetValue, m_data.m_iCbxOffsetValidType, &m_data.m_strStOffsetValidExample, nullptr);
    m_ui->shiftSecondsLabel->setText(m_data.m_strStOffsetValidExample);
    SetModified();
}

// Moves from one model's settings to another's, then loads the policies. When FromControls runs,
// the combo box already shows the new model while the other controls still hold the old one's
// settings, so the old id is put back just for saving. Going from model 5 to 8, the current
// settings are saved under 5, then those of 8 are loaded. If only the profile changes, both ids
// are equal and the settings are saved and read back.
void CDlgReqIDBatchConfig::OnModelOrProfileChange()
{
    if (m_busy)
        return;
    const QString oldName = m_data.m_strCbxAModeTokenModel;
    const int oldId = m_data.m_iCbxAModeTokenModel;
    // The form may be incomplete at this point, so FromControls runs silently and its result is
    // ignored; the settings are copied before its checks.
    SetShowValidationMessages(false);
    FromControls();
    const QString newName = m_data.m_strCbxAModeTokenModel;
    const int newId = m_data.m_iCbxAModeTokenModel;
    ResetLowerPart();
    // On the first choice there is no previous model, so there is nothing to save.
    if (oldId != -1) {
        m_data.m_strCbxAModeTokenModel = oldName;
        m_data.m_iCbxAModeTokenModel = oldId;
        SaveModelSettings();
    }
    m_data.m_strCbxAModeTokenModel = newName;
    m_data.m_iCbxAModeTokenModel = newId;
    if (newId == -1)
        return;
    LoadModelSettings();
    ToControls();

    CRovDoc& doc = *GetDoc();
    m_data.m_tokenModel = ObjectCaches(doc).tokenModel.Get(doc, newId);
    if (!m_data.m_tokenModel) {
        AfxMessageBox(IDS_TOKEN_MODEL_LOAD_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    // The model's settings are already on screen, but policies need both a model and a profile, so
    // the lower part stays locked until a profile is chosen.
    if (m_data.m_iCbxClientProfile == -1)
        return;
    m_profile = ObjectCaches(doc).clientProfile.Get(doc, m_data.m_iCbxClientProfile);
    if (!m_profile)
        return;
    // Clearing a list with selected rows emits itemSelectionChanged; m_busy keeps
    // OnPolicyRowsChanged from reacting.
    m_busy = true;
    m_ui->policyList->setEnabled(true);
    m_ui->policyList->clear();
    m_busy = false;
    m_ui->clearCheck->setEnabled(!IsGraphicOnly(*m_data.m_tokenModel));
    const BrixHandles h = doc.GetHandles();
    CDynBuff policies;
    int count = 0;
    if (brix_GetTokenPoliciesByModelID(h.connection, h.userContext, h.sessionContext, newId,
                                       SessionOptions().GetCardPrinterIndex(), m_data.m_iCbxClientProfile,
                                       reinterpret_cast<char16_t**>(policies.GetDataRef()), &count) == 0 &&
        policies.GetString()) {
        const bool busy = std::exchange(m_busy, true);
        // Records are separated by 0x1e and their fields by 0x1f; empty records are dropped.
        // Fields become columns in the order received, and SelectedPolicies relies on the id in
        // column 0 and the count in column 2. Each item belongs to the tree it is created in.
        for (const QString& record : ListTextView(policies).toString().split(u'\x1e', Qt::SkipEmptyParts))
            new QTreeWidgetItem(m_ui->policyList, record.split(u'\x1f'));
        for (int c = 0; c < m_ui->policyList->columnCount(); ++c)
            m_ui->policyList->resizeColumnToContents(c);
        m_busy = busy;
    }
    FillCriteriaFields();
}

// Reads the settings stored under the model's id. If there are none, m_data is left as it is, so
// the values on screen carry over to the new model.
void CDlgReqIDBatchConfig::LoadModelSettings()
{
    CRegistry reg;
    reg.SetBasePath(QString::fromUtf16(kKey));
    const QString k = QString::number(m_data.m_iCbxAModeTokenModel);
    // As an int this is -2, which keeps "not stored" apart from -1, the mark for "no model" in
    // this class.
    constexpr uint32_t kMissing = 0xFFFFFFFE;
    const uint32_t stored = reg.ReadDword(k, u"m_iCbxAModeTokenModel", kMissing);
    if (stored == kMissing)
        return;
    DATA& d = m_data;
    d.m_strCbxAModeTokenModel = reg.ReadString(k, u"m_strCbxAModeTokenModel", d.m_strCbxAModeTokenModel, 4096);
    d.m_iCbxAModeTokenModel = int(stored);
    d.m_bBtnClearToken = int(reg.ReadDword(k, u"m_bBtnClearToken", 0));
    d.m_strEdOffsetValue = reg.ReadString(k, u"m_strEdOffsetValue", QString(), 4096);
    // The default becomes -1 after the cast, which is "no unit selected" for the combo box. A
    // saved -1 makes the same round trip through uint32_t.
    d.m_iCbxOffsetValidType = int(reg.ReadDword(k, u"m_iCbxOffsetValidType", uint32_t(-1)));
    d.m_strCbxOffsetValidType = reg.ReadString(k, u"m_strCbxOffsetValidType", QString(), 4096);
    d.m_strStOffsetValidExample = reg.ReadString(k, u"m_strStOffsetValidExample", QString(), 4096);
    d.m_bBtnDateStartOnOff = int(reg.ReadDword(k, u"m_bBtnDateStartOnOff", 0));
    // Seconds since 1970 as decimal text, so that no date is cut at 2038.
    d.m_tmStart = reg.ReadString(k, u"m_tmStart", QStringLiteral("0")).toLongLong();
    // Zero, a negative number or text that is not a number all lead to the current time;
    // toLongLong gives 0 for the last.
    d.m_startDate = d.m_startTime =
        d.m_tmStart > 0 ? QDateTime::fromSecsSinceEpoch(d.m_tmStart).toLocalTime() : QDateTime::currentDateTime();
}

// Writes the settings under the model id as key, so m_iCbxAModeTokenModel must name the model the
// values belong to. Filters, sorts and register paths are not stored. Each value written here has
// its counterpart in LoadModelSettings, with the same name and type.
void CDlgReqIDBatchConfig::SaveModelSettings()
{
    const DATA& d = m_data;
    if (d.m_iCbxAModeTokenModel == -1)
        return;
    CRegistry reg;
    reg.SetBasePath(QString::fromUtf16(kKey));
    const QString k = QString::number(d.m_iCbxAModeTokenModel);
    reg.WriteDword(k, u"m_bBtnClearToken", uint32_t(d.m_bBtnClearToken));
    reg.WriteString(k, u"m_strCbxAModeTokenModel", d.m_strCbxAModeTokenModel);
    reg.WriteDword(k, u"m_iCbxAModeTokenModel", uint32_t(d.m_iCbxAModeTokenModel));
    reg.WriteString(k, u"m_strEdOffsetValue", d.m_strEdOffsetValue);
    reg.WriteDword(k, u"m_iCbxOffsetValidType", uint32_t(d.m_iCbxOffsetValidType));
    reg.WriteString(k, u"m_strCbxOffsetValidType", d.m_strCbxOffsetValidType);
    reg.WriteString(k, u"m_strStOffsetValidExample", d.m_strStOffsetValidExample);
    reg.WriteDword(k, u"m_bBtnDateStartOnOff", uint32_t(d.m_bBtnDateStartOnOff));
    reg.WriteString(k, u"m_tmStart", QString::number(d.m_tmStart));
}

void CDlgReqIDBatchConfig::ToControls()
{
    const DATA& d = m_data;
    // d refers to m_data itself. Without m_busy, setText would run OnShiftChanged, which would
    // write the old unit from the combo box into m_data before the next line reads the loaded one.
    const bool busy = std::exchange(m_busy, true);
    m_ui->shiftValueEdit->setText(d.m_strEdOffsetValue);
    m_ui->shiftUnitCombo->setCurrentIndex(d.m_iCbxOffsetValidType);
    m_ui->shiftSecondsLabel->setText(d.m_strStOffsetValidExample);
    m_ui->startGroup->setChecked(d.m_bBtnDateStartOnOff == 1);
    m_ui->startDateEdit->setDate(d.m_startDate.date());
    m_ui->startTimeEdit->setTime(d.m_startTime.time());
    m_ui->clearCheck->setChecked(d.m_bBtnClearToken == 1);
    m_busy = busy;
}

// Copies the controls into m_data first and checks afterwards, so callers that ignore the result
// still get the values. The checks stop at the first failure: model, profile, registers, then the
// criteria. What follows ReadCriteria runs only when all of them pass.
bool CDlgReqIDBatchConfig::FromControls()
{
    DATA& d = m_data;
    const Choice model = ChoiceOf(m_ui->modelCombo);
    d.m_strCbxAModeTokenModel = model.text;
    d.m_iCbxAModeTokenModel = ChosenData(m_ui->modelCombo);
    d.m_strCbxClientProfile = m_ui->profileCombo->currentIndex() < 0 ? QString() : m_ui->profileCombo->currentText();
    d.m_iCbxClientProfile = ChosenData(m_ui->profileCombo);
    for (int n = 0; n < kFilters; ++n) {
        d.m_filterField[size_t(n)] = ChoiceOf(m_filterFields[size_t(n)]);
        d.m_filterValue[size_t(n)] = ChoiceOf(m_filterValues[size_t(n)]);
    }
    for (int m = 0; m < 2; ++m) {
        d.m_sortField[size_t(m)] = ChoiceOf(m_sortFields[size_t(m)]);
        d.m_sortOrder[size_t(m)] = ChoiceOf(m_sortOrders[size_t(m)]);
    }
    d.m_iQuantityMode = m_ui->limitRadio->isChecked() ? 1 : 0;
    d.m_iMaxRequests = m_ui->limitSpin->value();
    for (int i = 0; i < kRegisterCount; ++i)
        d.m_registers[size_t(i)] = m_registerEdits[size_t(i)]->text();
    d.m_strEdOffsetValue = m_ui->shiftValueEdit->text();
    d.m_iCbxOffsetValidType = m_ui->shiftUnitCombo->currentIndex();
    d.m_strCbxOffsetValidType = m_ui->shiftUnitCombo->currentText();
    d.m_strStOffsetValidExample = m_ui->shiftSecondsLabel->text();
    d.m_bBtnDateStartOnOff = m_ui->startGroup->isChecked() ? 1 : 0;
    d.m_startDate = QDateTime(m_ui->startDateEdit->date(), m_ui->startTimeEdit->time());
    d.m_startTime = d.m_startDate;
    // An invalid date is stored as 0, which LoadModelSettings turns into the current time.
    d.m_tmStart = d.m_startDate.isValid() ? d.m_startDate.toSecsSinceEpoch() : 0;
    d.m_bBtnClearToken = m_ui->clearCheck->isChecked() ? 1 : 0;

    const bool show = GetShowValidationMessages();
    // Gives false in both modes; with validation messages off it does so without a box or a change
    // of focus.
    const auto refuse = [&](uint32_t message, QWidget* field) {
        if (show) {
            AfxMessageBox(message, MB_OK | MB_ICONERROR);
            field->setFocus();
        }
        return false;
    };
    if (d.m_iCbxAModeTokenModel == -1)
        return refuse(IDS_REPORT_NO_TOKEN_MODEL, m_ui->modelCombo);
    if (d.m_iCbxClientProfile == -1)
        return refuse(IDS_IDBATCH_NO_PROFILE, m_ui->profileCombo);
    for (int i = 0; i < kRegisterCount; ++i)
        if (d.m_registers[size_t(i)].isEmpty())
            return refuse(kRegisterMissing[i], m_registerEdits[size_t(i)]);
    if (!ReadCriteria())
        return false;
    // With the start group off, the start is the moment of this call, not the time shown in the
    // disabled fields, and m_tmStart is worked out again to match.
    if (!m_ui->startGroup->isChecked())
        d.m_startDate = d.m_startTime = QDateTime::currentDateTime();
    d.m_tmStart = d.m_startDate.isValid() ? d.m_startDate.toSecsSinceEpoch() : 0;
    // FillDialog hides clearCheck without the advanced option, but a stored setting may still have
    // ticked it, so the flag is forced to 0.
    if (!SessionOptions().GetShowAdvancedPersOpt())
        d.m_bBtnClearToken = 0;
    return true;
}

// Turns policies, filters and sorts into the form the batch uses and sets the expected number of
// requests. At least one policy must be selected, even in silent mode.
bool CDlgReqIDBatchConfig::ReadCriteria()
{
    DATA& d = m_data;
    const bool show = GetShowValidationMessages();
    const auto refuse = [&](uint32_t message, uint32_t icon, QWidget* field) {
        if (show) {
            AfxMessageBox(message, MB_OK | icon);
            field->setFocus();
        }
        return false;
    };
    // A field without a value or order is refused only when messages are on. In silent mode such a
    // half-filled pair is left out of the texts below.
    if (show) {
        const struct {
            QComboBox* field;
            QComboBox* choice;
            uint32_t message;
        } pairs[] = {{m_filterFields[0], m_filterValues[0], IDS_IDBATCH_NO_FILTER1_VALUE},
                     {m_filterFields[1], m_filterValues[1], IDS_IDBATCH_NO_FILTER2_VALUE},
                     {m_sortFields[0], m_sortOrders[0], IDS_IDBATCH_NO_SORT1_ORDER},
                     {m_sortFields[1], m_sortOrders[1], IDS_IDBATCH_NO_SORT2_ORDER}};
        for (const auto& p : pairs)
            if (ShowsField(p.field) && p.choice->currentIndex() < 0)
                return refuse(p.message, MB_ICONERROR, p.choice);
    }
    for (int n = 0; n < kFilters; ++n) {
        if (!ShowsField(m_filterFields[size_t(n)]))
            continue;
        // ChosenData gives -1 when no value is picked; max turns that into a count of 0.
        d.m_filterCounts[size_t(n)] = std::max(0, ChosenData(m_filterValues[size_t(n)]));
        // The last filter in use decides, because its counts were fetched with the earlier filters
        // applied. Counts of 12 for the first and 4 for the second give 4, not 16.
        d.m_expected = d.m_filterCounts[size_t(n)];
    }
    int requests = 0;
    const std::vector<int32_t> ids = SelectedPolicies(&requests);
    if (ids.empty()) {
        if (show)
            refuse(IDS_IDBATCH_NO_TOKEN_POLICY, 0, m_ui->policyList);
        return false;
    }
    d.m_tokenPolicyIds = ids;
    d.m_tokenPolicyWire = TokenPolicyIdsWire(ids);
    // Without a filter here, the expected number is the sum over the selected policies.
    if (!ShowsField(m_filterFields[0]) && !ShowsField(m_filterFields[1]))
        d.m_expected = requests;

    std::vector<RequestFilter> filters;
    for (int n = 0; n < 2; ++n)
        if (ShowsField(m_filterFields[size_t(n)]) && m_filterValues[size_t(n)]->currentIndex() >= 0)
            filters.push_back({FieldNumber(m_filterFields[size_t(n)]),
                               m_filterValues[size_t(n)]->currentData(kValueRole).toString()});
    d.m_filterText = FilterText(filters).value_or(QString());
    std::vector<RequestSort> sorts;
    for (int m = 0; m < 2; ++m)
        if (ShowsField(m_sortFields[size_t(m)]) && m_sortOrders[size_t(m)]->currentIndex() >= 0)
            sorts.push_back({FieldNumber(m_sortFields[size_t(m)]), m_sortOrders[size_t(m)]->currentData().toInt()});
    d.m_sortText = SortText(sorts);
    return true;
}

// Messages are turned on so that the user learns what is missing; the dialog stays open until
// FromControls accepts the input.
void CDlgReqIDBatchConfig::OnStart()
{
    SetShowValidationMessages(true);
    if (!FromControls())
        return;
    // Has to follow FromControls, which puts the shift value and unit into m_data. This time the
    // seconds are wanted and not the example text.
    m_data.m_shift = PeriodToSpan(m_data.m_strEdOffsetValue, m_data.m_iCbxOffsetValidType, nullptr, &m_data.m_shiftSeconds);
    SaveModelSettings();
    done(kStart);
}

void CDlgReqIDBatchConfig::reject()
{
    // Before initialization the controls do not hold the user's settings, and saving them could
    // overwrite stored ones. Afterwards cancelling still saves the settings, as long as a model is
    // chosen.
    if (IsInitialized()) {
        SetShowValidationMessages(false);
        FromControls();
        SaveModelSettings();
    }
    done(IDCANCEL);
}

// kStart has to differ from QDialog::Rejected, or a start would come out as IDCANCEL.
void CDlgReqIDBatchConfig::done(int result)
{
    CRovDialog::done(result == QDialog::Rejected ? IDCANCEL : result);
}

} // namespace requests
