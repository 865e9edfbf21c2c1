// Driving a sheet's controls by their object names, as the operator would.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace sheet_driver {

template <class T>
T* Find(QWidget& root, const char* name)
{
    T* w = root.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void Type(QWidget& root, const char* name, const QString& text)
{
    Find<QLineEdit>(root, name)->setText(text);
}

// Presses OK; the dialog's result afterwards.
inline int ClickOk(QDialog& d)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QLatin1String("OK"))
            b->click();
    return d.result();
}

}  // namespace sheet_driver
