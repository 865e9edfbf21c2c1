// What the steps of a request from a file compute without a window: the
// input file read and printed, a PKCS#10 or CV request matched against the
// policy's request content, the requested validity from the policy's rule,
// and the summary and tags of an accepted request.
#pragma once

#include "vocabulary/IdReqInterface.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

class CRegistry;

namespace requests {

// The policy formats of the server.
enum PolicyFormat : int32_t { kFormatUnknown = 0, kFormatX509 = 1, kFormatCv = 2 };
// What a public-key source file holds.
enum InputKind : int32_t { kInputNone = 0, kInputP10 = 1, kInputKey = 2, kInputCert = 3 };

// The printable text of a PKCS#10 (cv false) or CV request file; nothing
// when it cannot be read, the library's result in *result.
std::optional<QString> PrintRequestFile(const QString& path, bool cv, int* result);

// A public-key source: the first of a PKCS#10 request, a key file and a
// certificate that reads; kind stays kInputCert and text empty when none does.
struct KeyFile {
    int32_t kind = kInputCert;
    QString text;
};
KeyFile ReadKeyFile(const QString& path);
// True when the file gives a public key as kind says (format decides the
// request kind of kInputP10).
bool KeyFileGivesKey(const QString& path, int32_t kind, int32_t format);

// Copies the subject and subjectAltName names of a PKCS#10 request into the
// request's items in profile order; false, with the reason in reason, when
// the request does not fit the profile.
bool MatchP10Request(const QString& path, vocabulary::IdReqInterface& req, QString& reason);
// Splits a holder reference into country, mnemonic and sequence number;
// false when shorter than 8 characters.
bool SplitHolderReference(const QString& reference, vocabulary::IdReqInterface& req);
// Reads the holder reference of a CV request file and splits it.
bool ReadCvRequest(const QString& path, vocabulary::IdReqInterface& req);

// The validity rule the operator keeps for a policy.
struct ValidityRule {
    enum Kind : int32_t { kPolicyPeriods = 0, kRelative = 1, kFixed = 2 };
    bool saved = false;
    int32_t kind = kPolicyPeriods;
    bool offset = false;  // start after the offset instead of after one day
    QString offsetValue, certValue, keyValue;
    int32_t offsetUnit = 0, certUnit = 0, keyUnit = 0;
    bool fullDays = false;
    bool disabled = false;  // the dates may not be edited
    // Kind 2: key from, key to, certificate from, certificate to.
    QDateTime keyFrom, keyTo, certFrom, certTo;
};
// The rule stored for the policy; kind 0 (saved false) when none is stored.
ValidityRule LoadValidityRule(CRegistry& reg, int32_t policyId);

// Fills the request's eight date-times from the rule, the request's
// periods and now, as every wizard does (ProposeValidity).
void ComputeRequestValidity(const ValidityRule& rule, const QDateTime& now, vocabulary::IdReqInterface& req);

} // namespace requests
