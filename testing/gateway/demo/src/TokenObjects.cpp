// What the token dialogs read and change: a subscriber's requests,
// certificates and cards, a chip's editions and their certificates, the
// codes of an edition (kept sealed), the token status changes a token's
// status allows and the distribution status of a card.
#include "Handlers.h"
#include "Codes.h"

#include "Sql.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <ctime>

namespace gateway_demo {

namespace {

// Where the demo data keeps the other links of the token objects.
constexpr char kChipLinks[] = "TokenChip";       // chip token: model, serial, client

// The answer when a chip has no edition, its last edition has no sealed codes, or those codes
// cannot be unsealed.
constexpr uint32_t kNoCodes = 75;

// Empty, non-numeric or out-of-range text gives 0, the value Link also gives for a missing link.
// std::stoi stops at the first character that is not part of the number, so "12a" gives 12.
int32_t Number(const std::string& text)
{
    try {
        return text.empty() ? 0 : std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// An id with nothing stored gives an empty map, so callers look names up without a test of their
// own.
std::map<std::string, std::string> Links(Context& ctx, const char* what, int32_t id)
{
    return ctx.store.Load(what, id).value_or(std::map<std::string, std::string>{});
}

// Follows one named link from an id to the number stored under it. A missing load, a missing name
// and unreadable text all give 0, so 0 cannot serve as the id of a linked object.
int32_t Link(Context& ctx, const char* what, int32_t id, const char* name)
{
    const auto links = Links(ctx, what, id);
    const auto it = links.find(name);
    return it == links.end() ? 0 : Number(it->second);
}

// The ids whose links name the value under the name, ascending.
std::vector<int32_t> LinkedTo(Context& ctx, const char* what, const char* name, int32_t value)
{
    std::vector<int32_t> ids;
    // The opposite direction to Link: it finds the ids that point to a value. The order matters to
    // LastEdition, which takes the last id as the newest.
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT id FROM loads WHERE function = ?1 AND name = ?2 AND value = ?3 ORDER BY id");
    std::lock_guard lock(ctx.store.mutex());
    for (s.Bind({std::string(what), std::string(name), std::to_string(value)}); s.Step();)
        ids.push_back(static_cast<int32_t>(s.Int(0)));
    return ids;
}

// The separator goes in only once the text has begun, so the first field must not be empty if the
// columns are to line up. The callers here put a number or a title first.
std::string Row(std::initializer_list<std::string> fields)
{
    std::string text;
    for (const std::string& f : fields)
        text += (text.empty() ? "" : kFieldSep) + f;
    return text;
}

int32_t Id(const gateway::Call& call)
{
    return static_cast<int32_t>(call.inputs.at(0).Number());
}

// The object when the caller reads its kind and reaches it; else the refusal.
uint32_t Readable(Context& ctx, const gateway::Call& call, const std::string& kind, int32_t id,
                  std::optional<Object>* object = nullptr)
{
    // A result of 0 means that the caller may go on; anything else is the code to answer with.
    return ctx.Readable(*ctx.Who(call), kind, id, object);
}

// The statuses a token may be put into from its status, whichever of its
// parts (card, chip, MIFARE) it is. A personalization run takes a fresh,
// initialised or earlier personalized card to edition, then to personalized
// or personalized with errors.
bool TokenChangeAllowed(int32_t from, int32_t to)
{
    // These statuses may go to 72, 73 or 74 whatever the table below says: 88 has only 79 there,
    // yet 88 to 73 passes here. A run status may also be set again, as in 72 to 72.
    static const std::vector<int32_t> kRunFrom = {71, 72, 73, 74, 88};
    if ((to == 72 || to == 73 || to == 74) && std::find(kRunFrom.begin(), kRunFrom.end(), from) != kRunFrom.end())
        return true;
    // The moves outside a run. A status without a row, such as 79, cannot be left. 75 to 73 passes
    // by its row, while 75 to 72 is refused, because 75 is not in kRunFrom either.
    static const std::map<int32_t, std::vector<int32_t>> kAllowed = {
        {71, {73, 75, 76, 77, 78, 88}}, {72, {73, 88}}, {73, {75, 76, 77, 78, 80, 88}}, {74, {73, 80, 88}},
        {75, {73, 77, 78, 80, 88}},     {76, {73, 77, 78, 88}}, {77, {73, 75, 88}}, {78, {73, 79, 88}},
        {80, {73, 75, 76, 77, 78, 88}}, {88, {79}},
    };
    const auto it = kAllowed.find(from);
    return it != kAllowed.end() && std::find(it->second.begin(), it->second.end(), to) != it->second.end();
}

// The key that seals the codes of editions: made from the server's own key,
// so codes stay readable to this server and to nothing that reads the store.
std::vector<unsigned char> SealKey(const Context& ctx)
{
    // SHA-256 gives exactly the 32 bytes that an AES-256 key needs. The fixed prefix keeps this
    // key apart from other uses of reply_key. Nothing stores the key; Seal and Unseal each derive
    // it again, so a change to the prefix or to reply_key makes codes sealed earlier unreadable.
    std::vector<unsigned char> key(32);
    unsigned int n = 0;
    const std::string material = "edition codes\n" + ctx.reply_key;
    EVP_Digest(material.data(), material.size(), key.data(), &n, EVP_sha256(), nullptr);
    return key;
}

// Writes the high half of each byte first, so 0x2F becomes "2f". The loop variable is unsigned so
// that bytes above 0x7F still give an index from 0 to 15.
std::string ToHex(const std::string& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += kHex[c >> 4];
        text += kHex[c & 15];
    }
    return text;
}

// Reverses ToHex, two digits at a time; a single digit left at the end is dropped. std::stoi
// throws on a pair that does not start with a number, so the text should be one that ToHex made.
std::string FromHex(const std::string& text)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

// AES-256-GCM: nonce, tag, cipher text (hex); empty when it fails.
std::string Seal(const Context& ctx, const std::string& plain)
{
    const auto key = SealKey(ctx);
    // 12 bytes is the nonce length GCM takes by default, so no call sets it. Unseal relies on
    // these sizes: 12 + 16 = 28 bytes stand ahead of the cipher text.
    unsigned char nonce[12], tag[16];
    // Each call needs a fresh nonce, because SealKey gives the same key every time and GCM loses
    // its protection when a nonce is repeated under one key. Sealing the same codes twice
    // therefore gives different texts.
    if (RAND_bytes(nonce, sizeof nonce) != 1)
        return {};
    // GCM adds no padding, so the cipher text is exactly as long as the plain text.
    std::string out(plain.size(), '\0');
    int n = 0, m = 0;
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    // The chain stops at the first step that fails. The tag can be fetched only after
    // EncryptFinal, so that call has to stay last.
    const bool ok = c && EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
                    EVP_EncryptUpdate(c, reinterpret_cast<unsigned char*>(out.data()), &n,
                                      reinterpret_cast<const unsigned char*>(plain.data()),
                                      static_cast<int>(plain.size())) == 1 &&
                    EVP_EncryptFinal_ex(c, reinterpret_cast<unsigned char*>(out.data()) + n, &m) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, sizeof tag, tag) == 1;
    // Runs on success and failure alike. It accepts null, so a failed allocation needs no branch
    // of its own.
    EVP_CIPHER_CTX_free(c);
    if (!ok)
        return {};
    // An 8-character code becomes 12 + 16 + 8 = 36 bytes, or 72 hex digits. The nonce and tag
    // alone take 56 digits, so an empty result can only mean failure.
    return ToHex(std::string(reinterpret_cast<char*>(nonce), sizeof nonce) +
                 std::string(reinterpret_cast<char*>(tag), sizeof tag) + out);
}

// Undoes Seal: the nonce is bytes 0 to 11, the tag 12 to 27, and the cipher text starts at 28.
// Gives nothing when the tag does not match, as after a change to the stored bytes or with another
// key.
std::optional<std::string> Unseal(const Context& ctx, const std::string& sealed)
{
    const std::string bytes = FromHex(sealed);
    // Must come before the subtraction below, which would wrap around to a huge size for a shorter
    // text. Exactly 28 bytes is allowed and stands for an empty plain text.
    if (bytes.size() < 28)
        return std::nullopt;
    const auto key = SealKey(ctx);
    std::string out(bytes.size() - 28, '\0');
    int n = 0, m = 0;
    // A copy, because EVP_CIPHER_CTX_ctrl takes a pointer to data that is not const.
    std::string tag = bytes.substr(12, 16);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    // DecryptUpdate writes plain text before anything has been verified; only DecryptFinal checks
    // the tag. The tag must therefore be set before that call, and the output may be used only if
    // the whole chain succeeds.
    const bool ok =
        c &&
        EVP_DecryptInit_ex(c, EVP_aes_256_gcm(), nullptr, key.data(),
                           reinterpret_cast<const unsigned char*>(bytes.data())) == 1 &&
        EVP_DecryptUpdate(c, reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(bytes.data()) + 28,
                          static_cast<int>(bytes.size() - 28)) == 1 &&
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(c, reinterpret_cast<unsigned char*>(out.data()) + n, &m) == 1;
    EVP_CIPHER_CTX_free(c);
    if (!ok)
        return std::nullopt;
    return out;
}

// Random decimal digits from the CSPRNG.
std::string Digits(size_t count)
{
    std::string text;
    while (text.size() < count) {
        unsigned char b = 0;
        // A failure of the generator gives an empty text, not a shorter code.
        if (RAND_bytes(&b, 1) != 1)
            return {};
        // Bytes 250 to 255 are drawn again. The values 0 to 249 give each digit exactly 25 times;
        // taking all 256 would give 0 to 5 one extra chance each.
        if (b < 250)
            text += static_cast<char>('0' + b % 10);
    }
    return text;
}

// The codes of the editions that have them, made once, at the first start of
// a store: a PIN and SO-PIN for the edition's slot and an unlock code, sealed.
void SealDemoCodes(Context& ctx)
{
    // This runs each time the handlers are installed. Editions that already have sealed codes are
    // skipped, so their codes stay the same from one start to the next.
    for (int32_t edition : LinkedTo(ctx, kEditionLinks, "codes", 1)) {
        if (ctx.store.Load(kSealedCodes, edition))
            continue;
        // One record: slot 0, then an 8-digit SO-PIN, then a 6-digit PIN, in the same order as the
        // lists that AddTokenEdition takes.
        const std::string list = Row({"0", Digits(8), Digits(6)});
        const std::string sealed = Seal(ctx, list), unlock = Seal(ctx, Digits(8));
        // Nothing is stored unless both texts were sealed, so an edition that failed is tried
        // again on the next run.
        if (!sealed.empty() && !unlock.empty())
            ctx.store.SetLoad(kSealedCodes, edition, {{"list", sealed}, {"count", "1"}, {"unlock", unlock}});
    }
}

// The newest edition of a chip; 0 when it has none.
int32_t LastEdition(Context& ctx, int32_t chip)
{
    // The ids come in ascending order, so the last is the newest as long as new editions get
    // higher ids.
    const auto editions = LinkedTo(ctx, kEditionLinks, "chip", chip);
    return editions.empty() ? 0 : editions.back();
}

} // namespace

// Opens this file's sealing to the handler that records new editions. An empty result means
// failure, and the caller must not store it as codes.
std::string SealTokenCodes(const Context& ctx, const std::string& plain)
{
    return Seal(ctx, plain);
}

// Registers the handlers for the token dialogs. Table reads check the caller, collect ids with
// LinkedTo and fetch each record by its id; changes are registered through OnChange and checked
// with Reach. A function that FindBrixFunction does not find is passed over. The handlers hold ctx
// by reference, so it must outlive them.
void InstallTokenObjects(Context& ctx)
{
    SealDemoCodes(ctx);

    // The subscriber's token requests: status, id, type, status name, date.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetClientTokenRequests"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const int32_t client = Id(call);
            if (const uint32_t refused = Readable(ctx, call, "Client", client))
                return gateway::Reply{refused, {}};
            // Access to the client is not enough; the caller must also be allowed to read token
            // requests as a kind.
            if (!ctx.MayRead(*ctx.Who(call), "TokenRequest"))
                return gateway::Reply{gateway::kNoPermission, {}};
            // Each row has one field more than the titles: the numeric status comes first and has
            // no title.
            TableText rows(ctx, call, Row({"ID", "Typ", "Status", "Data"}));
            // A link whose request cannot be fetched, or whose object has fewer than five cells,
            // is passed over and the others are still listed.
            for (int32_t id : LinkedTo(ctx, "GetTokenRequestByID", "clientId", client))
                if (const auto r = ctx.store.Get("TokenRequest", id); r && r->cells.size() > 4)
                    rows.Add(Row({std::to_string(r->status), std::to_string(id), r->cells[2], r->cells[1],
                                  r->cells[4]}));
            return rows.Answer(*f);
        });

    // The subscriber's certificates: status, id, subject, serial, policy, validity.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetClientCerts"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const int32_t client = Id(call);
            if (const uint32_t refused = Readable(ctx, call, "Client", client))
                return gateway::Reply{refused, {}};
            if (!ctx.MayRead(*ctx.Who(call), "Cert"))
                return gateway::Reply{gateway::kNoPermission, {}};
            TableText rows(ctx, call,
                           Row({"ID", "Status", "Podmiot", "Numer seryjny", "Polityka", "Ważny od", "Ważny do"}));
            // The owner links lead from the client to the certificates. Cells 1 to 6 are read, so
            // an object with fewer than seven is passed over.
            for (int32_t id : LinkedTo(ctx, kCertOwners, "client", client))
                if (const auto c = ctx.store.Get("Cert", id); c && c->cells.size() > 6)
                    rows.Add(Row({std::to_string(c->status), std::to_string(id), c->cells[1], c->cells[2], c->cells[3],
                                  c->cells[4], c->cells[5], c->cells[6]}));
            return rows.Answer(*f);
        });

    // The subscriber's cards: status, id, card number, status name, model.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetClientTokenUniqueEditions"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const int32_t client = Id(call);
            if (const uint32_t refused = Readable(ctx, call, "Client", client))
                return gateway::Reply{refused, {}};
            if (!ctx.MayRead(*ctx.Who(call), "TokenUnique"))
                return gateway::Reply{gateway::kNoPermission, {}};
            TableText rows(ctx, call, Row({"ID", "Numer karty", "Status", "Model"}));
            // The client is looked up in the card links; the card object itself supplies only the
            // status and cells 1 to 3.
            for (int32_t id : LinkedTo(ctx, kCardLinks, "client", client))
                if (const auto t = ctx.store.Get("TokenUnique", id); t && t->cells.size() > 3)
                    rows.Add(Row({std::to_string(t->status), std::to_string(id), t->cells[2], t->cells[1],
                                  t->cells[3]}));
            return rows.Answer(*f);
        });

    // Readable also fetches the card, so there is no second lookup. An object with too few cells
    // gives an empty number, not a refusal.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("TokenUniqueDesc"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            std::optional<Object> card;
            if (const uint32_t refused = Readable(ctx, call, "TokenUnique", Id(call), &card))
                return gateway::Reply{refused, {}};
            const std::string value = card->cells.size() > 2 ? card->cells[2] : std::string();
            return gateway::Reply{0, {gateway::Value::WString(value), gateway::Value::I32(card->status)}};
        });

    // The reply joins two sources: the status comes from the chip object, and the model, serial
    // and client from its TokenChip load. Missing links give empty text, and 0 for the client.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("TokenDesc"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            std::optional<Object> chip;
            if (const uint32_t refused = Readable(ctx, call, "Token", Id(call), &chip))
                return gateway::Reply{refused, {}};
            const auto links = Links(ctx, kChipLinks, Id(call));
            const auto at = [&links](const char* name) {
                const auto it = links.find(name);
                return it == links.end() ? std::string() : it->second;
            };
            return gateway::Reply{0,
                                  {gateway::Value::WString(at("model")), gateway::Value::WString(at("serial")),
                                   gateway::Value::I32(chip->status), gateway::Value::I32(Number(at("client")))}};
        });

    // A chip's editions: id, issued, valid to.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetTokenUniqueEditions"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            if (const uint32_t refused = Readable(ctx, call, "Token", Id(call)))
                return gateway::Reply{refused, {}};
            TableText rows(ctx, call, Row({"ID", "Data wydania", "Ważna do"}));
            for (int32_t id : LinkedTo(ctx, kEditionLinks, "chip", Id(call))) {
                // Not const, because operator[] adds an empty entry for a missing name. That
                // touches only this local copy, and the field is then shown empty.
                auto links = Links(ctx, kEditionLinks, id);
                rows.Add(Row({std::to_string(id), links["created"], links["validTo"]}));
            }
            return rows.Answer(*f);
        });

    // Chip and MIFARE editions share one run of ids, so the id is tried as a MIFARE edition first
    // and as a chip edition second; one that is neither is refused. Both answers have the same
    // shape: the id and status of the token behind the edition, between a fixed 1 and a fixed 0.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("TokenEditionStatus"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            std::optional<Object> token;
            // A MIFARE edition: its MIFARE token's status.
            if (const int32_t mifare = Link(ctx, "TokenMifareEdition", Id(call), "mifare")) {
                if (const uint32_t refused = Readable(ctx, call, "TokenMifare", mifare, &token))
                    return gateway::Reply{refused, {}};
                return gateway::Reply{0,
                                      {gateway::Value::U8(1), gateway::Value::I32(mifare),
                                       gateway::Value::I32(token->status), gateway::Value::I32(0)}};
            }
            const int32_t chip = Link(ctx, kEditionLinks, Id(call), "chip");
            if (!chip)
                return gateway::Reply{kInvalidValue, {}};
            if (const uint32_t refused = Readable(ctx, call, "Token", chip, &token))
                return gateway::Reply{refused, {}};
            return gateway::Reply{0,
                                  {gateway::Value::U8(1), gateway::Value::I32(chip), gateway::Value::I32(token->status),
                                   gateway::Value::I32(0)}};
        });

    // The certificates an edition carries: the certificate's status, the
    // entry id, then the certificate's columns.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetTokenEditionCerts"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            // Access is decided by the chip, so the edition is traced to it first. An edition
            // without a chip link is refused as an invalid value.
            const int32_t chip = Link(ctx, kEditionLinks, Id(call), "chip");
            if (!chip)
                return gateway::Reply{kInvalidValue, {}};
            if (const uint32_t refused = Readable(ctx, call, "Token", chip))
                return gateway::Reply{refused, {}};
            // Only the certificates whose information the caller reads.
            const auto who = ctx.Who(call);
            TableText rows(ctx, call, Row({"ID", "Status", "Podmiot", "Numer seryjny", "Ważny do"}));
            std::optional<Object> c;
            // An entry is a record of its own that ties an edition to a certificate. The row
            // carries the entry's id rather than the certificate's, because
            // GetTokenEditionCertHash starts from the entry.
            for (int32_t entry : LinkedTo(ctx, kEditionCerts, "edition", Id(call)))
                if (ctx.Readable(*who, "Cert", Link(ctx, kEditionCerts, entry, "cert"), &c) == 0 && c &&
                    c->cells.size() > 6)
                    rows.Add(Row({std::to_string(c->status), std::to_string(entry), c->cells[1], c->cells[2],
                                  c->cells[3], c->cells[6]}));
            return rows.Answer(*f);
        });

    // The hash of an edition's certificate entry and the certificate's id.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetTokenEditionCertHash"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const std::string key = call.inputs.at(0).Text();
            // Only the part before the first separator counts, so a key of "17", the separator and
            // "4" gives entry 17. Without a separator, find gives npos and substr keeps the whole
            // text.
            const int32_t entry = Number(key.substr(0, key.find('\x1F')));
            const int32_t cert = Link(ctx, kEditionCerts, entry, "cert");
            if (!cert)
                return gateway::Reply{kInvalidValue, {}};
            if (const uint32_t refused = Readable(ctx, call, "Cert", cert))
                return gateway::Reply{refused, {}};
            const std::string hash = CertHash(ctx, cert);
            if (hash.empty())
                return gateway::Reply{kInvalidValue, {}};
            return gateway::Reply{0, {gateway::Value::WString(hash), gateway::Value::WString(std::to_string(cert))}};
        });

    // The codes of a chip's last edition go only to an operator who hands
    // out chip tokens; they leave the server only in this reply.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetLastTokenEditionPins"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!OperatorRole(who->type) || !HoldsPrivilege(ctx, *who, kTokenPrivilege))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "Token", Id(call)))
                return gateway::Reply{refused, {}};
            // Only the newest edition is asked. When it has no sealed codes, the handler does not
            // fall back to an older one.
            const int32_t edition = LastEdition(ctx, Id(call));
            auto codes = edition ? ctx.store.Load(kSealedCodes, edition) : std::nullopt;
            if (!codes)
                return gateway::Reply{kNoCodes, {}};
            // Both texts must unseal; if one fails, neither is sent.
            auto list = Unseal(ctx, (*codes)["list"]);
            auto unlock = Unseal(ctx, (*codes)["unlock"]);
            if (!list || !unlock)
                return gateway::Reply{kNoCodes, {}};
            gateway::Reply r{0,
                             {gateway::Value::WString(*list), gateway::Value::I32(Number((*codes)["count"])),
                              gateway::Value::I32(edition), gateway::Value::WString(*unlock)}};
            // The reply is built from these strings, so they can be wiped only after it.
            // OPENSSL_cleanse is used because a compiler may drop an ordinary overwrite of memory
            // that is not read again.
            OPENSSL_cleanse(list->data(), list->size());
            OPENSSL_cleanse(unlock->data(), unlock->size());
            return r;
        });

    // The CHIP editions of a card: the editions of its chip, newest last.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("TokenUniqueTokenEditions"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            if (const uint32_t refused = Readable(ctx, call, "TokenUnique", Id(call)))
                return gateway::Reply{refused, {}};
            TableText rows(ctx, call, Row({"ID", "CHIP", "Data wydania", "Ważna do"}));
            // A card reaches its editions through its chip. A card without a chip link gets a
            // table with titles and no rows.
            if (const int32_t chip = Link(ctx, kCardLinks, Id(call), "chip"))
                for (int32_t id : LinkedTo(ctx, kEditionLinks, "chip", chip)) {
                    auto links = Links(ctx, kEditionLinks, id);
                    rows.Add(Row({std::to_string(id), std::to_string(chip), links["created"], links["validTo"]}));
                }
            return rows.Answer(*f);
        });

    // An edition's unlock counter is cleared by whoever changes chip tokens.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("ClearTokenEditionUnlockCounter"))
        ctx.OnChange(*f, "Token", [&ctx](const gateway::Call& call) {
            const int32_t chip = Link(ctx, kEditionLinks, Id(call), "chip");
            if (!chip)
                return gateway::Reply{kInvalidValue, {}};
            return gateway::Reply{ctx.Reach(*ctx.Who(call), "Token", chip), {}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("ClearCertRenewalCounter"))
        ctx.OnChange(*f, "Cert", [&ctx](const gateway::Call& call) {
            return gateway::Reply{ctx.Reach(*ctx.Who(call), "Cert", Id(call)), {}};
        });

    // A card's next distribution status: a status of the dictionary other
    // than the card's own.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("AddTokenUniqueDist"))
        ctx.OnChange(*f, "TokenUnique", [&ctx, f](const gateway::Call& call) {
            std::optional<Object> card;
            if (const uint32_t refused = ctx.Reach(*ctx.Who(call), "TokenUnique", Id(call), &card))
                return gateway::Reply{refused, {}};
            const auto dist = static_cast<int32_t>(Input(*f, call, "distStatus")->Number());
            if (EntryName(ctx, "TokenDistList", dist).empty() || dist == card->second)
                return gateway::Reply{kInvalidValue, {}};
            // The object's second field holds the distribution status; the card's token status is
            // not touched here.
            card->second = dist;
            ctx.store.Put(*card);
            return gateway::Reply{0, {gateway::Value::I32(card->id)}};
        });

    // Token status changes only along the allowed ways.
    for (const auto& [name, kind] : {std::pair{"ChangeTokenUniqueStatus", "TokenUnique"},
                                     std::pair{"ChangeTokenStatus", "Token"},
                                     std::pair{"ChangeTokenMifareStatus", "TokenMifare"}})
        if (const remote::BrixFunction* f = remote::FindBrixFunction(name))
            ctx.OnChange(*f, kind, [&ctx, kind = std::string(kind)](const gateway::Call& call) {
                std::optional<Object> token;
                if (const uint32_t refused = ctx.Reach(*ctx.Who(call), kind, Id(call), &token))
                    return gateway::Reply{refused, {}};
                const auto status = static_cast<int32_t>(call.inputs.at(1).Number());
                // A locked token keeps its status whatever is asked. Otherwise the move must be
                // allowed and the new status must have a name in StatusList: 75 to 77 passes when
                // 77 is listed, while 75 to 76 is refused.
                if (token->locked || !TokenChangeAllowed(token->status, status) ||
                    EntryName(ctx, "StatusList", status).empty())
                    return gateway::Reply{kInvalidValue, {}};
                PutWithStatus(ctx, *token, status);
                return gateway::Reply{0, {}};
            });
}

} // namespace gateway_demo
