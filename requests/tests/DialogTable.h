// A table of the dialogs and pages that list commands open, each built as
// its command builds it: the constructor talks to no server, shows and
// creates no window, and gives the dialog its class name, its form's
// caption and its big icon (a token model page its header).
#pragma once

#include "SessionFixture.h"

#include "gui/RovDialog.h"
#include "gui/RovPropertyPage.h"
#include "policies/TokenModelWizard.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// A row's builder from the document d and the list view v.
#define DIALOG_TABLE_MAKE(T, ...)                                              \
    [&](CRovDoc* d, QWidget* v) -> std::unique_ptr<QWidget> {                  \
        (void)d;                                                               \
        (void)v;                                                               \
        return std::make_unique<T>(__VA_ARGS__);                               \
    }

namespace dialog_table {

using Make = std::function<std::unique_ptr<QWidget>(CRovDoc*, QWidget*)>;

struct Row {
    const char* name;           // the class name
    const char* caption;        // the form's caption; nullptr: replaced (when the dialog fills, or by a
                                // wizard page's header)
    int icon;                   // 0: a property page, which has none
    Make make;
    int modify = -1;            // the channel dialogs' modify mode
    const char* header = nullptr;     // a wizard page's header title
    const char* subheader = nullptr;  // and subtitle
};

inline bool AnyWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

// Builds each row's dialog under a list view that is never shown and checks it.
inline void CheckQuietConstruction(const std::vector<Row>& rows, CRovDoc* doc, sessiontest::Server& server)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget view;  // stands for the list view: the parent, never shown
        const size_t calls = server.Events().size();
        std::unique_ptr<QWidget> dlg = row.make(doc, &view);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(server.Events().size(), calls) << "the constructor called the server";
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_FALSE(dlg->testAttribute(Qt::WA_WState_Created)) << "the constructor created a window";
        EXPECT_FALSE(view.testAttribute(Qt::WA_WState_Created));
        EXPECT_FALSE(AnyWindowShown());
        if (row.icon != 0) {
            auto* d = dynamic_cast<CRovDialog*>(dlg.get());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->GetClassName().toStdString(), row.name);
            EXPECT_EQ(d->GetIconId(), row.icon);
            if (row.caption) {
                EXPECT_EQ(d->windowTitle().toStdString(), row.caption);
            }
            if (row.modify >= 0) {
                EXPECT_EQ(d->IsModifyMode(), row.modify == 1);
            }
        } else {
            auto* p = dynamic_cast<CRovPropertyPage*>(dlg.get());
            ASSERT_NE(p, nullptr);
            if (row.caption) {
                EXPECT_EQ(p->GetTitle().toStdString(), row.caption);
            }
            if (row.header) {
                auto* w = dynamic_cast<policies::CTokenModelPage*>(p);
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(w->HeaderTitle().toStdString(), row.header);
                EXPECT_EQ(w->HeaderSubtitle().toStdString(), row.subheader);
            }
        }
        dlg.reset();
    }
}

} // namespace dialog_table
