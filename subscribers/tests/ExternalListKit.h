// The external subscriber list shown with the rows the external system
// gives for "Kowal" in the profile "Pracownik".
#pragma once

#include "gui/Controls.h"
#include "lists/FormListExt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// The number of rows shown (two: Kowalski, a subscriber of the CA too, and
// Kowalczyk, known only to the external system).
inline int ShowKowalRows(lists::CFormListExt& view)
{
    view.resize(1000, 500);
    view.show();
    view.OnInitialUpdate();
    auto* profiles = gui::ctrl<QComboBox>(&view, 29599);
    profiles->setCurrentIndex(profiles->findText(QStringLiteral("Pracownik")));
    gui::ctrl<QComboBox>(&view, 11804)->setCurrentIndex(1);
    gui::ctrl<QLineEdit>(&view, 11805)->setText(QStringLiteral("Kowal"));
    QTest::mouseClick(gui::ctrl<QPushButton>(&view, 11814), Qt::LeftButton);
    return view.List()->topLevelItemCount();
}
