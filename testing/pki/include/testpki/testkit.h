// Small helpers of the tests of the platform libraries: a scratch folder,
// whole files as bytes, the openssl command line, and holders that free a
// library object with its x_free function.
#pragma once

#include "testpki/process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace testpki {

using Bytes = std::vector<unsigned char>;

inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for one test, removed afterwards.
class Scratch {
public:
    Scratch()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarnel-test-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string operator()(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// Runs the openssl command line; exit code and output.
inline int Openssl(const std::vector<std::string>& args, std::string* out = nullptr)
{
    std::vector<std::string> argv{"openssl"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string err;
    const int rc = Run(argv, out, &err);
    if (rc != 0)
        std::cerr << "openssl " << args[0] << ": " << err;
    return rc;
}

// Holds one library object and frees it with its x_free function; its
// address is the handle's address, for the functions that create into it.
template <class T, auto Free>
struct Own {
    T* p = nullptr;
    Own() = default;
    explicit Own(T* held) : p(held) {}
    Own(Own&& other) noexcept : p(other.release()) {}
    ~Own() { Free(&p); }
    Own(const Own&) = delete;
    Own& operator=(const Own&) = delete;
    T** operator&() { return &p; }
    operator T*() const { return p; }
    // Gives the object up (after a call took it over).
    T* release()
    {
        T* q = p;
        p = nullptr;
        return q;
    }
};

} // namespace testpki
