// The demo server on loopback for the program started as a process, and the
// connection profile "Demo" to it in the current user's registry, logging in
// with the operator's key and certificate files (and "Demo-<name>" with each
// other demo credential's).
#pragma once

#include "core/Registry.h"
#include "gateway/gateway.h"
#include "gateway_demo/DemoServer.h"
#include "testpki/testpki.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include "tarnel_paths.h"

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
        // The profiles the README's run writes, by the same tool.
        QProcess tool;
        tool.start(QStringLiteral(TARNEL_DEMO_PROFILE),
                   {QStringLiteral("--pki"), QString::fromStdString(pki.dir), QStringLiteral("--port"),
                    QString::number(gw->Port()), QStringLiteral("--credentials"),
                    QString::fromStdString(pki.dir + "/demo-credentials")});
        if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            error = "tarnel-demo-profile failed: " + tool.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }
};

}  // namespace shelltest
