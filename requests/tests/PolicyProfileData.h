// The demo data set with policy 1 given a profile of the test's own.
#pragma once

#include "tarnel_paths.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace policy_data {

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The demo personal profile without its subject and subject names, for a
// test to give it its own.
inline std::string PersonalProfileWithoutNames()
{
    const std::filesystem::path source = std::filesystem::path(TARNEL_DEMO_DATA_FILE).parent_path();
    std::string profile = ReadAll((source / "profiles/personal.xml").string());
    for (const char* tag : {"subject", "subjectAltName"}) {
        const std::string name = tag;
        const size_t from = profile.find("<" + name + ">") != std::string::npos ? profile.find("<" + name + ">")
                                                                                : profile.find("<" + name + " ");
        const size_t to = profile.find("</" + name + ">");
        if (from != std::string::npos && to != std::string::npos)
            profile.erase(from, to + name.size() + 3 - from);
    }
    return profile;
}

// An element map of version 2 whose elements fill nothing, only the last
// ones editable.
inline std::string InertMap(int elements, int locked)
{
    std::string map = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ElementMap version=\"2\">\n";
    for (int i = 0; i < elements; ++i)
        map += std::string("  <Elem activity=\"0\" modify=\"") + (i < locked ? "0" : "1") + "\"></Elem>\n";
    return map + "</ElementMap>\n";
}

// The demo data set in dir (its files linked), policy 1's profile replaced
// by profile (and its element map by map, when given); the path of its data
// file.
inline std::string SubjectProfileData(const std::string& dir, const std::string& profile, const std::string& map = {})
{
    const std::filesystem::path source = std::filesystem::path(TARNEL_DEMO_DATA_FILE).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(source))
        std::filesystem::create_symlink(entry.path(), std::filesystem::path(dir) / entry.path().filename());
    std::filesystem::create_directory(dir + "/request");
    std::ofstream(dir + "/request/profile.xml") << profile;
    std::string data = ReadAll(TARNEL_DEMO_DATA_FILE);
    const std::string line = "load GetCertPolicyProfileXml 1 | profileXml=@profiles/personal.xml";
    const size_t at = data.find(line);
    if (at == std::string::npos)
        throw std::runtime_error("the demo data set has no profile of policy 1");
    data.replace(at, line.size(), "load GetCertPolicyProfileXml 1 | profileXml=@request/profile.xml");
    if (!map.empty()) {
        std::ofstream(dir + "/request/map.xml") << map;
        const std::string mapLine = "load GetCertPolicyMapXml 1 | mapXml=@maps/personal.xml";
        const size_t mapAt = data.find(mapLine);
        if (mapAt == std::string::npos)
            throw std::runtime_error("the demo data set has no element map of policy 1");
        data.replace(mapAt, mapLine.size(), "load GetCertPolicyMapXml 1 | mapXml=@request/map.xml");
    }
    std::filesystem::remove(dir + "/demo.txt");
    std::ofstream(dir + "/demo.txt") << data;
    return dir + "/demo.txt";
}

} // namespace policy_data
