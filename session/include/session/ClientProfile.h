// The subscriber profiles of a server: a profile's fields and its ordered
// attributes, parsed from the profile's attribute list.
#pragma once

#include "remote/BrixTraits.h"
#include "remote/CliAttrValueBase.h"
#include "remote/UlvRecord.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class CPropertyGridModel;
class ICustomItem;
class QTreeWidget;

// One attribute of a subscriber profile: data type 1 text, 2 choice,
// 3 multi-line, 4 integer, 5 yes/no, 6-8 date/time, 9 picture, 10 file; the
// tag as "$(Name)"; the dictionary's first character separates the values
// after it.
struct CClientProfileAttr : remote::SubscriberAttr {
    // Parses one record of fourteen fields; false when it has more or fewer.
    bool Parse(QStringView record);
    // The allowed values of a choice: the non-empty pieces between separators.
    QStringList Choices() const;
};

// A profile is also what the subscriber records take their attributes from.
class CClientProfile : public remote::CUlvRecord<brixfn::GetClientProfileByID>, public remote::ISubscriberProfile {
public:
    // The most attributes a profile may announce.
    static constexpr int kMaxAttributes = 1000;

    explicit CClientProfile(IBrixDocument& doc) : CUlvRecord(doc) {}
    // Fetches the profile and parses its attributes; false when the call or
    // the parse failed or the announced count is out of range.
    bool Load(int id);

    int GetId() const override { return CUlvRecord::GetId(); }
    int GetVspaceId() const { return Out<"vspaceId">(); }
    int GetProfileType() const { return Out<"profileType">(); }
    QString GetName() const override { return Str(Text<"name">()); }
    QString GetDescription() const { return Str(Text<"description">()); }
    QString GetDisplayNamePattern() const { return Str(Text<"displayNamePattern">()); }
    QString GetUniquenessPattern() const { return Str(Text<"uniquenessPattern">()); }
    bool IsInPortal() const { return Out<"inPortal">() == 1; }
    bool HasExternalData() const { return Out<"fetchedByApi">() == 1; }
    int GetStatus() const { return Out<"profileStatus">(); }

    // One slot per announced attribute; a slot the list did not fill is empty.
    const std::vector<std::optional<CClientProfileAttr>>& Attributes() const { return m_attrs; }
    // The same slots as the records read them.
    std::span<const remote::SubscriberAttr* const> GetAttrs() const override { return m_attrViews; }
    const CClientProfileAttr* FindItem(int column) const;
    // By tag, ignoring letter case.
    const CClientProfileAttr* FindItemByTag(QStringView tag) const;
    // The storage column of the attribute with that label (any letter case); -1 when none.
    int GetColumnByLabel(QStringView label) const;
    // All labels in order, separated by U+001F.
    QString GetLabelList() const;
    // Inserts one row per attribute at the row counter, which it advances:
    // the label, with the storage column as the item data (user role). True.
    bool FillListCtrl(QTreeWidget* list, int& row) const;
    // The attribute editor: a section "AllItems" with one row per attribute
    // of a known data type, named by its label, holding the attribute as its
    // value. The row ids in attribute order (-1 for a label already taken)
    // go to rows; the picture and file items, which the grid does not own,
    // to custom. The number of rows attempted.
    int FillPropertyGrid(CPropertyGridModel& grid, std::vector<int32_t>& rows,
                         std::vector<std::unique_ptr<ICustomItem>>& custom) const;

    // Parses an attribute list of count announced records against the
    // display-name template and the uniqueness pattern (an attribute of the
    // pattern is not edited in a subscriber's grid); a null text leaves every
    // slot empty.
    static bool ParseAttributes(const char16_t* text, int count, const QString& displayPattern,
                                std::vector<std::optional<CClientProfileAttr>>& attrs,
                                const QString& uniquenessPattern = {});

private:
    static QString Str(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }
    std::vector<std::optional<CClientProfileAttr>> m_attrs;
    std::vector<const remote::SubscriberAttr*> m_attrViews;
};
