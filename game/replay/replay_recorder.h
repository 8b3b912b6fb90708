#pragma once
// Keeps the replay record of the session being played, in the save folder's
// "Replays" folder: a ring of the last few sessions, each written as numbered
// pieces through the crash-safe file layer (the layer writes whole files, so
// each flush adds a piece rather than appending). A flush happens when the
// game loses the focus, when it quits and every few seconds; a session that
// outgrows its limit ends its record with a cut mark and records no more.
//
// Owned by the front end's session, beside its world: Begin hooks the world's
// calendar clock and completion gate, and the session calls BeforeFrame and
// AfterFrame around every frame. Main thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/completion_gate.h"
#include "engine/net/answer_gate.h"
#include "engine/storage/atomic_file_store.h"
#include "game/replay/replay_record.h"

namespace orin {
class World;
}

namespace vela::replay {

struct RecorderSettings {
    std::filesystem::path saveDir;
    // The content tables, fingerprinted for the header when it has none: on
    // a thread of its own from Begin (the game's start does not wait for
    // it), taken at the first flush.
    std::filesystem::path dataDir = {};
    std::size_t keepSessions = 4;                     // replay.keep_sessions
    std::size_t maxSessionBytes = 8u * 1024 * 1024;   // replay.max_session_bytes
    double flushSeconds = 5.0;
    // A network answer's kept body up to this length is in the record; a
    // longer one only by its length and hash (a replay cannot go past it).
    std::size_t maxAnswerBytes = 1024u * 1024u;       // replay.max_answer_bytes
};

class ReplayRecorder final : public orin::CompletionGate, public orin::net::AnswerGate {
public:
    static constexpr std::string_view kFolder = "Replays";

    explicit ReplayRecorder(RecorderSettings settings);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // The recorder of the current world's session; nullptr when none records.
    static ReplayRecorder* Find();

    // Starts this session's record: takes the seed of the world's random
    // source into `header`, hooks the clock and the gate, and makes room in
    // the ring. The header reaches the disk with the first flush.
    bool Begin(orin::World& world, ReplayHeader header, std::string& error);
    // Who draws the frames and at what size; before the first frame.
    void SetDisplay(std::string renderer, int width, int height);

    // Before each frame: what the front end queued for it, and its length.
    void BeforeFrame(double dt);
    // A front end's scroll between frames (it acts at once, not through the
    // input queue), for the next frame.
    void NoteScrollAt(float x, float y, float delta);
    void NoteScrollChat(float delta, bool pages);
    void NoteSkipKey(bool held);
    // The game draws on `width` x `height` pixels from the next frame on
    // (the window opened, was resized or went full screen); a size the same
    // as the last one is not noted again.
    void NoteScreenSize(int width, int height);
    // A report of the error sink, kept for a later bug report (cut to a
    // few hundred bytes).
    void NoteReport(std::string_view message);
    // After each frame: flushes at a focus loss, a quit, and every few seconds.
    void AfterFrame();
    // The session quit: its end and a last flush.
    void Finish(const ReplayEnd& end);
    // Writes what was recorded since the last flush as the next piece.
    bool Flush();

    // "replay-000012": the session's name; its pieces are NAME-0000.bytes, ...
    const std::string& sessionName() const { return m_name; }
    std::filesystem::path folder() const { return m_settings.saveDir / kFolder; }
    bool cut() const { return m_cut; }
    const ReplayHeader& header() const { return m_header; }

    // The newest session's record under `saveDir`, its pieces joined (what
    // `vela --replay` reads); nullopt when there is none. `name` gets its name.
    static std::optional<std::string> ReadLatest(const std::filesystem::path& saveDir, std::string* name = nullptr);
    static std::optional<std::string> ReadSession(const std::filesystem::path& saveDir, std::string_view name);
    // The sessions kept under `saveDir`, oldest first.
    static std::vector<std::string> Sessions(const std::filesystem::path& saveDir);

    // orin::CompletionGate: a recording notes and holds nothing back.
    bool Holding() const override { return false; }
    void Passed(std::string_view channel) override;
    std::vector<std::string> TakeDue(std::string_view) override { return {}; }
    void Missed(std::string_view) override {}

    // orin::net::AnswerGate: each request over the network and what is kept
    // of its answer, in the frame its callback runs.
    bool Replaying() const override { return false; }
    void Sent(std::uint64_t number, const orin::net::WebRequest& request) override;
    void Answered(std::uint64_t number, const orin::net::WebRequest& request, std::string kept) override;
    bool Expect(std::uint64_t, const orin::net::WebRequest&) override { return false; }
    std::vector<std::pair<std::uint64_t, orin::net::RecordedAnswer>> TakeAnswers() override { return {}; }

private:
    void Add(const ReplayEvent& event);
    std::uint64_t Frame() const;

    RecorderSettings m_settings;
    orin::storage::AtomicFileStore m_store;
    orin::World* m_world = nullptr;
    ReplayHeader m_header;
    // The content tables' fingerprint, worked out on a thread of its own from
    // Begin on (reading and hashing every table) while the game boots; the
    // first flush waits for it.
    std::future<std::string> m_contentHash;
    std::string m_name;
    std::size_t m_nextChunk = 0;
    std::size_t m_nextPiece = 0;
    std::string m_pending;
    std::size_t m_written = 0;
    std::uint64_t m_lastFrame = 0;
    bool m_started = false;
    bool m_cut = false;
    bool m_finished = false;
    bool m_haveLength = false;
    double m_length = 0.0;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    std::chrono::steady_clock::time_point m_lastFlush;
};

}  // namespace vela::replay
