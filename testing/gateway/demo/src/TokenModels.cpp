// Token models: creation with their XML description, the PKCS#11
// configuration block that replaces it, and whether the portal shows a model.
// Only administrators change models; a name is unique, the dictionaries'
// entries must exist, a PKCS#11 module lies in a module folder, and a
// configuration block must be whole. A model made in space 0 serves every
// space.
#include "Handlers.h"

#include "Sql.h"

#include <ctime>

namespace gateway_demo {

namespace {

// Registers three administrator-only handlers that create a token model, replace its modelData
// with a configuration block and set its portal flag. A model is kept in two places under one id:
// an object whose cells hold its name, type and API, and a load that holds the create call's
// inputs by name. Creation stores the object first, because the id it gets is the key of the load.
// The two later handlers read the load, change one entry and write the whole load back.
constexpr const char* kTokenModelKind = "TokenModel";
constexpr const char* kTokenModelLoad = "GetTokenModelByID";
constexpr int32_t kNewModelStatus = 70;
constexpr int32_t kPkcs11Api = 1;
constexpr int32_t kBlockMagic = 0x1FEDC;
// Counted in 32-bit words, so a block has at most 65536 * 4 = 262144 bytes.
constexpr int32_t kMaxWords = 1 << 16;
// Where the PKCS#11 modules a model names may lie.
constexpr std::string_view kPkcs11Folder = "/usr/lib/softhsm/";
constexpr std::string_view kPkcs11SystemFolder = "/usr/lib/x86_64-linux-gnu/pkcs11/";

// Gathers the model ids of all spaces under the lock, releases it, then fetches each object and
// compares its name cell. The comparison is exact, so names that differ only in case count as
// different. Objects too short to have a name cell are passed over.
bool TokenModelNameTaken(Context& ctx, const std::string& name)
{
    std::vector<int32_t> ids;
    {
        std::lock_guard lock(ctx.store.mutex());
        sql::Statement s(ctx.store.db().handle(), "SELECT id FROM objects WHERE kind = ?1 ORDER BY id");
        for (s.Bind({std::string_view(kTokenModelKind)}); s.Step();)
            ids.push_back(static_cast<int32_t>(s.Int(0)));
    }
    for (const int32_t id : ids) {
        const auto o = ctx.store.Get(kTokenModelKind, id);
        if (o && o->cells.size() > kNameCell && o->cells[kNameCell] == name)
            return true;
    }
    return false;
}

// Reads a little-endian word whatever the host's byte order: the bytes DC FE 01 00 give 0x1FEDC.
// The caller must make sure that the four bytes at index * 4 lie within the block.
int32_t Word(const std::string& block, size_t index)
{
    const auto* p = reinterpret_cast<const uint8_t*>(block.data()) + index * 4;
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// With 3 slots, policy 2 gives 1 entry, policy 1 gives 3 and policy 0 gives none.
int CodeEntries(int32_t policy, int32_t slot_count)
{
    return policy == 2 ? 1 : policy == 1 ? slot_count : 0;
}

// Whether the bytes are a whole version 1 PKCS#11 configuration block.
bool WholeBlock(const std::string& block)
{
    // Nine words are the least a block can have: four ahead of the handles and five more besides.
    // This test must come before the first Word call, which reads without a bound of its own.
    if (block.size() % 4 != 0 || block.size() < 4 * 9 || block.size() > 4 * size_t(kMaxWords))
        return false;
    const size_t words = block.size() / 4;
    // The block states its own length in words, so one that was cut short or padded is refused.
    if (Word(block, 0) != kBlockMagic || Word(block, 1) != int32_t(words))
        return false;
    const int32_t slot_count = Word(block, 2), handles = Word(block, 3);
    // The limit on handles also keeps the policy words read below inside the block, since handles
    // + 9 <= words puts index 5 + handles before its end.
    if (slot_count < 0 || slot_count > 64 || handles < 0 || size_t(handles) + 9 > words)
        return false;
    for (int32_t i = 0; i < handles; ++i)
        if (const int32_t s = Word(block, 4 + size_t(i)); s < -1 || s >= slot_count)
            return false;
    const int32_t pin = Word(block, 4 + size_t(handles)), sopin = Word(block, 5 + size_t(handles));
    if (pin < 0 || pin > 2 || sopin < 0 || sopin > 2)
        return false;
    const size_t entries = size_t(CodeEntries(pin, slot_count)) + size_t(CodeEntries(sopin, slot_count));
    // Each code entry takes five words. With 2 slots, 3 handles, PIN policy 1 and SO-PIN policy 2
    // there are 2 + 1 = 3 entries, so the block must have 9 + 3 + 15 = 27 words, or 108 bytes.
    return words == 9 + size_t(handles) + 5 * entries;
}

// An absent input gives "0", so that std::stol has a digit to read.
std::string InputNumberText(const remote::BrixFunction& f, const gateway::Call& call, const char* name)
{
    const gateway::Value* v = Input(f, call, name);
    return v ? std::to_string(v->Number()) : "0";
}

} // namespace

void InstallTokenModels(Context& ctx)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateTokenModel"))
        ctx.OnChange(*f, kTokenModelKind, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t vspace = ctx.SpaceFor(*who, static_cast<int32_t>(std::stol(InputNumberText(*f, call, "vspaceId"))));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            // Numbers are kept as decimal text and absent inputs as empty text.
            // UpdateTokenModelConfig later compares hasChip and chipApiType in this form.
            std::map<std::string, std::string> load;
            for (const remote::BrixParam& p : f->inputs) {
                const gateway::Value* v = Input(*f, call, p.name);
                const bool text = p.type == remote::BrixType::WString || p.type == remote::BrixType::Binary;
                load[p.name] = !v ? std::string() : text ? v->Text() : std::to_string(v->Number());
            }
            // Empty text counts as 0, so an absent flag reads as not set.
            auto number = [&](const char* name) { return std::stol(load[name].empty() ? "0" : load[name]); };
            const std::string type = EntryName(ctx, "TokenTypeList", int32_t(number("tokenType")));
            const bool chip = number("hasChip") != 0, mifare = number("hasMifare") != 0;
            const std::string api = chip ? EntryName(ctx, "TokenApiList", int32_t(number("chipApiType"))) : "";
            // A PKCS#11 chip must name an allowed module. Another chip API may leave the module
            // empty, but a name that is given is held to the same folders, and a model without a
            // chip may give none.
            if (load["name"].empty() || HasLineSeparator(load["name"]) || type.empty() ||
                TokenModelNameTaken(ctx, load["name"]) || (chip && api.empty()) ||
                (mifare && EntryName(ctx, "TokenMifareTypeList", int32_t(number("mifareType"))).empty()) ||
                (chip && number("chipApiType") == kPkcs11Api &&
                 !ModuleAllowed(load["pkcs11Library"], {kPkcs11Folder, kPkcs11SystemFolder})) ||
                (!chip && !load["pkcs11Library"].empty()) ||
                (!load["pkcs11Library"].empty() &&
                 !ModuleAllowed(load["pkcs11Library"], {kPkcs11Folder, kPkcs11SystemFolder})) ||
                !load["modelData"].starts_with("<?xml "))
                return gateway::Reply{kInvalidValue, {}};
            Object o;
            o.kind = kTokenModelKind;
            o.vspace = vspace;
            o.created = std::time(nullptr);
            o.third = number("shownInPortal") != 0;
            // The name must stay in the cell that kNameCell names, because TokenModelNameTaken
            // looks for it there.
            o.cells = {"", "", load["name"], type, api};
            PutWithStatus(ctx, o, kNewModelStatus);
            const int32_t id = ctx.store.Put(o);
            load["accountId"] = std::to_string(who->id);
            ctx.store.SetLoad(kTokenModelLoad, id, load);
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });

    // Only a PKCS#11 model takes a configuration block.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("UpdateTokenModelConfig"))
        ctx.OnChange(*f, kTokenModelKind, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const gateway::Value* model = Input(*f, call, "tokenModelId");
            const gateway::Value* config = Input(*f, call, "config");
            const int32_t id = model ? static_cast<int32_t>(model->Number()) : 0;
            if (const uint32_t refused = ctx.Reach(*who, kTokenModelKind, id))
                return gateway::Reply{refused, {}};
            auto load = ctx.store.Load(kTokenModelLoad, id);
            if (!load || !config || (*load)["hasChip"] != "1" || (*load)["chipApiType"] != std::to_string(kPkcs11Api) ||
                !WholeBlock(config->Text()))
                return gateway::Reply{kInvalidValue, {}};
            (*load)["modelData"] = config->Text();
            ctx.store.SetLoad(kTokenModelLoad, id, *load);
            return gateway::Reply{0, {}};
        });

    // The flag is held twice, in the object's third field and in the load's shownInPortal entry,
    // and both are set here. A model without a load has only its object changed.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("ChangeTokenModelShowInPortal"))
        ctx.OnChange(*f, kTokenModelKind, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const gateway::Value* model = Input(*f, call, "tokenModelId");
            const gateway::Value* show = Input(*f, call, "showInPortal");
            std::optional<Object> object;
            if (const uint32_t refused = ctx.Reach(*who, kTokenModelKind, model ? static_cast<int32_t>(model->Number()) : 0, &object))
                return gateway::Reply{refused, {}};
            if (!show || show->Number() > 1)
                return gateway::Reply{kInvalidValue, {}};
            object->third = static_cast<int32_t>(show->Number());
            ctx.store.Put(*object);
            if (auto load = ctx.store.Load(kTokenModelLoad, object->id)) {
                (*load)["shownInPortal"] = std::to_string(show->Number());
                ctx.store.SetLoad(kTokenModelLoad, object->id, *load);
            }
            return gateway::Reply{0, {}};
        });
}

} // namespace gateway_demo
