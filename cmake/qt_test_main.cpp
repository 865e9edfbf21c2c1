// Test main of the window tests: one QApplication for the whole run (the
// environment set up beside each test program selects the offscreen platform
// and gives the process registry roots of its own).
#include <QApplication>

#include <gtest/gtest.h>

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
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
