// A run window of the tests' own on the frame, what openssl prints, and a
// bounded wait for the window thread.
#pragma once

#include "issuance/DlgPersInfoFrame.h"
#include "core/Format.h"
#include "core/MessageBox.h"
#include "gateway/gateway.h"
#include "gui_test/Script.h"
#include "resources/string_ids.h"
#include "testpki/testkit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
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

// The question before a file at path is replaced.
inline QString ReplaceQuestion(const QString& path)
{
    return FormatRes(IDS_FILE_EXISTS_REPLACE, QDir::toNativeSeparators(path));
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One file of a finished run that is already there (an earlier run's, under
// the same remembered name): the save asks before it replaces it. No keeps
// it as it was, the report says it was not written (notWritten, then the
// system's text) and the results are not saved; a save answered Yes for
// every file of the run (all, in the order they are written) replaces it.
inline void ExpectReplacedOnlyOnYes(gui_test::Script& script, issuance::CDlgPersInfoFrame& dlg, QPushButton* save,
                                    const QString& there, const QString& notWritten, const QStringList& all)
{
    const QByteArray old("stare dane");
    {
        QFile f(there);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    script.MessageBox(IDNO, ReplaceQuestion(there), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    QTest::mouseClick(save, Qt::LeftButton);
    script.CheckDone();
    EXPECT_EQ(FileBytes(there), old);
    EXPECT_FALSE(dlg.ResultsSaved());
    const QStringList report = dlg.ReportTexts();
    const auto line = std::find_if(report.begin(), report.end(), [&](const QString& l) { return l.endsWith(notWritten); });
    ASSERT_NE(line, report.end()) << report.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(line + 1, report.end());
    EXPECT_EQ(*(line + 1), QString::fromLocal8Bit(std::strerror(EEXIST)));

    for (const QString& path : all)
        script.MessageBox(IDYES, ReplaceQuestion(path));
    QTest::mouseClick(save, Qt::LeftButton);
    script.CheckDone();
    EXPECT_TRUE(dlg.ResultsSaved()) << dlg.ReportTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(FileBytes(there), old);
}

} // namespace issuance_test
