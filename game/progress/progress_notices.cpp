/*
 * Passes notices to the sink at once, or keeps them in order, repeats included, until SetSink
 * delivers them or TakePending removes them.
 */
#include "game/progress/progress_notices.h"

#include <utility>

#include "engine/core/world.h"

namespace vela {

ProgressNotices& ProgressNotices::Get() { return orin::World::Get().services().Get<ProgressNotices>(); }

void ProgressNotices::Post(const Notice& notice) {
    if (m_sink) {
        m_sink(notice);
        return;
    }
    m_pending.push_back(notice);
}

void ProgressNotices::SetSink(std::function<void(const Notice&)> sink) {
    m_sink = std::move(sink);
    if (!m_sink) return;
    // The sink may post again while it runs; those go straight through.
    std::vector<Notice> waiting = std::exchange(m_pending, {});
    for (const Notice& n : waiting) m_sink(n);
}

// Notices taken here have left the queue, so a sink installed later does not receive them.
std::vector<ProgressNotices::Notice> ProgressNotices::TakePending() { return std::exchange(m_pending, {}); }

}  // namespace vela
