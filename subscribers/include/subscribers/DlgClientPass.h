// Verification of a subscriber by some characters of the authentication
// PIN: distinct positions drawn uniformly, one character typed per position.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace Ui {
class DlgClientPass;
}

namespace subscribers {

inline constexpr int kMaxPinPositions = 8;

// n distinct 1-based positions of a PIN of the length, each equally likely,
// then zeros up to eight; draw(k) gives a uniform number below k.
std::array<int, kMaxPinPositions> ChoosePinPositions(int pinLength, int n, const std::function<int(int)>& draw);

} // namespace subscribers

class CDlgClientPass : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgClientPass, 1, 0)
    static constexpr int kIdYes = 6;
    static constexpr int kIdNo = 7;

    CDlgClientPass(const QString& pin, int n, QWidget* parent);
    ~CDlgClientPass() override;

    const std::array<int, subscribers::kMaxPinPositions>& Positions() const { return m_positions; }
    QLineEdit* Edit(int slot) const { return m_edits[static_cast<size_t>(slot)]; }
    bool IsVerified() const { return m_verified; }

protected:
    void FillDialog() override;
    bool IsRedLabel(int id) override;
    bool IsGreenLabel(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEditChange(int slot);
    void OnCheck();
    void OnClose();

    std::unique_ptr<Ui::DlgClientPass> m_ui;
    QString m_pin;
    int m_n;
    std::array<int, subscribers::kMaxPinPositions> m_positions{};
    std::array<QLabel*, subscribers::kMaxPinPositions> m_labels{};
    std::array<QLabel*, subscribers::kMaxPinPositions> m_arrows{};
    std::array<QLineEdit*, subscribers::kMaxPinPositions> m_edits{};
    std::array<bool, subscribers::kMaxPinPositions> m_empty{};
    bool m_verified = false;
    bool m_checked = false;
};
