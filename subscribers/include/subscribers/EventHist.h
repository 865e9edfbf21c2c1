// The events of a unique token as a read-only list from the server.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

class CRovDoc;
class QTreeWidget;

namespace Ui {
class EventHist;
}

class CEventHist : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CEventHist, 1, 0)
    // Kind 0: the events of a unique token, the only kind served.
    CEventHist(int kind, int objectId, CRovDoc* doc, QWidget* parent);
    ~CEventHist() override;

    QTreeWidget* Events() const;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::EventHist> m_ui;
    int m_kind;
    int m_objectId;
};
