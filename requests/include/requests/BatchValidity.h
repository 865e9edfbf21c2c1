// The validity of requested certificates: the dates proposed from the
// policy's validity rule and the UTC bounds; for a batch issue also the
// summary and the printout tags.
#pragma once

#include "vocabulary/IdReqInterface.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

class CSmartTag;

namespace requests {

// The request builder of a batch issue.
class POLICY_P10_BATCH : public vocabulary::IdReqInterface {
public:
    using IdReqInterface::IdReqInterface;
};

// A policy's validity rule as the token-time dialog stores it.
struct TokenTimeRule {
    enum Mode { kFullPeriod = 0, kRelative = 1, kAbsolute = 2 };
    int mode = kFullPeriod;
    int shiftFromNow = 0;  // 0: from the next day, 1: the shift below
    QString shiftValue;
    int shiftUnit = -1;
    QString certValue;
    int certUnit = -1;
    QString keyValue;
    int keyUnit = -1;
    int fullDays = 0;
    // Key start date, key start time, key end date, key end time, and the same
    // for the certificate.
    std::array<QDateTime, 8> values;
    int locked = 0;
};

// The builder's eight date-time values in the order of TokenTimeRule::values.
std::array<QDateTime, 8> BuilderValues(const vocabulary::IdReqInterface& builder);
void SetBuilderValues(vocabulary::IdReqInterface& builder, const std::array<QDateTime, 8>& values);

// The rule saved for the policy, read from the registry of the token-time
// dialog; nothing when none was saved. A missing date or time is now.
std::optional<TokenTimeRule> LoadTokenTimeRule(int policyId, const QDateTime& now);

// Sets the builder's eight date-time values from the rule (none: the full
// periods of the policy from now); every wizard proposes its dates here.
// Spans are the periods' fixed lengths (a year of 365 days plus a day per
// four), moving the wall clock whatever the clock change.
void ProposeValidity(vocabulary::IdReqInterface& builder, const std::optional<TokenTimeRule>& rule,
                       const QDateTime& now);

// Sets the four UTC validity texts and joins each date with its time; false,
// nothing changed, when a bound is no valid local time.
[[nodiscard]] bool SetUtcValidity(vocabulary::IdReqInterface& builder);

// The RTF summary of the batch's validity and consent (values escaped).
QString BatchValiditySummary(const vocabulary::IdReqInterface& builder);

// The printout tags of the batch: the summary, the policy, the consent and the
// dates in local time.
void SetBatchValidityTags(const vocabulary::IdReqInterface& builder, const QString& summary, CSmartTag& tags);

} // namespace requests
