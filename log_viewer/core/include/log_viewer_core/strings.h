// The log viewer's texts: string-table entries in Polish and English, one
// language chosen once at start.
#pragma once

#include <QString>

#include <initializer_list>

namespace sevrin {

enum : int { kLangEnglish = 1033, kLangPolish = 1045 };

// 1045 chooses Polish, any other value English.
void SetUiLanguage(int lang);
int UiLanguage();

// The text of a string-table entry in the current language; empty when the
// table has no such entry.
QString LoadText(int id);
// The entry with its "%s", "%d" and "%u" filled from args in order.
QString FormatText(int id, std::initializer_list<QString> args);

// Entries the program adds to the table, outside the numbers of its resources.
enum TextId : int {
    kTextKeyBlockShort = 900,
    kTextSignerNotTrusted = 903,
    kTextFindingHeaderSignature = 909,
    kTextFindingRecordSignature = 910,
    kTextFindingBrokenLink = 911,
    kTextFindingMissingRecords = 912,
    kTextFindingOutOfOrder = 913,
    kTextFindingChainMissing = 914,
    kTextFindingChainMismatch = 915,
    kTextFindingReadStopped = 916,
    kTextFindingUnexpectedItem = 917,
    kTextFindingForeignInRecord = 918,
    kTextFindingTrailingBytes = 919,
    kTextVerdictTrusted = 920,
    kTextVerdictFailed = 921,
    kTextVerdictNotChecked = 922,
    kTextVerdictNotTrusted = 923,
    kTextFindingNoRecords = 924,
};

} // namespace sevrin
