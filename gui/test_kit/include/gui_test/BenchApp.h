// The application of a window benchmark: offscreen, with a registry of its
// own in a temporary folder, made once per process.
#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace gui_test {

inline QApplication& BenchApp()
{
    static int argc = 1;
    static char name[] = "tarnel_bench";
    static char* argv[] = {name, nullptr};
    static QTemporaryDir registry;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TARNEL_REGISTRY_USER", registry.filePath("user.db").toLocal8Bit().constData(), 0);
    ::setenv("TARNEL_REGISTRY_MACHINE", registry.filePath("machine.db").toLocal8Bit().constData(), 0);
    // Never destroyed: at exit Qt's own globals first used after it are gone
    // before its clean-up would run.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace gui_test
