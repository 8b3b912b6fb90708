/*
 * Keeps the latest messages under a mutex and hangs their store on the world's services, where
 * Find picks up what Install put there.
 */
#include "game/replay/recent_reports.h"

#include "engine/core/world.h"

namespace vela::replay {
namespace {

struct ReportsLink {
    std::shared_ptr<RecentReports> reports;
};

}  // namespace

// With 200 lines held, the next one pushes out the oldest.
void RecentReports::Add(std::string_view message) {
    std::lock_guard lock(m_mutex);
    m_lines.emplace_back(message);
    while (m_lines.size() > kKeep) m_lines.pop_front();
}

// Returns a copy, so the caller reads without the lock.
std::vector<std::string> RecentReports::Lines() const {
    std::lock_guard lock(m_mutex);
    return {m_lines.begin(), m_lines.end()};
}

RecentReports* RecentReports::Find() {
    orin::World* world = orin::World::Current();
    if (!world) return nullptr;
    auto* link = world->services().Find<ReportsLink>();
    return link ? link->reports.get() : nullptr;
}

void RecentReports::Install(orin::World& world, std::shared_ptr<RecentReports> reports) {
    world.services().Get<ReportsLink>().reports = std::move(reports);
}

}  // namespace vela::replay
