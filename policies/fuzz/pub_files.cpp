// The publication channel's certificate and key files on arbitrary bytes:
// every item of an LDAP channel with TLS, certificate authentication and
// server verification reads the same file, which is refused or sent.
#include "policies/PubChannel.h"

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    policies::PubChannel c;
    c.kind = policies::kPubLdap;
    c.tls = c.verifyServer = c.certAuth = true;
    const QString path = FuzzInputFile(data, size, "item.der");
    for (policies::PubTlsItem* item : {&c.ca, &c.serverCert, &c.clientCert, &c.clientKey})
        item->path = path;
    policies::PubTlsBytes bytes;
    policies::ReadTlsBytes(c, bytes);
    // The key alone, as a channel whose certificate is kept.
    c.ca.keep = c.serverCert.keep = c.clientCert.keep = true;
    policies::ReadTlsBytes(c, bytes);
    return 0;
}
