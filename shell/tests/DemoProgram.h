// The demo server on loopback for the program started as a process, and the
// connection profile "Demo" to it in the current user's registry, logging in
// with the operator's key and certificate files.
#pragma once

#include "core/Registry.h"
#include "gateway/gateway.h"
#include "gateway_demo/DemoServer.h"
#include "testpki/testpki.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace shelltest {

inline constexpr char16_t kDemoProfileKey[] = u"Software\\Halvor\\Tarnel\\Settings\\Configuration\\Demo";

struct DemoProgramServer {
    const testpki::Pki& pki = testpki::Shared();
    QTemporaryDir store;
    gateway_demo::DemoServer demo{{.database = store.filePath("demo.db").toStdString(),
                                   .credentials = pki.dir + "/demo-credentials",
                                   .data = {},
                                   .fresh = true,
                                   .log = {}},
                                  pki};
    std::unique_ptr<gateway::Gateway> gw;

    // Starts the server and writes the profile; false with the reason.
    bool Start(std::string& error)
    {
        gateway::Config config = gateway::ConfigFor(pki);
        demo.Configure(config);
        gw = std::make_unique<gateway::Gateway>(config);
        demo.Install(*gw);
        if (!gw->Start(&error))
            return false;
        CRegistry reg;
        reg.SetRoot(win::HKEY_CURRENT_USER);
        reg.SetBasePath(QString::fromUtf16(kDemoProfileKey));
        reg.WriteString(u"BRIX", u"Host", "127.0.0.1");
        reg.WriteDword(u"BRIX", u"Port", static_cast<uint32_t>(gw->Port()));
        reg.WriteDword(u"BRIX", u"Timeout", 10);
        reg.WriteString(u"BRIX", u"CertFile", QString::fromStdString(pki.server_cert));
        reg.WriteString(u"CA", u"File", QString::fromStdString(pki.ca_cert));
        reg.WriteDword(u"BRIX", u"LoginMethod", 2);
        reg.WriteDword(u"HSM", u"HsmEnabled", 0);
        reg.WriteDword(u"P12", u"P12Enabled", 0);
        reg.WriteString(u"ID", u"AccountKeyId", QString::fromStdString(pki.operator_key));
        reg.WriteString(u"ID", u"AccountCertId", QString::fromStdString(pki.operator_cert));
        reg.WriteString(u"ID", u"TermKeyId", QString::fromStdString(pki.terminal_key));
        reg.WriteString(u"ID", u"TermCertId", QString::fromStdString(pki.terminal_cert));
        return true;
    }
};

}  // namespace shelltest
