// Every object list of the catalogue from the store: for a list kind K the
// functions KListHeader, KList, KListV2, KListXml and KInfo, read by the
// names of their parameters.
#include "Handlers.h"
#include "Codes.h"

#include <algorithm>
#include <string_view>

namespace gateway_demo {

namespace {

constexpr int32_t kMaxPageRows = 10000;
constexpr size_t kMaxCriteria = 30;
constexpr size_t kMaxSearchValue = 1024; // bytes of a search value

bool EndsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

int64_t NumberOr(const gateway::Value* v, int64_t fallback)
{
    return v ? v->Number() : fallback;
}

// "0 U+001F 3 U+001F 1": the visible columns, each named once and no more
// of them than the list has (a page's width stays the list's); false for
// text that is not that.
bool ParseColumns(const std::string& text, size_t list_columns, std::vector<int>* columns)
{
    if (text.empty())
        return true;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(kFieldSep[0], start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part.size() > 4 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int column = std::stoi(part);
        if (columns->size() == list_columns || std::find(columns->begin(), columns->end(), column) != columns->end())
            return false;
        columns->push_back(column);
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// "name U+001F value U+001F ...": the extended criteria by column name (the
// predefined element "_preDEF" names no column and filters nothing); false
// for a name that is no column of the list.
bool ParseCriteria(Context& ctx, const std::string& kind, const std::string& text,
                   std::vector<std::pair<int, std::string>>* criteria)
{
    if (text.empty())
        return true;
    const auto names = Split(ctx.store.Header(kind).value_or(""), kFieldSep[0]);
    auto parts = Split(text, kFieldSep[0]);
    if (parts.size() % 2 == 1 && parts.back().empty())
        parts.pop_back();
    if (parts.size() % 2 == 1 || parts.size() > 2 * kMaxCriteria)
        return false;
    for (size_t i = 0; i < parts.size(); i += 2) {
        if (parts[i] == "_preDEF")
            continue;
        const auto column = std::find(names.begin(), names.end(), parts[i]);
        if (column == names.end())
            return false;
        criteria->emplace_back(static_cast<int>(column - names.begin()), parts[i + 1]);
    }
    return true;
}

gateway::Reply Header(Context& ctx, const std::string& kind)
{
    const auto columns = ctx.store.Header(kind);
    return {0, {gateway::Value::WString(columns.value_or(""))}};
}

gateway::Reply PageOf(Context& ctx, const remote::BrixFunction& f, const gateway::Call& call, const std::string& kind)
{
    const auto who = ctx.Who(call);
    if (!who || !ctx.MayRead(*who, kind))
        return {gateway::kNoPermission, {}};
    PageQuery q;
    q.kind = kind;
    q.vspace = ctx.SpaceFor(*who, static_cast<int32_t>(NumberOr(Input(f, call, "vspaceId"), 0)));
    if (q.vspace < 0)
        return {gateway::kNoPermission, {}};
    q.profile = static_cast<int32_t>(NumberOr(Input(f, call, "profileId"), 0));
    q.select_mode = static_cast<int>(NumberOr(Input(f, call, "selectMode"), 0));
    q.from = NumberOr(Input(f, call, "dateFrom"), 0);
    q.to = NumberOr(Input(f, call, "dateTo"), 0);
    q.key = static_cast<int32_t>(NumberOr(Input(f, call, "searchKey"), -1));
    if (const gateway::Value* v = Input(f, call, "searchValue"))
        q.value = v->Text();
    q.first = static_cast<int32_t>(NumberOr(Input(f, call, "firstRow"), 0));
    q.count = static_cast<int32_t>(NumberOr(Input(f, call, "rowCount"), 0));
    q.sort = static_cast<int32_t>(NumberOr(Input(f, call, "sortColumn"), 0));
    q.ascending = NumberOr(Input(f, call, "sortOrder"), 1) != 0;
    const gateway::Value* columns = Input(f, call, "columns");
    const gateway::Value* criteria = Input(f, call, "criteria");
    if (criteria && !ParseCriteria(ctx, kind, criteria->Text(), &q.criteria))
        return {kInvalidValue, {}};
    // A search value is text a person typed: no NUL, not longer than a cell could be.
    const auto searchable = [](const std::string& v) {
        return v.size() <= kMaxSearchValue && v.find('\0') == std::string::npos;
    };
    if (!searchable(q.value) || !std::all_of(q.criteria.begin(), q.criteria.end(),
                                             [&](const auto& c) { return searchable(c.second); }))
        return {kInvalidValue, {}};
    const size_t list_columns = Split(ctx.store.Header(kind).value_or(""), kFieldSep[0]).size();
    if (q.first < 0 || q.count < 0 || q.count > kMaxPageRows || q.sort < 0 ||
        (columns && !ParseColumns(columns->Text(), list_columns, &q.columns)))
        return {kInvalidValue, {}};
    // A page holds the rows that fit the room its answer may take now; a
    // row that no answer could hold is not valid, one that does not fit
    // only beside the account's other answers is busy.
    q.room = TextRoomNow(ctx, call);
    q.largest = LargestText(ctx);
    Page page = ctx.store.List(q);
    if (page.past_room)
        return page.never_fits ? NeverFits(ctx.log, call) : PastRoom(ctx.log, call);
    gateway::Reply r{0, {}};
    r.outputs.push_back({gateway::Type::WString, std::move(page.bytes)});
    r.outputs.push_back(gateway::Value::I32(page.rows));
    r.outputs.push_back(gateway::Value::I32(page.total));
    return r;
}

// The information of one object: the protected flag (u8 outputs named so),
// the status (i32 outputs named after it), the kind's second and third
// values (the other numbers, in order) and the properties (name U+001F value
// records joined by U+001E).
gateway::Reply InfoOf(Context& ctx, const remote::BrixFunction& f, const gateway::Call& call, const std::string& kind)
{
    const auto who = ctx.Who(call);
    if (!who || !ctx.MayRead(*who, kind))
        return {gateway::kNoPermission, {}};
    const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
    if (const uint32_t refused = ctx.Reach(*who, kind, id))
        return {refused, {}};
    // The cells kept apart are not read here: the properties are made once
    // at their size, each large cell read straight into them.
    std::vector<size_t> apart;
    const std::optional<Object> o = ctx.store.Get(kind, id, &apart);
    const std::vector<size_t> sizes = ctx.store.CellSizes(kind, id);
    if (!o)
        return {kInvalidValue, {}};
    const std::vector<std::string> names = Split(ctx.store.Header(kind).value_or(""), kFieldSep[0]);
    const auto name_of = [&](size_t i) { return i < names.size() ? std::string_view(names[i]) : std::string_view(); };
    const auto size_of = [&](size_t i) { return i < sizes.size() ? sizes[i] : o->cells[i].size(); };
    size_t bytes = 0;
    for (size_t i = 0; i < o->cells.size(); ++i)
        bytes += (i ? 1 : 0) + name_of(i).size() + 1 + size_of(i);
    const size_t texts = static_cast<size_t>(std::count_if(
        f.outputs.begin(), f.outputs.end(), [](const auto& p) { return p.type == remote::BrixType::WString; }));
    if (texts > 0 && bytes > LargestText(ctx) / texts)
        return NeverFits(ctx.log, call);
    if (texts > 0 && bytes > TextRoomNow(ctx, call) / texts)
        return PastRoom(ctx.log, call);
    std::vector<uint8_t> properties;
    properties.reserve(bytes);
    const auto append = [&](std::string_view part) { properties.insert(properties.end(), part.begin(), part.end()); };
    for (size_t i = 0; i < o->cells.size(); ++i) {
        if (i)
            append(kRecordSep);
        append(name_of(i));
        append(kFieldSep);
        if (std::find(apart.begin(), apart.end(), i) == apart.end() || !ctx.store.AppendCell(kind, id, i, &properties))
            append(o->cells[i]);
    }
    gateway::Reply r;
    int32_t others[] = {o->second, o->third};
    // A CA certificate tells the type of its CA.
    if (kind == "CACert")
        if (const auto ca = ctx.store.Get("CA", o->second))
            others[0] = ca->second;
    size_t next_other = 0, texts_left = texts;
    for (const auto& p : f.outputs) {
        const std::string_view name = p.name;
        const bool is_status = name.find("Status") != std::string_view::npos || name == "status";
        const bool is_flag = name == "isProtected" || name == "protection" || name == "builtIn";
        if (p.type == remote::BrixType::WString)
            r.outputs.push_back({gateway::Type::WString, --texts_left == 0 ? std::move(properties) : properties});
        else if (p.type == remote::BrixType::U8)
            r.outputs.push_back(gateway::Value::U8(static_cast<uint8_t>(
                is_flag ? o->locked : o->third)));
        else if (is_status && name != "distStatus")
            r.outputs.push_back(gateway::Value::I32(o->status));
        else
            r.outputs.push_back(gateway::Value::I32(next_other < 2 ? others[next_other++] : 0));
    }
    return r;
}

} // namespace

void InstallLists(Context& ctx)
{
    for (const remote::BrixFunction& header : remote::BrixCatalogue()) {
        const std::string_view name = header.name;
        if (!EndsWith(name, "ListHeader"))
            continue;
        const std::string kind(name.substr(0, name.size() - std::string_view("ListHeader").size()));
        if (!ctx.store.Header(kind))
            continue;
        ctx.On(header, [&ctx, kind](const gateway::Call&) { return Header(ctx, kind); });
        for (const char* suffix : {"List", "ListV2", "ListXml"})
            if (const remote::BrixFunction* f = remote::FindBrixFunction(kind + suffix))
                ctx.On(*f, [&ctx, f, kind](const gateway::Call& call) { return PageOf(ctx, *f, call, kind); });
        if (const remote::BrixFunction* f = remote::FindBrixFunction(kind + "Info"))
            ctx.On(*f, [&ctx, f, kind](const gateway::Call& call) { return InfoOf(ctx, *f, call, kind); });
    }
    // The profile format of a CA, for whoever may read the CA list.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetCaProfileFormat"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!who || !ctx.MayRead(*who, "CA"))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "CA", static_cast<int32_t>(call.inputs.at(0).Number())))
                return gateway::Reply{refused, {}};
            return gateway::Reply{0, {gateway::Value::I32(kProfileX509)}};
        });
}

} // namespace gateway_demo
