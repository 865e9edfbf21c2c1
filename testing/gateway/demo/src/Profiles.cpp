// X.509 and CVC profiles: creation and modification of the profile document,
// the document as text, and the check of a name in a space. Only the
// administrators change profiles; a profile document must be a whole XML
// document whose root is x509Profile or cvcProfile.
#include "Handlers.h"
#include "Codes.h"

#include "Sql.h"

#include <ctime>

namespace gateway_demo {

namespace {

// The highest type number accepted; the handlers take 0 to 6 inclusive.
constexpr int32_t kMaxProfileType = 6;

} // namespace

// Works on the text and does not parse it. The start tag must appear exactly as built here, so one
// with attributes is not found. Text before it, such as an XML declaration, is allowed, while
// after the last end tag only white space may follow. For "<x509Profile></x509Profile>" at is 0
// and end is 13, and the root's name is returned; empty means neither root fits.
std::string ProfileRoot(const std::string& xml)
{
    for (const char* root : {"x509Profile", "cvcProfile"}) {
        const std::string open = std::string("<") + root + ">";
        const std::string close = std::string("</") + root + ">";
        const size_t at = xml.find(open);
        const size_t end = xml.rfind(close);
        if (at != std::string::npos && end != std::string::npos && end > at &&
            xml.find_first_not_of(" \t\r\n", end + close.size()) == std::string::npos)
            return root;
    }
    return {};
}

namespace {

// The profile's format cell: the format dictionary's name of the root.
std::string FormatName(Context& ctx, const std::string& root)
{
    // Any root other than cvcProfile gets entry 1, so callers must have refused an empty root
    // before.
    return EntryName(ctx, "ProfFormatsList", root == "cvcProfile" ? 2 : 1);
}

// Whether a profile of the space (or of every space) has the name.
bool ProfileNameTaken(Context& ctx, int32_t vspace, const std::string& name)
{
    // The identifiers are collected first; the block ends both the statement and the lock before
    // the profiles are fetched one by one. A profile that is gone by then is skipped.
    std::vector<int32_t> ids;
    {
        std::lock_guard lock(ctx.store.mutex());
        sql::Statement s(ctx.store.db().handle(), "SELECT id FROM objects WHERE kind = ?");
        s.Bind({std::string_view("Prof")});
        while (s.Step())
            ids.push_back(static_cast<int32_t>(s.Int(0)));
    }
    for (const int32_t id : ids) {
        const auto o = ctx.store.Get("Prof", id);
        // Cell 2 holds the name, as CreateX509Prof lays the cells out. Space 0 stands for every
        // space and clashes in both directions: a name used in space 3 is taken for spaces 3 and
        // 0, but free for space 5.
        if (o && o->cells.size() > 2 && o->cells[2] == name &&
            (o->vspace == vspace || o->vspace == 0 || vspace == 0))
            return true;
    }
    return false;
}

} // namespace

// Registers a handler for each of the four functions that the lookup finds. The handlers keep a
// reference to ctx, so it must outlive them.
void InstallProfiles(Context& ctx)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateX509Prof"))
        ctx.OnChange(*f, "Prof", [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t vspace = ctx.SpaceFor(*who, InputInt32(*f, call, "vspaceId"));
            const int32_t type = InputInt32(*f, call, "profTypeId");
            const std::string name = InputText(*f, call, "name");
            const std::string xml = InputText(*f, call, "profileXml");
            const std::string root = ProfileRoot(xml);
            // A negative space means the caller may not use it. This is answered before the values
            // are checked, so such a caller learns nothing about names in use.
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            // The name lookup stands last because it reads every profile; the cheaper tests spare
            // it for input that is refused anyway.
            if (type < 0 || type > kMaxProfileType || name.empty() || HasLineSeparator(name) || root.empty() ||
                InputText(*f, call, "guid").empty() || ProfileNameTaken(ctx, vspace, name))
                return gateway::Reply{kInvalidValue, {}};
            Object o;
            o.kind = "Prof";
            o.vspace = vspace;
            // A new profile is modified until it is activated.
            o.status = kX509ProfileNew;
            o.created = std::time(nullptr);
            // The positions matter: the name in cell 2 is read by ProfileNameTaken, and the type
            // in cell 3 is rewritten by ModifyX509Prof.
            o.cells = {"", EntryName(ctx, "StatusList", kX509ProfileNew), name, EntryName(ctx, "ProfTypesList", type),
                       FormatName(ctx, root)};
            // The object is stored first because its new identifier is the key for the profile's
            // load.
            const int32_t id = ctx.store.Put(o);
            ctx.store.SetLoad(kProfileLoad, id,
                              {{"profTypeId", std::to_string(type)},
                               {"name", name},
                               {"description", InputText(*f, call, "description")},
                               {"profileXml", xml}});
            return gateway::Reply{0, {}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("ModifyX509Prof"))
        ctx.OnChange(*f, "Prof", [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t id = InputInt32(*f, call, "profileId");
            const int32_t type = InputInt32(*f, call, "profTypeId");
            const std::string xml = InputText(*f, call, "profileXml");
            std::optional<Object> object;
            // Reach gives a nonzero code on refusal and otherwise fills object, which may be used
            // only after this test.
            if (const uint32_t refused = ctx.Reach(*who, "Prof", id, &object))
                return gateway::Reply{refused, {}};
            if (object->locked)
                return gateway::Reply{gateway::kNoPermission, {}};
            // The stored load is read whole and only three fields are replaced, so the name and
            // any other field keep their values.
            auto load = ctx.store.Load(kProfileLoad, id);
            if (!load || type < 0 || type > kMaxProfileType || ProfileRoot(xml).empty())
                return gateway::Reply{kInvalidValue, {}};
            (*load)["profTypeId"] = std::to_string(type);
            (*load)["description"] = InputText(*f, call, "description");
            (*load)["profileXml"] = xml;
            ctx.store.SetLoad(kProfileLoad, id, *load);
            // The list shows the type from this cell, so it is brought in line with the load; an
            // object with fewer cells is left as it is.
            if (object->cells.size() > 3) {
                object->cells[3] = EntryName(ctx, "ProfTypesList", type);
                ctx.store.Put(*object);
            }
            return gateway::Reply{0, {}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetX509ProfXml"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t id = InputInt32(*f, call, "profileId");
            // Permission to load is asked before the object is looked at, so a caller without it
            // gets the same answer for every identifier.
            if (!ctx.MayLoad(*who, "Prof", id))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "Prof", id))
                return gateway::Reply{refused, {}};
            const auto load = ctx.store.Load(kProfileLoad, id);
            if (!load)
                return gateway::Reply{kInvalidValue, {}};
            // A load without the document gives an empty text, while a missing load is an error.
            const auto xml = load->find("profileXml");
            return gateway::Reply{0, {gateway::Value::WString(xml == load->end() ? "" : xml->second)}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("CheckX509Name"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t vspace = ctx.SpaceFor(*who, InputInt32(*f, call, "vspaceId"));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            // Uses the same test as CreateX509Prof, so both agree on what is taken: 1 for taken, 0
            // for free. The answer reserves nothing, and creation tests the name again.
            const bool taken = ProfileNameTaken(ctx, vspace, InputText(*f, call, "name"));
            return gateway::Reply{0, {gateway::Value::I64(taken ? 1 : 0)}};
        });
}

} // namespace gateway_demo
