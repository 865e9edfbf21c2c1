// Pictures of this folder's windows for a person to look at.
#pragma once

#include "gui_test/Shots.h"

#include <QCoreApplication>
#include <QWidget>

// A window as its user sees it, once its layout has settled.
inline void Shot(QWidget& window, const char* name)
{
    QCoreApplication::processEvents();
    gui_test::SaveShot(window.grab(), name);
}
