// A control of a shown form by its identifier; a missing one fails the test.
#pragma once

#include "gui/Controls.h"

#include <gtest/gtest.h>

namespace requests_test {

template <class T>
T* Ctrl(QWidget& form, int id)
{
    T* c = gui::ctrl<T>(&form, id);
    EXPECT_TRUE(c) << id;
    return c;
}

} // namespace requests_test
