// What the demo server's handlers share: the store, the caller's account
// and the catalogue's view of a call.
#pragma once

#include "DemoCa.h"
#include "Store.h"

#include "gateway/gateway.h"
#include "remote/BrixCatalogue.h"

#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct dask_req_st;
struct dask_res_st;

namespace gateway_demo {

// Results the demo server gives besides the gateway's own.
inline constexpr uint32_t kInvalidValue = 41; // a value not valid here: unknown id, out of range

// Account types whose sessions only read.
bool ReadOnlyRole(int32_t account_type);
bool OperatorRole(int32_t account_type);
// Account types that log in and act; a terminal account is only the
// workstation's identity.
bool LoginRole(int32_t account_type);
// Account types whose work spans every virtual space; the others work in
// their account's space only.
bool AllSpacesRole(int32_t account_type);
// Account statuses in which an account logs in and acts.
bool ActiveAccount(int32_t status);
// The account of a login certificate when it logs in as a login role and its
// account is active; none otherwise.
std::optional<Account> AdmittedAccount(Store& store, const std::string& fingerprint);

// The parts of a text between separators (one part for a text without any).
std::vector<std::string> Split(std::string_view text, char sep);

// Whether a text holds a record or field separator of the list texts
// (U+001E, U+001F): no name or text that a list record carries may.
bool HasSeparator(std::string_view text);
// The same, or a line break or tab, which part the line lists ("id:name"
// lines) and columns: names shown in such lists may hold none.
bool HasLineSeparator(std::string_view text);
// Five fields of [0-9*,-/] per rule, rules separated by ';'.
bool ScheduleValid(const std::string& schedule);
// A library file directly in one of the folders (each ending in '/'),
// named plainly: no relative path, no "..", no other folder.
bool ModuleAllowed(std::string_view module, std::initializer_list<std::string_view> folders);

// The records of a list text and their number, in the function's outputs
// (the number as wide as each output is).
gateway::Reply TextAndCount(const remote::BrixFunction& f, const std::string& text, int64_t count);

// The answer to a call whose answer would pass the room its account may
// still take (gateway::Call::answer_room): busy, logged.
gateway::Reply PastRoom(const std::function<void(const std::string&)>& log, const gateway::Call& call);
// An answer larger than any its account may take (Context::largest_answer):
// not valid, whatever the others hold.
gateway::Reply NeverFits(const std::function<void(const std::string&)>& log, const gateway::Call& call);
// The bytes of an answer's room its text may take: the rest frames its
// outputs.
inline size_t TextRoom(size_t room)
{
    constexpr size_t kFrames = 1024;
    return room > kFrames ? room - kFrames : 0;
}

// "YYYY-MM-DD" of a time (seconds since 1970, UTC).
std::string DateText(int64_t time);

// The named input of a catalogue function in a call; null when it has none.
const gateway::Value* Input(const remote::BrixFunction& f, const gateway::Call& call, std::string_view name);
// The named input as text or number; empty or 0 when the call has none.
inline std::string InputText(const remote::BrixFunction& f, const gateway::Call& call, std::string_view name)
{
    const gateway::Value* v = Input(f, call, name);
    return v ? v->Text() : std::string();
}
inline int64_t InputNumber(const remote::BrixFunction& f, const gateway::Call& call, std::string_view name)
{
    const gateway::Value* v = Input(f, call, name);
    return v ? v->Number() : 0;
}
inline int32_t InputInt32(const remote::BrixFunction& f, const gateway::Call& call, std::string_view name)
{
    const gateway::Value* v = Input(f, call, name);
    return v ? static_cast<int32_t>(v->Number()) : 0;
}

// A field of an object load; empty when there is no load or no such field.
inline std::string Field(const std::optional<std::map<std::string, std::string>>& load, const std::string& name)
{
    if (!load)
        return {};
    const auto it = load->find(name);
    return it == load->end() ? std::string() : it->second;
}

// Thrown by AnswerText when its text passed the room its account may still
// take beside its other answers: Context::On answers the call busy
// (PastRoom).
struct AnswerPastRoom : std::exception {
    const char* what() const noexcept override { return "the answer would pass its room"; }
};
// Thrown by AnswerText when its text passed the most any answer of its
// account may take: Context::On answers the call not valid (NeverFits), as
// no call again could be answered.
struct AnswerNeverFits : std::exception {
    const char* what() const noexcept override { return "the answer would pass the most its account may take"; }
};

struct Context;

// The text of an answer as a handler makes it, within the bounds of the
// list pages (TextRoomNow, LargestText). Parts that pass the room now are
// no longer kept, only counted, and what was kept is freed: a text that
// passes the most any answer may take throws AnswerNeverFits at once, one
// that passes only the room now throws AnswerPastRoom when it is taken. The
// text grows by doubling up to the room; where that would leave too little
// of the call's memory for a text (Context::largest_text) to take the room
// later, it takes the room at once: the kept text never holds more than that
// memory at once, and is given into the answer as it is.
class AnswerText {
public:
    AnswerText(const Context& ctx, const gateway::Call& call);
    // room: bytes the text may take now; largest: the most it may ever take;
    // memory: the most its making may hold at once (SIZE_MAX: unbounded).
    AnswerText(size_t room, size_t largest, size_t memory);
    AnswerText& operator+=(std::string_view part);
    // No part was added.
    bool empty() const { return size_ == 0; }
    // The whole text, to be given copies times in the answer; throws
    // AnswerNeverFits or AnswerPastRoom when the copies pass the bounds.
    std::vector<uint8_t> Take(size_t copies = 1);

private:
    void Grow(size_t needed);

    size_t room_, largest_, memory_;
    size_t size_ = 0;           // bytes added, kept or not
    std::vector<uint8_t> text_; // the text while it is within the room
};

// The records of an answer's text and their number in the function's
// outputs; the text is moved into the (last) text output.
gateway::Reply TextAndCount(const remote::BrixFunction& f, AnswerText text, int64_t count);

// A list text of records under a record of titles, and their number (the
// titles counted), made within the call's room.
class TableText {
public:
    TableText(const Context& ctx, const gateway::Call& call, std::string_view titles) : text_(ctx, call)
    {
        text_ += titles;
    }
    void Add(std::string_view record)
    {
        text_ += kRecordSep;
        text_ += record;
        ++count_;
    }
    gateway::Reply Answer(const remote::BrixFunction& f) { return TextAndCount(f, std::move(text_), count_); }

private:
    AnswerText text_;
    int64_t count_ = 1;
};

struct Context {
    Store& store;
    DemoCa& ca;
    gateway::Gateway& gw;
    std::function<void(const std::string&)> log;
    std::set<std::string> handled; // remote names with a handler
    std::string reply_cert, reply_key; // the server's certificate and key (PEM), which sign replies
    std::string ka_cert, ka_key;       // the listed KA certificates' certificate and key (PEM)
    // Changes a CA-management response before it is signed (the remote name, the response).
    std::function<void(const std::string&, dask_res_st*)> change_response;
    // Sees each CA-management request as it came (the remote name, the request).
    std::function<void(const std::string&, const dask_req_st*)> see_request;
    // Bytes one answer may take at most (an account's share of the
    // gateway's budget): what would be stored beyond it is refused.
    size_t largest_answer = SIZE_MAX;
    // Bytes a text the call makes may take at most in its memory (an
    // account's share of the calls' memory, less the store's bound).
    size_t largest_text = SIZE_MAX;

    // The response, naming the SHA-256 of the request it answers, as PKCS#7
    // data signed by the server; empty when it cannot be made.
    std::string SignReply(dask_res_st* res, std::span<const uint8_t> request) const;

    // The logged-in operator's account while it may act (Admitted).
    std::optional<Account> Who(const gateway::Call& call) { return Admitted(call.operator_fingerprint); }
    std::optional<Account> Admitted(const std::string& fingerprint) { return AdmittedAccount(store, fingerprint); }
    // Registers a handler (the catalogue signature is already expected);
    // a caller who is not admitted, or no longer, is refused (54).
    void On(const remote::BrixFunction& f, gateway::Handler handler);
    // Ends the connections whose login is no longer admitted, once the
    // call's writes stand (logins read what is committed).
    void EndRefusedLogins();
    // A handler of a change of objects of the kind: refused (54) to roles
    // that may not change them (MayChange).
    void OnChange(const remote::BrixFunction& f, const std::string& kind, gateway::Handler handler);

    // The space an account works in for an asked one (0 or less: every
    // space); -1 when it may not work there.
    int32_t SpaceFor(const Account& who, int32_t asked);
    // Whether the account reaches an object of the space (0: every space).
    bool InSpace(const Account& who, int32_t vspace);
    // The lists and information of a kind: an operator reads only the
    // lists his privileges open.
    bool MayRead(const Account& who, const std::string& kind);
    // An object load: an operator loads the objects of his lists, his own
    // account, space and registration point, and what his work reads
    // (profiles, policies, models); no other account, group or module.
    bool MayLoad(const Account& who, const std::string& kind, int32_t id);
    // Changes: operators change the objects of their lists when they hold
    // the list's privilege, administrators any object; roles that only read
    // change nothing.
    bool MayChange(const Account& who, const std::string& kind);
    // The stored object when the account reaches it: result 0, else 41 for
    // an unknown object and 54 for one of another space.
    uint32_t Reach(const Account& who, const std::string& kind, int32_t id, std::optional<Object>* object = nullptr);
    // An account the administrator manages: Reach, and 54 for an account
    // of a type it does not manage (ManagesAccountType).
    uint32_t ReachAccount(const Account& who, int32_t id, std::optional<Object>* object = nullptr);
    // An object the account reads, as its kind's information gives it: 54
    // when the account may not read the kind, else Reach.
    uint32_t Readable(const Account& who, const std::string& kind, int32_t id, std::optional<Object>* object = nullptr);
};

// Whether an output of a load is withheld from the account: the
// subscriber's authentication PIN goes to no role that only reads.
bool WithheldFromReader(const Account& who, std::string_view output);
// 0 when the token policy may be put into the status, else 41: no two
// active policies of one space share a name.
uint32_t TokenPolicyStatusRefusal(Context& ctx, const Object& policy, int32_t status);

// The privileges an account may hold, by identifier, with their names.
std::map<int32_t, std::string> PrivilegeNames(Context& ctx);

// Stores the object with the status, its status column showing the status's name.
void PutWithStatus(Context& ctx, Object& object, int32_t status);

// The privileges an account holds: its own grants, then those of its
// active groups that it lacks.
std::vector<int32_t> HeldPrivileges(Context& ctx, int32_t account);
// Whether the account holds the privilege (only operators hold privileges).
bool HoldsPrivilege(Context& ctx, const Account& who, int32_t privilege);

// Account types that manage accounts: the administrators.
bool AdministratorRole(int32_t account_type);
// Whether an administrator of the type creates, certifies, renews and
// changes the status of accounts of the other type: the types its
// new-account dialog offers it.
bool ManagesAccountType(int32_t administrator_type, int32_t account_type);
// The account type a group's type gathers: operators in a group of type
// 101, registration-point operators in one of type 102; 0 for another.
int32_t GroupMemberType(int32_t group_type);

// The first column of the query's row for the identifier (a DER, as text);
// none when there is no such row.
std::optional<std::string> StoredDer(Context& ctx, const char* query, int64_t id);

// The name of an entry of a stored dictionary; empty when it has none.
std::string EntryName(Context& ctx, const std::string& dictionary, int32_t id);

// Whether an object of the kind in the space has exactly the name.
bool NameInSpace(Context& ctx, const std::string& kind, int32_t vspace, const std::string& name);

// The stored list kind named by an object's word in a function name
// ("Client", "VSpace", "X509Prof"); empty when none.
std::string KindOf(Context& ctx, std::string_view object);

// Certificates for the listed certificates of the demo data that have none,
// issued by the demo CA (and revoked as their status says).
void IssueListedCertificates(Store& store, DemoCa& ca);

// A group an administrator changes (its grants, status, existence and who
// joins it): one of its spaces where it manages (ManagesAccountType) every
// account that holds what the group grants, or may come to: its members and
// the account type the group gathers (GroupMemberType), so an empty or new
// group is no way around the ranks; 41 for one that is not stored, else 54.
uint32_t ReachGroup(Context& ctx, const Account& who, int32_t id, std::optional<Object>* object = nullptr);
// An object of the kind an administrator changes: an account as
// ReachAccount, a group as ReachGroup, another object as Context::Reach.
uint32_t ReachToChange(Context& ctx, const Account& who, const std::string& kind, int32_t id,
                       std::optional<Object>* object = nullptr);
// An account or group an administrator changes: an account as ReachAccount,
// a group as ReachGroup; 41 for one that is not stored.
uint32_t ReachAccountOrGroup(Context& ctx, const Account& who, int32_t id);
// A change of an account or group, made by an administrator: refused (54) to
// the others, for one of another space and for an account of a type it does
// not manage (ReachAccountOrGroup).
void OnAccountChange(Context& ctx, const char* name,
                     std::function<gateway::Reply(const remote::BrixFunction&, const gateway::Call&, int32_t)> change);
// The bytes an answer's text may take at most (within an answer and the
// call's memory), and now (within what its account may still hold).
inline size_t LargestText(const Context& ctx)
{
    return std::min(TextRoom(ctx.largest_answer), ctx.largest_text);
}
inline size_t TextRoomNow(const Context& ctx, const gateway::Call& call)
{
    return std::min(TextRoom(std::min(call.answer_room, ctx.largest_answer)), ctx.largest_text);
}

// What the logged-in operator signed: the content and the decision
// attribute (-1 when absent). None for bytes that are no signed data or do not
// verify (refusal 41) or that another signed (refusal 54).
struct SignedContent {
    std::string content;
    int32_t decision = -1;
};
std::optional<SignedContent> OperatorSigned(const gateway::Call& call, std::span<const uint8_t> bytes,
                                            uint32_t* refusal);

// The answer to a CA-management request: a refusal (result), or what its
// response carries.
struct CaAnswer {
    CaAnswer() = default;
    CaAnswer(uint32_t r, int32_t cert = 0, int32_t crl = 0, std::string der = {})
        : result(r), cert_id(cert), crl_id(crl), cert_der(std::move(der))
    {
    }
    uint32_t result = 0;
    int32_t cert_id = 0, crl_id = 0;
    std::string cert_der, request_der; // a certificate, a PKCS#10 request
    std::string cvc_der;               // a card-verifiable certificate
    std::string wrapped_key_der;       // a key the CA made, enveloped for the operator
    int32_t request_id = 0;            // the request's record (a case), 0: none
    // With a refusal: its reason, answered as a signed response that carries
    // the result (without one the call itself fails).
    std::string refusal_reason;
};
using CaRun = CaAnswer (*)(Context&, const Account&, const dask_req_st*);
// Runs a request signed by the logged-in operator, of one of the types the
// function carries, about objects of the kind, and answers with the
// response signed by the server.
void OnCaExchange(Context& ctx, const char* name, std::vector<std::pair<int32_t, CaRun>> runs,
                  const std::string& kind);
// The DER of an object field of a request; empty when it has none.
std::string RequestDer(const dask_req_st* req, int field);
// Whether a certificate request asks for a card-verifiable certificate: it
// carries a CV request, or its policy's profile is a CV profile.
bool IsCvIssue(Context& ctx, const dask_req_st* req, int32_t policy);
// The CV certificate of such a request, signed by the demo CA; of the
// public key made_spki (DER) when given, one the CA made.
CaAnswer IssueCv(Context& ctx, const Account& who, const dask_req_st* req, const std::string& made_spki = {});
// 41 when the request names its certificate, CRL or CA certificate with a
// hash that is not the object's, or gives a certificate an authorisation
// code that is not the certificate's revocation code; 0 otherwise (also
// when it gives neither).
uint32_t ObjectRefusal(Context& ctx, const std::string& kind, const dask_req_st* req);
// What a revocation carries beside its reason; none when a hold code comes
// without a suspension.
// The root of a profile document: "x509Profile", "cvcProfile" or empty when
// the text is not one (the closing tag must end the text).
std::string ProfileRoot(const std::string& xml);

// "YYYYMMDDhhmmssZ" as seconds since 1970; none for another text.
std::optional<int64_t> RequestTime(const std::string& text);
// The validity a request gives in the field (its start and end joined by
// "-"); none unless the start is before the end.
std::optional<std::pair<int64_t, int64_t>> RequestValidity(const dask_req_st* req, int field);

struct RevocationDetails {
    int32_t hold = 0;
    int64_t invalidity = 0;
};
std::optional<RevocationDetails> RevocationDetailsOf(const dask_req_st* req);
// Kept for the certificate's CRL entry; empty details forget them.
void KeepRevocationDetails(Context& ctx, int32_t cert_id, const RevocationDetails& details);

void InstallSession(Context& ctx);
void InstallCases(Context& ctx);
void InstallTokenRequests(Context& ctx);
void InstallCertCodes(Context& ctx);
void InstallLoads(Context& ctx);
void InstallTokens(Context& ctx);
void InstallLists(Context& ctx);
void InstallChanges(Context& ctx);
void InstallCaExchange(Context& ctx);
void InstallStructure(Context& ctx);
void InstallHistories(Context& ctx);
void InstallReports(Context& ctx);
void InstallReportChoices(Context& ctx);
void InstallSubscribers(Context& ctx);
// Keeps the subscriber's data as they now are as one version of its history.
void RecordClientVersion(Context& ctx, int32_t client);

// The gateway's type of an output that carries bytes as they are; none for
// a number or a record.
std::optional<gateway::Type> BytesType(remote::BrixType type);
// The bytes of an output of a load read with its large values held apart
// (Store::Load): a small one taken from the fields, one held apart read
// from the store straight into the bytes; empty when the load has none.
std::vector<uint8_t> OutputBytes(Store& store, const std::string& function, int32_t id,
                                 const std::map<std::string, std::string>& fields,
                                 const std::vector<std::string>& apart, std::string_view name);
void InstallExternalSystem(Context& ctx);
void InstallAdministration(Context& ctx);
void InstallProfiles(Context& ctx);
void InstallNameChecks(Context& ctx);
void InstallCertPolicies(Context& ctx);
void InstallCrlPolicies(Context& ctx);
void InstallAccountChoices(Context& ctx);
void InstallPublication(Context& ctx);
void InstallTokenPolicies(Context& ctx);
void InstallTokenModels(Context& ctx);
void InstallNewAccounts(Context& ctx);
// An account's certificate from the demo CA logs the account in (its
// earlier one, or the credential of the demo data, no longer does; the caller
// runs it in the batch that stores the certificate); the account of such a
// certificate, and the certificate (DER) of a fingerprint, empty when none.
void RecordAccountLogin(Store& store, int32_t account, const std::string& cert_der);
std::optional<Account> IssuedAccountLogin(Store& store, const std::string& fingerprint);
std::string IssuedAccountCert(Store& store, const std::string& fingerprint);
void InstallElementMaps(Context& ctx);
// The profile document of a certificate policy: its own, or its X.509
// profile's for a policy made since the server started; empty when none.
std::string PolicyProfileXml(Context& ctx, int32_t policyId);
// The request wizards' reads: a policy's format, a subscriber's profile.
void InstallRequestWizards(Context& ctx);
void InstallCertCommands(Context& ctx);
// Publication, list revocation, the CA certificates' requests and the
// hashes that name objects in requests.
void InstallCaRequests(Context& ctx);
void InstallCaProfiles(Context& ctx);
// The files of CA and KA certificates, the KA certificates of a space and
// the activation of both.
void InstallCaCertificates(Context& ctx);
// The DER of the space's active KA certificate; nothing when it has none.
std::optional<std::string> ActiveKaCertDer(Context& ctx, int32_t vspace);
// The private keys that requests archive for the KA certificate of their space.
void InstallKeyArchive(Context& ctx);
// The private key a request archives (its content-info): enveloped data for
// the space's active KA certificate which, when the server holds that
// certificate's key, opens to the private key of the public key spki.
// 0 with the envelope's DER (empty when the request archives nothing), or
// the refusal.
uint32_t ArchivedKeyOf(Context& ctx, const Account& who, const dask_req_st* req, const std::string& spki,
                       std::string* envelope);
// Keeps an archived key's envelope with the certificate issued for the key.
void KeepArchivedKey(Context& ctx, int32_t cert_id, const std::string& envelope);
// The token models of a space and the key handles of a token policy.
void InstallTokenWizard(Context& ctx);
// The identifiers of a token policy's entries of a kind ("TokenPolicyCert"
// with its load "GetTokenPolicyCert", ...), in the order they were added.
std::vector<int32_t> TokenPolicyEntries(Context& ctx, const char* kind, const char* load, int32_t policy);
// The token dialogs' reads and changes.
void InstallTokenObjects(Context& ctx);
// The codes of an edition sealed as the store keeps them; empty when it fails.
std::string SealTokenCodes(const Context& ctx, const std::string& plain);
void InstallTokenEditionRuns(Context& ctx);
// The hash that names a stored certificate in requests; empty when none.
std::string CertHash(Context& ctx, int32_t certId);
// Stored documents and CRLs for export, and subscriber nodes by name.
void InstallDocuments(Context& ctx);
// One more print of a stored document.
void InstallDocumentPrints(Context& ctx);
// A chip token read by its id.
void InstallTokenRepair(Context& ctx);
void InstallTokenSerials(Context& ctx);
// A card run's number-generator values and its codes e-mail.
void InstallCardRunOutputs(Context& ctx);

// The log server's registers: made once in material, served from served
// (seeded when missing, or anew when fresh).
struct LogServerFolders {
    std::string material, served;
    bool fresh = false;
};
void InstallLogServer(Context& ctx, const testpki::Pki& pki, const LogServerFolders& folders);
// The token-request batch: token models, token policies by model, request field values.
void InstallTokenBatches(Context& ctx);
// A chip token by its serial number, with its card's subscriber.

} // namespace gateway_demo
