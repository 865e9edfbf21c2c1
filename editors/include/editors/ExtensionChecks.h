// What the extension editors check when the user confirms, and the display
// texts of the general-name records, without any window.
#pragma once

#include "editors/EditorSupport.h"
#include "vocabulary/ProfileRecords.h"

#include <QString>

#include <optional>

namespace editors {

// The general-name kinds in selector order (identifiers 1 to 8).
int32_t GeneralNameTag(const QString& kind);

// Display texts of a subjectAltName rule.
QString GetFlagsText(const vocabulary::CExtDlgGN_DATA& gn, bool lockedByRule);
bool IsValueMissing(const vocabulary::CExtDlgGN_DATA& gn);
bool HasSingleValue(const vocabulary::CExtDlgGN_DATA& gn);
QString GetOtherNameForm(const vocabulary::CExtDlgGN_DATA& gn);
QString GetCharsetText(const vocabulary::CExtDlgGN_DATA& gn);

// The checks of the general-name rule editor, in order.
std::optional<Refusal> CheckGeneralNameRule(const vocabulary::CExtDlgGN_DATA& gn);

// A policy qualifier at OK.
std::optional<Refusal> CheckPolicyQualifier(const vocabulary::CExtDlgCPQU_DATA& q);
// The row texts of a qualifier and a policy in their lists.
QString QualifierKindText(const vocabulary::CExtDlgCPQU_DATA& q);
QString QualifierDescription(const vocabulary::CExtDlgCPQU_DATA& q);
QString PolicyDescription(const vocabulary::CExtDlgCPPI_DATA& pi);

// A pathLenConstraint text: empty, or a whole number from 0 to 100.
std::optional<Refusal> CheckPathLength(const QString& text);
// The hexadecimal subject key identifier at OK; value loses its line ends
// when removeLineEnds is set.
std::optional<Refusal> CheckSki(const QString& method, QString& value, bool removeLineEnds);
bool IsHexString(const QString& text);
// Each character but a line end as its code in lower-case hexadecimal.
QString ConvertToHex(const QString& text);
// "The value is not one DER element in hexadecimal."
inline constexpr uint32_t kMsgDerNotOneElement = 61920;
// The raw extension at OK; value loses its blanks and line ends; a value the
// profile reader would refuse (not exactly one DER element) is refused.
std::optional<Refusal> CheckDer(const QString& name, const QString& oid, QString& value);
// An identifier of a purpose of the user: digits and dots, neither first nor last a dot.
bool IsPurposeOid(const QString& oid);

}  // namespace editors
