// Simulated system printers for tests: each job's pages kept as images of
// one card, what happens noted in order.
#pragma once

#include <card_devices/SystemPrinters.h>

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace print_sim {

class PrintSimulator : public card_devices::ISystemPrinters {
public:
    std::unique_ptr<card_devices::ICardPrintJob> StartJob(const QString& printer, const QString& document) override;
    void Wait(int seconds) override;

    struct Job {
        QString printer, document;
        std::vector<QImage> pages;
        bool ended = false, aborted = false;
    };
    QStringList printers{QStringLiteral("Fargo")};  // the system's printers
    int refusePage = 0;     // that page (counted from 1) cannot be started
    bool refuseJob = false; // finished jobs are not taken
    std::vector<Job> jobs;
    std::vector<int> waits;
    // Told "job <document>", "page <n>", "end", "abort" and "wait <seconds>".
    std::function<void(const QString&)> note;

    // A blank page: a card in landscape, white, at a display's resolution.
    static QImage BlankPage();

private:
    void Note(const QString& text)
    {
        if (note)
            note(text);
    }
    friend class SimJob;
};

} // namespace print_sim
