/*
 * Shows the certificate policies of one token policy on tabs and lets the user set validity dates,
 * publishing consent and element values for each. FillDialog makes one builder per tab. ShowPolicy
 * copies a builder into the widgets, and StorePolicy copies the widgets back, so a store must come
 * before the current tab changes. OnAccept checks the builders, not the widgets, and in the
 * interactive page turns them into tags. The batch page shares this code but has no element list,
 * so m_c.list is null there. m_filling keeps the page's own widget updates from counting as user
 * changes.
 */
#include "requests/DlgReqTokenPolicy.h"

#include "ui_DlgReqTokenPolicy.h"
#include "ui_DlgReqTokenPolicyBatch.h"

#include "RequestDialogs.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/StrReplacer.h"
#include "core/TextHelpers.h"
#include "requests/BatchValidity.h"
#include "requests/DlgReqTokenTime.h"
#include "core/DateTime.h"
#include "editors/DlgCountryCode.h"
#include "editors/DlgInputClearance.h"
#include "editors/DlgInputDER.h"
#include "editors/DlgInputData.h"
#include "editors/DlgInputEdi.h"
#include "editors/DlgInputPemID.h"
#include "editors/DlgInputRdn.h"
#include "editors/DlgInputRole.h"
#include "editors/DlgInputSex.h"
#include "editors/DlgInputString.h"
#include "editors/DlgQcS.h"
#include "editors/ElementRecords.h"
#include "editors/ExtensionChecks.h"
#include "gui/Guard.h"
#include "gui/Icons.h"
#include "gui/ListFillers.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"
#include "vocabulary/ProfileXml.h"

#include <QApplication>
#include <QGroupBox>
#include <QProgressBar>
#include <QKeyEvent>
#include <QPalette>

namespace requests {

using vocabulary::CDlgRDN_DATA;
using vocabulary::CDlgSdA_DATA;
using vocabulary::CExtDlgGN_DATA;
using vocabulary::IdReqInterface;
using vocabulary::ReqItem;

namespace {

constexpr int kValidIcon = 728, kInvalidIcon = 729;
// With this result of brix_GetCertPolicyMapXml the interactive page goes on with an empty map;
// other nonzero results stop the load.
constexpr int kNoElementMap = 68;

// The builder's eight moments in the order of the pickers.
std::array<QDateTime*, 8> Moments(IdReqInterface& b)
{
    // The order is key from, key to, certificate from, certificate to, each as date then time.
    // m_c.pickers, m_changed and m_data.moments use the same indices, so index 4 is the
    // certificate's start date and index 6 its end date. Changing the order here alone would write
    // dates into the wrong fields.
    return {&b.m_keyFromDate, &b.m_keyFromTime, &b.m_keyToDate,  &b.m_keyToTime,
            &b.m_certFromDate, &b.m_certFromTime, &b.m_certToDate, &b.m_certToTime};
}

// Date and time live in two separate pickers, each holding a full QDateTime. Only the date half of
// the first and the time half of the second count: 2024-05-01 09:00 with 2030-01-01 17:30 gives
// 2024-05-01 17:30. An invalid half makes the result invalid.
QDateTime Bound(const QDateTime& date, const QDateTime& time)
{
    return QDateTime(date.date(), time.time());
}

// Elements edited through a dialog of their own rather than as text.
bool EditedByDialog(const ReqItem& item)
{
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
        return rdn->attributeName == u"countryName";
    if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
        return gn->kindName == u"directoryName" || gn->kindName == u"ediPartyName" ||
               (gn->kindName == u"otherName" && gn->otherNameForm > 1);
    if (const auto* sda = std::get_if<CDlgSdA_DATA>(&item.value)) {
        static const QStringList kDialogs{QStringLiteral("dateOfBirth"), QStringLiteral("countryOfCitizenship"),
                                          QStringLiteral("countryOfResidence"), QStringLiteral("gender"),
                                          QStringLiteral("role"), QStringLiteral("clearance")};
        return kDialogs.contains(sda->attributeName);
    }
    return item.Kind() == vocabulary::ItemQcStatement;
}

// Picks the icon of a row. The text arguments are scratch output that is thrown away; only the
// returned verdict is used. A statement passes when it is not empty, and a kind not tested here
// passes.
bool Passes(const ReqItem& item)
{
    QString text, value;
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
        return rdn->Validate(text, value);
    if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
        return gn->AppendRtf(text);
    if (const auto* sda = std::get_if<CDlgSdA_DATA>(&item.value))
        return sda->GetSummaryLine(text);
    if (const auto* qc = std::get_if<QString>(&item.value))
        return !qc->isEmpty();
    return true;
}

// Fills the values only: the list shows them when its tab is shown.
class NoRows : public vocabulary::IReqItemRows {
public:
    void SetValueText(int, const QString&) override {}
    void SetRowImage(int, int) override {}
};

// Red sits in the low byte and blue in the third. So 0x00FFFF becomes red 255, green 255, blue 0,
// which is yellow, and 0x000080 becomes a dark red, not a dark blue.
QColor FromColorRef(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

// Each end is compared on its own, and only when both of its moments are valid, so a missing date
// never causes a refusal here. Equal bounds are accepted: a certificate that starts and ends
// exactly with the key is within it.
bool CertWithinKey(const IdReqInterface& b)
{
    const QDateTime keyFrom = Bound(b.m_keyFromDate, b.m_keyFromTime), keyTo = Bound(b.m_keyToDate, b.m_keyToTime);
    const QDateTime certFrom = Bound(b.m_certFromDate, b.m_certFromTime),
                    certTo = Bound(b.m_certToDate, b.m_certToTime);
    if (certFrom.isValid() && keyFrom.isValid() && certFrom < keyFrom)
        return false;
    return !(certTo.isValid() && keyTo.isValid() && certTo > keyTo);
}

// An item is locked when its activity entry is 1 and its modify entry is not 1. The two vectors
// may be shorter than the item list: without an activity entry the item is open, while activity 1
// without a modify entry means locked.
bool IsLocked(const IdReqInterface& b, size_t index)
{
    return index < b.m_activity.size() && b.m_activity[index] == 1 &&
           !(index < b.m_modify.size() && b.m_modify[index] == 1);
}

// Tells whether the value may be typed straight into the list. Hidden items have row -1 and are
// refused, as is an index past the end, so callers may pass an index read from a row unchecked.
// The flag set in ShowRow, the click handler and OnEndEditValue all rely on this one answer.
bool IsEditableInPlace(const IdReqInterface& b, size_t index)
{
    if (index >= b.m_items.size() || b.m_items[index].row < 0)
        return false;
    const ReqItem& item = b.m_items[index];
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
        return rdn->editable == 1 && !IsLocked(b, index);
    // Directory names, EDI party names and otherName forms above 1 hold more than one plain text,
    // so a single cell cannot edit them; EditRow handles them by form.
    if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
        return gn->editable == 1 && !IsLocked(b, index) && gn->kindName != u"directoryName" &&
               gn->kindName != u"ediPartyName" && !(gn->kindName == u"otherName" && gn->otherNameForm > 1);
    // Neither the lock nor an editable flag is consulted for directory attributes, and EditRow
    // treats them the same way.
    if (const auto* sda = std::get_if<CDlgSdA_DATA>(&item.value))
        return sda->attributeName != u"dateOfBirth" && sda->attributeName != u"gender" &&
               sda->attributeName != u"role" && sda->attributeName != u"clearance";
    return false;
}

// Turns the stored settings of the builder's policy into a rule and lets ProposeValidity write the
// dates into the builder. The widgets are not touched, so the caller has to refresh the pickers.
void ApplyValidityRule(IdReqInterface& b, const QDateTime& now)
{
    CDlgReqTokenTime::DATA d;
    std::optional<TokenTimeRule> rule;
    // If no settings load, or their mode is neither relative nor absolute, the rule stays empty
    // and ProposeValidity is called without one.
    if (LoadTokenTimeSettings(b.m_iPolicyId, d) &&
        (d.m_iBtnFRA == kValidityRelative || d.m_iBtnFRA == kValidityAbsolute)) {
        TokenTimeRule& r = rule.emplace();
        r.mode = d.m_iBtnFRA == kValidityRelative ? TokenTimeRule::kRelative : TokenTimeRule::kAbsolute;
        r.shiftFromNow = d.m_iBtnRNDT;
        r.shiftValue = d.m_strEdTimeValue;
        r.shiftUnit = d.m_iCbxTimeType;
        r.certValue = d.m_strEdCertValue;
        r.certUnit = d.m_iCbxCertType;
        r.keyValue = d.m_strEdKeyValue;
        r.keyUnit = d.m_iCbxKeyType;
        r.fullDays = d.m_iBtnFullDay;
        // These eight values follow the order of Moments: the key's four first, then the
        // certificate's.
        r.values = {d.m_tmKeyDateFrom,  d.m_tmKeyTimeFrom,  d.m_tmKeyDateTo,  d.m_tmKeyTimeTo,
                    d.m_tmCertDateFrom, d.m_tmCertTimeFrom, d.m_tmCertDateTo, d.m_tmCertTimeTo};
    }
    ProposeValidity(b, rule, now);
}

// Builds the interactive page. The last three entries of m_c belong to the batch page and stay
// null here.
CDlgReqTokenPolicy::CDlgReqTokenPolicy(CUlvClient* subscriber, int32_t tokenPolicyId, int64_t offsetSeconds,
                                       std::chrono::seconds offset, const QString& statusText, CRovDoc* doc,
                                       QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqTokenPolicy")), m_ui(std::make_unique<Ui::DlgReqTokenPolicy>()),
      m_subscriber(subscriber), m_tokenPolicyId(tokenPolicyId), m_offsetSeconds(offsetSeconds), m_offset(offset),
      m_statusText(statusText)
{
    m_ui->setupUi(this);
    const Ui::DlgReqTokenPolicy& u = *m_ui;
    m_c = {u.policyTabs, u.valueList, {u.keyFromDate, u.keyFromTime, u.keyToDate, u.keyToTime, u.certFromDate,
           u.certFromTime, u.certToDate, u.certToTime}, u.consentCheck, u.progressBar, u.statusPane, u.acceptButton,
           u.backButton, u.cancelButton, nullptr, nullptr, nullptr};
    // Init connects the widgets through m_c, so setupUi and the filling of m_c must come first.
    Init();
    m_c.list->setHeaderLabels({GetResString(IDS_COL_LOCATION), GetResString(IDS_COL_LABEL), GetResString(IDS_COL_TYPE),
                               GetResString(IDS_COLUMN_VALUE), GetResString(IDS_COL_CHARSET),
                               GetResString(IDS_COL_KIND)});
    m_c.list->header()->setSectionsMovable(false);
    connect(m_c.list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) { EditRow(row); });
    // A single click in the value column starts typing, and a double click goes to EditRow. The
    // item index is read from the row's user data because row numbers skip hidden items.
    connect(m_c.list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
        const size_t index = row->data(0, Qt::UserRole).toULongLong();
        if (column == kValueColumn && m_current && IsEditableInPlace(*m_current, index))
            m_c.list->editItem(row, kValueColumn);
    });
    connect(m_c.list, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* row, int column) { OnEndEditValue(row, column); });
}

// Builds the batch page with its own form. There is no subscriber and no element list: the null
// list makes ShowPolicy call EnableByRule instead of ShowRows, and m_batch makes OnAccept skip the
// item checks.
CDlgReqTokenPolicy::CDlgReqTokenPolicy(int32_t tokenPolicyId, int64_t offsetSeconds, std::chrono::seconds offset,
                                       const QString& statusText, CRovDoc* doc, QWidget* parent,
                                       const QString& className)
    : CRovDialog(doc, parent, className), m_batchUi(std::make_unique<Ui::DlgReqTokenPolicyBatch>()),
      m_subscriber(nullptr), m_tokenPolicyId(tokenPolicyId), m_offsetSeconds(offsetSeconds), m_offset(offset),
      m_statusText(statusText), m_batch(true)
{
    m_batchUi->setupUi(this);
    const Ui::DlgReqTokenPolicyBatch& u = *m_batchUi;
    m_c = {u.policyTabs, nullptr, {u.keyFromDate, u.keyFromTime, u.keyToDate, u.keyToTime, u.certFromDate,
           u.certFromTime, u.certToDate, u.certToTime}, u.consentCheck, u.progressBar, u.statusPane, u.acceptButton,
           u.backButton, u.cancelButton, u.validityGroup, u.ruleButton, u.applyRuleButton};
    Init();
    connect(m_c.ruleButton, &QPushButton::clicked, this, [this] { OnConfigureRule(); });
    connect(m_c.applyRuleButton, &QPushButton::clicked, this, [this] { OnApplyRule(); });
}

// Makes the connections both pages share. It needs m_c filled, but it must not touch m_c.list,
// which is null in the batch page.
void CDlgReqTokenPolicy::Init()
{
    SetIconId(kIconId);
    m_data.moments.fill(QDateTime::currentDateTime());
    m_c.tabs->setExpanding(false);
    for (size_t i = 0; i < m_c.pickers.size(); ++i)
        connect(m_c.pickers[i], &QDateTimeEdit::dateTimeChanged, this, [this, i] {
            // Filling a picker from code emits the same signal as typing in it. Without this test
            // StorePolicy would take the page's own values for user input and could copy them to
            // the other policies.
            if (!m_filling)
                m_changed[i] = true;
        });
    // QTabBar emits tabBarClicked before it changes the current tab, so m_current is still the
    // policy being left and its values go to the right builder. A click on the tab already shown
    // stores nothing.
    connect(m_c.tabs, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab >= 0 && tab != m_shownTab)
            StorePolicy();
    });
    // This handler only shows the new policy. Code that changes the tab itself must therefore call
    // StorePolicy first, as SwitchTab and OnAccept do.
    connect(m_c.tabs, &QTabBar::currentChanged, this, [this] {
        if (!m_filling)
            ShowPolicy();
    });
    connect(m_c.accept, &QPushButton::clicked, this, [this] { OnAccept(); });
    // Back ends the dialog with a result of its own, so the caller can tell it from IDOK and
    // IDCANCEL.
    connect(m_c.back, &QPushButton::clicked, this, [this] { CRovDialog::done(12323); });
    connect(m_c.cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Defined here because the unique_ptr members need the complete form classes to delete them, and
// this is where their headers are included.
CDlgReqTokenPolicy::~CDlgReqTokenPolicy() = default;

// Qt's Rejected is 0 while callers compare with IDCANCEL, so a rejection is translated here; other
// results pass unchanged.
void CDlgReqTokenPolicy::done(int result)
{
    CRovDialog::done(result == QDialog::Rejected ? IDCANCEL : result);
}

void CDlgReqTokenPolicy::reject()
{
    CRovDialog::done(IDCANCEL);
}

// Prepares the dialog for another showing. The policies are loaded again only if the token policy
// or the offset differs; a new status text alone keeps them. Or-ing with the old m_reload keeps a
// pending reload alive when this is called twice before the dialog is shown.
void CDlgReqTokenPolicy::SetTokenRequest(int32_t tokenPolicyId, int64_t offsetSeconds, std::chrono::seconds offset,
                                         const QString& statusText)
{
    m_reload = m_reload || tokenPolicyId != m_tokenPolicyId || offset != m_offset;
    m_tokenPolicyId = tokenPolicyId;
    m_offsetSeconds = offsetSeconds;
    m_offset = offset;
    m_statusText = statusText;
    SetStatus(statusText);
}

// Loads the policies on a showing that needs it; later showings keep the builders with the user's
// edits.
void CDlgReqTokenPolicy::showEvent(QShowEvent* event)
{
    CRovDialog::showEvent(event);
    if (!IsInitialized() || !m_reload)
        return;
    // Cleared before loading, so another show event does not start the load again.
    m_reload = false;
    bool loaded = false;
    gui::Guarded(this, ExceptionSite::Message::Command, [this, &loaded] {
        // A RovGUIException is swallowed because the load has already told the user what failed.
        // Other exceptions go on to Guarded. In both cases loaded stays false and the dialog
        // closes.
        try {
            FillDialog();
            loaded = true;
        } catch (const RovGUIException&) {
        }
    });
    // The close is queued so that it runs after the show event has returned, not in the middle of
    // showing the window.
    if (!loaded)
        QMetaObject::invokeMethod(this, [this] { CRovDialog::done(IDCANCEL); }, Qt::QueuedConnection);
}

// The tab whose policy m_current holds, or -1 when none has been shown since the last load began.
// During a switch it can differ from the tab bar's own index.
int CDlgReqTokenPolicy::CurrentTab() const
{
    return m_shownTab;
}

void CDlgReqTokenPolicy::SetStatus(const QString& text)
{
    m_c.status->setText(text);
}

// Loads in a fixed order: tabs, validity entries, one builder per tab, subscriber values, then the
// first tab. It throws when a step the page cannot do without fails, and showEvent then closes the
// dialog.
void CDlgReqTokenPolicy::FillDialog()
{
    CRovDoc* doc = GetDoc();
    if (!doc)
        ThrowGUIException();
    // m_current points into m_data.builders, so it is dropped before that list is cleared further
    // down. With it null, StorePolicy does nothing.
    m_current = nullptr;
    m_shownTab = -1;
    m_filling = true;
    auto fail = [this](uint32_t text) {
        m_filling = false;
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        ThrowGUIException();
    };
    const BrixHandles h = doc->GetHandles();
    CDynBuff list;
    int count = 0;
    const bool listed = brix_TokenPolicyCertPolicyList(h.connection, h.userContext, h.sessionContext, m_tokenPolicyId,
                                                       reinterpret_cast<char16_t**>(list.GetDataRef()), &count) == 0;
    // The batch page shows no tab for a list it cannot fetch.
    if (listed)
        FillTabsFromList(m_c.tabs, ListTextView(list), count);
    else
        while (m_c.tabs->count() > 0)
            m_c.tabs->removeTab(0);
    // The interactive page needs a tab for each policy reported, so 3 policies with only 2 tabs
    // stop the load. The batch page goes on with the tabs it has, even none.
    if (!m_batch && (!listed || m_c.tabs->count() != count))
        fail(IDS_TOKEN_CERT_POLICIES_FAILED);
    std::vector<int> entries;
    if (!ObjectCaches(*doc).tokenPolicyCert.LoadIds(*doc, m_tokenPolicyId, entries))
        fail(IDS_TOKEN_CERT_MAP_FAILED);
    // The builders are those of this showing's tabs only.
    m_data.builders.clear();
    // Builders are added in tab order and loading ends at the first tab that returns false, so
    // builder i belongs to tab i. There may be fewer builders than tabs, which is why ShowPolicy
    // checks the index.
    for (int tab = 0; tab < m_c.tabs->count(); ++tab)
        if (!LoadTab(tab, entries))
            break;
    if (!m_batch)
        FillFromSubscriberAll();
    else
        SetFixedSize(m_c.tabs->count() < 3);
    m_filling = false;
    SetStatus(m_statusText);
    m_c.progress->hide();
    if (m_c.tabs->count() > 0) {
        // The tab bar may already be at index 0 and would then emit nothing. Blocking the signal
        // and calling ShowPolicy directly shows the first policy exactly once in either case.
        const QSignalBlocker block(m_c.tabs);
        m_c.tabs->setCurrentIndex(0);
    }
    ShowPolicy();
    // Marks from an earlier showing must not survive, or the next StorePolicy would write
    // untouched pickers into the new builders.
    m_changed.fill(false);
}

// Creates and fills the builder for one tab. False ends the loading quietly; a failure the user
// must see shows a message and throws. The entries list is matched to the tabs by position.
bool CDlgReqTokenPolicy::LoadTab(int tab, const std::vector<int>& entries)
{
    CRovDoc* doc = GetDoc();
    const QVariant id = m_c.tabs->tabData(tab);
    if (!id.isValid())
        return false;
    // Read before the number is put in front, so the builder keeps the bare name: tab 0 with
    // "Signature" becomes "1. Signature" while m_strPolicyName stays "Signature".
    const QString name = m_c.tabs->tabText(tab);
    auto builder = std::make_unique<POLICY_TOKEN>();
    POLICY_TOKEN& b = *builder;
    m_data.builders.push_back(std::move(builder));
    b.m_iPolicyId = id.toInt();
    b.m_strPolicyName = name;
    b.m_pDoc = doc;
    m_c.tabs->setTabText(tab, QStringLiteral("%1. %2").arg(tab + 1).arg(name));
    // Zero means no cap, and it also stands when the entry list is shorter than the tabs or the
    // entry cannot be fetched.
    uint32_t certCap = 0, keyCap = 0;
    if (size_t(tab) < entries.size())
        if (auto entry = ObjectCaches(*doc).tokenPolicyCert.Get(*doc, entries[size_t(tab)])) {
            certCap = uint32_t(entry->GetCertValidity());
            keyCap = uint32_t(entry->GetKeyValidity());
        }
    auto fail = [](uint32_t text) {
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        ThrowGUIException();
    };
    if (!b.LoadPublishAndArchive()) {
        if (m_batch)
            return false;
        fail(IDS_TOKEN_PUBLISH_FAILED);
    }
    // The periods are cut to the caps inside the callback, so the builder sees only the final
    // figures. With a cap of 12 a period of 24 becomes 12 and a period of 6 stays. The comparison
    // is unsigned, so a negative period counts as huge and is cut too. A failed call changes
    // nothing and its code is passed on.
    const bool periods = b.LoadPolicyPeriods([doc, certCap, keyCap](int32_t policy, int32_t* cert, int32_t* key) {
        const BrixHandles h = doc->GetHandles();
        const int result = brix_GetCertPolicyPeriods(h.connection, h.userContext, h.sessionContext, policy, cert, key);
        if (result == 0) {
            if (certCap != 0 && uint32_t(*cert) > certCap)
                *cert = int32_t(certCap);
            if (keyCap != 0 && uint32_t(*key) > keyCap)
                *key = int32_t(keyCap);
        }
        return result;
    });
    if (!periods)
        fail(IDS_TOKEN_PERIODS_FAILED);
    // Dates proposed without a UTC form stay shown: Accept refuses them (17461).
    static_cast<void>(b.ComputeValidity(m_offset.count()));
    // The batch page needs no element rows, so it stops here and skips the profile and map calls
    // below.
    if (m_batch) {
        // A policy without an element map is refused here.
        if (!b.LoadPolicyXml())
            fail(IDS_TOKEN_BATCH_PROFILE_FAILED);
        return true;
    }
    const BrixHandles h = doc->GetHandles();
    CDynBuff profile, map;
    if (brix_GetCertPolicyProfileXml(h.connection, h.userContext, h.sessionContext, b.m_iPolicyId,
                                     reinterpret_cast<char16_t**>(profile.GetDataRef())) != 0)
        fail(IDS_TOKEN_PROFILE_FAILED);
    const int mapResult = brix_GetCertPolicyMapXml(h.connection, h.userContext, h.sessionContext, b.m_iPolicyId,
                                                   reinterpret_cast<char16_t**>(map.GetDataRef()));
    QString mapXml;
    // mapXml stays empty and the profile is still loaded; the user only gets a notice.
    if (mapResult == kNoElementMap)
        AfxMessageBox(IDS_TOKEN_NO_ELEMENT_MAP, MB_OK | MB_ICONINFORMATION);
    else if (mapResult != 0)
        fail(IDS_TOKEN_ELEMENT_MAP_FAILED);
    else if (map.GetString())
        mapXml = QString::fromUtf16(map.GetString());
    const QString profileXml = profile.GetString() ? QString::fromUtf16(profile.GetString()) : QString();
    if (!b.LoadPolicyProfile(vocabulary::g_RovXmlCertPolicy, profileXml, mapXml))
        fail(IDS_TOKEN_PROFILE_PARSE_FAILED);
    return true;
}

// Offers the subscriber's data to each builder for its alternative names. Without a subscriber the
// tags are empty, but the builders are still run. One count goes through them all, and a single
// message at the end shows it if the option is on.
void CDlgReqTokenPolicy::FillFromSubscriberAll()
{
    CStrReplacer tags;
    if (m_subscriber)
        m_subscriber->SetTagsNoPin(tags);
    NoRows rows;
    int count = 0;
    for (auto& b : m_data.builders)
        b->AddSubjectAltNames(tags, rows, count);
    if (SessionOptions().GetMsgAutoFill())
        AfxMessageBox(FormatRes(IDS_TOKEN_UPDATED_ELEMENTS, count), MB_OK | MB_ICONINFORMATION);
}

// Writes one item into its row and is called again after each edit, so text, icon, colours and
// flags stay in step. It needs m_current set, a valid index and the item's row number already
// assigned.
void CDlgReqTokenPolicy::ShowRow(QTreeWidgetItem* row, size_t index)
{
    const ReqItem& item = m_current->m_items[index];
    const bool locked = IsLocked(*m_current, index);
    QStringList cells;
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
        cells = {QStringLiteral("Basic DN"), rdn->label, rdn->attributeName, rdn->defaultValue, rdn->charset,
                 editors::GetFlagsText(*rdn, locked)};
    else if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
        cells = {QStringLiteral("subjectAltName"), gn->label, gn->GetTypeText(), gn->GetValueText(),
                 editors::GetCharsetText(*gn), editors::GetFlagsText(*gn, locked)};
    else if (const auto* sda = std::get_if<CDlgSdA_DATA>(&item.value))
        cells = {QStringLiteral("subjectDirAttr"), QString(), sda->attributeName, sda->GetValueText(),
                 editors::GetCharsetText(*sda), editors::GetFlagsText(*sda)};
    else if (const auto* qc = std::get_if<QString>(&item.value))
        cells = {QStringLiteral("QcStatement"), QString(), QStringLiteral("subjectSignatureType"), *qc, QString(),
                 QString()};
    // Setting text, data, icon or flags makes the tree emit itemChanged, which would enter
    // OnEndEditValue and from there this method again. The block lasts to the end of the method
    // because the flags are set last.
    const QSignalBlocker block(m_c.list);
    for (int c = 0; c < cells.size(); ++c)
        row->setText(c, cells[c]);
    // Links the row to its item: EditRow, OnEndEditValue and the click handler read this index
    // back.
    row->setData(0, Qt::UserRole, qulonglong(index));
    row->setIcon(0, gui::TarnelIcon(Passes(item) ? kValidIcon : kInvalidIcon));
    // Colours: locked and fixed values, values set through a dialog, editable values.
    bool fixed = locked;
    // Only the two name kinds have an editable flag. For the other kinds fixed is reset to false
    // even when the index is locked, which matches EditRow, where they can be opened regardless of
    // the lock.
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
        fixed = fixed || rdn->editable != 1;
    else if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
        fixed = fixed || gn->editable != 1;
    else
        fixed = false;
    const QPalette palette = m_c.list->palette();
    for (int c = 0; c < m_c.list->columnCount(); ++c) {
        if (fixed) {
            row->setForeground(c, FromColorRef(0x000080));
            row->setBackground(c, palette.color(QPalette::Midlight));
        } else if (c == 2 && EditedByDialog(item)) {
            row->setBackground(c, FromColorRef(0x00FFFF));
        } else if (c == kValueColumn) {
            row->setForeground(c, FromColorRef(0x0000FF));
        }
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The flag covers the whole row. The click handler opens the editor in the value column only,
    // and OnEndEditValue ignores changes in other columns.
    if (IsEditableInPlace(*m_current, index))
        flags |= Qt::ItemIsEditable;
    row->setFlags(flags);
}

void CDlgReqTokenPolicy::ShowRows()
{
    m_c.list->clear();
    int rowNumber = 0;
    for (size_t i = 0; i < m_current->m_items.size(); ++i) {
        ReqItem& item = m_current->m_items[i];
        bool shown = item.Kind() != vocabulary::ItemExtension;
        if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
            shown = rdn->hidden != 1;
        else if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
            shown = gn->hidden != 1;
        // Rows are numbered over the shown items only: of three items with the second hidden, the
        // rows are 0, -1 and 1. This must happen before ShowRow, since IsEditableInPlace refuses a
        // negative row, and OnAccept uses the number to find the faulty row.
        item.row = shown ? rowNumber++ : -1;
        if (shown)
            ShowRow(new QTreeWidgetItem(m_c.list), i);
    }
    for (int c = 0; c < m_c.list->columnCount(); ++c)
        m_c.list->resizeColumnToContents(c);
}

// Makes the tab bar's current policy the current one and fills the widgets from its builder. It
// stores nothing, so edits to the previous policy must already be saved. An index without a
// builder leaves the page as it was.
void CDlgReqTokenPolicy::ShowPolicy()
{
    const int tab = m_c.tabs->currentIndex();
    if (tab < 0 || size_t(tab) >= m_data.builders.size())
        return;
    m_current = m_data.builders[size_t(tab)].get();
    m_shownTab = tab;
    if (m_c.list)
        ShowRows();
    else
        EnableByRule();
    m_filling = true;
    const auto& pickers = m_c.pickers;
    const auto moments = Moments(*m_current);
    for (size_t i = 0; i < pickers.size(); ++i) {
        if (moments[i]->isValid())
            pickers[i]->setDateTime(*moments[i]);
        else
            pickers[i]->clear();
        m_data.moments[i] = *moments[i];
    }
    m_filling = false;
    m_c.consent->setChecked(m_current->m_bPublish);
    m_data.consent = m_current->m_bPublish ? 1 : 0;
}

// Writes the user's changes back to the current builder. Only pickers marked in m_changed are
// copied, because a picker cannot hold an invalid moment and copying it untouched would replace a
// missing date with a real one.
void CDlgReqTokenPolicy::StorePolicy()
{
    if (!m_current)
        return;
    const auto& pickers = m_c.pickers;
    const auto moments = Moments(*m_current);
    for (size_t i = 0; i < pickers.size(); ++i) {
        // A picker only the page filled keeps the builder's moment as it is.
        if (m_changed[i])
            *moments[i] = pickers[i]->dateTime();
        m_data.moments[i] = *moments[i];
    }
    m_current->m_bPublish = m_c.consent->isChecked();
    m_data.consent = m_current->m_bPublish ? 1 : 0;
    // With this option on, only the moments the user changed go to the other policies. If just the
    // certificate's end date was edited, index 6 is copied and their other seven moments stay. The
    // consent is not copied.
    if (SessionOptions().GetChangeAllPolicyDate() && m_data.builders.size() > 1)
        for (auto& other : m_data.builders) {
            if (other.get() == m_current)
                continue;
            const auto targets = Moments(*other);
            for (size_t i = 0; i < targets.size(); ++i)
                if (m_changed[i])
                    *targets[i] = *moments[i];
        }
    // Cleared last, because the copying above still needs the marks. From here on the changes
    // belong to no later policy.
    m_changed.fill(false);
}

// Stores before changing the tab, because setCurrentIndex runs ShowPolicy at once and moves
// m_current to the new policy. Indices out of range are ignored, so callers need not check them.
void CDlgReqTokenPolicy::SwitchTab(int tab)
{
    if (tab < 0 || tab >= m_c.tabs->count() || tab == m_shownTab)
        return;
    StorePolicy();
    m_c.tabs->setCurrentIndex(tab);
}

// Ctrl+1 to Ctrl+9 select tabs 0 to 8, Ctrl+PageUp the next tab and Ctrl+PageDown the previous
// one. The key is consumed even if there is no such tab: PageDown on the first tab gives -1, which
// SwitchTab drops.
void CDlgReqTokenPolicy::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        int tab = -1;
        if (event->key() >= Qt::Key_1 && event->key() <= Qt::Key_9)
            tab = event->key() - Qt::Key_1;
        else if (event->key() == Qt::Key_PageUp)
            tab = m_shownTab + 1;
        else if (event->key() == Qt::Key_PageDown)
            tab = m_shownTab - 1;
        if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ||
            (event->key() >= Qt::Key_1 && event->key() <= Qt::Key_9)) {
            SwitchTab(tab);
            event->accept();
            return;
        }
    }
    CRovDialog::keyPressEvent(event);
}

// Opens the editor that fits the item's kind and redraws the row only if the user confirmed a
// value. The editors work on the item held by the builder, so nothing more has to be stored later.
void CDlgReqTokenPolicy::EditRow(QTreeWidgetItem* row)
{
    if (!row || !m_current || !m_c.list)
        return;
    const size_t index = row->data(0, Qt::UserRole).toULongLong();
    if (index >= m_current->m_items.size())
        ThrowGUIException();
    ReqItem& item = m_current->m_items[index];
    const bool locked = IsLocked(*m_current, index);
    bool taken = false;
    auto askText = [&](QString& value, int stringType) {
        if (auto text = editors::CDlgInputString::Ask(this, value, stringType)) {
            value = *text;
            taken = true;
        }
    };
    auto pickCountry = [&](QString& value) {
        if (auto code = editors::CDlgCountryCode::Pick(this, value)) {
            value = *code;
            taken = true;
        }
    };
    if (auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value)) {
        if (locked || rdn->editable != 1)
            return;
        if (rdn->attributeName == u"countryName")
            pickCountry(rdn->defaultValue);
        else
            askText(rdn->defaultValue, CharsetToAsn1Tag(rdn->charset));
    } else if (auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value)) {
        if (locked || gn->editable != 1)
            return;
        // The dialog edits the list through a pointer, so a copy is taken first and put back on
        // cancel. A missing list is created beforehand to give the dialog something to edit.
        if (gn->kindName == u"directoryName") {
            if (!gn->directoryName)
                gn->directoryName.emplace();
            const std::vector<CDlgRDN_DATA> copy = *gn->directoryName;
            editors::CDlgInputRdn dlg(&*gn->directoryName, this);
            if (dlg.DoModal() == IDCANCEL)
                *gn->directoryName = copy;
            else
                taken = true;
        } else if (gn->kindName == u"otherName" && gn->otherNameForm == 2) {
            editors::CDlgInputPemID dlg(gn->value, gn->secondValue, this);
            if (dlg.DoModal() == IDOK) {
                gn->value = dlg.m_strValue;
                gn->secondValue = dlg.m_strAssigner;
                taken = true;
            }
        } else if (gn->kindName == u"otherName" && gn->otherNameForm == 3) {
            editors::CDlgInputDER dlg(gn->value, gn->secondValue, gn->derValue, this);
            if (dlg.DoModal() == IDOK) {
                gn->value = dlg.m_strName;
                gn->secondValue = dlg.m_strId;
                gn->derValue = dlg.m_strValue;
                taken = true;
            }
        } else if (gn->kindName == u"otherName" && gn->otherNameForm > 3) {
            return;
        } else if (gn->kindName == u"ediPartyName") {
            editors::CDlgInputEdi dlg(gn->nameAssigner, CharsetToAsn1Tag(gn->nameAssignerCharset),
                                      gn->nameAssignerPresent == 1, gn->partyName,
                                      CharsetToAsn1Tag(gn->partyNameCharset), this);
            if (dlg.DoModal() == IDOK) {
                gn->nameAssigner = dlg.m_strNameAssigner;
                gn->partyName = dlg.m_strPartyName;
                taken = true;
            }
        } else {
            askText(gn->value, editors::CDlgInputString::kIa5);
        }
    } else if (auto* sda = std::get_if<CDlgSdA_DATA>(&item.value)) {
        if (sda->attributeName == u"countryOfCitizenship" || sda->attributeName == u"countryOfResidence") {
            pickCountry(sda->value);
        } else if (sda->attributeName == u"gender") {
            editors::CDlgInputSex dlg(sda->genderText, sda->genderCode, this);
            if (dlg.DoModal() == IDOK) {
                sda->genderText = dlg.m_strSex;
                sda->genderCode = dlg.m_iSex;
                taken = true;
            }
        } else if (sda->attributeName == u"dateOfBirth") {
            editors::CDlgInputData dlg(this);
            // Without a valid date the dialog keeps its own starting date.
            if (sda->dateOfBirth.isValid())
                dlg.m_date = sda->dateOfBirth.startOfDay();
            if (dlg.DoModal() == IDOK) {
                sda->dateOfBirth = dlg.m_date.date();
                taken = true;
            }
        } else if (sda->attributeName == u"role") {
            // Both role lists are changed in place by the dialog, so both are saved for a cancel.
            const auto authorities = sda->roleAuthority;
            const auto names = sda->roleName;
            editors::CDlgInputRole dlg(&sda->roleAuthority, &sda->roleName, this);
            if (dlg.DoModal() == IDCANCEL) {
                sda->roleAuthority = authorities;
                sda->roleName = names;
            } else {
                taken = true;
            }
        } else if (sda->attributeName == u"clearance") {
            // Only the categories are edited through a pointer and need restoring. The policy id
            // and class list are read from the dialog after it is confirmed.
            const auto categories = sda->securityCategories;
            CDlgInputClearance dlg(sda->policyId, sda->classList, &sda->securityCategories, this);
            if (dlg.DoModal() == IDCANCEL) {
                sda->securityCategories = categories;
            } else {
                sda->policyId = dlg.m_policyId;
                sda->classList = dlg.m_classes;
                taken = true;
            }
        } else {
            askText(sda->value, CharsetToAsn1Tag(sda->charset));
        }
    } else if (auto* qc = std::get_if<QString>(&item.value)) {
        editors::CDlgInputQcS dlg(*qc, this);
        if (dlg.DoModal() == IDOK) {
            *qc = dlg.m_strValue;
            taken = true;
        }
    }
    if (taken)
        ShowRow(row, index);
}

// Takes over text typed into the list. The test repeats the rule for in-place editing, so a change
// to another column or a fixed item never reaches the builder. ShowRow then recomputes the icon
// for the new value.
void CDlgReqTokenPolicy::OnEndEditValue(QTreeWidgetItem* row, int column)
{
    if (column != kValueColumn || !m_current)
        return;
    const size_t index = row->data(0, Qt::UserRole).toULongLong();
    if (!IsEditableInPlace(*m_current, index))
        return;
    ReqItem& item = m_current->m_items[index];
    const QString text = row->text(kValueColumn);
    if (auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
        rdn->defaultValue = text;
    else if (auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
        gn->value = text;
    else if (auto* sda = std::get_if<CDlgSdA_DATA>(&item.value))
        sda->value = text;
    ShowRow(row, index);
}

// Checks the policies in tab order and stops at the first failure, with that policy's tab shown
// and the focus on the place to correct. The dialog ends with IDOK only when every builder has
// passed.
void CDlgReqTokenPolicy::OnAccept()
{
    // The checks read the builders, so the visible policy must be stored first. This also lets
    // showTab change tabs below without storing again.
    StorePolicy();
    m_c.progress->setRange(0, int(m_data.builders.size()));
    m_c.progress->setValue(0);
    m_c.progress->show();
    SetStatus(GetResString(IDS_TOKEN_VALIDATING));
    auto stop = [this] {
        m_c.progress->hide();
        SetStatus(m_statusText);
    };
    for (size_t i = 0; i < m_data.builders.size(); ++i) {
        POLICY_TOKEN& b = *m_data.builders[i];
        m_c.progress->setValue(int(i) + 1);
        SetStatus(FormatRes(IDS_TOKEN_VALIDATING_POLICY, b.m_iPolicyId, b.m_strPolicyName));
        QString text, message;
        int row = -1;
        auto showTab = [&] {
            if (int(i) != m_shownTab)
                m_c.tabs->setCurrentIndex(int(i));
        };
        if (!m_batch && !b.CheckItems(text, row, message, true)) {
            if (int(i) != m_shownTab) {
                // The rows are those of the tab once it is shown.
                showTab();
                b.CheckItems(text, row, message, true);
            }
            // When both texts are the same, only one is shown, so the message does not repeat
            // itself.
            AfxMessageBox(text == message ? text : text + message, MB_OK | MB_ICONERROR);
            // A row of -1 means there is no line to point at; the list then just gets the focus.
            if (QTreeWidgetItem* item = row >= 0 ? m_c.list->topLevelItem(row) : nullptr) {
                m_c.list->scrollToItem(item);
                m_c.list->setCurrentItem(item);
            }
            stop();
            m_c.list->setFocus();
            return;
        }
        if (!SetUtcValidity(b)) {
            showTab();
            AfxMessageBox(IDS_TOKEN_VALIDITY_NOT_CONVERTED, MB_OK | MB_ICONERROR);
            stop();
            // Index 4 is the certificate's start date. Both date failures put the focus there.
            m_c.pickers[4]->setFocus();
            return;
        }
        if (!CertWithinKey(b)) {
            showTab();
            AfxMessageBox(IDS_TOKEN_CERT_OUTSIDE_KEY, MB_OK | MB_ICONERROR);
            stop();
            m_c.pickers[4]->setFocus();
            return;
        }
    }
    stop();
    if (m_batch) {
        CRovDialog::done(IDOK);
        return;
    }
    // Tags of an earlier accept are removed, since the dialog can be shown and accepted again.
    // Each builder then receives the same rtf string and tag set in turn.
    m_data.tags.RemoveAll();
    QString rtf;
    for (size_t i = 0; i < m_data.builders.size(); ++i)
        m_data.builders[i]->SetPolicyTags(int(i), rtf, &m_data.tags);
    // The collected text is already RTF, and escaping it again would turn its markup into visible
    // characters. Escaping is switched off for this one tag and then put back as it was.
    const bool escape = m_data.tags.GetRtfEscape();
    m_data.tags.SetRtfEscape(false);
    m_data.tags.SetTag(QStringLiteral("$(CERT_REQ)"), rtf);
    m_data.tags.SetRtfEscape(escape);
    CRovDialog::done(IDOK);
}

// Batch page only, and m_current must be set. The apply button needs stored settings. The date
// fields are locked only if settings exist and their disabled option is 1, so a policy without
// settings stays open for editing.
void CDlgReqTokenPolicy::EnableByRule()
{
    CDlgReqTokenTime::DATA rule;
    const bool stored = LoadTokenTimeSettings(m_current->m_iPolicyId, rule);
    m_c.applyRuleButton->setEnabled(stored);
    const bool enabled = !(stored && rule.m_iBtnDisabled == 1);
    m_c.validityGroup->setEnabled(enabled);
    for (QDateTimeEdit* picker : m_c.pickers)
        picker->setEnabled(enabled);
}

// Confirming the settings only updates which controls are enabled; the dates stay as they are
// until OnApplyRule runs.
void CDlgReqTokenPolicy::OnConfigureRule()
{
    if (!m_current)
        return;
    CDlgReqTokenTime rule(m_current->m_iPolicyId, m_current->m_iCertPeriod, m_current->m_iKeyPeriod, this);
    if (rule.DoModal() == IDOK)
        EnableByRule();
}

// Computes the dates from the stored rule as of now and shows them at once.
void CDlgReqTokenPolicy::OnApplyRule()
{
    if (!m_current)
        return;
    ApplyValidityRule(*m_current, QDateTime::currentDateTime());
    m_filling = true;
    const auto moments = Moments(*m_current);
    for (size_t i = 0; i < m_c.pickers.size(); ++i)
        m_c.pickers[i]->setDateTime(*moments[i]);
    m_filling = false;
    // Filling under m_filling sets no marks, so they are set by hand. The rule's dates then count
    // as user changes, and StorePolicy passes all eight to the other policies when that option is
    // on.
    m_changed.fill(true);
}

// Adds nothing but its own class name; the base constructor it calls selects the batch form and
// behaviour.
CDlgReqTokenPolicyBatch::CDlgReqTokenPolicyBatch(int32_t tokenPolicyId, int64_t offsetSeconds,
                                                 std::chrono::seconds offset, const QString& statusText, CRovDoc* doc,
                                                 QWidget* parent)
    : CDlgReqTokenPolicy(tokenPolicyId, offsetSeconds, offset, statusText, doc, parent,
                         QStringLiteral("CDlgReqTokenPolicyBatch"))
{
}

void CDlgReqTokenPolicy::AfterFill()
{
    GetToolTip().AddToolsById();
}

} // namespace requests
