// The task forms' subscriber step as a test answers it: a new employee of
// profile 1 under the head office, without a PIN; OK creates it.
#pragma once

#include "subscribers/DlgNewClient.h"

#include "core/MessageBox.h"
#include "gui/Controls.h"
#include "gui/PropertyGridModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace issuance_test {

inline int NewEmployee(QDialog& d)
{
    auto& dlg = static_cast<CDlgNewClient&>(d);
    QCoreApplication::processEvents();
    const auto& items = dlg.Items();
    EXPECT_EQ(items.size(), 4u);
    const QString values[] = {QStringLiteral("Anna"), QStringLiteral("Zadaniowa"), QStringLiteral("44051401359"),
                              QStringLiteral("anna@example.pl")};
    for (size_t i = 0; i < items.size() && i < 4; ++i)
        dlg.Grid().SetItemText(items[i], values[i]);
    auto* node = gui::ctrl<QComboBox>(&d, 29611);
    auto* pin = gui::ctrl<QCheckBox>(&d, 29552);
    auto* ok = gui::ctrl<QPushButton>(&d, 1);
    EXPECT_TRUE(node && pin && ok);
    if (!node || !pin || !ok)
        return IDCANCEL;
    node->setCurrentIndex(node->findText(QStringLiteral("Centrala")));
    pin->setChecked(false);
    ok->click();
    return d.result();
}

} // namespace issuance_test
