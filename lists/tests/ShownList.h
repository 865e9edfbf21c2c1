// A list view of the session shown with its first page, its commands, and
// the selection of a row by the object's identifier.
#pragma once

#include "gui/Controls.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "session/RovDoc.h"

#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <memory>

struct ShownList {
    // options: the view's own (by default the session's).
    ShownList(CRovDoc& doc, int kind, const CRovOption* options = nullptr)
        : view(std::make_unique<lists::CFormListBase>(&doc, true))
    {
        if (options)
            view->SetOptions(options);
        view->resize(1000, 500);
        view->show();
        view->OnInitialUpdate(kind);
        QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
        commands = std::make_unique<lists::CListViewCommands>(*view, doc);
    }
    bool Select(int id)
    {
        for (int row = 0; row < view->Model().rowCount(); ++row)
            if (view->GetRowId(row) == id) {
                view->List()->selectionModel()->setCurrentIndex(
                    view->Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return true;
            }
        return false;
    }
    bool Run(int command) { return commands->Commands().Run(command); }
    bool Enabled(int command) { return commands->Commands().IsEnabled(command); }

    std::unique_ptr<lists::CFormListBase> view;
    std::unique_ptr<lists::CListViewCommands> commands;
};
