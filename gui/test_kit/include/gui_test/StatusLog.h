// The status-bar texts shown, from any thread, while a StatusLog lives.
#pragma once

#include "core/ResString.h"
#include "core/StatusText.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <mutex>

namespace gui_test {

class StatusLog : public IStatusTextSink {
public:
    StatusLog() : m_previous(Seam<IStatusTextSink>::Install(this)) {}
    ~StatusLog() override { Seam<IStatusTextSink>::Install(m_previous); }
    StatusLog(const StatusLog&) = delete;
    StatusLog& operator=(const StatusLog&) = delete;
    void SetStatusText(const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        m_texts.append(text);
    }
    // Whether the texts of the ids were shown in this order (others between them).
    bool ShownInOrder(std::initializer_list<uint32_t> ids)
    {
        std::lock_guard lock(m_mutex);
        qsizetype at = 0;
        for (const uint32_t id : ids) {
            at = m_texts.indexOf(GetResString(id), at);
            if (at < 0) {
                ADD_FAILURE() << "not shown in order: " << id << "\n" << m_texts.join(u'\n').toStdString();
                return false;
            }
            ++at;
        }
        return true;
    }
    QStringList Texts()
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    IStatusTextSink* m_previous;
    std::mutex m_mutex;
    QStringList m_texts;
};

} // namespace gui_test
