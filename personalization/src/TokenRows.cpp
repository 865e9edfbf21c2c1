/*
 * Holds the fixed rules for changing the status of cards, chips and token editions, and turns
 * separated text into rows. A status is looked up in one of three tables to get the commands
 * offered for it, and a command number finds its failure and success texts in a separate table.
 * The spans and pointers handed out refer to static data, so they stay valid and must not be
 * freed. The two parsers keep no state between calls.
 */
#include "personalization/TokenRows.h"

#include "ServerData.h"
#include "core/ListText.h"
#include "resources/string_ids.h"

#include <map>

namespace personalization {

namespace {

// The span looks into the table's own vector, so the table must outlive it; the callers here pass
// static ones. A status with no entry, 79 for instance, gives an empty span, so no command is
// offered.
std::span<const StatusCommand> Find(const std::map<int32_t, std::vector<StatusCommand>>& table, int32_t status)
{
    const auto it = table.find(status);
    return it == table.end() ? std::span<const StatusCommand>{} : std::span<const StatusCommand>(it->second);
}

// Each row holds a command, a status, the failure text and the success text. The status must agree
// with the one paired with the same command in the tables below: 1332 goes with 75 in both.
constexpr StatusTexts kStatusTexts[] = {
    {1330, 88, IDS_CARD_INIT_FAILED, IDS_CARD_INIT_DONE},
    {1331, 73, IDS_CARD_ACTIVE_FAILED, IDS_CARD_ACTIVE_DONE},
    {1332, 75, IDS_CARD_LOCKED_FAILED, IDS_CARD_LOCKED_DONE},
    {1333, 76, IDS_CARD_RESERVED_FAILED, IDS_CARD_RESERVED_DONE},
    {1334, 77, IDS_CARD_LOST_FAILED, IDS_CARD_LOST_DONE},
    {1335, 78, IDS_CARD_BROKEN_FAILED, IDS_CARD_BROKEN_DONE},
    {1336, 79, IDS_CARD_DESTROYED_FAILED, IDS_CARD_DESTROYED_DONE},
    {1350, 88, IDS_CHIP_INIT_FAILED, IDS_CHIP_INIT_DONE},
    {1351, 73, IDS_CHIP_ACTIVE_FAILED, IDS_CHIP_ACTIVE_DONE},
    {1352, 75, IDS_CHIP_LOCKED_FAILED, IDS_CHIP_LOCKED_DONE},
    {1353, 76, IDS_CHIP_RESERVED_FAILED, IDS_CHIP_RESERVED_DONE},
    {1354, 77, IDS_CHIP_LOST_FAILED, IDS_CHIP_LOST_DONE},
    {1355, 78, IDS_CHIP_BROKEN_FAILED, IDS_CHIP_BROKEN_DONE},
    {1356, 79, IDS_CHIP_DESTROYED_FAILED, IDS_CHIP_DESTROYED_DONE},
    {1370, 88, IDS_MIFARE_INIT_FAILED, IDS_MIFARE_INIT_DONE},
    {1371, 73, IDS_MIFARE_ACTIVE_FAILED, IDS_MIFARE_ACTIVE_DONE},
    {1372, 75, IDS_MIFARE_LOCKED_FAILED, IDS_MIFARE_LOCKED_DONE},
    {1373, 76, IDS_MIFARE_RESERVED_FAILED, IDS_MIFARE_RESERVED_DONE},
    {1374, 77, IDS_MIFARE_LOST_FAILED, IDS_MIFARE_LOST_DONE},
    {1375, 78, IDS_MIFARE_BROKEN_FAILED, IDS_MIFARE_BROKEN_DONE},
    {1376, 79, IDS_MIFARE_DESTROYED_FAILED, IDS_MIFARE_DESTROYED_DONE},
};

} // namespace

const StatusTexts* FindStatusTexts(int command)
{
    for (const StatusTexts& t : kStatusTexts)
        if (t.command == command)
            return &t;
    return nullptr;
}

std::span<const StatusTexts> AllStatusTexts()
{
    return kStatusTexts;
}

std::span<const StatusCommand> CardStatusCommands(int32_t status)
{
    static const std::vector<StatusCommand> kInUse = {{1332, 75}, {1333, 76}, {1334, 77}, {1335, 78}};
    static const std::vector<StatusCommand> kStopped = {{1331, 73}, {1334, 77}, {1335, 78}};
    static const std::map<int32_t, std::vector<StatusCommand>> kTable = {
        {71, kInUse}, {73, kInUse}, {80, kInUse}, {75, kStopped}, {76, kStopped},
        {77, {{1331, 73}, {1332, 75}}}, {78, {{1331, 73}, {1336, 79}}}, {88, {{1336, 79}}},
    };
    return Find(kTable, status);
}

// Status 80 is treated as stopped for a chip but as in use for a card or an edition, and a chip in
// status 88 is offered nothing.
std::span<const StatusCommand> ChipStatusCommands(int32_t status)
{
    static const std::vector<StatusCommand> kNew = {{1351, 73}};
    static const std::vector<StatusCommand> kStopped = {{1351, 73}, {1354, 77}, {1355, 78}};
    static const std::map<int32_t, std::vector<StatusCommand>> kTable = {
        {71, kNew}, {72, kNew}, {73, {{1352, 75}, {1353, 76}, {1354, 77}, {1355, 78}}},
        {75, kStopped}, {76, kStopped}, {80, kStopped},
        {77, {{1351, 73}, {1352, 75}}}, {78, {{1351, 73}, {1356, 79}}},
    };
    return Find(kTable, status);
}

std::span<const StatusCommand> EditionStatusCommands(int32_t status)
{
    static const std::vector<StatusCommand> kNew = {{1351, 73}};
    static const std::vector<StatusCommand> kInUse = {{1352, 75}, {1353, 76}, {1354, 77}, {1355, 78}};
    static const std::vector<StatusCommand> kStopped = {{1351, 73}, {1354, 77}, {1355, 78}};
    static const std::map<int32_t, std::vector<StatusCommand>> kTable = {
        {71, kNew},     {72, kNew},     {74, kNew}, {73, kInUse}, {80, kInUse},
        {75, kStopped}, {76, kStopped}, {77, {{1351, 73}, {1352, 75}}}, {78, {{1351, 73}, {1356, 79}}},
        {88, {{1356, 79}}},
    };
    return Find(kTable, status);
}

bool ParseStatusRows(QStringView text, bool withStatus, StatusRows& out)
{
    out = {};
    const QList<QStringView> records = text.split(QChar(kRecordSeparator), Qt::SkipEmptyParts);
    // Only a text without records fails; a title record alone succeeds with no rows.
    if (records.isEmpty())
        return false;
    out.titles = records.front().toString().split(QChar(kFieldSeparator));
    for (qsizetype i = 1; i < records.size(); ++i) {
        QStringList fields = records[i].toString().split(QChar(kFieldSeparator));
        StatusRow row;
        // The status is taken off the front and so is no cell, while the id is only read and stays
        // the first cell. With withStatus set, the fields 73, 15, abc give status 73, id 15 and
        // the cells 15, abc.
        if (withStatus && !fields.isEmpty())
            row.status = ListTextId(fields.takeFirst());
        row.id = fields.isEmpty() ? 0 : ListTextId(fields.front());
        row.cells = std::move(fields);
        out.rows.push_back(std::move(row));
    }
    return true;
}

CodeListCheck ParseCodeList(const QString& text, int count, std::vector<EditionCodes>& rows, int& fields)
{
    rows.clear();
    fields = 0;
    QString padded = text;
    // The splits below drop empty fields, which would shift the groups of three, so an empty last
    // field of a record, or of the whole text, first gets a blank.
    padded.replace(QStringLiteral("\x1F\x1E"), QStringLiteral("\x1F \x1E"));
    if (padded.endsWith(QChar(kFieldSeparator)))
        padded += QLatin1Char(' ');
    if (padded.isEmpty())
        return CodeListCheck::Empty;
    QStringList flat;
    for (const QString& record : padded.split(QChar(kRecordSeparator), Qt::SkipEmptyParts))
        flat += record.split(QChar(kFieldSeparator), Qt::SkipEmptyParts);
    fields = static_cast<int>(flat.size());
    // With count 2, exactly 6 fields must come. The number found is already in fields, so the
    // caller has it even on BadCount.
    if (count * 3 != fields)
        return CodeListCheck::BadCount;
    // The second and third fields change places: a, b, c is stored as a, c, b.
    for (qsizetype i = 0; i + 2 < flat.size(); i += 3)
        rows.push_back({flat[i], flat[i + 2], flat[i + 1]});
    return CodeListCheck::Ok;
}

} // namespace personalization
