#pragma once
// Plays a replay record back into a world: seeds its random source with the
// recorded seed, answers every reading of its calendar clock with the
// recorded value, and, as its completion gate, lets each completion from
// outside the frame run in exactly the frame it ran in when recorded (an
// early one waits; for a late one the frame waits). Before each frame it
// queues the recorded input and gives the frame's recorded length. As the
// world's answer gate it answers every request over the network from the
// record, in the frame the recorded play had its answer, and sends nothing;
// a request the record does not have stops the replay. Made by the front
// end that replays (`vela --replay`); main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/completion_gate.h"
#include "engine/net/answer_gate.h"
#include "game/replay/replay_record.h"

namespace orin {
class World;
}

namespace vela::replay {

class ReplayPlayer final : public orin::CompletionGate, public orin::net::AnswerGate {
public:
    explicit ReplayPlayer(ReplayRecord record);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // "" when the record was made by this version of the game on this
    // content; otherwise what differs, in a sentence.
    static std::string Mismatch(const ReplayHeader& header, std::string_view contentHash);

    // Takes over the world's random seed, clock and completion gate.
    void Attach(orin::World& world);
    // Before the next frame: queues its input, hands what the front end
    // carries out itself (its scrolls, the skip key, the window's size) to
    // `act` and sets `dt` to the frame's length. False once the record has
    // no frame left (or was cut there), and once the replay cannot go on
    // (stopReason).
    bool BeforeFrame(double& dt, const std::function<void(const ReplayEvent&)>& act = {});

    // The frame the record ends with.
    std::uint64_t lastFrame() const { return m_last; }
    const ReplayRecord& record() const { return m_record; }
    // What did not go as recorded (a late completion that never came, a
    // clock read the record has no answer for, a request sent in another
    // frame or, at the end, one never sent); empty for an exact replay.
    const std::vector<std::string>& problems() const { return m_problems; }
    // The record stops at a cut mark (it reached its size limit).
    bool cutShort() const { return m_cutAt != 0; }
    // Why the replay cannot go on (the game sent a request the record does
    // not have, or one whose answer it keeps only by its hash); "" while it
    // can.
    const std::string& stopReason() const { return m_stop; }

    // orin::CompletionGate
    bool Holding() const override { return true; }
    void Passed(std::string_view) override {}
    std::vector<std::string> TakeDue(std::string_view prefix) override;
    void Missed(std::string_view channel) override;
    double LateWait() const override { return m_lateWait; }
    // The sounds' ends are kept from format version 2 on.
    bool Carries(std::string_view channel) const override;
    void SetLateWait(double seconds) { m_lateWait = seconds; }

    // orin::net::AnswerGate
    bool Replaying() const override { return true; }
    void Sent(std::uint64_t, const orin::net::WebRequest&) override {}
    void Answered(std::uint64_t, const orin::net::WebRequest&, std::string) override {}
    bool Expect(std::uint64_t number, const orin::net::WebRequest& request) override;
    std::vector<std::pair<std::uint64_t, orin::net::RecordedAnswer>> TakeAnswers() override;

private:
    std::uint64_t Frame() const;
    void NoteUnsentRequests();

    ReplayRecord m_record;
    orin::World* m_world = nullptr;
    std::map<std::uint64_t, std::vector<const ReplayEvent*>> m_frames;   // length and input
    std::map<std::uint64_t, std::vector<std::string>> m_due;             // completions
    std::deque<const ReplayEvent*> m_clock;
    std::uint64_t m_last = 0;
    std::uint64_t m_cutAt = 0;
    double m_length = 1.0 / 60.0;
    double m_lateWait = 10.0;
    std::vector<std::string> m_problems;
    // The network's requests by number, and the answers by frame.
    std::map<std::uint64_t, const ReplayEvent*> m_netSent;
    std::map<std::uint64_t, std::vector<const ReplayEvent*>> m_netAnswers;
    std::set<std::uint64_t> m_netExpected;  // the numbers the game sent
    std::string m_stop;
};

}  // namespace vela::replay
