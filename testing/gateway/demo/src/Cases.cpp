// The case queue: an operator takes the next pending case, puts it back or
// decides it with a signature over the case's content; a security officer
// does the same with the cases of CA certificates. A case is held by one
// account at a time and only its holder may put it back or decide it.
#include "Handlers.h"
#include "OpenSslUtil.h"

#include "Sql.h"

#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/oid.h"
#include "kyp/p7.h"

#include <algorithm>
#include <cstdio>

namespace gateway_demo {

namespace {

// Result of GetCase when the scan ends without a case to hand out. The handling privilege below
// has the same number, but one is a reply code and the other a privilege id.
constexpr uint32_t kNoCase = 61;
// Only a waiting case can be taken, put back or decided. Signing moves it to one of the other two,
// and no handler here moves it back.
constexpr int32_t kWaiting = 81, kAccepted = 82, kRejected = 83;
constexpr int32_t kHandlingPrivilege = 61; // the handling of CA/RA requests
constexpr int32_t kSecurityOfficer = 21;
constexpr int32_t kCaCertCase = 199;
// A record without a "holder" entry, or no record at all, means the case is free to take.
constexpr const char* kQueue = "CaseQueue";       // holder and the last reason of each case
constexpr const char* kDecisions = "CaseDecision"; // the signed decisions

// Case types (the object's second value) and what their content asks.
struct CaseKind {
    int32_t type;
    int request; // DaskRequestType of the content
};
// A type missing from this table cannot be decided by anyone, so GetCase passes over its cases.
// Type 5 creates a certificate and its object points to a policy; the other three point to a
// certificate.
constexpr CaseKind kCaseKinds[] = {{3, DASK_REQ_REVOKE_CERT},
                               {4, DASK_REQ_CANCEL_REVOCATION_CERT},
                               {5, DASK_REQ_CREATE_CERT},
                               {kCaCertCase, DASK_REQ_REVOKE_CA_CERT}};

const CaseKind* KindOfCase(int32_t type)
{
    for (const CaseKind& k : kCaseKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

// The case types the account decides: a security officer the CA
// certificates', an operator holding the handling privilege the others.
bool Decides(Context& ctx, const Account& who, int32_t type)
{
    // Unlisted types go first, since the operator rule below only excludes the CA type and would
    // let an unknown one through.
    if (!KindOfCase(type))
        return false;
    // This returns for every type, so a security officer does not gain the other cases by holding
    // the handling privilege.
    if (who.type == kSecurityOfficer)
        return type == kCaCertCase;
    return OperatorRole(who.type) && type != kCaCertCase && HoldsPrivilege(ctx, who, kHandlingPrivilege);
}

std::string Hex(std::string_view bytes)
{
    std::string out;
    char two[3];
    // The bytes must be unsigned: where char is signed, 0x8A would widen to FFFFFF8A and the
    // three-byte buffer would cut it to "FF".
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02X", c);
        out += two;
    }
    return out;
}

// The request a case asks for: its encoding, which the decision signs.
std::string CaseRequest(const Object& c)
{
    // The encoding is built from the case's second and third values alone, so the same case is
    // expected to give the same bytes when it is handed out and when its signature is checked.
    const CaseKind* kind = KindOfCase(c.second);
    dask_req_t* raw = nullptr;
    if (!kind || dask_req_new(&raw, kind->request) != KYP_OK)
        return {};
    // Owns the request from here on, so the early return below releases it too; raw stays usable
    // for the setters.
    std::unique_ptr<dask_req_t, ReqFree> req(raw);
    // The third value is a policy id for a certificate to be created and a certificate id for the
    // other types.
    if (kind->request == DASK_REQ_CREATE_CERT)
        dask_req_set_policy_id(raw, c.third);
    else
        dask_req_set_cert_id(raw, c.third);
    std::unique_ptr<buffer_t, BufFree> buf(buffer_new());
    if (!buf || dask_req_write_buf(raw, buf.get()) != KYP_OK)
        return {};
    // Copied with its length before the buffer is freed, as the encoding is binary and may hold
    // zero bytes.
    return {reinterpret_cast<const char*>(buffer_data(buf.get())), buffer_size(buf.get())};
}

// The case content as it goes out: the request as PKCS#7 data.
std::string CaseContent(const Object& c)
{
    const std::string request = CaseRequest(c);
    p7cinfo_t* ci = nullptr;
    std::unique_ptr<buffer_t, BufFree> buf(buffer_new());
    std::string der;
    // An empty request stops the chain, and so does any failing step. der then stays empty, which
    // GetCase takes as a case it cannot hand out.
    if (!request.empty() && buf && p7cinfo_new(&ci, KYP_OID_DATA) == KYP_OK &&
        p7cinfo_set_data(ci, request.data(), static_cast<uint32_t>(request.size())) == KYP_OK &&
        p7cinfo_write_buf(ci, KYP_FORMAT_DER, buf.get()) == KYP_OK)
        der.assign(reinterpret_cast<const char*>(buffer_data(buf.get())), buffer_size(buf.get()));
    // The steps above share one condition instead of returning early, so this release is reached
    // whichever of them failed.
    p7cinfo_free(&ci);
    return der;
}

// Gives a copy, empty when nothing is stored yet; a change to it counts only after SetLoad writes
// the whole map back.
std::map<std::string, std::string> QueueOf(Context& ctx, int32_t id)
{
    return ctx.store.Load(kQueue, id).value_or(std::map<std::string, std::string>{});
}

// The case when the caller holds it: result 0, else 41 for an unknown case
// and 54 for one he does not hold.
uint32_t Held(Context& ctx, const Account& who, int32_t id, std::optional<Object>* c)
{
    if (const uint32_t refused = ctx.Reach(who, "Case", id, c))
        return refused;
    const auto queue = QueueOf(ctx, id);
    const auto holder = queue.find("holder");
    // The status is checked besides the holder, so a decided case is refused even to the account
    // that decided it. Account ids are compared as text because the record holds strings.
    if ((*c)->status != kWaiting || holder == queue.end() || holder->second != std::to_string(who.id))
        return gateway::kNoPermission;
    return 0;
}

std::string JoinRecords(std::initializer_list<std::vector<std::string>> rows)
{
    // Fields are joined within a row and rows with each other, with no separator at the end: rows
    // {a, b} and {c, d} become a, field separator, b, record separator, c, field separator, d.
    std::string text;
    for (const auto& row : rows) {
        if (!text.empty())
            text += kRecordSep;
        for (size_t i = 0; i < row.size(); ++i)
            text += (i ? kFieldSep : "") + row[i];
    }
    return text;
}

int64_t LoadNumberOr(const std::map<std::string, std::string>& load, const std::string& name, int64_t fallback)
{
    const auto it = load.find(name);
    try {
        // std::stoll throws on text without a leading number and on a value out of range, and both
        // give the fallback; "12x" still reads as 12.
        return it == load.end() ? fallback : std::stoll(it->second);
    } catch (const std::exception&) {
        return fallback;
    }
}

void On(Context& ctx, const char* name, std::function<gateway::Reply(const Account&, const gateway::Call&)> body)
{
    // A name the function table lacks is skipped without an error. The handler keeps a reference
    // to ctx, so the context must outlive it.
    if (const remote::BrixFunction* f = remote::FindBrixFunction(name))
        ctx.On(*f, [&ctx, body = std::move(body)](const gateway::Call& call) { return body(*ctx.Who(call), call); });
}

} // namespace

void InstallCases(Context& ctx)
{
    // GetCase makes the caller the holder, which the later handlers check through Held; PutCase or
    // SignCase ends the hold. Taking a case does not give up one held before, so an account may
    // hold several.
    On(ctx, "GetCase", [&ctx](const Account& who, const gateway::Call& call) {
        const auto filter = static_cast<int32_t>(call.inputs.at(0).Number());
        // Only who decides some type of case takes one.
        if (std::none_of(std::begin(kCaseKinds), std::end(kCaseKinds), [&](const CaseKind& k) { return Decides(ctx, who, k.type); }))
            return gateway::Reply{gateway::kNoPermission, {}};
        // Held from the scan until the holder is written, so two callers cannot both find the same
        // case free and take it.
        std::lock_guard lock(ctx.store.mutex());
        std::vector<int32_t> ids;
        sql::Statement s(ctx.store.db().handle(), "SELECT id FROM objects WHERE kind = 'Case' ORDER BY id");
        // The ids are gathered before the loop below reads and writes the store. They come in
        // ascending order, so the lowest suitable id is handed out first.
        for (s.Bind({}); s.Step();)
            ids.push_back(static_cast<int32_t>(s.Int(0)));
        for (const int32_t id : ids) {
            std::optional<Object> c = ctx.store.Get("Case", id);
            // A filter of 1 or less accepts each type the caller decides; 5 leaves only cases of
            // type 5.
            if (!c || c->status != kWaiting || !ctx.InSpace(who, c->vspace) || !Decides(ctx, who, c->second) ||
                (filter > 1 && c->second != filter))
                continue;
            auto queue = QueueOf(ctx, c->id);
            // A case the caller already holds passes, so asking again can return the same one, for
            // instance after a lost reply.
            if (queue.count("holder") && queue["holder"] != std::to_string(who.id))
                continue;
            // Built before the holder is stored, so a case whose content cannot be encoded is
            // skipped without becoming held.
            const std::string content = CaseContent(*c);
            if (content.empty())
                continue;
            queue["holder"] = std::to_string(who.id);
            ctx.store.SetLoad(kQueue, c->id, queue);
            // A header and one row for the case's arrival; its comment column carries the reason
            // given when the case was last put back.
            const std::string handling =
                JoinRecords({{"Data", "Operator", "Operacja", "Komentarz"},
                         {DateText(c->created), "", "Wpłynięcie", queue.count("reason") ? queue["reason"] : ""}});
            return gateway::Reply{0,
                                  {gateway::Value::I32(c->id), gateway::Value::I32(c->second),
                                   gateway::Value::I32(c->status), gateway::Value::I64(c->created),
                                   gateway::Value::I32(2), gateway::Value::I32(1), gateway::Value::I32(1),
                                   gateway::Value::WString(handling), gateway::Value::I32(1),
                                   gateway::Value::Binary(content)}};
        }
        return gateway::Reply{kNoCase, {}};
    });

    // Takes the case id and a reason. The status stays waiting, so the case can be taken again at
    // once, by the same account as well.
    On(ctx, "PutCase", [&ctx](const Account& who, const gateway::Call& call) {
        const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
        std::lock_guard lock(ctx.store.mutex());
        std::optional<Object> c;
        if (const uint32_t refused = Held(ctx, who, id, &c))
            return gateway::Reply{refused, {}};
        auto queue = QueueOf(ctx, id);
        queue.erase("holder");
        // Replaces the earlier reason. It survives the next GetCase, which adds the holder to the
        // stored map and keeps the rest.
        queue["reason"] = call.inputs.at(1).Text();
        ctx.store.SetLoad(kQueue, id, queue);
        return gateway::Reply{0, {}};
    });

    // The decision counts only when the holder signed exactly the content he
    // was given; the case then leaves the queue decided.
    On(ctx, "SignCase", [&ctx](const Account& who, const gateway::Call& call) {
        const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
        // Covers the check of the holder and the writes that follow, so the case cannot be put
        // back or signed a second time in between.
        std::lock_guard lock(ctx.store.mutex());
        std::optional<Object> c;
        if (const uint32_t refused = Held(ctx, who, id, &c))
            return gateway::Reply{refused, {}};
        uint32_t refusal = 0;
        const auto signed_by = OperatorSigned(call, call.inputs.at(2).bytes, &refusal);
        if (!signed_by)
            return gateway::Reply{refusal, {}};
        // Compared with the bare request rebuilt from the stored case, not with the PKCS#7
        // wrapping that CaseContent sends out. A change to the encoding, or to the case's type or
        // object, makes signatures over the earlier content fail here.
        if (signed_by->content != CaseRequest(*c) ||
            (signed_by->decision != 0 && signed_by->decision != 1))
            return gateway::Reply{kInvalidValue, {}};
        // CaseItemInfo reads this record back. The signature is binary and goes in as hex text.
        ctx.store.SetLoad(kDecisions, id,
                          {{"decision", std::to_string(signed_by->decision)},
                           {"comment", call.inputs.at(1).Text()},
                           {"account", std::to_string(who.id)},
                           {"signature", Hex(call.inputs.at(2).Text())}});
        // Drops the holder and the last reason together.
        ctx.store.SetLoad(kQueue, id, {});
        // Decision 1 gives status 82 and 0 gives 83; from then on Held refuses the case and
        // GetCase skips it.
        PutWithStatus(ctx, *c, signed_by->decision == 1 ? kAccepted : kRejected);
        return gateway::Reply{0, {}};
    });

    On(ctx, "GetSubscriberCertCase", [&ctx](const Account& who, const gateway::Call& call) {
        const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
        std::optional<Object> c;
        if (const uint32_t refused = Held(ctx, who, id, &c))
            return gateway::Reply{refused, {}};
        // Only in a type 5 case is the third value a policy id, which the lookup below relies on.
        if (c->second != 5)
            return gateway::Reply{kInvalidValue, {}};
        // An unknown policy is not refused: the name comes out empty and both periods 0, so each
        // range ends where it starts.
        const auto policy = ctx.store.Load("GetCertPolicyByID", c->third).value_or(std::map<std::string, std::string>{});
        const int64_t validity = LoadNumberOr(policy, "certValidity", 0), keyUse = LoadNumberOr(policy, "keyUsagePeriod", 0);
        const std::string subscriber = c->cells.size() > 3 ? c->cells[3] : "";
        const std::string subject = JoinRecords({{"Atrybut", "Wartość"}, {"CN", subscriber}, {"C", "PL"}});
        // Both ranges start at the case's creation: created at 1000 with a certValidity of 500,
        // the certificate's range is 1000 to 1500.
        return gateway::Reply{0,
                              {gateway::Value::I32(0), gateway::Value::WString(""), gateway::Value::I32(c->third),
                               gateway::Value::WString(policy.count("name") ? policy.at("name") : ""),
                               gateway::Value::I64(c->created), gateway::Value::I64(c->created + keyUse),
                               gateway::Value::I64(c->created), gateway::Value::I64(c->created + validity),
                               gateway::Value::U8(0), gateway::Value::WString(subject), gateway::Value::I32(2)}};
    });

    // Serves every listed type except 5, so revocation cases and those of CA certificates are
    // answered here too.
    On(ctx, "GetCancelRevocationCase", [&ctx](const Account& who, const gateway::Call& call) {
        const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
        std::optional<Object> c;
        if (const uint32_t refused = Held(ctx, who, id, &c))
            return gateway::Reply{refused, {}};
        if (c->second == 5)
            return gateway::Reply{kInvalidValue, {}};
        // CA certificates are stored under their own kind, so the case's type decides where the id
        // is looked up.
        const std::optional<Object> cert = ctx.store.Get(c->second == kCaCertCase ? "CACert" : "Cert", c->third);
        if (!cert)
            return gateway::Reply{kInvalidValue, {}};
        const auto names = Split(ctx.store.Header(cert->kind).value_or(""), kFieldSep[0]);
        std::string description;
        // Pairs each column name with its cell and stops at the shorter list: three names and two
        // cells give two records.
        for (size_t i = 0; i < names.size() && i < cert->cells.size(); ++i)
            description += (i ? kRecordSep : "") + names[i] + kFieldSep + cert->cells[i];
        // Only the header row, which is why the count sent after it is 0; the statuses below have
        // one row and a count of 1.
        const std::string revocations = JoinRecords({{"Data", "Operacja", "Powód", "Operator", "Status", "Uwagi"}});
        const std::string statuses =
            JoinRecords({{"Data", "Status", "Operator"}, {DateText(cert->created), cert->cells.size() > 1 ? cert->cells[1] : "", ""}});
        return gateway::Reply{0,
                              {gateway::Value::I32(c->third), gateway::Value::WString(description),
                               gateway::Value::WString(revocations), gateway::Value::I32(0),
                               gateway::Value::WString(statuses), gateway::Value::I32(1)}};
    });

    // What a case holds and who signed it: readers of the case list see it.
    On(ctx, "CaseItemInfo", [&ctx](const Account& who, const gateway::Call& call) {
        const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
        // Holding the case is not required here, so a decided case can still be read, unlike in
        // the handlers that go through Held.
        if (!ctx.MayRead(who, "Case"))
            return gateway::Reply{gateway::kNoPermission, {}};
        std::optional<Object> c;
        if (const uint32_t refused = ctx.Reach(who, "Case", id, &c))
            return gateway::Reply{refused, {}};
        std::string content = "Wniosek " + std::to_string(c->id) + "\n    Typ: " +
                              (c->cells.size() > 2 ? c->cells[2] : "") + "\n    Subskrybent: " +
                              (c->cells.size() > 3 ? c->cells[3] : "") + "\n    Obiekt: " + std::to_string(c->third);
        std::string signatures = JoinRecords({{"Operator", "Decyzja", "Komentarz"}});
        int32_t rows = 0;
        // Without a stored decision the signatures stay a bare header with 0 rows; SignCase keeps
        // one record per case, so there is at most one row.
        if (const auto d = ctx.store.Load(kDecisions, id)) {
            signatures += kRecordSep + (d->count("account") ? d->at("account") : "") + kFieldSep +
                          (LoadNumberOr(*d, "decision", -1) == 1 ? "Akceptacja" : "Odrzucenie") + kFieldSep +
                          (d->count("comment") ? d->at("comment") : "");
            rows = 1;
        }
        return gateway::Reply{0, {gateway::Value::WString(content), gateway::Value::WString(signatures),
                                  gateway::Value::I32(rows)}};
    });
}

} // namespace gateway_demo
