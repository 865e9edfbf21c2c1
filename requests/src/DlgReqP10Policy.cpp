/*
 * Shows the content of one certificate request for a chosen policy, lets the user edit values and
 * validity dates, and hands over the checked result in m_data. FillDialog creates m_request and
 * LoadContent fills it in steps, with the OK button disabled until they succeed. List rows and
 * items are tied together by ReqItem::row, so an edit goes to the item first and RefreshRow then
 * redraws the row. OnAccept reads the dates, checks the items, converts the validity and only then
 * fills m_data. The mode picks the list or the CV fields, and content taken from a request file
 * cannot be edited.
 */
#include "requests/DlgReqP10Policy.h"

#include "LoadingProgress.h"
#include "ValidityRuleKey.h"
#include "requests/BatchValidity.h"
#include "requests/DlgReqTokenTime.h"

#include "ui_DlgReqP10Policy.h"

#include "requests/ReqP10Content.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/StrReplacer.h"
#include "core/TextHelpers.h"
#include "editors/DlgCountryCode.h"
#include "editors/DlgInputData.h"
#include "editors/DlgInputPemID.h"
#include "editors/DlgInputRdn.h"
#include "editors/DlgInputRole.h"
#include "editors/DlgInputSex.h"
#include "editors/DlgInputString.h"
#include "gui/Seams.h"
#include "gui/SortedListCtrl.h"
#include "gui/StatusBar.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary_ui/ReqItemRows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimeEdit>

namespace requests {

using namespace vocabulary;

namespace {

constexpr char16_t kP10ListKey[] = u"Software\\Halvor\\Tarnel\\GUI\\CDlgReqP10Policy\\List\\";
const QString kCountryName = QStringLiteral("countryName");
// ASN.1 universal tag numbers, the same scale that CharsetToAsn1Tag supplies to
// CDlgInputString::Ask.
constexpr int kIa5String = 22;
constexpr int kUtf8String = 12;

class PolicyName : public remote::CUlvRecord<brixfn::GetCertPolicyByID> {
public:
    explicit PolicyName(IBrixDocument& doc) : CUlvRecord(BrixSource(doc)) {}
    QString Name() const { return ListTextView(Out<"name">()).toString(); }
};

// Reads the registry afresh on each call and keeps nothing, so OnRule and OnApplyRule see a rule
// saved a moment before.
ValidityRule StoredRule(int32_t policyId)
{
    CRegistry reg;
    reg.SetBasePath(QString::fromUtf16(kRuleKey));
    return LoadValidityRule(reg, policyId);
}

bool IsCountryAttribute(const QString& name)
{
    return name == QLatin1String("countryOfCitizenship") || name == QLatin1String("countryOfResidence");
}

// subjectAltName kinds with an editor of their own.
bool HasOwnEditor(const CExtDlgGN_DATA& gn)
{
    // EditableInPlace turns these kinds down and ColorRow1 marks their type cell, so a kind added
    // here can no longer be typed into the list.
    return gn.kindName == QLatin1String("directoryName") || gn.kindName == QLatin1String("ediPartyName") ||
           (gn.kindName == QLatin1String("otherName") && (gn.otherNameForm == 2 || gn.otherNameForm == 3));
}

bool SdaHasOwnEditor(const CDlgSdA_DATA& sda)
{
    static const QStringList kNames = {QStringLiteral("dateOfBirth"), QStringLiteral("gender"), QStringLiteral("role"),
                                       QStringLiteral("clearance")};
    return kNames.contains(sda.attributeName);
}

QString FlagsText(int32_t required, int32_t editable, bool lockedByTemplate)
{
    // A required, editable item that the template locks shows just Wymagane (required); without
    // the lock it shows Wymagane, Edytowalne (required, editable).
    QStringList flags;
    if (required)
        flags << CDlgReqP10Policy::tr("Wymagane");
    if (editable && !lockedByTemplate)
        flags << CDlgReqP10Policy::tr("Edytowalne");
    return flags.join(QStringLiteral(", "));
}

void SetDateTime(QDateEdit* date, QTimeEdit* time, const QDateTime& d, const QDateTime& t)
{
    date->setDate(d.date());
    time->setTime(t.time());
}

// The date and time of one moment are held in two QDateTime values with a widget each. The half
// that the widget does not show is taken from the previous value: a stored 5th of the month at
// 14:30 with the 7th in the widget becomes the 7th at 14:30. TimeOf does the reverse.
QDateTime DateOf(const QDateEdit* date, const QDateTime& previous)
{
    return QDateTime(date->date(), previous.time(), Qt::LocalTime);
}

QDateTime TimeOf(const QTimeEdit* time, const QDateTime& previous)
{
    return QDateTime(previous.date(), time->time(), Qt::LocalTime);
}

} // namespace

// Any mode other than kModeX509 becomes kModeCv, in the dialog's name as well as in m_mode, so
// later code has to tell just two values apart.
CDlgReqP10Policy::CDlgReqP10Policy(int mode, bool fromRequest, CUlvClient* client, int32_t policyId,
                                   const QString& inputPath, const QString& clientDescription, CRovDoc* doc,
                                   QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqP10Policy_F%1").arg(mode == kModeX509 ? kModeX509 : kModeCv)),
      m_ui(std::make_unique<Ui::DlgReqP10Policy>()), m_mode(mode == kModeX509 ? kModeX509 : kModeCv),
      m_fromRequest(fromRequest), m_client(client), m_policyId(policyId), m_inputPath(inputPath),
      m_description(clientDescription)
{
    m_ui->setupUi(this);
    m_list = m_ui->contentList;
    setObjectName(QStringLiteral("CDlgReqP10Policy"));
    SetIconId(735);
    setSizeGripEnabled(true);
    m_status = new NewGui_StatusBar(this);
    m_status->setObjectName(QStringLiteral("statusBar"));
    m_status->setProperty("ctrlId", 59393);
    m_ui->mainLayout->addWidget(m_status, 5, 0);
    m_status->SetIndicators({0, 0});
    m_loadingBar = AddLoadingBar(m_status);
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateTime* v : {&m_data.keyFromDate, &m_data.keyFromTime, &m_data.keyToDate, &m_data.keyToTime,
                         &m_data.certFromDate, &m_data.certFromTime, &m_data.certToDate, &m_data.certToTime})
        *v = now;
    if (m_mode == kModeX509) {
        m_ui->cvPanel->hide();
    } else {
        m_ui->contentList->hide();
        // The room the list leaves goes below the holder reference.
        m_ui->cvLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0, 1, 2);
        m_ui->mainLayout->setRowStretch(1, 1);
        resize(width(), sizeHint().height());
        setWindowTitle(tr("Tworzenie wniosku o wydanie certyfikatu CV"));
        m_ui->publishCheck->setText(tr("Subskrybent wyraża zgodę na publikację certyfikatu w repozytorium"));
    }
    connect(List(), &CSortedListCtrl::BeginLabelEdit, this, &CDlgReqP10Policy::OnBeginEdit);
    connect(List(), &CSortedListCtrl::EndLabelEdit, this, &CDlgReqP10Policy::OnEndEdit);
    connect(List(), &QAbstractItemView::doubleClicked, this, &CDlgReqP10Policy::OnDoubleClick);
    connect(m_ui->ruleButton, &QPushButton::clicked, this, &CDlgReqP10Policy::OnRule);
    connect(m_ui->applyRuleButton, &QPushButton::clicked, this, &CDlgReqP10Policy::OnApplyRule);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgReqP10Policy::OnAccept);
    connect(m_ui->backButton, &QPushButton::clicked, this, [this] { done(kBack); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgReqP10Policy::reject);
}

CDlgReqP10Policy::~CDlgReqP10Policy() = default;

CSortedListCtrl* CDlgReqP10Policy::List() const
{
    return m_ui->contentList;
}

void CDlgReqP10Policy::SetPane(int pane, const QString& text)
{
    m_status->SetPaneText(pane, text);
}

bool CDlgReqP10Policy::SetUpList()
{
    CSortedListCtrl* list = List();
    // Sorting stays off because ReqItem::row holds the row number that FillList gave out; after a
    // sort those numbers would point at the wrong items.
    list->EnableSort(false);
    list->EnableColumnDrag(false);
    list->EnableContextMenu(false);
    list->SetFullRowSelect(true);
    // The key route has a sixth column, so each route keeps its own column layout. With one shared
    // key a layout of five columns could be loaded where six are wanted.
    list->SetRegistryKey(QString::fromUtf16(kP10ListKey) + (m_fromRequest ? QStringLiteral("P10") : QStringLiteral("PKey")));
    list->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow1, this);
    list->SetEditCallback(&CRovDlgListInterface::FindEditRow, this);
    QStringList titles;
    for (uint32_t id : {IDS_COL_LOCATION, IDS_COL_LABEL, IDS_COL_TYPE, IDS_COLUMN_VALUE, IDS_COL_CHARSET})
        titles << GetResString(id);
    if (!m_fromRequest)
        titles << GetResString(IDS_COL_KIND);
    if (!list->LoadState(titles)) {
        list->DeleteAllColumns();
        for (int i = 0; i < titles.size(); ++i)
            if (list->InsertColumn(i, titles[i], Qt::AlignLeft, 120) < 0)
                return false;
    }
    list->Model()->DeleteAllItems();
    return true;
}

// A failed load does not by itself close the dialog: m_loaded is then false, OK is disabled, and
// what was read so far can be seen. Only a list that cannot be set up throws.
void CDlgReqP10Policy::FillDialog()
{
    LoadingStages stages(m_loadingBar, 3);
    SetPane(0, m_description);
    SetPane(1, QString());
    if (m_mode == kModeX509 && !SetUpList())
        ThrowGUIException();
    stages.Step();
    // Four steps, one for each stages.Step() call in LoadContent; a step added there has to be
    // counted here.
    stages.Restart(4);
    m_request = std::make_unique<IdReqInterface>();
    m_request->m_pDoc = GetDoc();
    m_request->m_iPolicyId = m_policyId;
    m_ui->publishCheck->setChecked(false);
    m_loaded = LoadContent(stages);
    if (m_mode == kModeCv) {
        // Three layouts follow from this. With m_bTr03110 set, the reference is shown as country,
        // mnemonic and sequence number; without it, a single value is shown for a key and none of
        // these fields for a request. The texts come from m_request, so LoadContent has to run
        // first.
        const bool composed = m_request->m_bTr03110;
        for (QWidget* w : std::initializer_list<QWidget*>{m_ui->valueLabel, m_ui->valueEdit})
            w->setVisible(composed ? false : !m_fromRequest);
        for (QWidget* w : std::initializer_list<QWidget*>{m_ui->countryLabel, m_ui->countryEdit, m_ui->mnemonicLabel,
                                                          m_ui->mnemonicEdit, m_ui->sequenceLabel, m_ui->sequenceEdit})
            w->setVisible(composed);
        m_ui->countryEdit->setText(m_request->m_strCvcCountryCode);
        m_ui->mnemonicEdit->setText(m_request->m_strCvcHolderMnemonic);
        m_ui->sequenceEdit->setText(m_request->m_strCvcSequenceNumber);
        m_ui->valueEdit->setText(m_request->m_strCvcHolderValue);
        for (QLineEdit* e : {m_ui->countryEdit, m_ui->mnemonicEdit, m_ui->sequenceEdit, m_ui->valueEdit})
            e->setReadOnly(m_fromRequest);
    }
    ShowDates();
    ShowRuleState();
    // Matching a request may have put its reason in pane 0, so the description is set once more.
    SetPane(0, m_description);
}

// Each early return leaves OK disabled and gives false, which OnAccept tests again through
// m_loaded. The steps build on one another through req: the policy periods are loaded into it
// before ComputeRequestValidity is called with it, and the list is filled once the policy content
// is there.
bool CDlgReqP10Policy::LoadContent(LoadingStages& stages)
{
    CRovDoc* doc = GetDoc();
    IdReqInterface& req = *m_request;
    // Incomplete content is never accepted: Accept waits for every stage.
    m_ui->okButton->setEnabled(false);
    if (!doc)
        return false;
    PolicyName policy(*doc);
    policy.Load(m_policyId);
    if (policy.GetResult() == 0)
        req.m_strPolicyName = policy.Name();
    if (!req.LoadPublishAndArchive())
        return false;
    stages.Step();
    req.LoadPolicyPeriods();
    ComputeRequestValidity(StoredRule(m_policyId), QDateTime::currentDateTime(), req);
    stages.Step();
    if (!m_client) {
        AfxMessageBox(GetResString(IDS_CLIENT_LOAD_FAILED_DOT), MB_OK | MB_ICONERROR);
        return false;
    }
    int32_t profileId = 0;
    const BrixHandles h = doc->GetHandles();
    if (brix_GetClientProfileID(h.connection, h.userContext, h.sessionContext, m_client->GetId(), &profileId) != 0)
        return false;
    stages.Step();
    if (!req.LoadPolicyXml()) {
        // Pane 1 is used because FillDialog writes the description over pane 0 afterwards.
        SetPane(1, req.GetLastError());
        return false;
    }
    stages.Step();
    if (!m_fromRequest) {
        CStrReplacer tags;
        m_client->SetTagsNoPin(tags);
        vocabulary_ui::CReqItemListRows rows(*List());
        int counter = 0;
        req.AddSubjectAltNames(tags, rows, counter);
    }
    bool fits = true;
    if (m_mode == kModeX509) {
        if (m_fromRequest) {
            QString reason;
            fits = MatchP10Request(m_inputPath, req, reason);
            SetPane(0, reason);
            if (!fits) {
                AfxMessageBox(GetResString(IDS_P10_NOT_MATCHING), MB_OK | MB_ICONERROR);
                // The reason stays in view once the description is back.
                SetPane(1, reason);
            }
        }
        // The list is filled even for a request that does not match, so the user can look at it
        // beside the reason; fits keeps OK disabled.
        FillList();
    } else if (m_fromRequest) {
        fits = ReadCvRequest(m_inputPath, req);
        if (!fits)
            AfxMessageBox(GetResString(IDS_CV_NOT_MATCHING), MB_OK | MB_ICONERROR);
    }
    m_ui->okButton->setEnabled(fits);
    return fits;
}

ReqItem* CDlgReqP10Policy::ItemOfRow(int row) const
{
    // Items without a row carry -1, so a negative row must be refused here or it would find the
    // first hidden item. The pointer returned goes into m_items and lasts only until that vector
    // is resized.
    if (!m_request || row < 0)
        return nullptr;
    for (ReqItem& item : m_request->m_items)
        if (item.row == row)
            return &item;
    return nullptr;
}

bool CDlgReqP10Policy::IsLocked(const ReqItem& item) const
{
    // The index comes from the item's address, so item must be a reference into m_items; a copy
    // would give a meaningless index. The template locks an item when its activity entry is 1 and
    // its modify entry is not: activity 1 with modify 0 locks, 1 with 1 does not. An index past
    // the end of m_activity does not lock, while one past the end of m_modify counts as not
    // modifiable. The item's own editable flag can lock it as well.
    const size_t i = size_t(&item - m_request->m_items.data());
    const bool templated = i < m_request->m_activity.size() && m_request->m_activity[i] == 1 &&
                           !(i < m_request->m_modify.size() && m_request->m_modify[i] == 1);
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
        return !rdn->editable || templated;
    if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
        return !gn->editable || templated;
    return false;
}

void CDlgReqP10Policy::FillList()
{
    CSortedListCtrl* list = List();
    list->Model()->DeleteAllItems();
    std::vector<QStringList> rows;
    std::vector<int> images;
    const bool key = !m_fromRequest;
    for (ReqItem& item : m_request->m_items) {
        // Items skipped below keep -1. Of three items with the middle one hidden, the rows become
        // 0, -1 and 1, so a row number is not an index into m_items.
        item.row = -1;
        QStringList cells;
        bool passes = m_request->ItemPasses(item);
        if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value)) {
            if (rdn->hidden)
                continue;
            cells << QStringLiteral("Basic DN") << rdn->label << rdn->attributeName << rdn->defaultValue << rdn->charset;
            // IsLocked is also true for an item whose own editable flag is off. Adding
            // rdn->editable leaves only the template's lock, which is the case that FlagsText asks
            // about.
            if (key)
                cells << FlagsText(rdn->required, rdn->editable, IsLocked(item) && rdn->editable);
            if (rdn->attributeName == QLatin1String("commonName")) {
                // Escaping is switched on just for this tag, and the former setting is put back so
                // that tags set elsewhere are not affected.
                const bool escape = m_request->m_tags.GetRtfEscape();
                m_request->m_tags.SetRtfEscape(true);
                m_request->m_tags.SetTag(QStringLiteral("$(subject/commonName)"), rdn->defaultValue);
                m_request->m_tags.SetRtfEscape(escape);
            }
        } else if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value)) {
            if (gn->hidden)
                continue;
            cells << QStringLiteral("subjectAltName") << gn->label << gn->GetTypeText() << gn->GetValueText()
                  << (gn->kindName == QLatin1String("ediPartyName") ? gn->partyNameCharset : QString());
            if (key)
                cells << FlagsText(gn->required, gn->editable, IsLocked(item) && gn->editable);
        } else if (!key) {
            // The kinds tested from here on have rows only on the key route; for a request they
            // are left out and keep row -1.
            continue;
        } else if (const auto* sda = std::get_if<CDlgSdA_DATA>(&item.value)) {
            cells << QStringLiteral("subjectDirAttr") << QString() << sda->attributeName << sda->GetValueText()
                  << sda->charset << FlagsText(1, 1, false);
        } else if (const auto* qc = std::get_if<QString>(&item.value)) {
            // A statement passes when it is not empty, whatever ItemPasses said. RefreshRow
            // applies the same rule, and the two must agree or the icon could change after an edit
            // that left the text alone.
            passes = !qc->isEmpty();
            cells << QStringLiteral("QcStatement") << QString() << QStringLiteral("subjectSignatureType") << *qc;
        } else if (const auto* ext = std::get_if<std::unique_ptr<CExtDlgBase_DATA>>(&item.value)) {
            if (!*ext || (*ext)->GetKind() != ExtDER)
                continue;
            cells << GetResString(IDS_REQ_EXTENSION) << (*ext)->GetTitle() << (*ext)->GetShortName()
                  << (*ext)->GetValueText();
        }
        item.row = int(rows.size());
        rows.push_back(cells);
        images.push_back(passes ? 0 : 1);
    }
    list->Model()->SetRows(std::move(rows));
    for (size_t r = 0; r < images.size(); ++r)
        list->SetRowImage(int(r), images[r]);
}

void CDlgReqP10Policy::ShowDates()
{
    const IdReqInterface& r = *m_request;
    SetDateTime(m_ui->keyFromDate, m_ui->keyFromTime, r.m_keyFromDate, r.m_keyFromTime);
    SetDateTime(m_ui->keyToDate, m_ui->keyToTime, r.m_keyToDate, r.m_keyToTime);
    SetDateTime(m_ui->certFromDate, m_ui->certFromTime, r.m_certFromDate, r.m_certFromTime);
    SetDateTime(m_ui->certToDate, m_ui->certToTime, r.m_certToDate, r.m_certToTime);
}

void CDlgReqP10Policy::ShowRuleState()
{
    // The dates group is unticked only when a rule is both saved and disabled; with no saved rule
    // it is ticked and the apply button is off.
    const ValidityRule rule = StoredRule(m_policyId);
    m_ui->applyRuleButton->setEnabled(rule.saved);
    m_ui->datesGroup->setChecked(!(rule.saved && rule.disabled));
}

void CDlgReqP10Policy::AfterFill()
{
    AddAnchor(22593, {0, 0}, {100, 100});
    GetToolTip().AddToolsById();
}

// Later settings win over earlier ones. A locked countryName row thus has dark red text on the
// Midlight colour, but its type cell is yellow; an unlocked row has its value in bright red. A row
// without an item keeps the palette colours.
bool CDlgReqP10Policy::ColorRow1(ListCellColors& cell)
{
    const ReqItem* item = ItemOfRow(cell.row);
    const QPalette& p = List()->palette();
    cell.text = p.color(QPalette::Text);
    cell.background = p.color(QPalette::Base);
    if (!item)
        return true;
    const bool locked = IsLocked(*item);
    if (locked) {
        cell.background = p.color(QPalette::Midlight);
        cell.text = QColor(128, 0, 0);
    }
    bool ownEditor = item->Kind() == ItemQcStatement;
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item->value))
        ownEditor = rdn->attributeName == kCountryName;
    else if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item->value))
        ownEditor = HasOwnEditor(*gn);
    else if (const auto* sda = std::get_if<CDlgSdA_DATA>(&item->value))
        ownEditor = SdaHasOwnEditor(*sda) || IsCountryAttribute(sda->attributeName);
    if (cell.column == kColType && ownEditor)
        cell.background = QColor(255, 255, 0);
    if (cell.column == kColValue && !locked)
        cell.text = QColor(255, 0, 0);
    return true;
}

// Decides about typing in the value cell only. Statements and extensions fall through to false,
// yet a statement can still be changed by a double click.
bool CDlgReqP10Policy::EditableInPlace(int row) const
{
    const ReqItem* item = ItemOfRow(row);
    if (!item || m_fromRequest || IsLocked(*item))
        return false;
    if (std::holds_alternative<CDlgRDN_DATA>(item->value))
        return true;
    if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item->value))
        return !HasOwnEditor(*gn);
    if (const auto* sda = std::get_if<CDlgSdA_DATA>(&item->value))
        return !SdaHasOwnEditor(*sda);
    return false;
}

// Tells the list where editing may go. An editable row is accepted as it is; otherwise direction
// gives the way to search: from locked row 2 with direction 1, rows 3, 4 and so on are tried, and
// row is changed to the first editable one. Direction 0 asks about this row alone. With no hit row
// is left unchanged.
bool CDlgReqP10Policy::FindEditRow(int& row, int& /*column*/, int direction)
{
    if (!ItemOfRow(row))
        return false;
    if (EditableInPlace(row))
        return true;
    if (direction == 0)
        return false;
    const int rows = List()->Model()->rowCount();
    for (int r = row + direction; r >= 0 && r < rows; r += direction)
        if (EditableInPlace(r)) {
            row = r;
            return true;
        }
    return false;
}

void CDlgReqP10Policy::OnBeginEdit(int row, int column)
{
    if (m_fromRequest)
        return;
    if (column == kColValue && EditableInPlace(row))
        List()->OnEditKey(row, kColValue, 0);
}

// Stores the text in the field that belongs to the item's kind, then redraws. A country attribute
// keeps its text in country rather than value. The cell is not given the text directly, because
// for some kinds it shows GetValueText, which is worked out from the item.
void CDlgReqP10Policy::SetRowValue(int row, const QString& text)
{
    ReqItem* item = ItemOfRow(row);
    if (!item)
        return;
    if (auto* rdn = std::get_if<CDlgRDN_DATA>(&item->value))
        rdn->defaultValue = text;
    else if (auto* gn = std::get_if<CExtDlgGN_DATA>(&item->value))
        gn->value = text;
    else if (auto* sda = std::get_if<CDlgSdA_DATA>(&item->value)) {
        if (IsCountryAttribute(sda->attributeName))
            sda->country = text;
        else
            sda->value = text;
    } else if (auto* qc = std::get_if<QString>(&item->value))
        *qc = text;
    RefreshRow(row);
}

// Redraws only the value cell and the icon. The text chosen for each kind here has to match the
// one in FillList, or a row would look different after an edit than after a refill.
void CDlgReqP10Policy::RefreshRow(int row)
{
    const ReqItem* item = ItemOfRow(row);
    if (!item)
        return;
    QString text;
    bool passes = m_request->ItemPasses(*item);
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item->value))
        text = rdn->defaultValue;
    else if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item->value))
        text = gn->GetValueText();
    else if (const auto* sda = std::get_if<CDlgSdA_DATA>(&item->value))
        text = sda->GetValueText();
    else if (const auto* qc = std::get_if<QString>(&item->value)) {
        text = *qc;
        passes = !qc->isEmpty();
    }
    List()->Model()->SetItemText(row, kColValue, text);
    List()->SetRowImage(row, passes ? 0 : 1);
}

void CDlgReqP10Policy::OnEndEdit(ListEditResult* result)
{
    if (m_fromRequest || result->cancelled || !EditableInPlace(result->row))
        return;
    SetRowValue(result->row, result->text);
}

// Two ways lead out. Editors that give back one text set value, and SetRowValue stores it at the
// end; editors for structured data change the item's fields, call RefreshRow and return. Locked
// rows are ignored, but a row without an item is an error and throws.
void CDlgReqP10Policy::OnDoubleClick(const QModelIndex& index)
{
    if (m_fromRequest || !index.isValid())
        return;
    ReqItem* item = ItemOfRow(index.row());
    if (!item)
        ThrowGUIException();
    if (IsLocked(*item))
        return;
    std::optional<QString> value;
    if (auto* rdn = std::get_if<CDlgRDN_DATA>(&item->value)) {
        value = rdn->attributeName == kCountryName ? editors::CDlgCountryCode::Pick(this, rdn->defaultValue)
                                                   : editors::CDlgInputString::Ask(this, rdn->defaultValue,
                                                                                   CharsetToAsn1Tag(rdn->charset));
    } else if (auto* gn = std::get_if<CExtDlgGN_DATA>(&item->value)) {
        if (gn->kindName == QLatin1String("directoryName")) {
            // The editor gets a pointer to the vector, so one has to exist first, and a copy is
            // needed to undo the changes of a cancelled edit.
            if (!gn->directoryName)
                gn->directoryName.emplace();
            const std::vector<CDlgRDN_DATA> copy = *gn->directoryName;
            editors::CDlgInputRdn editor(&*gn->directoryName, this);
            if (editor.DoModal() != IDOK)
                *gn->directoryName = copy;
            else
                RefreshRow(index.row());
            return;
        }
        if (gn->kindName == QLatin1String("otherName") && gn->otherNameForm == 2) {
            editors::CDlgInputPemID editor(gn->value, gn->secondValue, this);
            if (editor.DoModal() == IDOK) {
                gn->value = editor.m_strValue;
                gn->secondValue = editor.m_strAssigner;
                RefreshRow(index.row());
            }
            return;
        }
        if (HasOwnEditor(*gn))
            return;
        value = editors::CDlgInputString::Ask(this, gn->value, kIa5String);
    } else if (auto* sda = std::get_if<CDlgSdA_DATA>(&item->value)) {
        if (IsCountryAttribute(sda->attributeName)) {
            value = editors::CDlgCountryCode::Pick(this, sda->country);
        } else if (sda->attributeName == QLatin1String("gender")) {
            editors::CDlgInputSex editor(sda->genderText, sda->genderCode, this);
            if (editor.DoModal() == IDOK) {
                sda->genderText = editor.m_strSex;
                sda->genderCode = editor.m_iSex;
                RefreshRow(index.row());
            }
            return;
        } else if (sda->attributeName == QLatin1String("dateOfBirth")) {
            editors::CDlgInputData editor(this);
            // Only the day is taken back from the editor, so the hour is a filler; at noon a shift
            // of an hour cannot change the day. Without a valid date the editor keeps its own
            // start value.
            if (sda->dateOfBirth.isValid())
                editor.m_date = QDateTime(sda->dateOfBirth, QTime(12, 0), Qt::LocalTime);
            if (editor.DoModal() == IDOK) {
                sda->dateOfBirth = editor.m_date.date();
                RefreshRow(index.row());
            }
            return;
        } else if (sda->attributeName == QLatin1String("role")) {
            // The editor works on the lists in place; Cancel puts them back.
            const auto authorities = sda->roleAuthority;
            const auto names = sda->roleName;
            editors::CDlgInputRole editor(&sda->roleAuthority, &sda->roleName, this);
            if (editor.DoModal() != IDOK) {
                sda->roleAuthority = authorities;
                sda->roleName = names;
            }
            RefreshRow(index.row());
            return;
        } else if (!SdaHasOwnEditor(*sda)) {
            value = editors::CDlgInputString::Ask(this, sda->value, CharsetToAsn1Tag(sda->charset));
        }
    } else if (auto* qc = std::get_if<QString>(&item->value)) {
        value = editors::CDlgInputString::Ask(this, *qc, kUtf8String);
    }
    // No value means that there is nothing to store; an empty text is still a value and clears the
    // field.
    if (value)
        SetRowValue(index.row(), *value);
}

void CDlgReqP10Policy::OnRule()
{
    if (!m_request)
        return;
    CDlgReqTokenTime rule(m_policyId, m_request->m_iCertPeriod, m_request->m_iKeyPeriod, this);
    if (rule.DoModal() != IDOK)
        return;
    // Accepting a rule makes it available for applying, but the dates shown stay as they are until
    // OnApplyRule runs.
    m_ui->applyRuleButton->setEnabled(true);
    m_ui->datesGroup->setChecked(!StoredRule(m_policyId).disabled);
}

void CDlgReqP10Policy::OnApplyRule()
{
    if (!m_request)
        return;
    // Counts from the present moment, not from when the dialog opened, and replaces dates that the
    // user has typed.
    ComputeRequestValidity(StoredRule(m_policyId), QDateTime::currentDateTime(), *m_request);
    ShowDates();
}

void CDlgReqP10Policy::ReadDates()
{
    IdReqInterface& r = *m_request;
    r.m_keyFromDate = DateOf(m_ui->keyFromDate, r.m_keyFromDate);
    r.m_keyFromTime = TimeOf(m_ui->keyFromTime, r.m_keyFromTime);
    r.m_keyToDate = DateOf(m_ui->keyToDate, r.m_keyToDate);
    r.m_keyToTime = TimeOf(m_ui->keyToTime, r.m_keyToTime);
    r.m_certFromDate = DateOf(m_ui->certFromDate, r.m_certFromDate);
    r.m_certFromTime = TimeOf(m_ui->certFromTime, r.m_certFromTime);
    r.m_certToDate = DateOf(m_ui->certToDate, r.m_certToDate);
    r.m_certToTime = TimeOf(m_ui->certToTime, r.m_certToTime);
}

void CDlgReqP10Policy::OnAccept()
{
    if (!m_loaded || !m_request)
        return;
    List()->SaveState();
    IdReqInterface& req = *m_request;
    ReadDates();
    req.m_bPublish = m_ui->publishCheck->isChecked();
    if (!m_fromRequest) {
        SetPane(0, GetResString(IDS_REQ_VALIDATING));
        SetPane(0, FormatRes(IDS_REQ_VALIDATING_POLICY, m_policyId, req.m_strPolicyName));
        QString text, message;
        int row = -1;
        if (!req.CheckItems(text, row, message, true)) {
            AfxMessageBox(text + QLatin1Char(' ') + message, MB_OK | MB_ICONERROR);
            // A negative row means that the failure points to no row of the list, so just the
            // message is shown.
            if (row >= 0) {
                const QModelIndex index = List()->Model()->index(row, 0);
                List()->scrollTo(index);
                List()->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            SetPane(0, m_description);
            List()->setFocus();
            return;
        }
        if (m_mode == kModeCv) {
            // The holder reference is the plain joining of three parts: PL, ABC and 00001 give
            // PLABC00001. It doubles as the common name, both in req and in the tag, so the two
            // must be set from the same text.
            const QString reference = req.m_bTr03110 ? m_ui->countryEdit->text() + m_ui->mnemonicEdit->text() +
                                                           m_ui->sequenceEdit->text()
                                                     : m_ui->valueEdit->text();
            req.m_strCvcCountryCode = m_ui->countryEdit->text();
            req.m_strCvcHolderMnemonic = m_ui->mnemonicEdit->text();
            req.m_strCvcSequenceNumber = m_ui->sequenceEdit->text();
            req.m_strCvcHolderValue = m_ui->valueEdit->text();
            req.m_strCvcCommonName = reference;
            req.m_tags.SetTag(QStringLiteral("$(subject/commonName)"), reference);
        }
    }
    SetPane(0, m_description);
    // Comes after ReadDates, since it is given the dates in req. When it fails the dialog stays
    // open and m_data is left as it was.
    if (!SetUtcValidity(req)) {
        AfxMessageBox(IDS_TOKEN_VALIDITY_NOT_CONVERTED, MB_OK | MB_ICONERROR);
        m_ui->certFromDate->setFocus();
        return;
    }
    // m_data is filled only once the checks have passed, so the caller gets the whole result
    // together with accept and no part of it from a failed attempt.
    m_data.country = m_ui->countryEdit->text();
    m_data.mnemonic = m_ui->mnemonicEdit->text();
    m_data.sequenceNumber = m_ui->sequenceEdit->text();
    m_data.value = m_ui->valueEdit->text();
    m_data.keyFromDate = req.m_keyFromDate;
    m_data.keyFromTime = req.m_keyFromTime;
    m_data.keyToDate = req.m_keyToDate;
    m_data.keyToTime = req.m_keyToTime;
    m_data.certFromDate = req.m_certFromDate;
    m_data.certFromTime = req.m_certFromTime;
    m_data.certToDate = req.m_certToDate;
    m_data.certToTime = req.m_certToTime;
    m_data.publish = req.m_bPublish ? 1 : 0;
    req.SetRequestTags(!m_fromRequest && m_mode == kModeX509, m_data.tags);
    accept();
}

void CDlgReqP10Policy::reject()
{
    // The column layout is kept even on Cancel. In kModeCv the list is hidden and SetUpList is not
    // called, so there is no layout to store.
    if (m_mode == kModeX509)
        List()->SaveState();
    done(IDCANCEL);
}

} // namespace requests
