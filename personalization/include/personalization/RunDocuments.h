// The documents a card leaves behind: the identification label, the PIN
// envelope and the documentation. Each is the token policy's text template
// filled with the run's placeholders, printed from a private temporary file
// by the print command of the options, registered on the server once and
// counted on every print. The codes (PINs, SO-PINs, unlock passwords) go
// into the printed text only: the server keeps the text without them.
#pragma once

#include "issuance/KeyFiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class CRovDoc;
class CRovOption;
class CSmartTag;
class CStrReplacer;
class CTokenPolicy;

namespace personalization {

class CTokenPersParams;
struct EnvelopeCodes;

enum class RunDocument { Label, Envelope, Documentation };

// One document to print.
struct RunDocumentJob {
    RunDocument kind = RunDocument::Envelope;
    QByteArray templateText;
    int copies = 1;
    issuance::PrintCommand print;
};

// The job of the kind from the policy's template and copy count and the
// options' printer.
RunDocumentJob RunDocumentOf(RunDocument kind, const CTokenPolicy& policy, const CRovOption& options);

// Whether a placeholder names a code that must never leave the printout.
bool IsSecretTag(const QString& name);

// The values of the token policy's number generators for the card, as
// ("$(name)", value) pairs: the server gives the card each generator's next
// value once. A generator the server gives nothing for is left out.
using TagValues = std::vector<std::pair<QString, QString>>;
TagValues TakeCardNumbers(const CTokenPersParams& params);

// The placeholders of the run that are no secret: "$(Tab)", the date, the
// operation, the run's start, end and span, the token's, the policy's, the
// session's, the subscriber's and the card's numbers.
void AddRunTags(CSmartTag& tags, const CTokenPersParams& params, const QDateTime& start, const QDateTime& end,
                const TagValues& numbers = {});

// The six texts of the policy's codes e-mail (sender, recipient, copy,
// blind copy, subject, body) with the tags filled in; "$(AllTags)" lists
// the tags given, the codes never: a code's placeholder (and the
// subscriber's PIN's) becomes empty.
QStringList CodesEmailTexts(const CTokenPolicy& policy, const CSmartTag& tags, const QStringList& codeNames);

// The codes e-mail of the run: its texts recorded on the server once.
void SendCodesEmail(CTokenPersParams& params, const CSmartTag& runTags, const CSmartTag* contextTags,
                    const QStringList& codeNames);

// The manual report's line of the run, its tags filled (run tags, the first
// certificate request's, the context's), when the options ask for one; a
// code's placeholder (and the subscriber's PIN's) becomes empty.
void WriteCardManualReport(const CTokenPersParams& params, const CRovOption& options, const CSmartTag& runTags,
                           const CSmartTag* contextTags, const QStringList& codeNames);

// Fills the template (tags, then the certificate request's tags), registers
// it once (the params' flag and id of the kind) and prints each copy with
// its number ("$(CopyNum)" of "$(CopyAll)") and the codes filled in,
// counting each print on the server. The report lines
// go through the params. False when a copy was not printed.
bool PrintRunDocument(CTokenPersParams& params, const RunDocumentJob& job, const CStrReplacer& tags,
                      const std::vector<std::pair<QString, QString>>& codes);

// The PIN envelope of the codes printed again as the run prints it, from the
// template of the PIN template folder; false when nothing was printed, after
// an error box with the reason. A command that cannot print registers nothing.
bool PrintEnvelopeCodes(CRovDoc& doc, const QString& templateName, const EnvelopeCodes& codes);

} // namespace personalization
