#include "issuance/RunContext.h"

#include "core/ResString.h"
#include "core/SmartTag.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"

namespace issuance {

void CTokenPersParams::RequestAbort()
{
    std::lock_guard lock(m_mutex);
    m_abort = true;
    m_wake.notify_all();
}

void CTokenPersParams::Pause()
{
    std::lock_guard lock(m_mutex);
    m_paused = true;
}

void CTokenPersParams::Resume()
{
    std::lock_guard lock(m_mutex);
    m_paused = false;
    m_wake.notify_all();
}

bool CTokenPersParams::Paused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

bool CTokenPersParams::CheckAbort()
{
    if (m_aborted)
        return true;
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return !m_paused || m_abort; });
        if (!m_abort)
            return false;
        m_abort = false;
        m_aborted = true;
    }
    Report(IReportSink::kSuccess, GetResString(IDS_RUN_ABORTED_BY_OPERATOR));
    return true;
}

void CTokenPersParams::Report(int state, const QString& text, bool step, bool withTime) const
{
    if (m_report)
        m_report->AddReportLine(state, text, step, withTime);
}

std::vector<std::pair<QString, QString>> SubscriberTags(const CUlvClient& client)
{
    CSmartTag store;
    store.SetRtfEscape(false);
    client.SetTags(store);
    std::vector<std::pair<QString, QString>> tags;
    store.ForEach([&tags](const QString& name, const QString& value) {
        if (name != QStringLiteral("$(ClientPin)"))
            tags.emplace_back(name, value);
    });
    return tags;
}

void CTokenPersParams::StampStart()
{
    m_start = QDateTime::currentDateTime();
}

void CTokenPersParams::StampEnd()
{
    m_end = QDateTime::currentDateTime();
}

} // namespace issuance
