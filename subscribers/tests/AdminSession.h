// An administrator's session: its session thread looks for the
// personalization token, which the test profiles do not name, and says so
// once, some time after the session opened.
#pragma once

#include "core/ResString.h"
#include "gui_test/Script.h"
#include "resources/string_ids.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

// Expect the message before the session opens; wait for it after.
inline void ExpectWorkTokenMessage(gui_test::Script& script)
{
    script.MessageBox(IDOK, GetResString(IDS_NO_WORK_TOKEN));
}

inline void AwaitWorkTokenMessage(gui_test::Script& script)
{
    for (int i = 0; i < 2000 && script.Seen().empty(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    script.CheckDone();
}
