#include "print_sim/PrintSimulator.h"

#include <QPainter>

namespace print_sim {

class SimJob : public card_devices::ICardPrintJob {
public:
    SimJob(PrintSimulator& sim, size_t index) : m_sim(sim), m_index(index) {}
    ~SimJob() override { EndPage(); }

    QPainter* StartPage() override
    {
        EndPage();
        const int number = ++m_started;
        m_sim.Note(QStringLiteral("page %1").arg(number));
        if (number == m_sim.refusePage)
            return nullptr;
        m_page = PrintSimulator::BlankPage();
        return m_painter.begin(&m_page) ? &m_painter : nullptr;
    }
    bool End() override
    {
        EndPage();
        m_sim.Note(QStringLiteral("end"));
        Job().ended = !m_sim.refuseJob;
        return Job().ended;
    }
    void Abort() override
    {
        EndPage();
        m_sim.Note(QStringLiteral("abort"));
        Job().aborted = true;
    }

private:
    PrintSimulator::Job& Job() { return m_sim.jobs[m_index]; }
    void EndPage()
    {
        if (m_painter.isActive())
            m_painter.end();
        if (!m_page.isNull())
            Job().pages.push_back(m_page);
        m_page = QImage();
    }

    PrintSimulator& m_sim;
    size_t m_index;
    QImage m_page;
    QPainter m_painter;
    int m_started = 0;
};

QImage PrintSimulator::BlankPage()
{
    QImage page(1016, 648, QImage::Format_RGB32);
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    page.fill(Qt::white);
    return page;
}

std::unique_ptr<card_devices::ICardPrintJob> PrintSimulator::StartJob(const QString& printer, const QString& document)
{
    if (!printers.contains(printer))
        return nullptr;
    jobs.push_back({printer, document, {}, false, false});
    Note(QStringLiteral("job ") + document);
    return std::make_unique<SimJob>(*this, jobs.size() - 1);
}

void PrintSimulator::Wait(int seconds)
{
    waits.push_back(seconds);
    Note(QStringLiteral("wait %1").arg(seconds));
}

} // namespace print_sim
