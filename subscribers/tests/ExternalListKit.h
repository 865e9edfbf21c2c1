// The external subscriber list shown with the rows the external system
// gives for "Kowal" in the profile "Pracownik".
#pragma once

#include "gui/Controls.h"
#include "lists/FormListExt.h"
#include "lists/ListExtCommands.h"
#include "session/RovDoc.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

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

// Runs the command on Kowalczyk's row, leaving the dialog it opens at once:
// the row's subscriber is merged into the local database first, and the row
// is a local copy afterwards whatever the dialog did.
template <class Server, class Script>
void ExpectMergedBefore(CRovDoc& doc, Server& server, Script& script, const QString& dialog, int command)
{
    lists::CFormListExt view(&doc);
    ASSERT_EQ(ShowKowalRows(view), 2);
    lists::CListExtCommands commands(view, doc);
    view.List()->setCurrentItem(view.List()->topLevelItem(1));
    ASSERT_FALSE(view.IsLocalCopy());
    const int merges = server.gw->Calls("MergeClient");
    script.Dialog(dialog, [](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_TRUE(commands.Commands().Run(command));
    script.CheckDone();
    EXPECT_EQ(server.gw->Calls("MergeClient"), merges + 1);
    EXPECT_TRUE(view.IsLocalCopy());
    EXPECT_GT(view.Clients()[1].id, 0);
}
