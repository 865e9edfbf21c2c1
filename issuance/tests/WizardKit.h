// The request wizards driven as an operator drives them: their stored
// settings cleared, a control found by its id, a button clicked.
#pragma once

#include "core/Registry.h"
#include "gui/Controls.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace issuance_test {

// Forgets what the certificate wizards kept from an earlier run.
inline void ClearWizardSettings()
{
    CRegistry reg;
    for (const char* key : {"Software\\Halvor\\Tarnel\\DATA\\CDlgReqP10Main",
                            "Software\\Halvor\\Tarnel\\DATA\\CDlgReqKeyCert",
                            "Software\\Halvor\\Tarnel\\GUI\\CDlgReqP10Policy"}) {
        reg.SetBasePath(QString::fromLatin1(key));
        reg.DeleteKey(u"");
    }
}

template <class T>
T* Ctrl(QWidget& w, int id)
{
    T* c = gui::ctrl<T>(&w, id);
    EXPECT_TRUE(c) << id;
    return c;
}

// Clicks the dialog's button; the dialog's result.
inline int Click(QDialog& d, int id)
{
    if (auto* button = Ctrl<QPushButton>(d, id))
        QTest::mouseClick(button, Qt::LeftButton);
    return d.result();
}

} // namespace issuance_test
