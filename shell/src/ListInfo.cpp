/*
 * Shows the information text of one object as key and value rows in a dialog. FillDialog prepares
 * the list for m_kind, restores its saved columns, gets the text through FetchInfoText and has
 * InfoRows cut it into rows; done saves the columns again. The numeric value of InfoKind indexes
 * both kInfoKinds and kCalls, so the enum and the two tables must keep the same order.
 */
#include "shell/ListInfo.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "shell/InfoCalls.h"
#include "ui_ListInfo.h"

#include <array>

namespace shell {
namespace {

struct InfoKindRow {
    uint32_t label;
    const char16_t* layoutKey;
};

// Each kind has a registry key of its own, so columns arranged for one kind leave the others
// alone.
constexpr std::array<InfoKindRow, 6> kInfoKinds{{
    {IDS_INFO_KIND_VSPACE, u"Software\\Halvor\\Tarnel\\List\\Info\\Vspace"},
    {IDS_INFO_KIND_ACCOUNT, u"Software\\Halvor\\Tarnel\\List\\Info\\Account"},
    {IDS_INFO_KIND_CA, u"Software\\Halvor\\Tarnel\\List\\Info\\Ca"},
    {IDS_INFO_KIND_X509_PROFILE, u"Software\\Halvor\\Tarnel\\List\\Info\\X509"},
    {IDS_INFO_KIND_CRL_POLICY, u"Software\\Halvor\\Tarnel\\List\\Info\\CrlPol"},
    {IDS_INFO_KIND_CERT_POLICY, u"Software\\Halvor\\Tarnel\\List\\Info\\CertPol"},
}};

const InfoKindRow& RowOf(InfoKind kind)
{
    const auto index = static_cast<size_t>(kind);
    // A negative kind turns into a huge size_t, so this one test catches both ends.
    if (index >= kInfoKinds.size())
        ThrowGUIException();
    return kInfoKinds[index];
}

}  // namespace

// Only the first field separator cuts a record: writing it as |, the record a|b|c gives the key a
// and the value b|c. A record without one becomes a key with an empty value.
std::vector<QStringList> InfoRows(QStringView text)
{
    std::vector<QStringList> rows;
    for (QStringView record : text.split(kRecordSeparator)) {
        // Doubled or trailing record separators leave empty pieces, which would show as blank
        // rows.
        if (record.isEmpty())
            continue;
        const qsizetype sep = record.indexOf(kFieldSeparator);
        if (sep < 0)
            rows.push_back({record.toString(), QString()});
        else
            rows.push_back({record.left(sep).toString(), record.mid(sep + 1).toString()});
    }
    // An empty text, which is also what FetchInfoText returns on failure, still yields one blank
    // row.
    if (rows.empty())
        rows.push_back({QStringLiteral(" "), QString()});
    return rows;
}

QString FetchInfoText(CRovDoc& doc, InfoKind kind, int objectId)
{
    static constexpr const char* kCalls[] = {"VspaceInfo",    "AccountInfo",   "CAInfo",
                                             "ProfInfo",      "CrlPolicyInfo", "CertPolicyInfo"};
    const auto index = static_cast<size_t>(kind);
    // Unlike RowOf, an unknown kind gives an empty text here and no exception.
    const InfoCall call = index < std::size(kCalls) ? FindInfoCall(kCalls[index]) : nullptr;
    if (!call)
        return QString();
    const BrixHandles h = doc.GetHandles();
    CDynBuff text;
    InfoOutputs outputs;
    const int rc = call(h.connection, h.userContext, h.sessionContext, objectId, outputs,
                        reinterpret_cast<char16_t**>(text.GetDataRef()));
    // toString makes a copy that outlives the buffer.
    return rc == 0 ? ListTextView(text).toString() : QString();
}

CListInfo::CListInfo(InfoKind kind, int objectId, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CListInfo")), m_ui(std::make_unique<Ui::ListInfo>()), m_kind(kind),
      m_objectId(objectId)
{
    m_ui->setupUi(this);
    SetIconId(709);
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CListInfo::~CListInfo() = default;

void CListInfo::FillDialog()
{
    GetToolTip().AddTool(m_ui->kindLabel, uint32_t{10102});
    GetToolTip().AddTool(m_ui->infoList, uint32_t{10101});
    GetToolTip().AddTool(m_ui->okButton, uint32_t{IDOK});
    GetToolTip().AddTool(m_ui->sizeGrip, uint32_t{IDS_SIZE_GRIP_TIP});

    CSortedListCtrl& list = *m_ui->infoList;
    const InfoKindRow& row = RowOf(m_kind);
    list.EnableColumnDrag(false);
    list.EnableContextMenu(false);
    list.EnableSort(false);
    // Set before LoadState, so that the columns are read from the place of this kind.
    list.SetRegistryKey(QString::fromUtf16(row.layoutKey));
    m_ui->kindLabel->setText(GetResString(row.label));
    const QStringList columns{GetResString(IDS_COLUMN_KEY), GetResString(IDS_COLUMN_VALUE)};
    if (!list.LoadState(columns)) {
        // Clears whatever LoadState may have left, so the defaults start from nothing.
        list.DeleteAllColumns();
        for (int i = 0; i < columns.size(); ++i)
            list.InsertColumn(i, columns[i], Qt::AlignLeft, 180);
    }
    // InfoRows makes rows of exactly two fields, so another column count can't be filled.
    if (list.GetColumnCount() != 2)
        ThrowGUIException();

    list.Model()->SetRows(InfoRows(GetDoc() ? FetchInfoText(*GetDoc(), m_kind, m_objectId) : QString()));
}

void CListInfo::AfterFill()
{
    // 10102 and 10101 are the ids under which FillDialog gives kindLabel and infoList their
    // tooltips.
    AddAnchor(10102, {0, 0}, {100, 100});
    AddAnchor(10101, {0, 0}, {100, 100});
    AddAnchor(IDOK, {100, 100}, {100, 100});
    AddAnchor(22321, {100, 100}, {100, 100});
}

// The check keeps a dialog that closes before it is initialized from overwriting the stored
// layout.
void CListInfo::done(int result)
{
    // OK and Cancel both keep the column layout of the kind.
    if (IsInitialized())
        m_ui->infoList->SaveState();
    CRovDialog::done(result);
}

}  // namespace shell
