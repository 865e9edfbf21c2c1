#include "requests/DlgReqTokenPolicy.h"

#include "ui_DlgReqTokenPolicy.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/StrReplacer.h"
#include "core/TextHelpers.h"
#include "editors/DlgCountryCode.h"
#include "editors/DlgInputString.h"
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
#include <QKeyEvent>
#include <QPalette>

namespace requests {

using vocabulary::CDlgRDN_DATA;
using vocabulary::CDlgSdA_DATA;
using vocabulary::CExtDlgGN_DATA;
using vocabulary::IdReqInterface;
using vocabulary::ReqItem;

namespace {

constexpr int kIconId = 735;
constexpr int kValidIcon = 728, kInvalidIcon = 729;
constexpr int kValueColumn = 3;
constexpr int kNoElementMap = 68;

// The builder's eight moments in the order of the pickers.
std::array<QDateTime*, 8> Moments(IdReqInterface& b)
{
    return {&b.m_keyFromDate, &b.m_keyFromTime, &b.m_keyToDate,  &b.m_keyToTime,
            &b.m_certFromDate, &b.m_certFromTime, &b.m_certToDate, &b.m_certToTime};
}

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

QColor FromColorRef(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

bool PrepareValidity(IdReqInterface& b)
{
    auto moments = Moments(b);
    std::array<QString, 4> texts;
    for (int i = 0; i < 4; ++i) {
        QDateTime& date = *moments[size_t(2 * i)];
        QDateTime& time = *moments[size_t(2 * i + 1)];
        const std::optional<QString> text = vocabulary::LocalBoundToUtcText(date, time);
        if (!text)
            return false;
        texts[size_t(i)] = *text;
    }
    for (int i = 0; i < 4; ++i) {
        QDateTime& date = *moments[size_t(2 * i)];
        QDateTime& time = *moments[size_t(2 * i + 1)];
        date = Bound(date, time);
        time = date;
    }
    b.m_strKeyValidFrom = texts[0];
    b.m_strKeyValidTo = texts[1];
    b.m_strCertValidFrom = texts[2];
    b.m_strCertValidTo = texts[3];
    return true;
}

bool CertWithinKey(const IdReqInterface& b)
{
    const QDateTime keyFrom = Bound(b.m_keyFromDate, b.m_keyFromTime), keyTo = Bound(b.m_keyToDate, b.m_keyToTime);
    const QDateTime certFrom = Bound(b.m_certFromDate, b.m_certFromTime),
                    certTo = Bound(b.m_certToDate, b.m_certToTime);
    if (certFrom.isValid() && keyFrom.isValid() && certFrom < keyFrom)
        return false;
    return !(certTo.isValid() && keyTo.isValid() && certTo > keyTo);
}

bool IsLocked(const IdReqInterface& b, size_t index)
{
    return index < b.m_activity.size() && b.m_activity[index] == 1 &&
           !(index < b.m_modify.size() && b.m_modify[index] == 1);
}

bool IsEditableInPlace(const IdReqInterface& b, size_t index)
{
    if (index >= b.m_items.size() || b.m_items[index].row < 0)
        return false;
    const ReqItem& item = b.m_items[index];
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
        return rdn->editable == 1 && !IsLocked(b, index);
    if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
        return gn->editable == 1 && !IsLocked(b, index) && gn->kindName != u"directoryName" &&
               gn->kindName != u"ediPartyName" && !(gn->kindName == u"otherName" && gn->otherNameForm > 1);
    if (const auto* sda = std::get_if<CDlgSdA_DATA>(&item.value))
        return sda->attributeName != u"dateOfBirth" && sda->attributeName != u"gender" &&
               sda->attributeName != u"role" && sda->attributeName != u"clearance";
    return false;
}

CDlgReqTokenPolicy::CDlgReqTokenPolicy(CUlvClient* subscriber, int32_t tokenPolicyId, int64_t offsetSeconds,
                                       std::chrono::seconds offset, const QString& statusText, CRovDoc* doc,
                                       QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqTokenPolicy")), m_ui(std::make_unique<Ui::DlgReqTokenPolicy>()),
      m_subscriber(subscriber), m_tokenPolicyId(tokenPolicyId), m_offsetSeconds(offsetSeconds), m_offset(offset),
      m_statusText(statusText)
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    const QDateTime now = QDateTime::currentDateTime();
    m_data.moments.fill(now);
    m_ui->valueList->setHeaderLabels({GetResString(IDS_COL_LOCATION), GetResString(IDS_COL_LABEL),
                                      GetResString(IDS_COL_TYPE), GetResString(IDS_COLUMN_VALUE),
                                      GetResString(IDS_COL_CHARSET), GetResString(IDS_COL_KIND)});
    m_ui->valueList->header()->setSectionsMovable(false);
    m_ui->policyTabs->setExpanding(false);
    const std::array<QDateTimeEdit*, 8> pickers{m_ui->keyFromDate,  m_ui->keyFromTime,  m_ui->keyToDate,
                                                m_ui->keyToTime,    m_ui->certFromDate, m_ui->certFromTime,
                                                m_ui->certToDate,   m_ui->certToTime};
    for (size_t i = 0; i < pickers.size(); ++i)
        connect(pickers[i], &QDateTimeEdit::dateTimeChanged, this, [this, i] {
            if (!m_filling)
                m_changed[i] = true;
        });
    connect(m_ui->policyTabs, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab >= 0 && tab != m_shownTab)
            StorePolicy();
    });
    connect(m_ui->policyTabs, &QTabBar::currentChanged, this, [this] {
        if (!m_filling)
            ShowPolicy();
    });
    connect(m_ui->valueList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) { EditRow(row); });
    connect(m_ui->valueList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
        const size_t index = row->data(0, Qt::UserRole).toULongLong();
        if (column == kValueColumn && m_current && IsEditableInPlace(*m_current, index))
            m_ui->valueList->editItem(row, kValueColumn);
    });
    connect(m_ui->valueList, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* row, int column) { OnEndEditValue(row, column); });
    connect(m_ui->acceptButton, &QPushButton::clicked, this, [this] { OnAccept(); });
    connect(m_ui->backButton, &QPushButton::clicked, this, [this] { CRovDialog::done(12323); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

CDlgReqTokenPolicy::~CDlgReqTokenPolicy() = default;

void CDlgReqTokenPolicy::done(int result)
{
    CRovDialog::done(result == QDialog::Rejected ? IDCANCEL : result);
}

void CDlgReqTokenPolicy::reject()
{
    CRovDialog::done(IDCANCEL);
}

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

void CDlgReqTokenPolicy::showEvent(QShowEvent* event)
{
    CRovDialog::showEvent(event);
    if (!IsInitialized() || !m_reload)
        return;
    m_reload = false;
    bool loaded = false;
    gui::Guarded(this, ExceptionSite::Message::Command, [this, &loaded] {
        try {
            FillDialog();
            loaded = true;
        } catch (const RovGUIException&) {
        }
    });
    if (!loaded)
        QMetaObject::invokeMethod(this, [this] { CRovDialog::done(IDCANCEL); }, Qt::QueuedConnection);
}

int CDlgReqTokenPolicy::CurrentTab() const
{
    return m_shownTab;
}

void CDlgReqTokenPolicy::SetStatus(const QString& text)
{
    m_ui->statusPane->setText(text);
}

void CDlgReqTokenPolicy::FillDialog()
{
    CRovDoc* doc = GetDoc();
    if (!doc)
        ThrowGUIException();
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
    if (brix_TokenPolicyCertPolicyList(h.connection, h.userContext, h.sessionContext, m_tokenPolicyId,
                                       reinterpret_cast<char16_t**>(list.GetDataRef()), &count) != 0 ||
        FillTabsFromList(m_ui->policyTabs, ListTextView(list), count) != 0)
        fail(IDS_TOKEN_CERT_POLICIES_FAILED);
    std::vector<int> entries;
    if (!ObjectCaches(*doc).tokenPolicyCert.LoadIds(*doc, m_tokenPolicyId, entries))
        fail(IDS_TOKEN_CERT_MAP_FAILED);
    // The builders are those of this showing's tabs only.
    m_data.builders.clear();
    for (int tab = 0; tab < m_ui->policyTabs->count(); ++tab)
        if (!LoadTab(tab, entries))
            break;
    FillFromSubscriberAll();
    m_filling = false;
    SetStatus(m_statusText);
    m_ui->progressBar->hide();
    if (m_ui->policyTabs->count() > 0) {
        const QSignalBlocker block(m_ui->policyTabs);
        m_ui->policyTabs->setCurrentIndex(0);
    }
    ShowPolicy();
    m_changed.fill(false);
}

bool CDlgReqTokenPolicy::LoadTab(int tab, const std::vector<int>& entries)
{
    CRovDoc* doc = GetDoc();
    const QVariant id = m_ui->policyTabs->tabData(tab);
    if (!id.isValid())
        return false;
    const QString name = m_ui->policyTabs->tabText(tab);
    auto builder = std::make_unique<POLICY_TOKEN>();
    POLICY_TOKEN& b = *builder;
    m_data.builders.push_back(std::move(builder));
    b.m_iPolicyId = id.toInt();
    b.m_strPolicyName = name;
    b.m_pDoc = doc;
    m_ui->policyTabs->setTabText(tab, QStringLiteral("%1. %2").arg(tab + 1).arg(name));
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
    if (!b.LoadPublishAndArchive())
        fail(IDS_TOKEN_PUBLISH_FAILED);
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
    b.ComputeValidity(m_offset.count());
    const BrixHandles h = doc->GetHandles();
    CDynBuff profile, map;
    if (brix_GetCertPolicyProfileXml(h.connection, h.userContext, h.sessionContext, b.m_iPolicyId,
                                     reinterpret_cast<char16_t**>(profile.GetDataRef())) != 0)
        fail(IDS_TOKEN_PROFILE_FAILED);
    const int mapResult = brix_GetCertPolicyMapXml(h.connection, h.userContext, h.sessionContext, b.m_iPolicyId,
                                                   reinterpret_cast<char16_t**>(map.GetDataRef()));
    QString mapXml;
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
    const QSignalBlocker block(m_ui->valueList);
    for (int c = 0; c < cells.size(); ++c)
        row->setText(c, cells[c]);
    row->setData(0, Qt::UserRole, qulonglong(index));
    row->setIcon(0, gui::TarnelIcon(Passes(item) ? kValidIcon : kInvalidIcon));
    // Colours: locked and fixed values, values set through a dialog, editable values.
    bool fixed = locked;
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
        fixed = fixed || rdn->editable != 1;
    else if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
        fixed = fixed || gn->editable != 1;
    else
        fixed = false;
    const QPalette palette = m_ui->valueList->palette();
    for (int c = 0; c < m_ui->valueList->columnCount(); ++c) {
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
    if (IsEditableInPlace(*m_current, index))
        flags |= Qt::ItemIsEditable;
    row->setFlags(flags);
}

void CDlgReqTokenPolicy::ShowPolicy()
{
    const int tab = m_ui->policyTabs->currentIndex();
    if (tab < 0 || size_t(tab) >= m_data.builders.size())
        return;
    m_current = m_data.builders[size_t(tab)].get();
    m_shownTab = tab;
    m_ui->valueList->clear();
    int rowNumber = 0;
    for (size_t i = 0; i < m_current->m_items.size(); ++i) {
        ReqItem& item = m_current->m_items[i];
        bool shown = item.Kind() != vocabulary::ItemExtension;
        if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
            shown = rdn->hidden != 1;
        else if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
            shown = gn->hidden != 1;
        item.row = shown ? rowNumber++ : -1;
        if (shown)
            ShowRow(new QTreeWidgetItem(m_ui->valueList), i);
    }
    for (int c = 0; c < m_ui->valueList->columnCount(); ++c)
        m_ui->valueList->resizeColumnToContents(c);
    m_filling = true;
    const std::array<QDateTimeEdit*, 8> pickers{m_ui->keyFromDate,  m_ui->keyFromTime,  m_ui->keyToDate,
                                                m_ui->keyToTime,    m_ui->certFromDate, m_ui->certFromTime,
                                                m_ui->certToDate,   m_ui->certToTime};
    const auto moments = Moments(*m_current);
    for (size_t i = 0; i < pickers.size(); ++i) {
        if (moments[i]->isValid())
            pickers[i]->setDateTime(*moments[i]);
        else
            pickers[i]->clear();
        m_data.moments[i] = *moments[i];
    }
    m_filling = false;
    m_ui->consentCheck->setChecked(m_current->m_bPublish);
    m_data.consent = m_current->m_bPublish ? 1 : 0;
}

void CDlgReqTokenPolicy::StorePolicy()
{
    if (!m_current)
        return;
    const std::array<QDateTimeEdit*, 8> pickers{m_ui->keyFromDate,  m_ui->keyFromTime,  m_ui->keyToDate,
                                                m_ui->keyToTime,    m_ui->certFromDate, m_ui->certFromTime,
                                                m_ui->certToDate,   m_ui->certToTime};
    const auto moments = Moments(*m_current);
    for (size_t i = 0; i < pickers.size(); ++i) {
        // A picker only the page filled keeps the builder's moment as it is.
        if (m_changed[i])
            *moments[i] = pickers[i]->dateTime();
        m_data.moments[i] = *moments[i];
    }
    m_current->m_bPublish = m_ui->consentCheck->isChecked();
    m_data.consent = m_current->m_bPublish ? 1 : 0;
    if (SessionOptions().GetChangeAllPolicyDate() && m_data.builders.size() > 1)
        for (auto& other : m_data.builders) {
            if (other.get() == m_current)
                continue;
            const auto targets = Moments(*other);
            for (size_t i = 0; i < targets.size(); ++i)
                if (m_changed[i])
                    *targets[i] = *moments[i];
        }
    m_changed.fill(false);
}

void CDlgReqTokenPolicy::SwitchTab(int tab)
{
    if (tab < 0 || tab >= m_ui->policyTabs->count() || tab == m_shownTab)
        return;
    StorePolicy();
    m_ui->policyTabs->setCurrentIndex(tab);
}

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

void CDlgReqTokenPolicy::EditRow(QTreeWidgetItem* row)
{
    if (!row || !m_current)
        return;
    const size_t index = row->data(0, Qt::UserRole).toULongLong();
    if (index >= m_current->m_items.size())
        ThrowGUIException();
    ReqItem& item = m_current->m_items[index];
    bool taken = false;
    if (auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value)) {
        if (IsLocked(*m_current, index) || rdn->editable != 1)
            return;
        if (rdn->attributeName == u"countryName") {
            if (auto code = editors::CDlgCountryCode::Pick(this, rdn->defaultValue)) {
                rdn->defaultValue = *code;
                taken = true;
            }
        } else if (auto text = editors::CDlgInputString::Ask(this, rdn->defaultValue, CharsetToAsn1Tag(rdn->charset))) {
            rdn->defaultValue = *text;
            taken = true;
        }
    } else if (auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value)) {
        if (IsLocked(*m_current, index) || gn->editable != 1 || EditedByDialog(item))
            return;
        if (auto text = editors::CDlgInputString::Ask(this, gn->value, editors::CDlgInputString::kIa5)) {
            gn->value = *text;
            taken = true;
        }
    } else if (auto* sda = std::get_if<CDlgSdA_DATA>(&item.value)) {
        if (sda->attributeName == u"countryOfCitizenship" || sda->attributeName == u"countryOfResidence") {
            if (auto code = editors::CDlgCountryCode::Pick(this, sda->value)) {
                sda->value = *code;
                taken = true;
            }
        } else if (!EditedByDialog(item)) {
            if (auto text = editors::CDlgInputString::Ask(this, sda->value, CharsetToAsn1Tag(sda->charset))) {
                sda->value = *text;
                taken = true;
            }
        }
    }
    if (taken)
        ShowRow(row, index);
}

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

void CDlgReqTokenPolicy::OnAccept()
{
    StorePolicy();
    m_ui->progressBar->setRange(0, int(m_data.builders.size()));
    m_ui->progressBar->setValue(0);
    m_ui->progressBar->show();
    SetStatus(GetResString(IDS_TOKEN_VALIDATING));
    auto stop = [this] {
        m_ui->progressBar->hide();
        SetStatus(m_statusText);
    };
    for (size_t i = 0; i < m_data.builders.size(); ++i) {
        POLICY_TOKEN& b = *m_data.builders[i];
        m_ui->progressBar->setValue(int(i) + 1);
        SetStatus(FormatRes(IDS_TOKEN_VALIDATING_POLICY, b.m_iPolicyId, b.m_strPolicyName));
        QString text, message;
        int row = -1;
        auto showTab = [&] {
            if (int(i) != m_shownTab)
                m_ui->policyTabs->setCurrentIndex(int(i));
        };
        if (!b.CheckItems(text, row, message, true)) {
            if (int(i) != m_shownTab) {
                // The rows are those of the tab once it is shown.
                showTab();
                b.CheckItems(text, row, message, true);
            }
            AfxMessageBox(text == message ? text : text + message, MB_OK | MB_ICONERROR);
            if (QTreeWidgetItem* item = row >= 0 ? m_ui->valueList->topLevelItem(row) : nullptr) {
                m_ui->valueList->scrollToItem(item);
                m_ui->valueList->setCurrentItem(item);
            }
            stop();
            m_ui->valueList->setFocus();
            return;
        }
        if (!PrepareValidity(b)) {
            showTab();
            AfxMessageBox(IDS_TOKEN_VALIDITY_NOT_CONVERTED, MB_OK | MB_ICONERROR);
            stop();
            m_ui->certFromDate->setFocus();
            return;
        }
        if (!CertWithinKey(b)) {
            showTab();
            AfxMessageBox(IDS_TOKEN_CERT_OUTSIDE_KEY, MB_OK | MB_ICONERROR);
            stop();
            m_ui->certFromDate->setFocus();
            return;
        }
    }
    stop();
    m_data.tags.RemoveAll();
    QString rtf;
    for (size_t i = 0; i < m_data.builders.size(); ++i)
        m_data.builders[i]->SetPolicyTags(int(i), rtf, &m_data.tags);
    const bool escape = m_data.tags.GetRtfEscape();
    m_data.tags.SetRtfEscape(false);
    m_data.tags.SetTag(QStringLiteral("$(CERT_REQ)"), rtf);
    m_data.tags.SetRtfEscape(escape);
    CRovDialog::done(IDOK);
}

void CDlgReqTokenPolicy::AfterFill()
{
    GetToolTip().AddToolsById();
}

} // namespace requests
