// A dialog that shows any XML text as a tree: each element a node, its
// attributes ("key: value") and its text as lines under it.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class TreeInfo;
}
class QTreeWidgetItem;

class CTreeInfo : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTreeInfo, 1, 0)

    CTreeInfo(const QString& caption, const QString& label, const QString& xml, QWidget* parent = nullptr);
    ~CTreeInfo() override;

    // The tree of the document, or null with the reader's message.
    static std::unique_ptr<QTreeWidgetItem> BuildTree(const QString& xml, QString* error);

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::TreeInfo> m_ui;
    QString m_caption;
    QString m_label;
    QString m_xml;
};
