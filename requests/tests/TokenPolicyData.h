// The demo data of the token request pages: token policy 1 with two
// certificate configurations, a model that maps one handle only, and
// certificate policy 1 with a subject the pages fill.
#pragma once

#include "PolicyProfileData.h"

#include "../../shell/tests/ShellSession.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace requests_test {

// Token policy 1 with two certificate configurations (handles 1 and 2), and
// a model that maps only handle index 0 and prints nothing.
inline const std::string kTokenPolicyData = R"(
kind TokenPolicyCert
  ID | Polityka
row TokenPolicyCert 901 vspace=1 | Certyfikaty osobiste
row TokenPolicyCert 902 vspace=1 | Certyfikaty serwerów
load GetTokenPolicyCert 901 | tokenPolicyId=1 | caId=1 | certPolicyId=1 | handleId=1 | keyValidity=63072000 | certValidity=31536000
load GetTokenPolicyCert 902 | tokenPolicyId=1 | caId=1 | certPolicyId=2 | handleId=2

row TokenModel 3 status=69 created=2026-01-05 | Aktywny | Karta bez nadruku | Karta kryptograficzna | PKCS#11
load GetTokenModelByID 3 | tokenType=1 | name=Karta bez nadruku | description=Karta z jednym slotem | hasChip=1 | chipApiType=1 | pkcs11Library=/usr/lib/softhsm/libsofthsm2.so | modelData=@models/card.xml
)";

inline std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Certificate policy 1 with a subject: a country the operator types, a fixed
// organization and a common name the subscriber's display name fills and
// nobody may change.
inline void WriteProfileAndMap(const std::string& dir)
{
    std::string profile = policy_data::PersonalProfileWithoutNames();
    profile.insert(profile.find("</x509Profile>"),
                   "<subject>"
                   "<relativeDistinguishedName name=\"countryName\" label=\"Kraj\" charset=\"printable\" required=\"1\" "
                   "editable=\"1\" hide=\"0\"></relativeDistinguishedName>"
                   "<relativeDistinguishedName name=\"organizationName\" label=\"Organizacja\" charset=\"utf8\" required=\"1\" "
                   "editable=\"0\" hide=\"0\">Demo CA</relativeDistinguishedName>"
                   "<relativeDistinguishedName name=\"commonName\" label=\"Nazwa\" charset=\"utf8\" required=\"1\" "
                   "editable=\"1\" hide=\"0\"></relativeDistinguishedName>"
                   "</subject>\n");
    std::string map = policy_data::InertMap(5, 3);
    map.insert(map.find("<Elem "), "<Elem activity=\"0\" modify=\"0\"></Elem>\n  "
                                  "<Elem activity=\"0\" modify=\"0\"></Elem>\n  "
                                  "<Elem activity=\"1\" modify=\"0\">$(ClientDisplayName)</Elem>\n  ");
    std::filesystem::create_directory(dir + "/token");
    std::ofstream(dir + "/token/personal.xml") << profile;
    std::ofstream(dir + "/token/map.xml") << map;
}

// The demo data with all of the above and the extra lines, made in dir; its
// path. Certificate policy 1 archives keys only when archive is set.
inline std::string TokenDemoData(const std::string& dir, bool archive, const std::string& extra = {})
{
    WriteProfileAndMap(dir);
    return shelltest::DemoDataCopy(
        dir, "token-demo.txt",
        [archive](std::string& line) {
            if (line == "load GetCertPolicyProfileXml 1 | profileXml=@profiles/personal.xml")
                line = "load GetCertPolicyProfileXml 1 | profileXml=@token/personal.xml";
            if (line == "load GetCertPolicyMapXml 1 | mapXml=@maps/personal.xml")
                line = "load GetCertPolicyMapXml 1 | mapXml=@token/map.xml";
            if (!archive && line == "load GetCertPolicyPublishAndArch 1 | out1=1 | archiveKey=1")
                line = "load GetCertPolicyPublishAndArch 1 | out1=1 | archiveKey=0";
        },
        kTokenPolicyData + extra);
}

} // namespace requests_test
