// A TLS relay between a client and the test gateway that keeps what the
// client sends, so tests can read requests byte by byte as they travel. It
// serves the gateway's certificate and shows the terminal's certificate to
// the gateway, so the client's pinning and login work through it.
#pragma once

#include "testpki/testpki.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

class TlsTap {
public:
    TlsTap(const testpki::Pki& pki, int upstreamPort);
    ~TlsTap();
    TlsTap(const TlsTap&) = delete;
    TlsTap& operator=(const TlsTap&) = delete;

    int Port() const { return m_port; }
    // Everything clients have sent so far, decrypted, in order.
    Bytes Sent() const;

private:
    void Run(const testpki::Pki& pki, int upstreamPort);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    Bytes m_sent;
    std::thread m_thread;
};

// The requests in a client's stream (blocking mode: requests only), each
// whole with its header.
std::vector<Bytes> SplitRequests(const Bytes& stream);
// The name in a request's function block.
std::string RequestName(const Bytes& request);
// "0f 00 1a" -> bytes; blanks and line breaks are ignored.
Bytes Hex(std::string_view text);
std::string ToHex(const Bytes& bytes);
