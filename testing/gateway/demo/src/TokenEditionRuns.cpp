// What a card's personalization run records: the edition of its chip, with
// the certificates put on it and its codes (kept sealed, as the codes of
// every edition are), the edition of its MIFARE part, and the images of its
// printed faces. An edition's lists hold as many records as their counts
// say, each of its fields; its codes are printable text of bounded size.
#include "Handlers.h"
#include "Codes.h"

#include "Sql.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

namespace gateway_demo {

namespace {

constexpr char kLayoutEditions[] = "TokenLayoutEdition"; // card, created, obverse, reverse
constexpr char kMifareEditions[] = "TokenMifareEdition"; // card, mifare, created, content

int32_t NextLoadId(Context& ctx, const char* what)
{
    sql::Statement s(ctx.store.db().handle(), "SELECT COALESCE(MAX(id), 0) FROM loads WHERE function = ?1");
    std::lock_guard lock(ctx.store.mutex());
    s.Bind({std::string(what)});
    return s.Step() ? static_cast<int32_t>(s.Int(0)) + 1 : 1;
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char date[16];
    strftime(date, sizeof date, "%Y-%m-%d", &tm);
    return date;
}

// The longest code list or unlock code an edition keeps, and the most
// records of a list (a card has far fewer slots and certificates).
constexpr size_t kMaxCodesText = 64 * 1024;
constexpr int64_t kMaxRecords = 256;

// The records of a list text: records ended or separated by U+001E, each of
// `fields` fields separated by U+001F; none when the text is not that or
// does not hold `count` records.
std::optional<std::vector<std::vector<std::string>>> ParseRecords(std::string_view text, int64_t count, size_t fields)
{
    if (count < 0 || count > kMaxRecords || text.size() > kMaxCodesText)
        return std::nullopt;
    if (text.ends_with('\x1E'))
        text.remove_suffix(1);
    std::vector<std::vector<std::string>> records;
    if (!text.empty())
        for (const std::string& record : Split(text, '\x1E')) {
            records.push_back(Split(record, '\x1F'));
            if (records.back().size() != fields)
                return std::nullopt;
        }
    if (static_cast<int64_t>(records.size()) != count)
        return std::nullopt;
    return records;
}

bool Decimal(const std::string& text)
{
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// A code: printable characters only.
bool CodeText(std::string_view code)
{
    return code.size() <= kMaxCodesText &&
           std::ranges::none_of(code, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The certificate ids of a certificate list ("request U+001F cert U+001F
// entry" records of decimal numbers); none when it is malformed.
std::optional<std::vector<std::string>> CertIds(const std::string& list, int64_t count)
{
    const auto records = ParseRecords(list, count, 3);
    if (!records)
        return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& r : *records) {
        if (!std::ranges::all_of(r, [](const std::string& n) { return Decimal(n.starts_with('-') ? n.substr(1) : n); }))
            return std::nullopt;
        ids.push_back(r[1]);
    }
    return ids;
}

// Whether a PIN list ("slot U+001F SO-PIN U+001F PIN" records) holds the
// count of records, at least one, each of a decimal slot and codes of
// printable characters.
bool PinListValid(const std::string& list, int64_t count)
{
    const auto records = ParseRecords(list, count, 3);
    return records && !records->empty() && std::ranges::all_of(*records, [](const auto& r) {
               return Decimal(r[0]) && CodeText(r[1]) && CodeText(r[2]) && !(r[1].empty() && r[2].empty());
           });
}

// Chip and MIFARE editions are numbered together: an edition's id names one
// or the other.
int32_t NextEditionId(Context& ctx)
{
    return std::max(NextLoadId(ctx, kEditionLinks), NextLoadId(ctx, kMifareEditions));
}

// An image of a face: none, or the bytes of a JPEG file.
bool FaceImage(const std::string& bytes)
{
    return bytes.empty() || (bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0);
}

// The ids of the editions recorded for the card, oldest first.
std::vector<int32_t> EditionsOf(Context& ctx, const char* what, int32_t card)
{
    std::vector<int32_t> ids;
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT id FROM loads WHERE function = ?1 AND name = 'card' AND value = ?2 ORDER BY id");
    std::lock_guard lock(ctx.store.mutex());
    for (s.Bind({std::string(what), std::to_string(card)}); s.Step();)
        ids.push_back(static_cast<int32_t>(s.Int(0)));
    return ids;
}

// The card's editions as a table: its titles, then one record per edition,
// made within the call's room.
gateway::Reply EditionTable(Context& ctx, const remote::BrixFunction& f, const gateway::Call& call, const char* what,
                            int32_t card)
{
    TableText rows(ctx, call, "ID\x1F" "Data wydania");
    for (const int32_t id : EditionsOf(ctx, what, card)) {
        const auto edition = ctx.store.Load(what, id).value_or(std::map<std::string, std::string>{});
        rows.Add(std::to_string(id) + "\x1F" + (edition.count("created") ? edition.at("created") : ""));
    }
    return rows.Answer(f);
}

// Whoever hands out chip tokens records what a run made of a card.
uint32_t RecordsRuns(Context& ctx, const gateway::Call& call, int32_t card)
{
    const auto who = ctx.Who(call);
    if (!OperatorRole(who->type) || !HoldsPrivilege(ctx, *who, kTokenPrivilege))
        return gateway::kNoPermission;
    return ctx.Reach(*who, "TokenUnique", card);
}

// The card of an edition the caller reads; else the refusal.
uint32_t ReadsCard(Context& ctx, const gateway::Call& call, int32_t card)
{
    const auto who = ctx.Who(call);
    if (!ctx.MayRead(*who, "TokenUnique"))
        return gateway::kNoPermission;
    return card ? ctx.Reach(*who, "TokenUnique", card) : kInvalidValue;
}

} // namespace

void InstallTokenEditionRuns(Context& ctx)
{
    // Only an operator who hands out chip tokens records the codes of one.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("AddTokenEdition"))
        ctx.OnChange(*f, "Token", [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!OperatorRole(who->type) || !HoldsPrivilege(ctx, *who, kTokenPrivilege))
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto chip = static_cast<int32_t>(call.inputs.at(1).Number());
            if (const uint32_t refused = ctx.Reach(*who, "Token", chip))
                return gateway::Reply{refused, {}};
            std::string unlock = call.inputs.at(2).Text(), pins = call.inputs.at(5).Text();
            const std::string certs = call.inputs.at(3).Text();
            const int64_t pinCount = call.inputs.at(6).Number();
            const auto certIds = CertIds(certs, call.inputs.at(4).Number());
            // The certificates it names are ones the operator reads.
            uint32_t certRefused = 0;
            for (const std::string& cert : certIds.value_or(std::vector<std::string>{}))
                if (const int32_t id = std::atoi(cert.c_str()); id > 0 && !certRefused)
                    certRefused = ctx.Readable(*who, "Cert", id);
            const bool valid = certIds && !certRefused && PinListValid(pins, pinCount) && CodeText(unlock);
            const std::string sealedPins = valid ? SealTokenCodes(ctx, pins) : std::string();
            const std::string sealedUnlock = valid ? SealTokenCodes(ctx, unlock) : std::string();
            OPENSSL_cleanse(pins.data(), pins.size());
            OPENSSL_cleanse(unlock.data(), unlock.size());
            if (certRefused)
                return gateway::Reply{certRefused, {}};
            if (sealedPins.empty() || sealedUnlock.empty())
                return gateway::Reply{kInvalidValue, {}};
            const int32_t edition = NextEditionId(ctx);
            ctx.store.SetLoad(kEditionLinks, edition,
                              {{"chip", std::to_string(chip)}, {"created", Today()}, {"validTo", ""}, {"codes", "1"}});
            ctx.store.SetLoad(kSealedCodes, edition,
                              {{"list", sealedPins}, {"count", std::to_string(pinCount)}, {"unlock", sealedUnlock}});
            for (const std::string& cert : *certIds)
                ctx.store.SetLoad(kEditionCerts, NextLoadId(ctx, kEditionCerts),
                                  {{"edition", std::to_string(edition)}, {"cert", cert}});
            return gateway::Reply{0, {gateway::Value::I32(edition)}};
        });

    // The printed faces: a JPEG image of each face, or none for a face the
    // card's model does not print.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("AddTokenLayoutEdition"))
        ctx.OnChange(*f, "TokenUnique", [&ctx, f](const gateway::Call& call) {
            const auto card = static_cast<int32_t>(Input(*f, call, "tokenId")->Number());
            if (const uint32_t refused = RecordsRuns(ctx, call, card))
                return gateway::Reply{refused, {}};
            const std::string obverse = Input(*f, call, "obverseImage")->Text();
            const std::string reverse = Input(*f, call, "reverseImage")->Text();
            if (!FaceImage(obverse) || !FaceImage(reverse))
                return gateway::Reply{kInvalidValue, {}};
            const int32_t edition = NextLoadId(ctx, kLayoutEditions);
            ctx.store.SetLoad(kLayoutEditions, edition,
                              {{"card", std::to_string(card)},
                               {"created", Today()},
                               {"time", std::to_string(std::time(nullptr))},
                               {"obverse", obverse},
                               {"reverse", reverse}});
            return gateway::Reply{0, {gateway::Value::I32(edition)}};
        });

    // The MIFARE part's edition: what was written to it, never nothing.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("AddTokenMifareEdition"))
        ctx.OnChange(*f, "TokenMifare", [&ctx, f](const gateway::Call& call) {
            const auto card = static_cast<int32_t>(Input(*f, call, "tokenId")->Number());
            const auto mifare = static_cast<int32_t>(Input(*f, call, "mifareTokenId")->Number());
            if (const uint32_t refused = RecordsRuns(ctx, call, card))
                return gateway::Reply{refused, {}};
            if (const uint32_t refused = ctx.Reach(*ctx.Who(call), "TokenMifare", mifare))
                return gateway::Reply{refused, {}};
            const std::string content = Input(*f, call, "content")->Text();
            if (content.empty())
                return gateway::Reply{kInvalidValue, {}};
            const int32_t edition = NextEditionId(ctx);
            ctx.store.SetLoad(kMifareEditions, edition,
                              {{"card", std::to_string(card)},
                               {"mifare", std::to_string(mifare)},
                               {"created", Today()},
                               {"content", content}});
            return gateway::Reply{0, {gateway::Value::I32(edition)}};
        });

    // The faces of an edition: its card and when it was made, then the images.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetTokenLayoutByID"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto edition = ctx.store.Load(kLayoutEditions, static_cast<int32_t>(call.inputs.at(0).Number()))
                                     .value_or(std::map<std::string, std::string>{});
            const auto card = static_cast<int32_t>(std::strtol(edition.count("card") ? edition.at("card").c_str() : "0",
                                                                nullptr, 10));
            if (const uint32_t refused = ReadsCard(ctx, call, card))
                return gateway::Reply{refused, {}};
            return gateway::Reply{0,
                                  {gateway::Value::I32(card),
                                   gateway::Value::I64(std::strtoll(edition.at("time").c_str(), nullptr, 10)),
                                   gateway::Value::Binary(edition.at("obverse")),
                                   gateway::Value::Binary(edition.at("reverse"))}};
        });

    for (const auto& [name, what] : {std::pair{"TokenUniqueLayoutEditions", kLayoutEditions},
                                     std::pair{"TokenUniqueTokenMifareEditions", kMifareEditions}})
        if (const remote::BrixFunction* f = remote::FindBrixFunction(name))
            ctx.On(*f, [&ctx, f, what](const gateway::Call& call) {
                const auto card = static_cast<int32_t>(call.inputs.at(0).Number());
                if (const uint32_t refused = ReadsCard(ctx, call, card))
                    return gateway::Reply{refused, {}};
                return EditionTable(ctx, *f, call, what, card);
            });
}

} // namespace gateway_demo
