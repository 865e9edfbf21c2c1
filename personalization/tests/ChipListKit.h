// The chip token list of a session, shown, and the selection of one chip
// (after the list's commands were made, which follow the selection).
#pragma once

#include "gui/Controls.h"
#include "lists/FormListBase.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace perstest {

inline std::unique_ptr<lists::CFormListBase> ShowChipList(CRovDoc& doc)
{
    auto view = std::make_unique<lists::CFormListBase>(&doc, true);
    view->resize(1200, 600);
    view->show();
    view->OnInitialUpdate(0x2020);
    QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    return view;
}

inline void SelectChip(lists::CFormListBase& view, int chip)
{
    for (int row = 0; row < view.Model().rowCount(); ++row)
        if (view.GetRowId(row) == chip) {
            view.List()->selectionModel()->setCurrentIndex(
                view.Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
    ADD_FAILURE() << "no chip " << chip;
}

} // namespace perstest
