/*
 * Gives a factory-fresh token its label, SO PIN and user PIN through a PKCS #11 module loaded at
 * run time, as an XML profile dictates. ProfileToken checks the profile, puts the model's
 * transport codes and the reader's data into its text and passes that to CProfilerAse, which
 * parses it into fixed buffers and calls the module. Init must succeed before Profile can do any
 * work, and Unload ends the use of the module. The PIN buffers, slot and last result are state
 * shared between these calls, so one object serves one run at a time.
 */
#include "personalization/Profiler.h"

#include "personalization/PersReport.h"

#include "card_devices/PcSc.h"
#include "core/Format.h"
#include "morva/ua_mem.h"
#include "morva/ua_xpath.h"
#include "resources/string_ids.h"
#include "session/TokenModel.h"

#include <QDir>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <p11-kit/pkcs11.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace personalization {

// QString frees its memory without clearing it, so both codes are wiped here before the members
// are destroyed.
ProfilingModel::~ProfilingModel()
{
    WipeText(transportPin);
    WipeText(transportSoPin);
}

// A null PIN pointer leaves the matching string empty, and ProfileToken then replaces its
// placeholders with empty text.
ProfilingModel ProfilingModelOf(const CTokenModel& model)
{
    ProfilingModel m;
    m.supportsProfiling = model.SupportsProfiling();
    m.modelName = model.GetName();
    m.profilerXml = model.GetProfilerData();
    if (const char16_t* pin = model.GetTransportPin())
        m.transportPin = QString::fromUtf16(pin);
    if (const char16_t* so = model.GetTransportSoPin())
        m.transportSoPin = QString::fromUtf16(so);
    return m;
}

namespace {

// Owns the parsed document and frees it on every return path of the caller. Keep an object in
// place and do not copy it, because a copy's destructor would free the same pointer.
struct XPathDoc {
    ua_xpath_t* doc = nullptr;
    ~XPathDoc() { ua_xpath_free(&doc); }
    bool Parse(const QByteArray& xml)
    {
        QByteArray data = xml;
        // The byte order mark is three bytes long in UTF-8. Input made of nothing else becomes
        // empty and is refused below without calling the parser.
        if (data.startsWith("\xEF\xBB\xBF"))
            data = data.mid(3);
        return !data.isEmpty() && ua_xpath_new_mem_fl(&doc, data.constData(), data.size(), __FILE__, __LINE__) == 0;
    }
    // A failed lookup gives nullopt, while an element that is present but empty gives an empty
    // array. Callers rely on the difference: CheckProfileXml refuses both, ParseXML only the
    // first.
    std::optional<QByteArray> Get(const char* path) const
    {
        char* value = nullptr;
        if (ua_xpath_get_string_ext(doc, path, 0, &value) != 0 || !value)
            return std::nullopt;
        QByteArray out(value);
        // The value may be a PIN, so the library's buffer is cleared after the copy is taken and
        // before the memory is released.
        OPENSSL_cleanse(value, std::strlen(value));
        ua_rel_free(value);
        return out;
    }
};

// A PIN such as a<b goes in as a&lt;b, and the XML parser turns it back into a<b for ParseXML.
QString XmlEscaped(const QString& value)
{
    return value.toHtmlEscaped();
}

} // namespace

// Both elements must exist and be non-empty; on failure name and type keep their old values. The
// params section is not looked at here, as its placeholders are still unfilled; ParseXML checks it
// later.
bool CheckProfileXml(const QByteArray& xml, QString& name, QString& type)
{
    XPathDoc x;
    if (!x.Parse(xml))
        return false;
    const auto n = x.Get("/profiler_data/name");
    const auto t = x.Get("/profiler_data/type");
    if (!n || !t || n->isEmpty() || t->isEmpty())
        return false;
    name = QString::fromUtf8(*n);
    type = QString::fromUtf8(*t);
    return true;
}

// The list belongs to the loaded module, so it is usable only until dlclose. A null list means the
// module is not ready, and Profile and GetModuleSlot test for that.
struct CProfilerAse::Api {
    CK_FUNCTION_LIST_PTR list = nullptr;
};

CProfilerAse::CProfilerAse(ProfilerLog log) : m_log(std::move(log))
{
    Reset();
}

CProfilerAse::~CProfilerAse()
{
    Unload();
    Wipe();
}

void CProfilerAse::Log(const QString& line) const
{
    if (m_log)
        m_log(line);
}

// OPENSSL_cleanse is used because a plain memset before destruction may be optimized away. The
// lengths are not reset, so the buffers must be filled by ParseXML again before another use.
void CProfilerAse::Wipe()
{
    OPENSSL_cleanse(m_soPin, sizeof m_soPin);
    OPENSSL_cleanse(m_userPin, sizeof m_userPin);
}

// The defaults are two PINs of eight 0xFF bytes and a blank label. The module and its function
// list are left alone, which lets Init call this after loading.
void CProfilerAse::Reset()
{
    m_lastResult = 0;
    std::memset(m_soPin, 0xFF, sizeof m_soPin);
    std::memset(m_userPin, 0xFF, sizeof m_userPin);
    m_soPinLength = 8;
    m_userPinLength = 8;
    std::memset(m_label, ' ', sizeof m_label);
    m_baseSlot = -1;
}

// Replaces any module loaded earlier. A failure after dlopen leaves the library open until Unload
// or the destructor, but Profile refuses to run because there is no function list.
bool CProfilerAse::Init(const QString& modulePath)
{
    Unload();
    const QFileInfo info(modulePath);
    // The path must be absolute because dlopen searches the system's library directories for a
    // name without a slash.
    if (modulePath.isEmpty() || !info.isAbsolute() || !info.isFile()) {
        Log(u"BLAD, LoadLibrary"_s);
        return false;
    }
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a token operation.
    // RTLD_LOCAL keeps the module's symbols from serving other libraries.
    m_module = dlopen(QFile::encodeName(modulePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module) {
        Log(u"BLAD, LoadLibrary"_s);
        return false;
    }
    auto getList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(m_module, "C_GetFunctionList"));
    if (!getList) {
        Log(u"BLAD, GetProcAddress C_GetFunctionList"_s);
        return false;
    }
    m_api = new Api;
    const CK_RV rv = getList(&m_api->list);
    if (rv != CKR_OK || !m_api->list) {
        Log(FormatString(u"BLAD, gfl %d", {FormatArg(int(rv))}));
        // A module may have stored a pointer despite its error code; clearing it keeps later calls
        // from using it.
        m_api->list = nullptr;
        return false;
    }
    Reset();
    return true;
}

// Both pointers are nulled, so a second call does nothing. ProfileToken depends on this, since the
// destructor unloads again.
bool CProfilerAse::Unload()
{
    delete m_api;
    m_api = nullptr;
    if (m_module)
        dlclose(m_module);
    m_module = nullptr;
    return true;
}

// Reads all three values and checks them before copying any, so a refused profile leaves the PINs,
// lengths and label as they were. The limits count UTF-8 bytes, not characters: a label of 31
// ASCII letters and one ą takes 33 bytes and is refused.
bool CProfilerAse::ParseXML(const QString& text)
{
    QString t = text;
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    XPathDoc x;
    QByteArray utf8 = t.toUtf8();
    const bool parsed = x.Parse(utf8);
    // The encoded text contains the PINs, so it is cleared before the early return. Parse's shared
    // copy is already gone, so data() reaches this buffer and not a detached one.
    OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
    if (!parsed)
        return false;
    auto so = x.Get("/profiler_data/params/sopin");
    auto user = x.Get("/profiler_data/params/userpin");
    auto label = x.Get("/profiler_data/params/label");
    bool ok = so && user && label && so->size() <= 16 && user->size() <= 16 && label->size() <= 32;
    if (ok) {
        std::memcpy(m_soPin, so->constData(), size_t(so->size()));
        m_soPinLength = int(so->size());
        std::memcpy(m_userPin, user->constData(), size_t(user->size()));
        m_userPinLength = int(user->size());
        // PKCS #11 takes a label of 32 bytes padded with blanks and without a terminator. "Profil
        // Tarnel" fills 13 of them and leaves 19 spaces.
        std::memset(m_label, ' ', sizeof m_label);
        std::memcpy(m_label, label->constData(), size_t(label->size()));
    }
    // Runs for refused values too, since an overlong PIN is still a PIN.
    for (auto* v : {&so, &user})
        if (*v)
            OPENSSL_cleanse((*v)->data(), size_t((*v)->size()));
    return ok;
}

// Turns a position in the module's slot list into a slot ID, or -1. With the IDs 0, 4 and 7,
// position 1 gives 4 and position 3 gives -1. CK_FALSE lists slots without a token as well, so
// empty readers count as positions.
long CProfilerAse::GetModuleSlot(int position)
{
    if (!m_api || !m_api->list)
        return -1;
    CK_ULONG count = 0;
    if (m_api->list->C_GetSlotList(CK_FALSE, nullptr, &count) != CKR_OK || count == 0)
        return -1;
    std::vector<CK_SLOT_ID> ids(count);
    // The list can change between the two calls. The count is written again, and the position is
    // checked against the new one.
    if (m_api->list->C_GetSlotList(CK_FALSE, ids.data(), &count) != CKR_OK || count == 0)
        return -1;
    if (position < 0 || CK_ULONG(position) >= count)
        return -1;
    return long(ids[size_t(position)]);
}

// C_InitToken sets the SO PIN, and that same PIN then logs in to set the user PIN. The function
// list is used unchecked, so Profile must have tested it.
bool CProfilerAse::InitTokenAndPin(unsigned long slot)
{
    CK_FUNCTION_LIST_PTR f = m_api->list;
    // The module call is an argument and has finished before this logs anything, which is why each
    // call is announced by a separate line first.
    auto step = [&](const char* name, CK_RV rv) {
        Log(FormatString(u"%s RETURN = %d", {FormatArg(QString::fromLatin1(name)), FormatArg(int(rv))}));
        if (rv != CKR_OK)
            Log(FormatString(u"BLAD, CProfilerAse.%s %d", {FormatArg(QString::fromLatin1(name)), FormatArg(int(rv))}));
        return rv == CKR_OK;
    };
    Log(u"CProfilerAse.C_InitToken"_s);
    if (!step("C_InitToken", f->C_InitToken(slot, m_soPin, CK_ULONG(m_soPinLength),
                                             reinterpret_cast<CK_UTF8CHAR_PTR>(m_label))))
        return false;
    CK_SESSION_HANDLE session = 0;
    Log(u"CProfilerAse.C_OpenSession"_s);
    // C_InitPIN needs a read/write session, and PKCS #11 requires the serial flag in every
    // C_OpenSession.
    if (!step("C_OpenSession", f->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session)))
        return false;
    // A failure after the session opened closes it, so no session is left behind.
    bool ok = false;
    Log(u"CProfilerAse.C_Login"_s);
    if (step("C_Login", f->C_Login(session, CKU_SO, m_soPin, CK_ULONG(m_soPinLength)))) {
        Log(u"CProfilerAse.C_InitPIN"_s);
        ok = step("C_InitPIN", f->C_InitPIN(session, m_userPin, CK_ULONG(m_userPinLength)));
        f->C_Logout(session);
    }
    Log(u"CProfilerAse.C_CloseSession"_s);
    // The result is stored first because "ok && step(...)" would skip the closing after a failed
    // login.
    const bool closed = step("C_CloseSession", f->C_CloseSession(session));
    return ok && closed;
}

// Returns true when the token ends up initialized, including one that already was and is left
// untouched. Needs a successful Init.
bool CProfilerAse::Profile(const card_devices::CPcScReader& reader, const QString& text)
{
    if (!m_api || !m_api->list)
        return false;
    Log(u"CProfilerAse.ParseXML"_s);
    if (!ParseXML(text)) {
        Log(u"BLAD, CProfilerAse.ParseXML nieudane"_s);
        return false;
    }
    CK_FUNCTION_LIST_PTR f = m_api->list;
    // The slot list answers only after C_Initialize.
    Log(u"CProfilerAse.C_Initialize"_s);
    const CK_RV init = f->C_Initialize(nullptr);
    Log(FormatString(u"C_Initialize RETURN = %d", {FormatArg(int(init))}));
    // Another user in this process may have initialized the module. The run then works with it but
    // skips C_Finalize, which would end that user's sessions.
    const bool alreadyInitialized = init == CKR_CRYPTOKI_ALREADY_INITIALIZED;
    if (init != CKR_OK && !alreadyInitialized) {
        Log(FormatString(u"BLAD, CProfilerAse.C_Initialize %d", {FormatArg(int(init))}));
        Wipe();
        return false;
    }
    if (alreadyInitialized)
        Log(FormatString(u"OK, CProfilerAse.C_Initialize CKR_CRYPTOKI_ALREADY_INITIALIZED %d", {FormatArg(int(init))}));

    Log(FormatString(u"CProfilerAse Readers slot = %d", {FormatArg(reader.GetFirstSlot())}));
    // The reader's slot number is taken as a position in the module's list, not as a slot ID.
    m_baseSlot = GetModuleSlot(reader.GetFirstSlot());
    Log(FormatString(u"CProfilerAse.m_iBaseSlot = %d", {FormatArg(int(m_baseSlot))}));

    Log(u"CProfilerAse.C_GetTokenInfo"_s);
    CK_TOKEN_INFO info{};
    // A missing slot becomes an error code here instead of an early return, so the finalizing and
    // wiping below still happen.
    const CK_RV rv = m_baseSlot < 0 ? CKR_SLOT_ID_INVALID : f->C_GetTokenInfo(CK_SLOT_ID(m_baseSlot), &info);
    Log(FormatString(u"C_GetTokenInfo RETURN = %d", {FormatArg(int(rv))}));
    m_lastResult = rv;
    if (rv == CKR_OK) {
        Log(u"CProfilerAse weryfikacja CKF_TOKEN_INITIALIZED"_s);
        // C_InitToken destroys the objects on a token, so it runs only when the flag is clear.
        if (!(info.flags & CKF_TOKEN_INITIALIZED)) {
            Log(u"OK, CProfilerAse CKF_TOKEN_INITIALIZED nieustawiona "_s);
            if (!InitTokenAndPin(CK_SLOT_ID(m_baseSlot)))
                m_lastResult = CKR_FUNCTION_FAILED;
        }
    }
    if (!alreadyInitialized) {
        const CK_RV fin = f->C_Finalize(nullptr);
        // A failed C_Finalize counts only if nothing failed before it, which keeps the first
        // error.
        if (m_lastResult == CKR_OK)
            m_lastResult = fin;
    }
    Wipe();
    return m_lastResult == CKR_OK;
}

// A null report or an empty log only silences the output. The closing line is reported after a
// failed profiling too; the success line is not.
bool ProfileToken(IPersReport* report, const card_devices::CPcScReader* reader, const ProfilingModel* model,
                  const QString& modulePath, const ProfilerLog& log)
{
    auto logLine = [&](const QString& line) {
        if (log)
            log(line);
    };
    auto line = [&](int state, const QString& text, bool time) {
        if (report)
            report->AddLine(state, text, false, time);
    };
    logLine(u"ProfileToken rozpoczecie procesu"_s);
    // Both arguments are tested separately so that the operator sees both problems at once.
    if (!model || !reader) {
        if (!model)
            line(IReportSink::kFailure, GetResString(IDS_PROFILE_NO_MODEL), true);
        if (!reader)
            line(IReportSink::kFailure, GetResString(IDS_PROFILE_NO_READER), true);
        return false;
    }
    if (!model->supportsProfiling) {
        logLine(u"OK, Model nie wspiera profilowania"_s);
        // A model without profiling needs no work, so this counts as success.
        return true;
    }
    logLine(u"CheckProfileXml weryfikacja XML profilu karty"_s);
    QString name, type;
    if (!CheckProfileXml(model->profilerXml, name, type)) {
        logLine(u"BLAD, CheckProfileXml XML nie jest poprawny"_s);
        line(IReportSink::kFailure, GetResString(IDS_PROFILE_XML_ERRORS), true);
        return false;
    }
    line(IReportSink::kProgress, GetResString(IDS_PROFILE_BEGIN), true);
    line(IReportSink::kProgress, FormatRes(IDS_PROFILE_BY_MODEL, model->modelName), false);
    line(IReportSink::kProgress, FormatRes(IDS_PROFILE_NAME_TYPE, name, type), false);
    line(IReportSink::kProgress,
         FormatRes(IDS_PROFILE_TOKEN, reader->GetTokenInfo(), reader->GetTokenManufacturer(), reader->GetTokenSerial()),
         false);

    bool result = true;
    if (type.compare(u"ProfileAse"_s, Qt::CaseInsensitive) == 0) {
        logLine(u"Profilowanie wedlug schematu: ProfileAse"_s);
        CProfilerAse profiler(log);
        logLine(u"ProfileAse Init"_s);
        if (!profiler.Init(modulePath)) {
            logLine(u"BLAD, ProfileAse nieudany"_s);
            result = false;
        } else {
            // Values go into the XML as text, so a code cannot change its structure.
            QString text = QString::fromUtf8(model->profilerXml);
            // Two placeholder names lead to each code: $SOPIN and $DSPUK to the SO code, $USERPIN
            // and $DSPIN to the user code.
            text.replace(u"$SOPIN"_s, XmlEscaped(model->transportSoPin));
            text.replace(u"$DSPUK"_s, XmlEscaped(model->transportSoPin));
            text.replace(u"$USERPIN"_s, XmlEscaped(model->transportPin));
            text.replace(u"$DSPIN"_s, XmlEscaped(model->transportPin));
            text.replace(u"$READER"_s, XmlEscaped(reader->GetDeviceName()));
            text.replace(u"$SLOT"_s, QString::number(reader->GetFirstSlot()));
            text.replace(u"$LABEL"_s, u"Profil Tarnel"_s);
            logLine(u"Profile token"_s);
            if (!profiler.Profile(*reader, text)) {
                logLine(u"BLAD, Profile token nieudane"_s);
                result = false;
            }
            // The filled text holds both codes and is wiped whether or not profiling succeeded.
            WipeText(text);
        }
        // Also reached after a failed Init, which may have left the library open.
        profiler.Unload();
    }
    line(IReportSink::kProgress, GetResString(IDS_PROFILE_END), true);
    if (result)
        line(IReportSink::kSuccess, GetResString(IDS_PROFILE_DONE), false);
    return result;
}

} // namespace personalization
