/*
 * Turns the attribute text of a client profile into objects, and offers lookups and the filling of
 * lists and grids over them. Load fetches the record, ParseAttributes cuts its text into attribute
 * records, and CClientProfileAttr::Parse cuts each of these into fields. m_attrs owns the
 * attributes, while m_attrViews, the lookup results and the grid rows point into it, so a new Load
 * makes older pointers invalid. A slot without a record stays empty, and the loops over m_attrs
 * allow for that.
 */
#include "session/ClientProfile.h"
#include "session/AttrValueGrid.h"

#include "core/ListText.h"
#include "gui/PropertyGridItems.h"
#include "gui/PropertyGridModel.h"

#include <QTreeWidget>

namespace {

// Only the id 1 counts as set; any other number is false.
bool Flag(QStringView field)
{
    return ListTextId(field) == 1;
}

} // namespace

// A record needs exactly thirteen separators: one too few fails in the loop, one too many in the
// check after it. The members are assigned only after both checks, so a failed parse leaves them
// unchanged.
bool CClientProfileAttr::Parse(QStringView record)
{
    QStringView fields[14];
    for (int i = 0; i < 13; ++i) {
        const qsizetype cut = record.indexOf(kFieldSeparator);
        if (cut < 0)
            return false;
        fields[i] = record.left(cut);
        record = record.mid(cut + 1);
    }
    if (record.contains(kFieldSeparator))
        return false;
    fields[13] = record;
    id = ListTextId(fields[0]);
    dataType = ListTextId(fields[1]);
    column = ListTextId(fields[2]);
    label = fields[3].toString();
    description = fields[4].toString();
    tag = fields[5].toString();
    ldapClass = fields[6].toString();
    ldapAttribute = fields[7].toString();
    rule = fields[8].toString();
    dictionary = fields[9].toString();
    required = Flag(fields[10]);
    exportAllowed = Flag(fields[11]);
    portalAllowed = Flag(fields[12]);
    position = ListTextId(fields[13]);
    return true;
}

QStringList CClientProfileAttr::Choices() const
{
    return remote::DictionaryChoices(dictionary);
}

// The count, not the text, fixes the size of attrs. With a count of 3 and two records, the third
// slot stays empty; records beyond the count are ignored. One malformed record empties attrs and
// fails the whole call.
bool CClientProfile::ParseAttributes(const char16_t* text, int count, const QString& displayPattern,
                                     std::vector<std::optional<CClientProfileAttr>>& attrs,
                                     const QString& uniquenessPattern)
{
    attrs.clear();
    // Checked before the cast below, where a negative count would become a huge size.
    if (count < 0 || count > kMaxAttributes)
        return false;
    attrs.resize(static_cast<size_t>(count));
    if (!text)
        return true;
    // The optional tells "no more text" from "an empty record left". Text that ends in a separator
    // leaves an empty record, which fails to parse if the count still has room for it.
    std::optional<QStringView> rest = QStringView(text);
    for (size_t filled = 0; rest && filled < attrs.size(); ++filled) {
        QStringView record = *rest;
        const qsizetype end = record.indexOf(kRecordSeparator);
        if (end >= 0) {
            rest = record.mid(end + 1);
            record = record.left(end);
        } else {
            rest.reset();
        }
        CClientProfileAttr attr;
        if (!attr.Parse(record)) {
            attrs.clear();
            return false;
        }
        // Short tags are never looked up in the patterns; an empty one would be found in any text.
        const bool tagged = attr.tag.size() >= 4;
        attr.inDisplayName = tagged && displayPattern.contains(attr.tag, Qt::CaseSensitive);
        attr.inUniqueness = tagged && uniquenessPattern.contains(attr.tag, Qt::CaseSensitive);
        attrs[filled] = std::move(attr);
    }
    return true;
}

bool CClientProfile::Load(int id)
{
    CUlvRecord::Load(id);
    if (GetResult() != 0)
        return false;
    // Cleared first, because ParseAttributes destroys the attributes these pointers refer to.
    m_attrViews.clear();
    if (!ParseAttributes(Text<"attributes">(), Out<"attrCount">(), GetDisplayNamePattern(), m_attrs,
                         GetUniquenessPattern()))
        return false;
    // Done once m_attrs has its final size. An empty slot becomes a null pointer, so the indexes
    // of both lists agree.
    for (const auto& a : m_attrs)
        m_attrViews.push_back(a ? &*a : nullptr);
    return true;
}

const CClientProfileAttr* CClientProfile::FindItem(int column) const
{
    for (const auto& a : m_attrs)
        if (a && a->column == column)
            return &*a;
    return nullptr;
}

// Ignores case, unlike the pattern search in ParseAttributes; the first match wins.
const CClientProfileAttr* CClientProfile::FindItemByTag(QStringView tag) const
{
    for (const auto& a : m_attrs)
        if (a && QStringView(a->tag).compare(tag, Qt::CaseInsensitive) == 0)
            return &*a;
    return nullptr;
}

int CClientProfile::GetColumnByLabel(QStringView label) const
{
    for (const auto& a : m_attrs)
        if (a && QStringView(a->label).compare(label, Qt::CaseInsensitive) == 0)
            return a->column;
    return -1;
}

QString CClientProfile::GetLabelList() const
{
    QStringList labels;
    for (const auto& a : m_attrs)
        if (a)
            labels << a->label;
    return labels.join(kFieldSeparator);
}

// Returns how many items were tried, not how many the grid accepted. Each try adds one entry to
// rows, negative where the grid gave no row.
int CClientProfile::FillPropertyGrid(CPropertyGridModel& grid, std::vector<int32_t>& rows,
                                     std::vector<std::unique_ptr<ICustomItem>>& custom) const
{
    const int32_t section = grid.AddSection(QStringLiteral("AllItems"));
    const GridDateTime empty{QDateTime(), GridDateTime::Null};
    int attempted = 0;
    for (const auto& a : m_attrs) {
        if (!a)
            continue;
        const QString& name = a->label;
        int32_t row = -1;
        switch (a->dataType) {
        case 1: row = grid.AddStringItem(section, name, QString(), true, true); break;
        case 2: row = grid.AddListItem(section, name, a->Choices(), -1, true, true, true); break;
        case 3: row = grid.AddMultiLineItem(section, name, QString(), true, true); break;
        case 4: row = grid.AddIntegerItem(section, name, 0, QString(), false, true, false); break;
        case 5: row = grid.AddBoolItem(section, name, false, false, true, false); break;
        case 6: row = grid.AddDateTimeItem(section, name, empty, QStringLiteral("%Y-%m-%d %H:%M:%S"), true, true, true); break;
        case 7: row = grid.AddDateItem(section, name, empty, QStringLiteral("%Y-%m-%d"), true, true, true); break;
        case 8: row = grid.AddTimeItem(section, name, empty, QStringLiteral("%H:%M:%S"), true, true, true); break;
        case 9:
        case 10: {
            std::unique_ptr<ICustomItem> item;
            if (a->dataType == 9)
                item = std::make_unique<CPictItem>();
            else
                item = std::make_unique<CBinaryItem>();
            // The grid gets a bare pointer, so custom has to keep the item alive as long as the
            // grid uses it. An item without a row is destroyed at the end of this block.
            row = grid.AddCustomItem(section, name, item.get(), true, true);
            if (row >= 0)
                custom.push_back(std::move(item));
            break;
        }
        // Continues the outer loop: an unknown type is neither counted nor entered in rows.
        default: continue;
        }
        ++attempted;
        if (row >= 0)
            grid.SetItemValue(row, const_cast<CClientProfileAttr*>(&*a));
        rows.push_back(row);
    }
    return attempted;
}

// row is the insert position and moves on by one for each attribute, so the caller can go on from
// it. The tree owns the new items.
bool CClientProfile::FillListCtrl(QTreeWidget* list, int& row) const
{
    for (const auto& a : m_attrs) {
        if (!a)
            continue;
        auto* item = new QTreeWidgetItem(QStringList{a->label});
        item->setData(0, Qt::UserRole, a->column);
        list->insertTopLevelItem(row++, item);
    }
    return true;
}
