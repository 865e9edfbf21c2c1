/*
 * Collects and checks what the CA ceremonies need before a request is sent: validity moments,
 * module, key, hash algorithm and the subject's names. The constructors set the defaults,
 * FillDialog loads lists, profiles or a certificate's content, and accepting copies the fields to
 * members. The caller then runs PrepareDates, where a dialog has it, to get UTC texts.
 * ValidityPickers joins date and time fields into moments, and CIdentityList lets the operator
 * edit the names of a parsed profile and turns them into library objects. A failed check keeps the
 * dialog open.
 */
#include "requests/CaCeremonyDialogs.h"

#include "ui_DlgReqCrossCa.h"
#include "ui_DlgReqImpCaCert.h"
#include "ui_DlgReqImpSubCaCert.h"
#include "ui_DlgReqRecertRootCA.h"
#include "ui_DlgReqRecertSubCA.h"
#include "ui_DlgReqRootCa.h"
#include "ui_DlgReqSubcaRecert.h"

#include "RequestDialogs.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/KypCert.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/StatusText.h"
#include "core/TextHelpers.h"
#include "editors/DlgCountryCode.h"
#include "editors/DlgInputRdn.h"
#include "editors/DlgInputString.h"
#include "editors/ElementRecords.h"
#include "editors/ExtensionChecks.h"
#include "gui/ListFillers.h"
#include "gui/SortedListCtrl.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/CertViewer.h"
#include "session/RovDoc.h"
#include "vocabulary/IsoTables.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"
#include "vocabulary_ui/Fillers.h"

#include "kyp/asn1.h"
#include "kyp/buffer.h"
#include "kyp/x509.h"
#include "pexo/pexo.h"
#include "vocabulary/IdReqInterface.h"

#include <QDateEdit>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPalette>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using vocabulary::CDlgRDN_DATA;
using vocabulary::CExtDlgGN_DATA;

namespace requests {

namespace {

// Prefix of the settings key for the column layout. Setup appends the list's own name, so the root
// and sub-CA dialog and the cross dialog keep separate layouts.
const QString kListKey = QStringLiteral("Software\\Halvor\\Tarnel\\List\\");
// CV profile types, compared exactly as the profile gives them. They pick the fields shown in
// FillDialog and the rules in CheckCvc; SubCaRequest spells out cwa14890 once more, so a change
// concerns both files.
const QString kTr03110 = QStringLiteral("tr03110");
const QString kCwa14890 = QStringLiteral("cwa14890");

// Passes the session's three handles to f in the order the remote calls expect. Callers take them
// as a pack, h..., and put it before their own arguments. The result is f's own, with 0 for
// success.
template <class F>
int Brix(CRovDoc& doc, F&& f)
{
    const BrixHandles h = doc.GetHandles();
    return f(h.connection, h.userContext, h.sessionContext);
}

// Lets a remote call store its text in the buffer. The buffer has to outlive the call and is read
// with Text afterwards.
char16_t** Out(CDynBuff& buffer)
{
    return reinterpret_cast<char16_t**>(buffer.GetDataRef());
}

// A buffer that no call has filled holds null and gives an empty text.
QString Text(const CDynBuff& buffer)
{
    return buffer.GetString() ? QString::fromUtf16(buffer.GetString()) : QString();
}

// The HSM modules of the session's space in the combo, none chosen; a failed
// call leaves it empty.
void FillHsmCombo(CRovDoc* doc, QComboBox* combo, uint32_t statusText)
{
    SetStatusText(GetResString(statusText));
    if (!doc)
        return;
    CDynBuff text;
    int count = 0;
    if (Brix(*doc, [&](auto... h) { return brix_VspaceHsmList(h..., doc->GetVSpaceID(), Out(text), &count); }) == 0)
        FillComboList(combo, Text(text), count, false, -1);
    // Needed after filling, because a combo box selects its first entry when items are added to an
    // empty one. ChosenData relies on -1 to tell that the operator has not chosen yet.
    combo->setCurrentIndex(-1);
}

void FillHashCombo(QComboBox* combo)
{
    vocabulary_ui::FillCombo(*combo, vocabulary::g_RovOidHash);
    combo->setCurrentIndex(-1);
}

// The chosen entry's data; false (with the message and the focus) when none is chosen.
bool ChosenData(CRovDialog* dlg, QComboBox* combo, uint32_t missing, int32_t& value)
{
    // The focus moves to the combo even when messages are switched off. The value is left
    // untouched when nothing is chosen.
    if (combo->currentIndex() < 0) {
        if (dlg->GetShowValidationMessages())
            AfxMessageBox(missing, MB_OK | MB_ICONERROR);
        combo->setFocus();
        return false;
    }
    value = combo->currentData().toInt();
    return true;
}

// The certificate file's content as the tree shows it, and its validity;
// nothing when the file is no certificate of the format.
struct CertContent {
    QString text;
    // Seconds since 1970 in UTC. They stay unset for a CV certificate, whose dates are not read
    // here, and for a bound that cannot be read; callers then keep their defaults.
    std::optional<int64_t> notBefore, notAfter;
};

std::optional<CertContent> ReadCertFile(int32_t format, const QString& path)
{
    const QByteArray file = path.toLocal8Bit();
    vocabulary::BufferPtr buf(buffer_new());
    CertContent content;
    if (format == 1) {
        Cx509cert cert;
        // The order counts: the path is tested before the file is loaded, and the certificate is
        // printed after it has loaded. A failure at any of the three means that there is no
        // content to show.
        if (path.isEmpty() || !cert.NewFile(file.constData()) || x509cert_print_buf(cert.GetHandle(), buf.get(), 0) != 0)
            return std::nullopt;
        asn1_str_t* start = nullptr;
        int64_t seconds = 0;
        if (x509cert_get_not_before(cert.GetHandle(), &start) == KYP_OK) {
            // Takes the time object over before it is converted, so it is freed even when the
            // conversion fails. A missing start is no error; the content is then returned without
            // it.
            vocabulary::Asn1Ptr held(start);
            if (asn1_time_get_time(start, &seconds) == KYP_OK)
                content.notBefore = seconds;
        }
        if (const int64_t* end = cert.GetNotAfter())
            content.notAfter = *end;
    } else if (format == 2) {
        cvcert_t* cert = nullptr;
        if (path.isEmpty() || cvcert_new_file(&cert, file.constData()) != 0)
            return std::nullopt;
        // The result is kept so that the certificate is freed on both ways out; returning directly
        // on a failed print would leak it.
        const int printed = cvcert_print_buf(cert, buf.get(), 0);
        cvcert_free(&cert);
        if (printed != 0)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // The length comes from the buffer, so the text needs no terminating zero. The string is a
    // copy and outlives the buffer.
    content.text = QString::fromUtf8(reinterpret_cast<const char*>(buffer_data(buf.get())),
                                     static_cast<qsizetype>(buffer_size(buf.get())));
    return content;
}

// Shows the file's content in the tree and returns it.
std::optional<CertContent> ShowCertFile(int32_t format, const QString& path, QTreeWidget* tree)
{
    auto content = ReadCertFile(format, path);
    // An unreadable file leaves the tree as it was, and the caller learns of it from the empty
    // result.
    if (content)
        FillTreeFromText(tree, content->text);
    return content;
}

// A moment as a UTC text, the date of one value at the time of the other.
std::optional<QString> Prepare(QDateTime& value, QString& text)
{
    // The text is written after a successful conversion and keeps its old content otherwise. The
    // result tests as true or false, so several calls can be joined with &&, and the first failure
    // stops the rest.
    const auto utc = UtcMomentText(value);
    if (!utc)
        return std::nullopt;
    text = *utc;
    return utc;
}

} // namespace

// ---- Validity --------------------------------------------------------------------

QDateTime DefaultValidityEnd(const QDateTime& start)
{
    // Ten calendar years at the same clock time. A start on 29 February 2024 gives 28 February
    // 2034, since Qt falls back to the month's last valid day.
    return QDateTime(start.date().addYears(10), start.time(), start.timeSpec());
}

std::optional<QString> UtcMomentText(const QDateTime& local)
{
    // The helper combines the date of one argument with the time of the other. Passing the same
    // moment twice keeps it whole.
    return vocabulary::LocalBoundToUtcText(local, local);
}

// Reads the start fields without a null test. Pickers that have just the end fields may use Set
// and To, but not this, Watch or Check.
QDateTime ValidityPickers::From() const
{
    return QDateTime(fromDate->date(), fromTime->time());
}

QDateTime ValidityPickers::To() const
{
    return QDateTime(toDate->date(), toTime->time());
}

// The start fields may be missing, the end fields may not. Once Watch has run, setting a different
// start raises fromChanged, so the constructors set their defaults first.
void ValidityPickers::Set(const QDateTime& from, const QDateTime& to)
{
    if (fromDate) {
        fromDate->setDate(from.date());
        fromTime->setTime(from.time());
    }
    toDate->setDate(to.date());
    toTime->setTime(to.time());
}

// The handlers hold this, so the pickers must stay at the same address while the owner lives.
// Assign the fields before this call: a later assignment of the whole struct would also overwrite
// fromChanged.
void ValidityPickers::Watch(QObject* owner)
{
    QObject::connect(fromDate, &QDateEdit::dateChanged, owner, [this] { fromChanged = true; });
    QObject::connect(fromTime, &QTimeEdit::timeChanged, owner, [this] { fromChanged = true; });
}

// Checks one pair of moments when the dialog is accepted. False means that the operator has been
// told or asked and the focus is on the field to correct.
bool ValidityPickers::Check(const QDateTime& constructed, uint32_t laterText, uint32_t equalText)
{
    QDateTime from = From();
    // Just a start the operator has touched is questioned. The default is the opening time itself,
    // and the fields may show it slightly rounded down, which must not raise the question.
    if (fromChanged && from < constructed) {
        if (AfxMessageBox(IDS_FROM_BEFORE_NOW, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            fromDate->setFocus();
            return false;
        }
        // Writing the fields fires the handlers that Watch connected, so the flag is carried over
        // the two calls.
        const bool changed = fromChanged;
        fromDate->setDate(constructed.date());
        fromTime->setTime(constructed.time());
        fromChanged = changed;
        // Takes the exact opening time instead of reading the fields again, which may hold it less
        // precisely.
        from = constructed;
    }
    const QDateTime to = To();
    // Moments less than 500 ms apart count as equal, whichever comes first. A start of
    // 10:00:00.300 with an end of 10:00:00.000 passes this test at 300 ms and is reported as equal
    // below; a start two seconds after the end gets the message here.
    if (from > to && std::llabs(from.msecsTo(to)) >= 500) {
        AfxMessageBox(laterText, MB_OK | MB_ICONERROR);
        fromDate->setFocus();
        return false;
    }
    if (std::llabs(from.msecsTo(to)) < 500) {
        AfxMessageBox(equalText, MB_OK | MB_ICONERROR);
        toDate->setFocus();
        return false;
    }
    return true;
}

// ---- Identity list -----------------------------------------------------------------

CIdentityList::CIdentityList(CSortedListCtrl* list, const QString& layoutKey, bool cross, QWidget* owner)
    : CRovDlgListInterface(list), m_listCtrl(list), m_layoutKey(layoutKey), m_cross(cross), m_owner(owner)
{
}

// To be called once, before Load. A second call would connect the signals again, and each edit
// would be handled twice.
void CIdentityList::Setup()
{
    m_listCtrl->EnableSort(false);
    m_listCtrl->EnableColumnDrag(false);
    m_listCtrl->EnableContextMenu(false);
    // Has to come before LoadState, which looks the stored layout up under this key.
    m_listCtrl->SetRegistryKey(kListKey + m_layoutKey);
    const QStringList titles = {GetResString(IDS_COL_LOCATION), GetResString(IDS_COL_LABEL),
                                GetResString(IDS_COL_TYPE),     GetResString(IDS_COLUMN_VALUE),
                                GetResString(IDS_COL_CHARSET),  GetResString(IDS_COL_KIND)};
    // Without a usable stored layout the columns are built from the defaults. There is one width
    // per title, so a new column needs an entry in both lists and a text in RowTexts.
    if (!m_listCtrl->LoadState(titles)) {
        static constexpr int kWidths[] = {100, 120, 140, 180, 80, 140};
        m_listCtrl->DeleteAllColumns();
        for (int i = 0; i < titles.size(); ++i)
            m_listCtrl->InsertColumn(i, titles[i], Qt::AlignLeft, kWidths[i]);
    }
    // RowTexts gives one text per title. With another number of columns the values would stand
    // under the wrong headings, so the dialog does not go on.
    if (m_listCtrl->GetColumnCount() != titles.size())
        ThrowGUIException();
    m_listCtrl->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow1, this);
    m_listCtrl->SetEditCallback(&CRovDlgListInterface::FindEditRow, this);
    // A double click beside the rows arrives as -1, for which ElementOfRow finds nothing.
    connect(m_listCtrl, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OnDoubleClick(index.isValid() ? index.row() : -1); });
    connect(m_listCtrl, &CSortedListCtrl::BeginLabelEdit, this, &CIdentityList::OnBeginEdit);
    connect(m_listCtrl, &CSortedListCtrl::EndLabelEdit, this, &CIdentityList::OnEndEdit);
    connect(m_listCtrl->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CIdentityList::OnSelectionChanged);
}

// The elements, their rows and the converted objects are dropped together, because m_rows refers
// to the elements by position.
void CIdentityList::Clear()
{
    m_listCtrl->Model()->DeleteAllItems();
    m_elements.clear();
    m_rows.clear();
    m_subject.clear();
    m_altNames.clear();
}

// Builds the six texts in the order of the titles in Setup; the fourth is the value.
QStringList CIdentityList::RowTexts(const Element& element) const
{
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&element))
        return {QStringLiteral("Basic DN"), rdn->label, rdn->attributeName,
                rdn->defaultValue, rdn->charset, editors::GetFlagsText(*rdn, false)};
    const auto& gn = std::get<CExtDlgGN_DATA>(element);
    const QString kind = gn.kindName;
    // These three kinds hold a structure instead of a text. InPlace and ColorRow1 test for the
    // same three, so a new structured kind has to be added in each place.
    const bool structured = kind == QLatin1String("otherName") || kind == QLatin1String("ediPartyName") ||
                            kind == QLatin1String("directoryName");
    // The cross list shows the type, a readable form of a structured value and the character set.
    // The other list leaves the value cell of a structured name empty.
    if (m_cross)
        return {QStringLiteral("subjectAltName"), gn.label, gn.GetTypeText(), gn.GetValueText(),
                editors::GetCharsetText(gn), editors::GetFlagsText(gn, false)};
    return {QStringLiteral("subjectAltName"), gn.label, kind, structured ? QString() : gn.value, QString(),
            editors::GetFlagsText(gn, false)};
}

// Fills the list from a parsed profile; id is the CA's or the profile's, whichever the store is
// keyed by. Subject attributes come first, alternative names after them.
void CIdentityList::Load(const vocabulary::CRovXmlParseInterface& store, int32_t id)
{
    Clear();
    // Positions start at 1 and the first missing one ends the loop, so entries after a gap would
    // not be read.
    for (int pos = 1;; ++pos) {
        auto rdn = store.GetRdn(id, pos);
        if (!rdn)
            break;
        m_elements.emplace_back(std::move(*rdn));
    }
    for (int pos = 1;; ++pos) {
        auto gn = store.GetGeneralName(id, pos);
        if (!gn)
            break;
        m_elements.emplace_back(std::move(*gn));
    }
    std::vector<QStringList> rows;
    for (const Element& e : m_elements) {
        const bool hidden = std::visit([](const auto& v) { return v.hidden == 1; }, e);
        // Maps elements to rows, with -1 for a hidden one. Three elements of which the second is
        // hidden give 0, -1, 1. Hidden elements remain in m_elements and are checked and converted
        // like the others.
        m_rows.push_back(hidden ? -1 : static_cast<int>(rows.size()));
        if (!hidden)
            rows.push_back(RowTexts(e));
    }
    m_listCtrl->Model()->SetRows(std::move(rows));
    if (m_cross)
        for (size_t i = 0; i < m_elements.size(); ++i)
            if (m_rows[i] >= 0) {
                // The cross list marks the rows when it loads: image 0 for an entry that passes, 1
                // for one that does not. The error text is dropped here; Check produces it again
                // and shows it on OK.
                QString text, value;
                const bool passes = std::visit(
                    [&](const auto& v) {
                        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, CDlgRDN_DATA>)
                            return v.Validate(text, value);
                        else
                            return v.AppendRtf(text);
                    },
                    m_elements[i]);
                m_listCtrl->SetRowImage(m_rows[i], passes ? 0 : 1);
            }
}

// The test for row >= 0 keeps a missing row, -1, from matching a hidden element, which also has
// -1. The pointer is valid until the next Load or Clear.
CIdentityList::Element* CIdentityList::ElementOfRow(int row)
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (row >= 0 && m_rows[i] == row)
            return &m_elements[i];
    return nullptr;
}

// False for a row without an element, so callers may pass -1.
bool CIdentityList::Editable(int row)
{
    const Element* e = ElementOfRow(row);
    return e && std::visit([](const auto& v) { return v.editable == 1; }, *e);
}

// Narrower than Editable: a structured name may be editable and still cannot be typed into its
// cell. A directoryName is edited in a dialog of its own, opened by a double click.
bool CIdentityList::InPlace(int row)
{
    if (!Editable(row))
        return false;
    const auto* gn = std::get_if<CExtDlgGN_DATA>(ElementOfRow(row));
    return !gn || (gn->kindName != QLatin1String("otherName") && gn->kindName != QLatin1String("ediPartyName") &&
                   gn->kindName != QLatin1String("directoryName"));
}

// Writes the element and the cell together, so that what Convert reads is what the list shows. The
// row is tested here again, whatever the caller has checked, and a fixed or structured one is
// refused.
bool CIdentityList::SetValue(int row, const QString& value)
{
    Element* e = ElementOfRow(row);
    if (!e || !InPlace(row))
        return false;
    if (auto* rdn = std::get_if<CDlgRDN_DATA>(e))
        rdn->defaultValue = value;
    else
        std::get<CExtDlgGN_DATA>(*e).value = value;
    m_listCtrl->Model()->SetItemText(row, kValueColumn, value);
    if (auto* dlg = qobject_cast<CRovDialog*>(m_owner))
        dlg->SetModified();
    return true;
}

void CIdentityList::ShowRow(int row)
{
    // A hidden element has no row, so after its error message there is nothing to scroll to.
    if (row < 0)
        return;
    const QModelIndex index = m_listCtrl->Model()->index(row, 0);
    m_listCtrl->scrollTo(index);
    // Making the row current also selects it, which runs OnSelectionChanged; a row that is not
    // editable is deselected again there.
    m_listCtrl->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    m_listCtrl->setFocus();
}

// Stops at the first element that fails, so the operator sees one message at a time. Hidden
// elements are checked as well.
bool CIdentityList::Check()
{
    for (size_t i = 0; i < m_elements.size(); ++i) {
        QString text, value;
        const bool passes = std::visit(
            [&](const auto& v) {
                // The two element types have differently named checks, and the choice is made at
                // compile time because neither type has to offer the other's method.
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, CDlgRDN_DATA>)
                    return v.Validate(text, value);
                else
                    return v.AppendRtf(text);
            },
            m_elements[i]);
        if (!passes) {
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
            ShowRow(m_rows[i]);
            return false;
        }
    }
    return true;
}

// Builds the library objects the senders take. Both lists start empty, so pressing OK again after
// a failed attempt does not double the names.
bool CIdentityList::Convert()
{
    m_subject.clear();
    m_altNames.clear();
    for (const Element& e : m_elements) {
        if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&e)) {
            // An attribute left empty is not an error here and simply does not go into the
            // subject, so there may be fewer objects than rows.
            if (rdn->defaultValue.isEmpty())
                continue;
            vocabulary::TypeValPtr tv = rdn->ToTypeVal();
            if (!tv)
                return false;
            m_subject.push_back(std::move(tv));
        } else {
            const auto& gn = std::get<CExtDlgGN_DATA>(e);
            if (gn.IsEmpty())
                continue;
            vocabulary::GnamePtr name = gn.ToGname();
            // A failed conversion leaves the lists half filled. The dialogs then stay open, and
            // the next call clears them.
            if (!name)
                return false;
            m_altNames.push_back(std::move(name));
        }
    }
    return true;
}

void CIdentityList::SaveLayout()
{
    m_listCtrl->SaveState();
}

// Chooses the colours of one cell; false leaves the control's own. Fixed rows are greyed, and
// editable structured ones get a yellow background.
bool CIdentityList::ColorRow1(ListCellColors& cell)
{
    const Element* e = ElementOfRow(cell.row);
    if (!e)
        return false;
    const QPalette& p = m_listCtrl->palette();
    const auto* gn = std::get_if<CExtDlgGN_DATA>(e);
    const bool structured = gn && (gn->kindName == QLatin1String("otherName") ||
                                   gn->kindName == QLatin1String("directoryName") ||
                                   gn->kindName == QLatin1String("ediPartyName"));
    const bool editable = Editable(cell.row);
    if (!editable) {
        cell.text = p.color(QPalette::Dark);
        cell.background = p.color(QPalette::Midlight);
    } else if (structured) {
        cell.background = QColor(255, 255, 0);
    }
    // The value column overrides the row's colours. A value that can be typed is red on the normal
    // background. Otherwise it is dark red and keeps the row's background, so an editable
    // directoryName shows dark red on yellow.
    if (cell.column == kValueColumn) {
        cell.text = editable && !structured ? QColor(255, 0, 0) : QColor(128, 0, 0);
        if (editable && !structured)
            cell.background = p.color(QPalette::Base);
    }
    return true;
}

// Finds the row where typing may go on. Direction 0 asks about the given row alone; otherwise the
// search walks that way to the edge. With rows 0 to 3 and just 0 and 3 editable in place, row 1
// and direction 1 give 3. If none is found, row stays unchanged.
bool CIdentityList::FindEditRow(int& row, int& /*column*/, int direction)
{
    const int count = m_listCtrl->Model()->rowCount();
    if (InPlace(row))
        return true;
    if (direction == 0)
        return false;
    for (int r = row + direction; r >= 0 && r < count; r += direction)
        if (InPlace(r)) {
            row = r;
            return true;
        }
    return false;
}

void CIdentityList::OnBeginEdit(int row, int column)
{
    // An edit in another column or on a row that cannot be typed into is not started.
    if (column == kValueColumn && InPlace(row))
        m_listCtrl->OnEditKey(row, kValueColumn, 0);
}

void CIdentityList::OnEndEdit(ListEditResult* result)
{
    // A cancelled edit leaves the element as it was.
    if (!result->cancelled)
        SetValue(result->row, result->text);
}

// Keeps fixed rows from staying selected. Each deselection fires this signal again, but a row
// already dropped is no longer in the selection, so the calls come to an end.
void CIdentityList::OnSelectionChanged()
{
    QItemSelectionModel* selection = m_listCtrl->selectionModel();
    // selectedRows returns a list of its own, so the selection may change inside the loop.
    for (const QModelIndex& index : selection->selectedRows())
        if (!Editable(index.row()))
            selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void CIdentityList::OnDoubleClick(int row)
{
    Element* e = ElementOfRow(row);
    if (!e || !Editable(row))
        return;
    if (auto* rdn = std::get_if<CDlgRDN_DATA>(e)) {
        // The attribute's character set decides what the input dialog accepts. Without a returned
        // value nothing changes.
        if (auto value = editors::CDlgInputString::Ask(m_owner, rdn->defaultValue, CharsetToAsn1Tag(rdn->charset)))
            SetValue(row, *value);
        return;
    }
    auto& gn = std::get<CExtDlgGN_DATA>(*e);
    // There is no editor for these two kinds here, even when the profile marks them editable.
    if (gn.kindName == QLatin1String("otherName") || gn.kindName == QLatin1String("ediPartyName"))
        return;
    if (gn.kindName == QLatin1String("directoryName")) {
        if (!gn.directoryName)
            gn.directoryName.emplace();
        // The dialog works directly on the element's list, so a copy is needed to undo its changes
        // when it is cancelled.
        const std::vector<CDlgRDN_DATA> copy = *gn.directoryName;
        editors::CDlgInputRdn dlg(&*gn.directoryName, m_owner);
        if (dlg.DoModal() != QDialog::Accepted)
            *gn.directoryName = copy;
        // Set directly, because SetValue refuses structured names. The text follows RowTexts:
        // readable in the cross list, empty in the other.
        m_listCtrl->Model()->SetItemText(row, kValueColumn, m_cross ? gn.GetValueText() : QString());
        return;
    }
    // The remaining kinds are plain texts and are entered as IA5 strings.
    if (auto value = editors::CDlgInputString::Ask(m_owner, gn.value, editors::CDlgInputString::kIa5))
        SetValue(row, *value);
}

// ---- Root and sub-CA -----------------------------------------------------------------

CDlgReqRootCa::CDlgReqRootCa(int32_t format, bool root, int32_t caId, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqRootCa")), m_constructed(QDateTime::currentDateTime()),
      m_ui(std::make_unique<Ui::DlgReqRootCa>()), m_format(format), m_root(root), m_caId(caId)
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    setSizeGripEnabled(true);
    const bool cv = format == 2;
    if (root)
        setWindowTitle(cv ? tr("Wniosek o generację autocertyfikatu urzędu CA (profil urzędu - CV)")
                          : tr("Wniosek o generację autocertyfikatu urzędu CA (profil urzędu - X.509)"));
    else
        setWindowTitle(cv ? tr("Wniosek o generację certyfikatu dla urzędu SUB CA")
                          : tr("Wniosek o generację certyfikatu dla urzędu sub CA"));
    if (cv)
        m_ui->hashGroup->setTitle(tr("Funkcja skrótu do podpisania wniosku CV"));
    // A first choice by the format the caller passed in. FillDialog decides again once the
    // profile's own kind is known.
    m_ui->identityGroup->setVisible(!cv);
    m_ui->cvcGroup->setVisible(cv);
    m_ui->cwaGroup->setVisible(cv);
    m_ui->keyGroup->setVisible(root);
    m_ui->certGroup->setVisible(root);
    m_ui->hashGroup->setVisible(!root);
    // Without the identity list nothing takes the spare height.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()); box && cv)
        box->insertStretch(box->count() - 1, 1);
    // Both pairs start from the moment the dialog was built, the same one that OnOK later gives to
    // Check as the earliest start.
    m_keyFrom = m_certFrom = m_constructed;
    m_keyTo = m_certTo = DefaultValidityEnd(m_constructed);
    m_key = {m_ui->keyFromDate, m_ui->keyFromTime, m_ui->keyToDate, m_ui->keyToTime};
    m_cert = {m_ui->certFromDate, m_ui->certFromTime, m_ui->certToDate, m_ui->certToTime};
    // Set before Watch, so that filling in the defaults does not count as a change by the
    // operator.
    m_key.Set(m_keyFrom, m_keyTo);
    m_cert.Set(m_certFrom, m_certTo);
    m_key.Watch(this);
    m_cert.Watch(this);
    m_identity = std::make_unique<CIdentityList>(m_ui->identityList, QStringLiteral("RegRootCa"), false, this);
    connect(m_ui->newKeyRadio, &QRadioButton::toggled, this, [this] { ApplyKeyMethod(); });
    connect(m_ui->countryButton, &QToolButton::clicked, this, [this] { PickCountry(); });
    m_ui->countryEdit->installEventFilter(this);
    // textEdited reports typing but not setText, so the values FillDialog puts in do not mark the
    // dialog as modified. For the combos below, activated does the same.
    for (QLineEdit* edit : {m_ui->countryEdit, m_ui->mnemonicEdit, m_ui->sequenceEdit, m_ui->holderEdit, m_ui->keyIdEdit})
        connect(edit, &QLineEdit::textEdited, this, &CRovDialog::SetModified);
    for (QComboBox* combo : {m_ui->hsmCombo, m_ui->hashCombo})
        connect(combo, &QComboBox::activated, this, &CRovDialog::SetModified);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
}

// Defined here because destroying the unique_ptr needs the complete Ui class, which comes from the
// generated header. The same holds for the other dialogs.
CDlgReqRootCa::~CDlgReqRootCa() = default;

void CDlgReqRootCa::FillDialog()
{
    GetToolTip().AddToolsById();
    // For a CV format the list is hidden and not set up; if the profile turns out to be X.509
    // after all, this is made up for below. Either way Setup runs at most once.
    if (m_format != 2)
        m_identity->Setup();
    FillHsmCombo(GetDoc(), m_ui->hsmCombo, IDS_CA_LOADING_HSMS);
    CRovDoc* doc = GetDoc();
    CDynBuff xml;
    if (!doc || Brix(*doc, [&](auto... h) { return brix_GetCaX509ProfXml(h..., m_caId, Out(xml)); }) != 0) {
        // Without the profile there is neither a kind nor any names to fill in, so the dialog is
        // abandoned by the exception instead of being shown empty.
        AfxMessageBox(IDS_CA_PROFILE_FETCH_FAILED, MB_OK | MB_ICONERROR);
        ThrowGUIException();
    }
    SetStatusText(GetResString(IDS_CA_PROFILE_PARSING));
    vocabulary::CRovXmlCa& store = vocabulary::g_RovXmlCa;
    // The store is global and keeps documents by CA id, so the text is loaded just when it holds
    // none for this CA. Parsing is done on each opening.
    if (!store.GetDocument(m_caId))
        store.Load(m_caId, Text(xml));
    if (!store.GetDocument(m_caId) || !store.Parse(m_caId) || store.GetKind(m_caId) == vocabulary::ProfileNone) {
        AfxMessageBox(IDS_CA_PROFILE_XML_ERROR, MB_OK | MB_ICONERROR);
        SetStatusText(QStringLiteral(" "));
        ThrowGUIException();
    }
    if (!m_root)
        FillHashCombo(m_ui->hashCombo);
    // Steers the rest of the dialog, above all OnOK and SaveLayout, and is read again by the
    // command to pick or confirm the sender.
    m_nProfileKind = store.GetKind(m_caId);
    m_ui->identityGroup->setVisible(m_nProfileKind == vocabulary::ProfileX509);
    m_ui->cvcGroup->setVisible(m_nProfileKind == vocabulary::ProfileCvc);
    m_ui->cwaGroup->setVisible(m_nProfileKind == vocabulary::ProfileCvc);
    if (m_nProfileKind == vocabulary::ProfileX509) {
        SetStatusText(GetResString(IDS_CA_PROFILE_SUBJECT_SEARCH));
        // Load needs the columns, and the test above skipped them for this format.
        if (m_format == 2)
            m_identity->Setup();
        m_identity->Load(store, m_caId);
    } else {
        m_strCvcType = store.GetCvcType(m_caId);
        // A tr03110 profile fills country, mnemonic and sequence number; a cwa14890 profile fills
        // the holder. The group of the other type is disabled and hidden.
        if (m_strCvcType == kTr03110) {
            m_ui->countryEdit->setText(store.GetCvcCountryCode(m_caId));
            m_ui->mnemonicEdit->setText(store.GetCvcHolderMnemonic(m_caId));
            m_ui->sequenceEdit->setText(store.GetCvcSequenceNumber(m_caId));
            m_ui->cwaGroup->setEnabled(false);
            m_ui->cwaGroup->setVisible(false);
        } else if (m_strCvcType == kCwa14890) {
            m_ui->cvcGroup->setEnabled(false);
            m_ui->cvcGroup->setVisible(false);
            m_ui->holderEdit->setText(store.GetCvcHolderValue(m_caId));
        } else {
            m_ui->cvcGroup->setEnabled(false);
            m_ui->cwaGroup->setEnabled(false);
            m_ui->cvcGroup->setVisible(false);
        }
    }
    // Last, so that the identifier field matches the selected radio button when the dialog
    // appears.
    ApplyKeyMethod();
}

void CDlgReqRootCa::AfterFill()
{
    // The labels are looked up by number, and one that the form does not have is skipped.
    for (int id : {10015, 10016, 10017, 10018})
        if (QWidget* label = gui::ctrl<QWidget>(this, id)) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, QColor(128, 0, 0));
            label->setPalette(p);
        }
}

// An identifier is needed just for an existing key. The field is disabled but not cleared for a
// new one, so its text returns when the choice is switched back.
void CDlgReqRootCa::ApplyKeyMethod()
{
    const bool existing = m_ui->existingKeyRadio->isChecked();
    m_ui->keyIdLabel->setEnabled(existing);
    m_ui->keyIdEdit->setEnabled(existing);
}

void CDlgReqRootCa::PickCountry()
{
    // Without a pick the field keeps its text.
    if (const auto code = editors::CDlgCountryCode::Pick(this, m_ui->countryEdit->text()))
        m_ui->countryEdit->setText(*code);
}

bool CDlgReqRootCa::eventFilter(QObject* watched, QEvent* event)
{
    // F11 in the country field opens the same choice as the button and is consumed here. Other
    // events go on to the base class, so normal typing is unaffected.
    if (watched == m_ui->countryEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F11) {
        PickCountry();
        return true;
    }
    return CRovDialog::eventFilter(watched, event);
}

// Checks the fields of the profile's CV type and copies them to members once they pass. With
// messages switched off it still moves the focus and fails.
bool CDlgReqRootCa::CheckCvc()
{
    const bool show = GetShowValidationMessages();
    if (m_strCvcType == kTr03110) {
        static const QString allowed = QStringLiteral("0123456789QWERTYUIOPASDFGHJKLZXCVBNM");
        const QString sequence = m_ui->sequenceEdit->text();
        // Exactly five characters, digits or capital letters: 00A01 passes, 0001 fails for its
        // length and 0a001 for the small letter.
        if (sequence.size() != 5 ||
            std::any_of(sequence.begin(), sequence.end(), [](QChar c) { return !allowed.contains(c); })) {
            if (show)
                AfxMessageBox(IDS_CV_SEQUENCE_INVALID, MB_OK | MB_ICONERROR);
            m_ui->sequenceEdit->setFocus();
            return false;
        }
        const QString mnemonic = m_ui->mnemonicEdit->text();
        // One to nine characters are accepted.
        if (mnemonic.isEmpty() || mnemonic.size() > 9) {
            if (show)
                AfxMessageBox(IDS_CV_MNEMONIC_INVALID, MB_OK | MB_ICONERROR);
            m_ui->mnemonicEdit->setFocus();
            return false;
        }
        const QString country = m_ui->countryEdit->text();
        // The country may be left empty; if given, it must be a known two-letter code.
        if (!country.isEmpty() && !vocabulary::g_RovIsoCountry.IsAlpha2Code(country)) {
            if (show)
                AfxMessageBox(FormatRes(IDS_BAD_COUNTRY_F11, country), MB_OK | MB_ICONERROR);
            m_ui->countryEdit->setFocus();
            return false;
        }
    } else if (m_strCvcType == kCwa14890 && m_ui->holderEdit->text().isEmpty()) {
        if (show)
            AfxMessageBox(IDS_CV_HOLDER_EMPTY, MB_OK | MB_ICONERROR);
        m_ui->holderEdit->setFocus();
        return false;
    }
    // All four are copied whatever the type, and the command picks those the type needs.
    m_strCvcCountry = m_ui->countryEdit->text();
    m_strCvcMnemonic = m_ui->mnemonicEdit->text();
    m_strCvcSequence = m_ui->sequenceEdit->text();
    m_strCvcHolder = m_ui->holderEdit->text();
    return true;
}

// Checks in a fixed order: names, module, hash algorithm or validity, then the key. Each failure
// returns with the dialog open. Members may be set by then, but the command reads them after
// acceptance, when all checks have passed.
void CDlgReqRootCa::OnOK()
{
    if (m_nProfileKind == vocabulary::ProfileX509) {
        if (!m_identity->Check())
            return;
        if (!m_identity->Convert()) {
            AfxMessageBox(IDS_CA_PROFILE_XML_ERROR, MB_OK | MB_ICONERROR);
            return;
        }
    } else if (m_nProfileKind == vocabulary::ProfileCvc && !CheckCvc()) {
        return;
    }
    if (!ChosenData(this, m_ui->hsmCombo, IDS_CA_REQ_NO_HSM, m_nHsm))
        return;
    // A sub-CA request needs a hash algorithm and has no validity. Its date members keep the
    // defaults of the constructor, which PrepareDates still converts.
    if (!m_root) {
        if (!ChosenData(this, m_ui->hashCombo, IDS_CA_REQ_NO_HASH, m_nHash))
            return;
    } else {
        // The certificate's pair is checked after the key's pair has passed, so the operator deals
        // with one question at a time.
        if (!m_key.Check(m_constructed, IDS_KEY_FROM_AFTER_TO, IDS_KEY_TO_EQUALS_FROM) ||
            !m_cert.Check(m_constructed, IDS_CERT_FROM_AFTER_TO, IDS_CERT_TO_EQUALS_FROM))
            return;
        m_keyFrom = m_key.From();
        m_keyTo = m_key.To();
        m_certFrom = m_cert.From();
        m_certTo = m_cert.To();
    }
    m_nKeyMethod = m_ui->existingKeyRadio->isChecked() ? 1 : 0;
    // Stored for a new key as well, but KeyIdOf passes it on just for method 1.
    m_strKeyId = m_ui->keyIdEdit->text();
    if (m_nKeyMethod == 1 && m_strKeyId.isEmpty()) {
        if (GetShowValidationMessages())
            AfxMessageBox(IDS_CA_REQ_NO_KEY, MB_OK | MB_ICONERROR);
        m_ui->keyIdEdit->setFocus();
        return;
    }
    SaveLayout();
    accept();
}

void CDlgReqRootCa::SaveLayout()
{
    // For the other kinds the identity list has not been filled, so there is no layout worth
    // keeping.
    if (m_nProfileKind == vocabulary::ProfileX509)
        m_identity->SaveLayout();
}

void CDlgReqRootCa::OnCancel()
{
    SaveLayout();
    reject();
}

// Run by the command after the dialog was accepted. The first moment that cannot be converted ends
// the chain with false, and nothing is sent.
bool CDlgReqRootCa::PrepareDates()
{
    return Prepare(m_keyFrom, m_strKeyFrom) && Prepare(m_keyTo, m_strKeyTo) && Prepare(m_certFrom, m_strCertFrom) &&
           Prepare(m_certTo, m_strCertTo);
}

// ---- Cross-certification -------------------------------------------------------------

CDlgReqCrossCa::CDlgReqCrossCa(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqCrossCa")), m_ui(std::make_unique<Ui::DlgReqCrossCa>())
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    setSizeGripEnabled(true);
    // The true selects the cross behaviour of the list: rows are marked when loaded and structured
    // values are shown as text.
    m_identity = std::make_unique<CIdentityList>(m_ui->identityList, QStringLiteral("CDlgReqCrossCa"), true, this);
    connect(m_ui->profileCombo, &QComboBox::currentIndexChanged, this, [this] { LoadProfile(); });
    for (QComboBox* combo : {m_ui->profileCombo, m_ui->hashCombo})
        connect(combo, &QComboBox::activated, this, &CRovDialog::SetModified);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CDlgReqCrossCa::~CDlgReqCrossCa() = default;

void CDlgReqCrossCa::FillDialog()
{
    GetToolTip().AddToolsById();
    m_identity->Setup();
    SetStatusText(GetResString(IDS_CROSS_LOADING_PROFILES));
    if (CRovDoc* doc = GetDoc()) {
        CDynBuff text;
        int count = 0;
        // Adding the first entry changes the combo's index, which would load a profile nobody
        // chose. The signals stay blocked until the index is back at -1.
        const QSignalBlocker quiet(m_ui->profileCombo);
        if (Brix(*doc, [&](auto... h) { return brix_GetX509ProfCACross(h..., doc->GetVSpaceID(), Out(text), &count); }) ==
            0)
            FillComboIdText(m_ui->profileCombo, Text(text), count, -1);
        m_ui->profileCombo->setCurrentIndex(-1);
    }
    FillHashCombo(m_ui->hashCombo);
    // With nothing chosen yet this just clears the identity list.
    LoadProfile();
}

void CDlgReqCrossCa::AfterFill() {}

void CDlgReqCrossCa::LoadProfile()
{
    // Comes first, so that after any failure below the list is empty and does not show the names
    // of the profile chosen before.
    m_identity->Clear();
    CRovDoc* doc = GetDoc();
    if (!doc || m_ui->profileCombo->currentIndex() < 0)
        return;
    const int32_t id = m_ui->profileCombo->currentData().toInt();
    CDynBuff xml;
    if (Brix(*doc, [&](auto... h) { return brix_GetX509ProfXml(h..., id, Out(xml)); }) != 0)
        return;
    SetStatusText(GetResString(IDS_CROSS_PROFILE_PARSING));
    vocabulary::CRovXmlX509Prof& store = vocabulary::g_RovXmlX509Prof;
    // Kept in a global store by profile id, so going back to a profile already loaded parses the
    // document held there.
    if (!store.GetDocument(id))
        store.Load(id, Text(xml));
    if (!store.GetDocument(id) || !store.Parse(id) || store.GetKind(id) != vocabulary::ProfileX509) {
        AfxMessageBox(IDS_CROSS_PROFILE_XML_ERROR, MB_OK | MB_ICONERROR);
        SetStatusText(QStringLiteral(" "));
        // The dialog stays open, unlike the root and sub-CA one, because the operator can choose
        // another profile.
        return;
    }
    m_identity->Load(store, id);
}

// The profile is tested first, since the names below come from it. Check has to precede Convert:
// it names the entry at fault, while a failed conversion has just a general message.
void CDlgReqCrossCa::OnOK()
{
    if (m_ui->profileCombo->currentIndex() < 0) {
        if (GetShowValidationMessages())
            AfxMessageBox(IDS_CROSS_NO_PROFILE, MB_OK | MB_ICONERROR);
        m_ui->profileCombo->setFocus();
        return;
    }
    m_nProfile = m_ui->profileCombo->currentData().toInt();
    m_strProfile = m_ui->profileCombo->currentText();
    if (!ChosenData(this, m_ui->hashCombo, IDS_RECERT_NO_HASH, m_nHash))
        return;
    if (!m_identity->Check())
        return;
    if (!m_identity->Convert()) {
        AfxMessageBox(IDS_CROSS_PROFILE_XML_ERROR, MB_OK | MB_ICONERROR);
        return;
    }
    m_identity->SaveLayout();
    accept();
}

void CDlgReqCrossCa::OnCancel()
{
    // The column layout is kept on cancelling too, as it does not belong to the request.
    m_identity->SaveLayout();
    reject();
}

// ---- Imports ---------------------------------------------------------------------------

CDlgReqImpCaCert::CDlgReqImpCaCert(int32_t format, CRovDoc* doc, const QString& certPath, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqImpCaCert")), m_constructed(QDateTime::currentDateTime()),
      m_ui(std::make_unique<Ui::DlgReqImpCaCert>()), m_format(format), m_certPath(certPath)
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    setSizeGripEnabled(true);
    m_keyFrom = m_constructed;
    m_keyTo = DefaultValidityEnd(m_constructed);
    m_key = {m_ui->keyFromDate, m_ui->keyFromTime, m_ui->keyToDate, m_ui->keyToTime};
    m_key.Set(m_keyFrom, m_keyTo);
    m_key.Watch(this);
    // The viewer is given the file's path and not the content shown in the tree.
    connect(m_ui->showButton, &QPushButton::clicked, this, [this] { StartCertViewer(m_certPath); });
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgReqImpCaCert::~CDlgReqImpCaCert() = default;

void CDlgReqImpCaCert::FillDialog()
{
    GetToolTip().AddToolsById();
    const auto content = ShowCertFile(m_format, m_certPath, m_ui->certTree);
    // Without a readable certificate the module list is not loaded either, so there is no module
    // for OnOK to accept.
    if (!content)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const bool changed = m_key.fromChanged;
    // Takes a bound from the certificate when it lies in the future. For one valid from last year
    // until three years from now, the start stays at the opening time and the end moves to the
    // certificate's. A CV certificate has no dates here, so both defaults stay.
    if (content->notBefore && QDateTime::fromSecsSinceEpoch(*content->notBefore) > now) {
        const QDateTime from = QDateTime::fromSecsSinceEpoch(*content->notBefore);
        m_ui->keyFromDate->setDate(from.date());
        m_ui->keyFromTime->setTime(from.time());
    }
    if (content->notAfter && QDateTime::fromSecsSinceEpoch(*content->notAfter) > now) {
        const QDateTime to = QDateTime::fromSecsSinceEpoch(*content->notAfter);
        m_ui->keyToDate->setDate(to.date());
        m_ui->keyToTime->setTime(to.time());
    }
    // The fields above were set by the program, and this undoes the change Watch's handlers noted,
    // so Check does not question a start the operator has not touched.
    m_key.fromChanged = changed;
    FillHsmCombo(GetDoc(), m_ui->hsmCombo, IDS_IMPORT_LOADING_HSMS);
}

void CDlgReqImpCaCert::AfterFill() {}

void CDlgReqImpCaCert::OnOK()
{
    if (!ChosenData(this, m_ui->hsmCombo, IDS_IMPORT_NO_HSM, m_nHsm))
        return;
    m_strKeyId = m_ui->keyIdEdit->text();
    // The identifier is required here, as the import has to name the module's key that belongs to
    // the certificate.
    if (m_strKeyId.isEmpty()) {
        if (GetShowValidationMessages())
            AfxMessageBox(IDS_IMPORT_NO_KEY, MB_OK | MB_ICONERROR);
        m_ui->keyIdEdit->setFocus();
        return;
    }
    if (!m_key.Check(m_constructed, IDS_KEY_FROM_AFTER_TO, IDS_KEY_TO_EQUALS_FROM))
        return;
    m_keyFrom = m_key.From();
    m_keyTo = m_key.To();
    accept();
}

// Called after acceptance, when OnOK has copied the checked moments from the fields.
bool CDlgReqImpCaCert::PrepareDates()
{
    return Prepare(m_keyFrom, m_strKeyFrom) && Prepare(m_keyTo, m_strKeyTo);
}

// Works without a document: it shows the file and asks for a moment, and loads nothing from the
// server.
CDlgReqImpSubCaCert::CDlgReqImpSubCaCert(int32_t format, const QString& certPath, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgReqImpSubCaCert")), m_constructed(QDateTime::currentDateTime()),
      m_ui(std::make_unique<Ui::DlgReqImpSubCaCert>()), m_format(format), m_certPath(certPath)
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    setSizeGripEnabled(true);
    m_keyFrom = m_constructed;
    m_keyTo = DefaultValidityEnd(m_constructed);
    m_key = {m_ui->keyFromDate, m_ui->keyFromTime, m_ui->keyToDate, m_ui->keyToTime};
    // Watch is not called, because nothing in this dialog reads fromChanged. FillDialog can
    // therefore use Set without saving the flag.
    m_key.Set(m_keyFrom, m_keyTo);
    connect(m_ui->showButton, &QPushButton::clicked, this, [this] { StartCertViewer(m_certPath); });
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] {
        m_keyFrom = m_key.From();
        m_keyTo = m_key.To();
        accept();
    });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgReqImpSubCaCert::~CDlgReqImpSubCaCert() = default;

void CDlgReqImpSubCaCert::FillDialog()
{
    GetToolTip().AddToolsById();
    const auto content = ShowCertFile(m_format, m_certPath, m_ui->certTree);
    const QDateTime now = QDateTime::currentDateTime();
    // Each bound is taken over on its own if it lies in the future, and the other is set to what
    // the fields already show. An unreadable file leaves both defaults.
    if (content && content->notBefore && QDateTime::fromSecsSinceEpoch(*content->notBefore) > now)
        m_key.Set(QDateTime::fromSecsSinceEpoch(*content->notBefore), m_key.To());
    if (content && content->notAfter && QDateTime::fromSecsSinceEpoch(*content->notAfter) > now)
        m_key.Set(m_key.From(), QDateTime::fromSecsSinceEpoch(*content->notAfter));
}

void CDlgReqImpSubCaCert::AfterFill() {}

bool CDlgReqImpSubCaCert::PrepareDates()
{
    // The end is the one moment the request carries, so the start is not converted. has_value is
    // needed because an optional does not turn into bool in a return statement.
    return Prepare(m_keyTo, m_strKeyTo).has_value();
}

// ---- Recertification --------------------------------------------------------------------

CDlgReqRecertRootCA::CDlgReqRecertRootCA(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgReqRecertRootCA")),
      m_constructed(QDateTime::currentDateTime()), m_ui(std::make_unique<Ui::DlgReqRecertRootCA>())
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    m_keyFrom = m_certFrom = m_constructed;
    m_keyTo = m_certTo = DefaultValidityEnd(m_constructed);
    m_key = {m_ui->keyFromDate, m_ui->keyFromTime, m_ui->keyToDate, m_ui->keyToTime};
    m_cert = {m_ui->certFromDate, m_ui->certFromTime, m_ui->certToDate, m_ui->certToTime};
    // As in the root dialog, the defaults go in before Watch, so they do not count as changes.
    m_key.Set(m_keyFrom, m_keyTo);
    m_cert.Set(m_certFrom, m_certTo);
    m_key.Watch(this);
    m_cert.Watch(this);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgReqRecertRootCA::~CDlgReqRecertRootCA() = default;

void CDlgReqRecertRootCA::FillDialog()
{
    GetToolTip().AddToolsById();
}

void CDlgReqRecertRootCA::OnOK()
{
    // Both pairs have to pass before any of the four moments is copied, so a refused attempt
    // leaves the members at their earlier values.
    if (!m_key.Check(m_constructed, IDS_KEY_FROM_AFTER_TO, IDS_KEY_TO_EQUALS_FROM) ||
        !m_cert.Check(m_constructed, IDS_CERT_FROM_AFTER_TO, IDS_CERT_TO_EQUALS_FROM))
        return;
    m_keyFrom = m_key.From();
    m_keyTo = m_key.To();
    m_certFrom = m_cert.From();
    m_certTo = m_cert.To();
    accept();
}

// All four moments go into the request, so one that cannot be converted is enough to stop it.
bool CDlgReqRecertRootCA::PrepareDates()
{
    return Prepare(m_keyFrom, m_strKeyFrom) && Prepare(m_keyTo, m_strKeyTo) && Prepare(m_certFrom, m_strCertFrom) &&
           Prepare(m_certTo, m_strCertTo);
}

// The hash algorithm is the one thing asked for here, so there is no validity to check and no
// PrepareDates.
CDlgReqRecertSubCA::CDlgReqRecertSubCA(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgReqRecertSubCA")), m_ui(std::make_unique<Ui::DlgReqRecertSubCA>())
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgReqRecertSubCA::~CDlgReqRecertSubCA() = default;

void CDlgReqRecertSubCA::FillDialog()
{
    GetToolTip().AddToolsById();
    FillHashCombo(m_ui->hashCombo);
}

void CDlgReqRecertSubCA::OnOK()
{
    // Without a choice the dialog stays open, with the message and the focus set by ChosenData.
    if (ChosenData(this, m_ui->hashCombo, IDS_RECERT_NO_HASH, m_nHash))
        accept();
}

CDlgReqSubcaRecert::CDlgReqSubcaRecert(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgReqSubcaRecert")),
      m_constructed(QDateTime::currentDateTime()), m_ui(std::make_unique<Ui::DlgReqSubcaRecert>())
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    // This form has just the end of the validity, ten years ahead by default, so its two fields
    // are set directly instead of through ValidityPickers.
    m_keyTo = DefaultValidityEnd(m_constructed);
    m_ui->keyToDate->setDate(m_keyTo.date());
    m_ui->keyToTime->setTime(m_keyTo.time());
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgReqSubcaRecert::~CDlgReqSubcaRecert() = default;

void CDlgReqSubcaRecert::FillDialog()
{
    GetToolTip().AddToolsById();
    FillHashCombo(m_ui->hashCombo);
}

void CDlgReqSubcaRecert::OnOK()
{
    // The hash algorithm is tested before the moment is read, so m_keyTo keeps its default until a
    // choice has been made.
    if (!ChosenData(this, m_ui->hashCombo, IDS_SUBCA_RECERT_NO_HASH, m_nHash))
        return;
    m_keyTo = QDateTime(m_ui->keyToDate->date(), m_ui->keyToTime->time());
    accept();
}

// Converts the end as OnOK stored it; false makes the command stop before it looks up the
// certificate's hash.
bool CDlgReqSubcaRecert::PrepareDates()
{
    return Prepare(m_keyTo, m_strKeyTo).has_value();
}

} // namespace requests
