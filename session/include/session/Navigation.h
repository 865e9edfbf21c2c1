// Navigation by role: which list family an account type works in, which
// lists may open first, and what the operator lists require.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

enum class RovListFamily;

struct RoleInfo {
    int accountType;
    RovListFamily family;
    int firstList;  // when none is remembered
};

// The role of an account type; nothing for a type that is refused.
std::optional<RoleInfo> RoleOf(int accountType);

// The lists that may open first for the account type, in order (the first
// is the fallback); empty for a type without a table.
std::span<const int> FirstListTable(int accountType);

// The list kind to show first: the wanted one when it may open first (0x2007
// only with registration point flags in its low 8 bits; 0x2008, 0x2010,
// 0x2015 and 0x2021 never), else the table's first; 0 without a table.
int ValidateListKind(int accountType, int listKind, int raFlags);

struct OperListRule {
    int listKind;
    int privilege;          // 0: none
    int navigationCommand;  // 0: none
    const char16_t* name;
};
// The rule of an operator list kind, null when it has none.
const OperListRule* FindOperListRule(int listKind);
// The list that must be shown for the kind to open (0: any).
int RequiredParentList(int listKind);

inline constexpr int kOperatorInfoForm = 0x2023;

// For account types 7 and 8 whether the map holds the privilege; true for the others.
bool HasAccountPrivilege(int privilege, int accountType, const QHash<int32_t, QString>& privileges);
