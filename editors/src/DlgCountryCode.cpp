/*
 * Lets the user pick one or several countries from a list and hands the choice back as
 * comma-separated alpha-2 codes. Filling the dialog builds the rows for the stored display mode,
 * then selects those that match the incoming codes. Row numbers are the common currency: codes
 * become rows on the way in, and rows become codes and display texts on the way out. This holds
 * only while the country table and the list items for each mode share one order. The display mode
 * is kept in the registry between uses.
 */
#include "editors/DlgCountryCode.h"

#include "ui_DlgCountryCode.h"

#include "core/Registry.h"
#include "core/RovException.h"
#include "resources/string_ids.h"
#include "vocabulary/IsoTables.h"
#include "editors/InputCheck.h"

#include <QButtonGroup>

#include <algorithm>

using vocabulary::CRovIsoCountry;
using vocabulary::g_RovIsoCountry;

namespace editors {

namespace {

constexpr char16_t kDataKey[] = u"Software\\Halvor\\Tarnel\\DATA";
constexpr char16_t kModeValue[] = u"m_iBtnCodeAndName";

void UseDataKey(CRegistry& reg)
{
    reg.SetBasePath(QString::fromUtf16(kDataKey));
}

// A mode outside the known ones, for instance from an odd registry value, falls back to plain
// codes.
CRovIsoCountry::ListText Form(int mode)
{
    switch (mode) {
    case CDlgCountryCode::kNames:
        return CRovIsoCountry::ListText::Names;
    case CDlgCountryCode::kCodesAndNames:
        return CRovIsoCountry::ListText::CodesAndNames;
    default:
        return CRovIsoCountry::ListText::Codes;
    }
}

// Copied from the table once, on first use. The index in this vector is the row number used
// throughout the dialog.
const std::vector<vocabulary::CountryItem>& Countries()
{
    static const std::vector<vocabulary::CountryItem> countries = g_RovIsoCountry.GetCountries();
    return countries;
}

} // namespace

CDlgCountryCode::CDlgCountryCode(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgCountryCode")),
      m_ui(std::make_unique<Ui::DlgCountryCode>()),
      m_modes(new QButtonGroup(this))
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgCountryCode"));
    setSizeGripEnabled(true);
    // The button ids are the mode values themselves, so idClicked, button() and checkedId() need
    // no mapping.
    m_modes->addButton(m_ui->codesRadio, kCodes);
    m_modes->addButton(m_ui->namesRadio, kNames);
    m_modes->addButton(m_ui->codesNamesRadio, kCodesAndNames);
    CRegistry reg;
    UseDataKey(reg);
    m_iBtnCodeAndName = static_cast<int>(reg.ReadDword(u"CDlgCountryCode", kModeValue, 0));
    connect(m_modes, &QButtonGroup::idClicked, this, &CDlgCountryCode::OnMode);
    connect(m_ui->countryList, &QListWidget::itemSelectionChanged, this, &CDlgCountryCode::OnSelectionChanged);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgCountryCode::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgCountryCode::reject);
}

CDlgCountryCode::~CDlgCountryCode() = default;

// Both setters must come before DoModal, because filling the dialog reads the selection mode and
// the codes. Cancelling gives nullopt, which differs from a picked code.
std::optional<QString> CDlgCountryCode::Pick(QWidget* parent, const QString& codes)
{
    CDlgCountryCode picker(parent);
    picker.SetSingleSelect(true);
    picker.SetCodes(codes);
    if (picker.DoModal() != QDialog::Accepted)
        return std::nullopt;
    return picker.GetCodes();
}

// Pieces are compared exactly, without trimming or case folding, and unknown ones are skipped.
// Duplicates collapse to one row. With single set, the last known code wins: "DE,FR" gives just
// the row of FR.
std::vector<int> CDlgCountryCode::RowsOfCodes(const QString& codes, bool single)
{
    std::vector<int> rows;
    const auto& countries = Countries();
    for (const QString& piece : codes.split(u',', Qt::SkipEmptyParts)) {
        const auto it = std::find_if(countries.begin(), countries.end(),
                                     [&](const vocabulary::CountryItem& c) { return c.alpha2 == piece; });
        if (it == countries.end())
            continue;
        const int row = static_cast<int>(it - countries.begin());
        if (single)
            rows.clear();
        if (std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    }
    return rows;
}

// Takes the rows by value to sort them, so the codes come out in list order whatever order the
// rows had. An out-of-range row throws through at().
QString CDlgCountryCode::CodesOfRows(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    QStringList codes;
    for (int row : rows)
        codes << Countries().at(static_cast<size_t>(row)).alpha2;
    return codes.join(u',');
}

QString CDlgCountryCode::TextsOfRows(const std::vector<int>& rows, int mode)
{
    const vocabulary::Items items = g_RovIsoCountry.GetListItems(Form(mode));
    QStringList texts;
    for (int row : rows)
        texts << items.at(static_cast<size_t>(row)).name;
    return texts.join(u',');
}

void CDlgCountryCode::FillDialog()
{
    FillList();
    m_ui->countryList->setSelectionMode(m_single ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
    if (QAbstractButton* b = m_modes->button(m_iBtnCodeAndName)) {
        b->setChecked(true);
    }
    LoadSelection();
    m_ui->countryList->setFocus();
}

void CDlgCountryCode::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CDlgCountryCode::FillList()
{
    const vocabulary::Items items = g_RovIsoCountry.GetListItems(Form(m_iBtnCodeAndName));
    if (items.empty())
        ThrowGUIException();
    QListWidget* list = m_ui->countryList;
    // Clearing a list with a selection would otherwise run OnSelectionChanged in the middle of the
    // refill, while m_shownMode still names the old mode.
    const QSignalBlocker block(list);
    list->clear();
    for (const vocabulary::Item& item : items) {
        auto* row = new QListWidgetItem(item.name, list);
        row->setData(Qt::UserRole, item.id);
    }
    // The width is scaled by 7/4 in integer arithmetic: 35 gives 61, 270 gives 472 and 300 gives
    // 525.
    const int width = m_iBtnCodeAndName == kNames ? 270 : m_iBtnCodeAndName == kCodesAndNames ? 300 : 35;
    list->setGridSize(QSize(width * 7 / 4, list->fontMetrics().height() + 4));
    // Set last, so that it names the form of the rows really in the list; OnMode and the text box
    // rely on that.
    m_shownMode = m_iBtnCodeAndName;
}

void CDlgCountryCode::LoadSelection()
{
    const std::vector<int> rows = RowsOfCodes(m_codes, m_single);
    QListWidget* list = m_ui->countryList;
    {
        // Signals stay off while the rows are selected one by one; the text box is then set once,
        // below.
        const QSignalBlocker block(list);
        for (int row : rows) {
            list->item(row)->setSelected(true);
            // The Current flag moves just the current row. The default command would replace the
            // selection built up so far.
            list->setCurrentRow(row, QItemSelectionModel::Current);
            list->scrollToItem(list->item(row));
        }
    }
    m_text = TextsOfRows(rows, m_iBtnCodeAndName);
    m_ui->selectionEdit->setPlainText(m_text);
}

std::vector<int> CDlgCountryCode::SelectedRows() const
{
    std::vector<int> rows;
    const QListWidget* list = m_ui->countryList;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void CDlgCountryCode::OnMode(int mode)
{
    // A click on the radio button that is already checked also arrives here. Refilling then would
    // drop the user's selection for nothing.
    if (mode == m_shownMode)
        return;
    m_iBtnCodeAndName = mode;
    FillList();
}

void CDlgCountryCode::OnSelectionChanged()
{
    m_ui->selectionEdit->setPlainText(TextsOfRows(SelectedRows(), m_shownMode));
}

void CDlgCountryCode::OnOK()
{
    // The mode is saved before the selection is checked, so it is remembered even when the dialog
    // stays open because nothing is chosen.
    const int mode = m_modes->checkedId();
    CRegistry reg;
    UseDataKey(reg);
    reg.WriteDword(u"CDlgCountryCode", kModeValue, static_cast<uint32_t>(mode));
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        ReportCheck(*this, Failure(IDS_NOTHING_CHOSEN, 21149));
        return;
    }
    m_codes = CodesOfRows(rows);
    m_text = TextsOfRows(rows, m_shownMode);
    accept();
}

} // namespace editors
