// What the folder's tests share: texts, controls found and driven as a user
// would, and the test token's PIN.
#pragma once

#include "../../session/tests/SessionFixture.h"

#include "core/ResString.h"
#include "kyp/pkcs11.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace admintest {

inline QString Res(uint32_t id)
{
    return LoadResString(id).value_or(QString());
}

template <class T>
T* Find(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Typed by the user: the edit's text and its edit signal.
inline void Type(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->textEdited(text);
}

inline void Choose(QComboBox* combo, int id)
{
    combo->setCurrentIndex(combo->findData(id));
    ASSERT_GE(combo->currentIndex(), 0) << id;
    emit combo->activated(combo->currentIndex());
}

// The PIN callback of the test token.
inline int PinAnswer(pkcs11_t*, int, const char*, int, char* pin, uint32_t size, uint32_t* len, void*)
{
    const std::string& p = sessiontest::Pki().user_pin;
    if (p.size() > size)
        return 1;
    std::copy(p.begin(), p.end(), pin);
    *len = static_cast<uint32_t>(p.size());
    return 0;
}

} // namespace admintest
