// A run window of the tests' own on the frame, what openssl prints, and a
// bounded wait for the window thread.
#pragma once

#include "issuance/DlgPersInfoFrame.h"
#include "testpki/testkit.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <functional>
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
