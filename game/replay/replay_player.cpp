/*
 * Sorts a record's events once into queues keyed by frame, request number or reading order, then
 * serves them as the world runs. Attach must come first, since until then BeforeFrame returns
 * false; after that the front end calls BeforeFrame ahead of each frame, and the world's gates and
 * clock call back in while it runs. Differences the replay can live with collect in m_problems,
 * while the first one it cannot goes into m_stop, which makes the next BeforeFrame return false.
 */
#include "game/replay/replay_player.h"

#include "engine/audio/sound_library.h"
#include "engine/core/wall_clock.h"
#include "engine/core/world.h"
#include "game/core/version_info.h"
#include "game/util/random_source.h"

namespace vela::replay {

// The queues hold pointers into m_record.events, so that vector must not change or move for the
// player's lifetime. Events of one frame keep their recorded order.
ReplayPlayer::ReplayPlayer(ReplayRecord record) : m_record(std::move(record)) {
    m_last = m_record.LastFrame();
    for (const ReplayEvent& e : m_record.events) {
        switch (e.kind) {
            case ReplayEvent::Kind::FrameLength:
            case ReplayEvent::Kind::Input:
            case ReplayEvent::Kind::ScrollAt:
            case ReplayEvent::Kind::ScrollChat:
            case ReplayEvent::Kind::SkipKey:
            case ReplayEvent::Kind::ScreenSize: m_frames[e.frame].push_back(&e); break;
            case ReplayEvent::Kind::Clock: m_clock.push_back(&e); break;
            case ReplayEvent::Kind::Completion: m_due[e.frame].push_back(e.channel); break;
            case ReplayEvent::Kind::Cut:
                // Only the first cut counts; 0 stands for no cut. A cut in frame 100 makes 99 the
                // last frame played.
                if (m_cutAt == 0) m_cutAt = e.frame;
                break;
            case ReplayEvent::Kind::NetSent: m_netSent[e.net.number] = &e; break;
            case ReplayEvent::Kind::NetAnswer: m_netAnswers[e.frame].push_back(&e); break;
            case ReplayEvent::Kind::Report:
            case ReplayEvent::Kind::Reached: break;
        }
    }
    // A cut record stops before the frame it was cut in: that frame's events
    // may be missing.
    if (m_cutAt != 0) m_last = m_cutAt > 0 ? m_cutAt - 1 : 0;
}

// The world must still be alive here if the player was attached. Each gate is removed only if it
// is still this player, so one installed later stays; the clock source is dropped regardless,
// because its lambda captures this.
ReplayPlayer::~ReplayPlayer() {
    if (!m_world) return;
    if (m_world->completionGate() == this) m_world->SetCompletionGate(nullptr);
    if (orin::net::FindAnswerGate(*m_world) == this) orin::net::SetAnswerGate(*m_world, nullptr);
    if (auto* clock = m_world->services().Find<orin::WallClock>()) clock->SetSource({});
}

std::string ReplayPlayer::Mismatch(const ReplayHeader& header, std::string_view contentHash) {
    if (header.gameVersion != VersionInfo::version || header.versionCode != VersionInfo::versionCode) {
        return "the record was made by version " + header.gameVersion + " (" + std::to_string(header.versionCode) +
               ") of the game; this is version " + std::string(VersionInfo::version) + " (" +
               std::to_string(VersionInfo::versionCode) + ")";
    }
    // The whole hashes are compared; the 12 characters are only for the message.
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
    orin::net::SetAnswerGate(world, this);
    // Readings are served strictly in recorded order, and their frame is not checked. One of the
    // wrong kind leaves the front entry in place: if the record has a UTC reading next and the
    // game asks for local time, that is noted as a problem, and the next UTC request still gets
    // its value.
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

bool ReplayPlayer::BeforeFrame(double& dt, const std::function<void(const ReplayEvent&)>& act) {
    if (!m_world) return false;
    // The world still counts the previous frame here: at a frameCount of 41, the events of frame
    // 42 are queued.
    const std::uint64_t frame = m_world->time().frameCount + 1;
    if (!m_stop.empty()) return false;
    if (frame > m_last) {
        NoteUnsentRequests();
        return false;
    }
    if (auto it = m_frames.find(frame); it != m_frames.end()) {
        for (const ReplayEvent* e : it->second) {
            if (e->kind == ReplayEvent::Kind::FrameLength) {
                // The length holds until another length event replaces it, so a frame without one
                // reuses the last, or 1/60 s if none has come yet.
                m_length = e->seconds;
            } else if (e->kind == ReplayEvent::Kind::Input) {
                m_world->input().Push(e->input);
            } else if (act) {
                act(*e);
            }
        }
        // A second call before the frame count advances gives the same length but no input again.
        m_frames.erase(it);
    }
    dt = m_length;
    return true;
}

// Takes only the current frame's completions that match the prefix, in recorded order, and leaves
// the rest for callers with other prefixes. With "a:1", "b:1" and "a:2" due, the prefix "a:"
// returns "a:1" and "a:2" and keeps "b:1".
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

bool ReplayPlayer::Carries(std::string_view channel) const {
    if (channel.starts_with(orin::audio::SoundLibrary::kEndChannel)) return m_record.header.formatVersion >= 2;
    return true;
}

// A missed completion is only noted; the replay goes on.
void ReplayPlayer::Missed(std::string_view channel) {
    m_problems.push_back("frame " + std::to_string(Frame()) + ": the completion of " + std::string(channel) +
                         " did not come");
}

void ReplayPlayer::NoteUnsentRequests() {
    // Once, at the end: a game that never sends what the record has was
    // started with other settings (another server, none) or went elsewhere.
    for (const auto& [number, e] : m_netSent) {
        // Past the last frame played (a cut record's) nothing was due.
        if (m_netExpected.contains(number) || e->frame > m_last) continue;
        m_problems.push_back("frame " + std::to_string(e->frame) + ": the record has " + e->channel +
                             ", which the game did not send");
    }
    // Emptied so that further BeforeFrame calls past the end do not report the same requests
    // again.
    m_netSent.clear();
}

bool ReplayPlayer::Expect(std::uint64_t number, const orin::net::WebRequest& request) {
    const std::string wanted = orin::net::DescribeRequest(request);
    // Entered before any check, so a request that differs from the record is not also reported as
    // never sent.
    m_netExpected.insert(number);
    const auto it = m_netSent.find(number);
    const std::string at = "frame " + std::to_string(Frame()) + ": ";
    if (it == m_netSent.end()) {
        if (m_stop.empty()) m_stop = at + "the game sends " + wanted + ", a request the record does not have";
        return false;
    }
    if (it->second->channel != wanted) {
        if (m_stop.empty()) {
            m_stop = at + "the game sends " + wanted + " where the record has " + it->second->channel;
        }
        return false;
    }
    // A different frame does not stop the replay; the answer still arrives in its recorded frame.
    if (it->second->frame != Frame()) {
        m_problems.push_back(at + wanted + " was sent in frame " + std::to_string(it->second->frame) + " when recorded");
    }
    return true;
}

std::vector<std::pair<std::uint64_t, orin::net::RecordedAnswer>> ReplayPlayer::TakeAnswers() {
    std::vector<std::pair<std::uint64_t, orin::net::RecordedAnswer>> out;
    const auto it = m_netAnswers.find(Frame());
    if (it == m_netAnswers.end()) return out;
    for (const ReplayEvent* e : it->second) {
        orin::net::RecordedAnswer answer;
        answer.result = static_cast<orin::net::RequestResult>(e->net.result);
        answer.code = e->net.code;
        answer.error = e->net.error;
        if (e->net.body) {
            // Copied rather than moved, because record() still exposes the event.
            answer.body = *e->net.body;
        } else {
            // Only its hash is kept: what the game would do with it is unknown.
            const auto sent = m_netSent.find(e->net.number);
            if (m_stop.empty()) {
                m_stop = "frame " + std::to_string(Frame()) + ": the record keeps only the hash of the answer to " +
                         (sent != m_netSent.end() ? sent->second->channel : "request " + std::to_string(e->net.number)) +
                         " (" + std::to_string(e->net.size) + " bytes, over its limit)";
            }
            // The game still gets an answer to this request, a failed one, so the current frame
            // can finish before m_stop ends the replay.
            answer.result = orin::net::RequestResult::ConnectionError;
            answer.code = 0;
            answer.error = "the answer is not in the replay record";
        }
        out.emplace_back(e->net.number, std::move(answer));
    }
    m_netAnswers.erase(it);
    return out;
}

}  // namespace vela::replay
