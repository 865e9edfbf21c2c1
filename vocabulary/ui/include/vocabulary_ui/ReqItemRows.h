// The rows of a request dialog's item list as the request builder fills
// them: the value in the fourth column and the row's check image.
#pragma once

#include "vocabulary/IdReqInterface.h"

class CSortedListCtrl;

namespace vocabulary_ui {

class CReqItemListRows : public vocabulary::IReqItemRows {
public:
    static constexpr int kValueColumn = 3;

    explicit CReqItemListRows(CSortedListCtrl& list) : m_list(list) {}
    void SetValueText(int row, const QString& text) override;
    void SetRowImage(int row, int image) override;

private:
    CSortedListCtrl& m_list;
};

} // namespace vocabulary_ui
