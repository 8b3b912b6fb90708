/*
 * Decides which alerts reach the player and holds them until a sink is there to show them. Raise
 * drops repeats by looking in m_raised, then calls the sink or adds to m_pending, which SetSink
 * empties in order.
 */
#include "game/progress/progress_alerts.h"

#include <algorithm>
#include <utility>

#include "engine/core/world.h"

namespace vela {

int ProgressAlerts::TextCode(Alert alert) {
    switch (alert) {
        case Alert::Recovered: return 9000;
        case Alert::NotSaved: return 9001;
        case Alert::StoryUnreadable: return 9002;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new alert lacks a case.
    return 9000;
}

std::string_view ProgressAlerts::FallbackText(Alert alert) {
    switch (alert) {
        case Alert::Recovered:
            return "Some save data was damaged or missing. The game restored what it could from its backups and kept "
                   "the damaged files aside.";
        case Alert::NotSaved:
            return "Your progress cannot be saved right now. Please check your device's free storage. Progress made "
                   "from now on may be lost when the game closes.";
        case Alert::StoryUnreadable:
            return "The story data could not be read, so the game cannot continue. Your progress is kept. Please "
                   "reinstall or update the game.";
    }
    return {};
}

ProgressAlerts& ProgressAlerts::Get() { return orin::World::Get().services().Get<ProgressAlerts>(); }

void ProgressAlerts::Raise(Alert alert) {
    // The story data is asked for at each try from the title, and each
    // try that fails must say why nothing happened.
    if (WasRaised(alert) && alert != Alert::StoryUnreadable) return;
    // m_raised holds an alert once, while m_pending may repeat it: two StoryUnreadable raises
    // before a sink exists leave one entry here and two waiting.
    if (!WasRaised(alert)) m_raised.push_back(alert);
    if (m_sink) {
        m_sink(alert);
        return;
    }
    m_pending.push_back(alert);
}

bool ProgressAlerts::WasRaised(Alert alert) const {
    return std::find(m_raised.begin(), m_raised.end(), alert) != m_raised.end();
}

void ProgressAlerts::SetSink(std::function<void(Alert)> sink) {
    m_sink = std::move(sink);
    if (!m_sink) return;
    // The queue is emptied before the loop, so an alert raised by the sink goes straight to it and
    // cannot alter the vector being walked.
    std::vector<Alert> waiting = std::exchange(m_pending, {});
    for (Alert a : waiting) m_sink(a);
}

}  // namespace vela
