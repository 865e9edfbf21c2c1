// Test main of the window tests: one QApplication for the whole run (the
// environment set up beside each test program selects the offscreen platform),
// and registry roots of its own, since tests run as parallel processes.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The offscreen platform's notes about window features it lacks are noise.
QtMessageHandler g_previous = nullptr;

void DropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_previous)
        g_previous(type, context, text);
}

}  // namespace

int main(int argc, char** argv)
{
    g_previous = qInstallMessageHandler(DropPlatformNotes);
    QTemporaryDir registry;
    if (!registry.isValid())
        return 1;
    ::setenv("TARNEL_REGISTRY_USER", registry.filePath(QStringLiteral("user.db")).toLocal8Bit().constData(), 0);
    ::setenv("TARNEL_REGISTRY_MACHINE", registry.filePath(QStringLiteral("machine.db")).toLocal8Bit().constData(), 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
