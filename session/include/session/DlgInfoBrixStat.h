// The statistics of the connection to the server: which server, since when,
// how many connections and remote calls with which outcome.
#pragma once

#include "gui/RovDialog.h"

#include "remote/BrixStats.h"

#include <QString>

#include <map>
#include <memory>

class QTimer;

namespace Ui {
class DlgInfoBrixStat;
}

// The dialog's texts by control: the counters always, the server, start and
// elapsed time when connected (else "----"). now in seconds since 1970.
std::map<int, QString> BrixStatTexts(const BrixCallStats& stats, bool connected, int64_t now);
// Whole hours within the last day, minutes and seconds: "%02d:%02d:%02d".
QString ElapsedText(int64_t seconds);

class CDlgInfoBrixStat : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInfoBrixStat, 1, 0)
    static constexpr int kElapsedId = 3703;

    // connected: the main window's logged-in indicator is on.
    CDlgInfoBrixStat(QWidget* parent, bool connected);
    ~CDlgInfoBrixStat() override;
    bool IsTimerRunning() const;

protected:
    void FillDialog() override;
    bool IsRedLabel(int id) override;
    bool IsGreenLabel(int id) override;
    bool IsBlueLabel(int id) override;

private:
    void Tick();

    std::unique_ptr<Ui::DlgInfoBrixStat> m_ui;
    bool m_connected;
    int64_t m_connectTime = 0;
    QTimer* m_timer = nullptr;
};
