#include "game/replay/replay_player.h"

#include "engine/core/wall_clock.h"
#include "engine/core/world.h"
#include "game/core/version_info.h"
#include "game/util/random_source.h"

namespace vela::replay {

ReplayPlayer::ReplayPlayer(ReplayRecord record) : m_record(std::move(record)) {
    m_last = m_record.LastFrame();
    for (const ReplayEvent& e : m_record.events) {
        switch (e.kind) {
            case ReplayEvent::Kind::FrameLength:
            case ReplayEvent::Kind::Input:
            case ReplayEvent::Kind::ScrollAt:
            case ReplayEvent::Kind::ScrollChat:
            case ReplayEvent::Kind::SkipKey: m_frames[e.frame].push_back(&e); break;
            case ReplayEvent::Kind::Clock: m_clock.push_back(&e); break;
            case ReplayEvent::Kind::Completion: m_due[e.frame].push_back(e.channel); break;
            case ReplayEvent::Kind::Cut:
                if (m_cutAt == 0) m_cutAt = e.frame;
                break;
            case ReplayEvent::Kind::Report:
            case ReplayEvent::Kind::Reached: break;
        }
    }
    // A cut record stops before the frame it was cut in: that frame's events
    // may be missing.
    if (m_cutAt != 0) m_last = m_cutAt > 0 ? m_cutAt - 1 : 0;
}

ReplayPlayer::~ReplayPlayer() {
    if (!m_world) return;
    if (m_world->completionGate() == this) m_world->SetCompletionGate(nullptr);
    if (auto* clock = m_world->services().Find<orin::WallClock>()) clock->SetSource({});
}

std::string ReplayPlayer::Mismatch(const ReplayHeader& header, std::string_view contentHash) {
    if (header.gameVersion != VersionInfo::version || header.versionCode != VersionInfo::versionCode) {
        return "the record was made by version " + header.gameVersion + " (" + std::to_string(header.versionCode) +
               ") of the game; this is version " + std::string(VersionInfo::version) + " (" +
               std::to_string(VersionInfo::versionCode) + ")";
    }
    if (header.contentHash != contentHash) {
        return "the record was made with other content (tables " + header.contentHash.substr(0, 12) +
               "..., these are " + std::string(contentHash.substr(0, 12)) + "...)";
    }
    return {};
}

void ReplayPlayer::Attach(orin::World& world) {
    m_world = &world;
    util::RandomSource::Get().Seed(m_record.header.seed);
    world.SetCompletionGate(this);
    world.services().Get<orin::WallClock>().SetSource([this](orin::WallClock::Reading kind) -> std::optional<std::int64_t> {
        if (m_clock.empty() || m_clock.front()->reading != kind) {
            m_problems.push_back("frame " + std::to_string(Frame()) + ": a clock reading the record does not have");
            return std::nullopt;
        }
        const std::int64_t value = m_clock.front()->clock;
        m_clock.pop_front();
        return value;
    });
}

std::uint64_t ReplayPlayer::Frame() const { return m_world ? m_world->time().frameCount : 0; }

bool ReplayPlayer::BeforeFrame(double& dt, const std::function<void(const ReplayEvent&)>& scroll) {
    if (!m_world) return false;
    const std::uint64_t frame = m_world->time().frameCount + 1;
    if (frame > m_last) return false;
    if (auto it = m_frames.find(frame); it != m_frames.end()) {
        for (const ReplayEvent* e : it->second) {
            if (e->kind == ReplayEvent::Kind::FrameLength) {
                m_length = e->seconds;
            } else if (e->kind == ReplayEvent::Kind::Input) {
                m_world->input().Push(e->input);
            } else if (scroll) {
                scroll(*e);
            }
        }
        m_frames.erase(it);
    }
    dt = m_length;
    return true;
}

std::vector<std::string> ReplayPlayer::TakeDue(std::string_view prefix) {
    std::vector<std::string> out;
    auto it = m_due.find(Frame());
    if (it == m_due.end()) return out;
    std::vector<std::string>& due = it->second;
    for (auto d = due.begin(); d != due.end();) {
        if (d->starts_with(prefix)) {
            out.push_back(std::move(*d));
            d = due.erase(d);
        } else {
            ++d;
        }
    }
    if (due.empty()) m_due.erase(it);
    return out;
}

void ReplayPlayer::Missed(std::string_view channel) {
    m_problems.push_back("frame " + std::to_string(Frame()) + ": the completion of " + std::string(channel) +
                         " did not come");
}

}  // namespace vela::replay
