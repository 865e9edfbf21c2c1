// Finding and pressing the controls of an editor under test.
#pragma once

#include "gui/Controls.h"

#include <QAbstractButton>
#include <QDialog>

#include <gtest/gtest.h>

template <class T>
T* Ctrl(QDialog& d, int id)
{
    T* c = gui::ctrl<T>(&d, id);
    EXPECT_TRUE(c) << id;
    return c;
}

inline void Click(QDialog& d, int id)
{
    Ctrl<QAbstractButton>(d, id)->click();
}
