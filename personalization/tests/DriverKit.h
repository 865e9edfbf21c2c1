// The card run's surroundings shared by the driver tests and the benchmark:
// a smart-card service of fake readers, the Evolis simulator's controls, and
// a copy of the demo data with a card model whose chip is a SoftHSM2 token.
#pragma once

#include "card_devices/PcSc.h"
#include "kyp/pkcs11.h"
#include "requests/DlgReqToken.h"
#include "requests/DlgReqTokenPolicy.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"
#include "testpki/testpki.h"

#include <evolis_sim/evolis_sim.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tarnel_paths.h"

namespace perstest {

// Codes of the smart-card service.
constexpr long kOk = 0;
constexpr long kNoCard = 0x8010000CL, kNoReaders = 0x8010002EL, kUnsupported = 0x80100022L, kNotSent = 0x80100016L;

// The service lists the readers given; only the MIFARE reader, when there
// is one, answers with a card: its UID.
class Readers : public card_devices::IPcScApi {
public:
    explicit Readers(std::vector<std::string> names, std::string mifare = {}, std::vector<uint8_t> uid = {})
        : m_names(std::move(names)), m_mifare(std::move(mifare)), m_uid(std::move(uid))
    {
        if (!m_mifare.empty())
            m_names.push_back(m_mifare);
    }
    long EstablishContext(Context& c) override { return c = 1, kOk; }
    long ReleaseContext(Context) override { return kOk; }
    long ListReaders(Context, std::vector<std::string>& names) override
    {
        names = m_names;
        return m_names.empty() ? kNoReaders : kOk;
    }
    long Connect(Context, const std::string& reader, unsigned long, unsigned long, Handle& handle,
                 unsigned long& protocol) override
    {
        if (m_mifare.empty() || reader != m_mifare)
            return kNoCard;
        handle = kMifareCard;
        protocol = 2;
        return kOk;
    }
    long Disconnect(Handle) override { return kOk; }
    long GetAttrib(Handle handle, unsigned long, std::vector<uint8_t>& value) override
    {
        if (handle != kMifareCard)
            return kUnsupported;
        value = {0x3B, 0x8F, 0x80, 0x01};
        return kOk;
    }
    long Transmit(Handle handle, unsigned long, const std::vector<uint8_t>&, std::vector<uint8_t>& response) override
    {
        if (handle != kMifareCard)
            return kNotSent;
        response = m_uid;
        response.insert(response.end(), {0x90, 0x00});
        return kOk;
    }

private:
    static constexpr Handle kMifareCard = 7;
    std::vector<std::string> m_names;
    std::string m_mifare;
    std::vector<uint8_t> m_uid;
};

// The simulator's controls, from the library the printer driver loads.
struct EvolisSim {
    void* library = dlopen(EVOLIS_SIM_PATH, RTLD_NOW);
    template <class F>
    F Sym(const char* name) const
    {
        return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
    }
    decltype(&EvolisSimReset) reset = Sym<decltype(&EvolisSimReset)>("EvolisSimReset");
    decltype(&EvolisSimSet) set = Sym<decltype(&EvolisSimSet)>("EvolisSimSet");
    decltype(&EvolisSimTranscript) transcript = Sym<decltype(&EvolisSimTranscript)>("EvolisSimTranscript");
    decltype(&EvolisSimPosition) position = Sym<decltype(&EvolisSimPosition)>("EvolisSimPosition");
    decltype(&EvolisSimCount) count = Sym<decltype(&EvolisSimCount)>("EvolisSimCount");
    ~EvolisSim()
    {
        if (library)
            dlclose(library);
    }
};

// The reader name of the test token's slot (the slot's description); empty
// when the token's module does not open it.
inline std::string TokenReaderName(const testpki::Pki& pki)
{
    const int slot = testpki::FindSlot(pki.module, pki.token_label);
    pkcs11_t* module = nullptr;
    if (slot < 0 || pkcs11_new(&module, 0, pki.module.c_str(), slot) != 0)
        return {};
    char description[256] = {};
    const int rc = pkcs11_get_slot_info(module, description, sizeof description, nullptr);
    pkcs11_free(&module);
    return rc == 0 ? std::string(description) : std::string();
}

// A request item the card's data do not fit: the country name from the card's serial.
inline vocabulary::ReqItem CountryFromTheCard()
{
    vocabulary::CDlgRDN_DATA country;
    country.label = QStringLiteral("Kraj");
    country.attributeName = QStringLiteral("countryName");
    country.defaultValue = QStringLiteral("$(PersoCSN)");
    country.charset = QStringLiteral("printable");
    country.required = 1;
    country.editable = 1;
    vocabulary::ReqItem item;
    item.value = country;
    return item;
}

// A card whose two key handles both live in its one slot.
constexpr char kTwoKeysModel[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vendor name="Karta dwóch kluczy">
  <tokenmifare typ="0"/>
  <tokenmodel type="pkcs11" virtualReaders="0">
    <slots count="1"/>
    <handles count="2">
      <handle index="0" slot="0"/>
      <handle index="1" slot="0"/>
    </handles>
    <policy pin="2" sopin="0"/>
    <pins>
      <pin slot="all" code="2" type="0" length="6" save="1" print="1"/>
    </pins>
  </tokenmodel>
</vendor>
)";

inline std::string DataCopy(const std::string& dir, const std::string& extra)
{
    std::ofstream(dir + "/two-keys.xml") << kTwoKeysModel;
    std::string mifare = kTwoKeysModel;
    mifare.replace(mifare.find("typ=\"0\""), 7, "typ=\"1\"");
    std::ofstream(dir + "/mifare.xml") << mifare;
    std::ifstream in(TARNEL_DEMO_DATA_FILE);
    std::ostringstream out;
    out << in.rdbuf();
    // No key archiving: the demo server keeps no key-archive certificate.
    std::string data = out.str();
    const std::string archived = "load GetCertPolicyPublishAndArch 1 | out1=1 | archiveKey=1";
    if (const size_t at = data.find(archived); at != std::string::npos)
        data.replace(at, archived.size(), "load GetCertPolicyPublishAndArch 1 | out1=1 | archiveKey=0");
    const std::filesystem::path source = std::filesystem::path(TARNEL_DEMO_DATA_FILE).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(source))
        if (const auto link = std::filesystem::path(dir) / entry.path().filename(); !std::filesystem::exists(link))
            std::filesystem::create_symlink(entry.path(), link);
    const std::string path = dir + "/driver-demo.txt";
    std::ofstream(path) << data << extra;
    return path;
}

// Token policy 1 with one certificate configuration on handle 1; model 3 a
// card whose transport codes are those of the test token, its chip reached
// through the PKCS#11 module given.
inline std::string CardData(const testpki::Pki& pki, const std::string& module)
{
    return "kind TokenPolicyCert\n  ID | Polityka\n"
           "row TokenPolicyCert 901 vspace=1 | Certyfikaty osobiste\n"
           "load GetTokenPolicyCert 901 | tokenPolicyId=1 | caId=1 | certPolicyId=1 | handleId=1 | "
           "keyValidity=63072000 | certValidity=31536000 | keyGenKind=1 | pkcs11Id=BIN: 0A1B | "
           "pkcs11Label=Podpis $(ClientDisplayName)\n"
           "row TokenPolicyCert 902 vspace=1 | Certyfikaty osobiste\n"
           "load GetTokenPolicyCert 902 | tokenPolicyId=1 | caId=1 | certPolicyId=1 | handleId=2\n"
           "row TokenModel 3 status=69 created=2026-01-05 | Aktywny | Karta testowa | Karta kryptograficzna | PKCS#11\n"
           "load GetTokenModelByID 3 | tokenType=1 | name=Karta testowa | description=Karta z jednym slotem | "
           "hasChip=1 | chipApiType=1 | pkcs11Library=" +
           module + " | transportSoPin=" + pki.so_pin + " | transportPin=" + pki.user_pin +
           " | modelData=@models/card.xml\n";
}

// The token request of that card: token policy 1, model 3, its certificate
// on handle 1 from one request of certificate policy 1; false when the
// server's objects do not load.
inline bool ChooseCard(CRovDoc& doc, requests::CDlgReqToken::DATA& token, requests::CDlgReqTokenPolicy::DATA& content)
{
    token.m_iCbxTokenPolicy = 1;
    token.m_strCbxTokenPolicy = QStringLiteral("Legitymacja pracownicza");
    token.m_iCbxTokenModel = 3;
    token.m_strCbxTokenModel = QStringLiteral("Karta testowa");
    token.m_iCbxCardType = 0;
    token.m_model = ObjectCaches(doc).tokenModel.Get(doc, 3);
    token.m_policy = ObjectCaches(doc).tokenPolicy.Get(doc, 1);
    if (!token.m_model || !token.m_policy || !token.m_model->GetSlots(token.m_handleMap))
        return false;
    token.m_certHandles = {1};
    content.builders.push_back(std::make_unique<requests::POLICY_TOKEN>());
    content.builders.back()->m_pDoc = &doc;
    content.builders.back()->m_iPolicyId = 1;
    return true;
}

} // namespace perstest
