// A run window of the tests' own on the frame, what openssl prints, and a
// bounded wait for the window thread.
#pragma once

#include "issuance/DlgPersInfoFrame.h"
#include "gateway/gateway.h"
#include "testpki/testkit.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace issuance_test {

class CDlgTestRun : public issuance::CDlgPersInfoFrame {
public:
    TARNEL_VERSION(CDlgTestRun, 1, 0)
    using Work_ = std::function<int(issuance::CTokenPersParams&)>;
    explicit CDlgTestRun(Work_ work, QWidget* parent = nullptr)
        : CDlgPersInfoFrame(nullptr, parent, QStringLiteral("CDlgTestRun"), m_block, issuance::kRunIds270),
          m_work(std::move(work))
    {
    }
    ~CDlgTestRun() override { StopWorker(); }

protected:
    int Work(issuance::CTokenPersParams& params) override { return m_work(params); }

private:
    issuance::CTokenPersParams m_block;
    Work_ m_work;
};

// What openssl printed; "(failed)" when it failed.
inline std::string Out(const std::vector<std::string>& args)
{
    std::string out;
    return testpki::Openssl(args, &out) == 0 ? out : std::string("(failed)");
}

// The gateway answers the certificate issue request with a PKCS#7 of the
// wrong type: data (openssl's, in folder), not the signed data the server
// gives. False when openssl cannot make it.
inline bool AnswerCreateCertUnsigned(gateway::Gateway& gw, const std::string& folder)
{
    const std::string in = folder + "/odpowiedz.txt", out = folder + "/odpowiedz.der";
    std::ofstream(in) << "odpowiedz";
    if (testpki::Openssl({"cms", "-data_create", "-in", in, "-outform", "DER", "-out", out}) != 0)
        return false;
    std::ifstream file(out, std::ios::binary);
    const std::vector<uint8_t> reply{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    gw.On("CreateCert", [reply](const gateway::Call&) {
        return gateway::Reply{0, {gateway::Value::Binary(reply), gateway::Value::I32(0)}};
    });
    return !reply.empty();
}

// Runs the window thread until the condition holds; false after a generous
// bound by the clock (four minutes, for a machine loaded several times over,
// within the five a test may take), so that a broken run fails instead of
// hanging the test.
inline bool WaitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

} // namespace issuance_test
