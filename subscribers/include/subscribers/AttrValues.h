// A subscriber's (or a structure node's) attribute values in a property
// grid: the grid built from a profile or from a loaded record, the item list
// in profile order, the checks made before anything is sent and the
// encoding into the server's attribute text and five binary values.
#pragma once

#include "remote/CliAttrValueBase.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CPropertyGridModel;
class ICustomItem;

namespace subscribers {

// Which form checks the rules: the subscriber form skips list attributes,
// and fixed ones (those of the uniqueness pattern) when a subscriber is
// modified; the node form checks every item with a rule.
enum class RuleMode { NewSubscriber, ModifySubscriber, Node };

// The grid items of one form, one per attribute in profile order, and the
// picture and file items the grid does not own.
class CAttrItems {
public:
    // Every item editable, required as its attribute says (a new subscriber).
    void BuildNew(CPropertyGridModel& grid, const remote::ISubscriberProfile& profile);
    // The record's values; fixed attributes are not editable.
    void BuildFrom(CPropertyGridModel& grid, const CliAttrValueBase& values, bool readOnly);
    void Clear(CPropertyGridModel& grid);

    const std::vector<int32_t>& Items() const { return m_items; }
    static const remote::SubscriberAttr* AttrOf(const CPropertyGridModel& grid, int32_t item);

private:
    std::vector<int32_t> m_items;
    std::vector<std::unique_ptr<ICustomItem>> m_custom;
};

// The attribute text: "key U+001F value U+001E" for every attribute of kind
// 1 to 8 whose item yields a text (a yes/no item gives "1" or "0").
QString BuildAttributeText(const CPropertyGridModel& grid, std::span<const int32_t> items);

struct AttrFailure {
    int32_t item;
    QString message;
};

// The values of storage columns 101 to 105, empty where no picture or file
// item of that column holds data. Nothing, and the item and why in failure,
// when a chosen file can no longer be read: no value is sent empty for it.
std::optional<std::array<QByteArray, remote::kBinaryColumns>>
CollectBinaryValues(const CPropertyGridModel& grid, std::span<const int32_t> items, AttrFailure& failure);
// Shows the failure's message; its item takes the focus.
void ShowAttrFailure(CPropertyGridModel& grid, const AttrFailure& failure);
// The binary values to send; a chosen file that no longer reads is shown so
// and nothing is returned.
std::optional<std::array<QByteArray, remote::kBinaryColumns>> TakeBinaryValues(CPropertyGridModel& grid,
                                                                               std::span<const int32_t> items);

// The first value the forms refuse (AttrValueRefusal): a control character,
// among them the record and field separators that would change other values
// on the server and a NUL that would cut the value, or an over-long value.
// Never sent.
std::optional<AttrFailure> FindRefusedValue(const CPropertyGridModel& grid, std::span<const int32_t> items);

// Checks a value against a validation rule: true when it passes or the rule
// names no check. The keyword found goes to keyword. The check runs on the
// value as typed: a value the system's code page cannot hold is refused by
// the identifier and e-mail checks and matched as Unicode by an expression.
bool CheckRule(const QString& rule, const QString& value, QString* keyword = nullptr);

// The first item that fails its rule, with message 33487.
std::optional<AttrFailure> ValidateAttributeRules(const CPropertyGridModel& grid, std::span<const int32_t> items,
                                                  RuleMode mode);

// The required check, the refused values and the rules in that order; the first
// failure is shown (the required one as 32758), its item takes the focus.
// False then.
bool CheckAttributes(CPropertyGridModel& grid, std::span<const int32_t> items, RuleMode mode);

} // namespace subscribers
