// The open-action and token PIN dialogs.
#pragma once

#include "gui/RovDialog.h"

#include <cstdint>
#include <memory>

namespace Ui {
class TnOpenActionDialog;
class TnPinDialog;
}

namespace sevrin {

// How to open a register: 0 open only, 1 open and verify, 2 open and verify
// in the background; -1 while nothing is chosen.
class CTnOpenActionDialog : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTnOpenActionDialog, 1, 0)
    explicit CTnOpenActionDialog(const QString& size_text, QWidget* parent = nullptr);
    ~CTnOpenActionDialog() override;
    int action() const { return m_action; }

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::TnOpenActionDialog> m_ui;
    QString m_size;
    int m_action = -1;
};

// The register's size as the open-action dialog shows it: kilobytes, or
// megabytes above 1024 kilobytes, two decimals.
QString RegisterSizeText(uint64_t bytes);

// The token's PIN: digits only, at most 8; OK only while one is typed.
class CTnPinDialog : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTnPinDialog, 1, 0)
    static constexpr int kMaxPin = 8;
    struct Info {
        QString process, reader, card, key;
    };
    explicit CTnPinDialog(Info info, QWidget* parent = nullptr);
    ~CTnPinDialog() override;
    // Moves the PIN typed out as UTF-8 into out (at most size bytes, no
    // terminator) and clears the edit; the PIN's length, or -1 when it does
    // not fit.
    int TakePin(char* out, uint32_t size);

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::TnPinDialog> m_ui;
    Info m_info;
};

} // namespace sevrin
