// The program's settings: language, token module, key label and slot, the
// trusted certificates and the fields shown as list columns.
#pragma once

#include "gui/RovDialog.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class TnOptionsDialog;
}

namespace sevrin {

class CTnSevrinerApp;

// The recently used key labels of their setting ("A, B, "): every piece
// that is not empty.
QStringList SplitKeyLabels(const QString& setting);
// The setting of the recently used key labels: the current one first, then
// every other entry, each followed by ", ".
QString JoinKeyLabels(const QString& current, const QStringList& entries);

class CTnOptionsDialog : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTnOptionsDialog, 1, 0)
    CTnOptionsDialog(CTnSevrinerApp& app, QWidget* parent = nullptr);
    ~CTnOptionsDialog() override;
    // Called after OK for every open register window.
    void SetRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::TnOptionsDialog> m_ui;
    CTnSevrinerApp& m_app;
    std::function<void()> m_refresh;
};

} // namespace sevrin
