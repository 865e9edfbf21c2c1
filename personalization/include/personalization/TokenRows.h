// What the token dialogs read from the server's texts and which status
// changes a token's status offers; no widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <span>
#include <vector>

namespace personalization {

// A status command of a token and the status it sets.
struct StatusCommand {
    int command;
    int32_t status;
};

// The status commands a card (unique token) of the subscriber objects offers
// in its status.
std::span<const StatusCommand> CardStatusCommands(int32_t status);
// The status commands of a chip token in the editions dialog.
std::span<const StatusCommand> ChipStatusCommands(int32_t status);
// The status commands of a CHIP edition's token in the token contents.
std::span<const StatusCommand> EditionStatusCommands(int32_t status);

// A token status command: the status it sets and its texts (formatted with
// the token's identifier).
struct StatusTexts {
    int command;
    int32_t status;
    uint32_t failure, success;
};
// The status commands of cards (1330 to 1336), chips (1350 to 1356) and
// MIFARE tokens (1370 to 1376); null for any other command.
const StatusTexts* FindStatusTexts(int command);
std::span<const StatusTexts> AllStatusTexts();

// One row of a server list: its status (0 when the text has none), the
// object's identifier (the first cell) and the cells shown.
struct StatusRow {
    int32_t status = 0;
    int32_t id = 0;
    QStringList cells;
};
struct StatusRows {
    QStringList titles;
    std::vector<StatusRow> rows;
};
// Titles from the first record, then one row per record (with a leading
// status field when withStatus); false when the text has no titles.
bool ParseStatusRows(QStringView text, bool withStatus, StatusRows& out);

// One code set of an edition as the dialog shows it.
struct EditionCodes {
    QString id, pin, soPin;
};
enum class CodeListCheck { Ok, Empty, BadCount };
// The code list (records of identifier, SO-PIN, PIN): an empty last field
// becomes one blank, empty pieces are skipped; the fields must be three
// times the record count. fields: how many there were.
CodeListCheck ParseCodeList(const QString& text, int count, std::vector<EditionCodes>& rows, int& fields);

} // namespace personalization
