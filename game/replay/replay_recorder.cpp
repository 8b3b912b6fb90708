/*
 * Turns what enters a running game into lines of text and stores them in numbered files that can
 * be joined again for a replay. The gate callbacks, the clock observer and the Note methods build
 * a ReplayEvent and hand it to Add, which keeps frames in order, enforces the size limit and
 * collects the lines in m_pending. Flush wraps those lines in a chunk, writes them as one piece
 * and clears them only once the write succeeded. Begin must come first, since Flush writes nothing
 * without a world; after Finish, Add ignores further events.
 */
#include "game/replay/replay_recorder.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "engine/core/report.h"
#include "engine/core/wall_clock.h"
#include "engine/core/world.h"
#include "engine/crypto/bytes.h"
#include "engine/crypto/sha256.h"
#include "game/replay/replay_format.h"
#include "game/replay/starting_state.h"
#include "game/util/random_source.h"

namespace vela::replay {
namespace {

namespace fs = std::filesystem;

// The world's link to its recorder, for the bug report.
struct RecorderLink {
    // Null once the recorder is gone: the link stays among the world's services, so Find can still
    // meet it after the destructor ran.
    ReplayRecorder* recorder = nullptr;
};

std::string PieceName(std::string_view session, std::size_t index) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "-%04zu.bytes", index);
    return std::string(session) + buf;
}

// "replay-000012-0003.bytes" -> 12; nullopt for any other name.
std::optional<unsigned long> SessionNumber(std::string_view name) {
    if (!name.starts_with("replay-") || !name.ends_with(".bytes")) return std::nullopt;
    const std::string_view digits = name.substr(7, 6);
    // The length is fixed: 7 for the prefix, 6 digits, 5 for the dash and piece number, 6 for the
    // suffix, 24 in all. The characters of the piece number are not checked.
    if (digits.size() != 6 || name.size() != 7 + 6 + 5 + 6) return std::nullopt;
    unsigned long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned long>(c - '0');
    }
    return n;
}

// Zero padding makes text order match number order, which Sessions relies on when it sorts by age.
std::string SessionName(unsigned long n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "replay-%06lu", n % 1000000);
    return buf;
}

}  // namespace

// m_store is built from m_settings, not from the moved-from parameter, so m_settings has to stay
// declared before m_store.
ReplayRecorder::ReplayRecorder(RecorderSettings settings)
    : m_settings(std::move(settings)),
      m_store((m_settings.saveDir / kFolder).string(), orin::storage::FileSystem::Real()) {}

// The world must outlive the recorder, because the hooks are taken out through m_world here. Each
// gate and the link are cleared only if they still point at this recorder, so one installed later
// by someone else stays.
ReplayRecorder::~ReplayRecorder() {
    if (!m_world) return;
    // A front end that ends without the game's quit still keeps what it had.
    if (!m_finished) Flush();
    if (m_world->completionGate() == this) m_world->SetCompletionGate(nullptr);
    if (orin::net::FindAnswerGate(*m_world) == this) orin::net::SetAnswerGate(*m_world, nullptr);
    if (auto* link = m_world->services().Find<RecorderLink>(); link && link->recorder == this) {
        link->recorder = nullptr;
    }
    // The observer captured `this`, so it must not outlast the recorder.
    if (auto* clock = m_world->services().Find<orin::WallClock>()) clock->SetObserver({});
}

ReplayRecorder* ReplayRecorder::Find() {
    orin::World* world = orin::World::Current();
    if (!world) return nullptr;
    auto* link = world->services().Find<RecorderLink>();
    return link ? link->recorder : nullptr;
}

// Works from file names alone. A session's pieces share their first 13 characters, such as
// "replay-000012", so each session is listed once; a folder that cannot be opened gives an empty
// list.
std::vector<std::string> ReplayRecorder::Sessions(const fs::path& saveDir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(saveDir / kFolder, ec)) {
        const std::string name = e.path().filename().string();
        if (!SessionNumber(name)) continue;
        std::string session = name.substr(0, 13);
        if (std::find(out.begin(), out.end(), session) == out.end()) out.push_back(std::move(session));
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool ReplayRecorder::Begin(orin::World& world, ReplayHeader header, std::string& error) {
    m_world = &world;
    m_header = std::move(header);
    m_header.seed = util::RandomSource::Get().seed();

    // The next number after the newest kept, and room made in the ring.
    std::vector<std::string> sessions = Sessions(m_settings.saveDir);
    unsigned long next = 1;
    // SessionNumber takes a whole piece name, so a suffix is added to the session name. The result
    // can be dereferenced because Sessions lists only names that passed the same check; with
    // "replay-000012" as the newest, next is 13.
    if (!sessions.empty()) next = *SessionNumber(sessions.back() + "-0000.bytes") + 1;
    m_name = SessionName(next);
    const std::size_t keep = std::max<std::size_t>(m_settings.keepSessions, 1);
    std::vector<std::string> names;
    if (!sessions.empty() && m_store.List(names).ok()) {
        // The new session counts towards the limit: with 4 sessions kept and keep at 4, drop is 4
        // + 1 - 4 = 1, and the pieces of the oldest go. The list is sorted, so the oldest are at
        // the front.
        const std::size_t drop = sessions.size() + 1 > keep ? sessions.size() + 1 - keep : 0;
        for (std::size_t i = 0; i < drop; ++i) {
            for (const std::string& n : names) {
                if (n.starts_with(sessions[i] + "-")) (void)m_store.Remove(n);
            }
        }
    }
    std::error_code ec;
    fs::create_directories(folder(), ec);
    if (ec) {
        error = "cannot make " + folder().string() + ": " + ec.message();
        return false;
    }

    // Runs only when the caller gave no hash. Flush collects the result; a future from std::async
    // also waits in its destructor, so the thread cannot outlive the recorder.
    if (m_header.contentHash.empty() && !m_settings.dataDir.empty()) {
        m_contentHash = std::async(std::launch::async, &StartingState::ContentFingerprint, m_settings.dataDir);
    }
    // The hooks go in only after the folder exists, so a Begin that returns false has left the
    // gates and the clock alone.
    world.SetCompletionGate(this);
    orin::net::SetAnswerGate(world, this);
    world.services().Get<RecorderLink>().recorder = this;
    world.services().Get<orin::WallClock>().SetObserver([this](orin::WallClock::Reading kind, std::int64_t value) {
        ReplayEvent e;
        e.frame = Frame();
        e.kind = ReplayEvent::Kind::Clock;
        e.reading = kind;
        e.clock = value;
        Add(e);
    });
    m_lastFlush = std::chrono::steady_clock::now();
    return true;
}

// Has to run before the first flush, because the header is written once and later changes would
// stay in memory.
void ReplayRecorder::SetDisplay(std::string renderer, int width, int height) {
    m_header.renderer = std::move(renderer);
    m_header.width = width;
    m_header.height = height;
}

// Events inside a frame use this number, while those noted between frames use it plus one, for the
// frame about to run. Before Begin it is 0, so a note made then lands on frame 1 and waits in
// m_pending.
std::uint64_t ReplayRecorder::Frame() const { return m_world ? m_world->time().frameCount : 0; }

void ReplayRecorder::Add(const ReplayEvent& given) {
    if (m_cut || m_finished) return;
    // A clock read between frames after a scroll noted for the next frame
    // keeps the record's frames in order (the replay answers readings in
    // order, whatever their frame).
    ReplayEvent event = given;
    // For example, a scroll noted after frame 10 belongs to frame 11; a clock reading that follows
    // with frame 10 is stored as 11.
    if (event.frame < m_lastFrame) event.frame = m_lastFrame;
    m_lastFrame = event.frame;
    const std::string line = ReplayFormat::EventLine(event);
    // m_written counts whole pieces on disk, header included. With the limit at 8388608, 8388000
    // written, 500 pending and a line of 200 make 8388700, so the line is dropped and the cut mark
    // takes its place. The mark itself is added without a check.
    if (m_written + m_pending.size() + line.size() > m_settings.maxSessionBytes) {
        // Full: a last line says from which frame on the record is missing.
        m_pending += std::to_string(event.frame) + " cut\n";
        m_cut = true;
        return;
    }
    m_pending += line;
}

void ReplayRecorder::Passed(std::string_view channel) {
    ReplayEvent e;
    e.frame = Frame();
    e.kind = ReplayEvent::Kind::Completion;
    e.channel = std::string(channel);
    Add(e);
}

// The number pairs this event with the later NetAnswer, which does not repeat the request's
// description.
void ReplayRecorder::Sent(std::uint64_t number, const orin::net::WebRequest& request) {
    ReplayEvent e;
    e.frame = Frame();
    e.kind = ReplayEvent::Kind::NetSent;
    e.net.number = number;
    e.channel = orin::net::DescribeRequest(request);
    Add(e);
}

void ReplayRecorder::Answered(std::uint64_t number, const orin::net::WebRequest& request, std::string kept) {
    ReplayEvent e;
    e.frame = Frame();
    e.kind = ReplayEvent::Kind::NetAnswer;
    e.net.number = number;
    e.net.result = static_cast<int>(request.result());
    e.net.code = request.responseCode();
    // The network library's words for a failure, cut short.
    e.net.error = request.error().substr(0, 300);
    // Size and hash are taken before the body is moved away, and they are stored even when the
    // body is too long to keep. A body of exactly maxAnswerBytes is still kept.
    e.net.size = kept.size();
    e.net.sha256 = orin::crypto::ToHex(orin::crypto::Sha256Digest(orin::crypto::AsBytes(kept)));
    if (kept.size() <= m_settings.maxAnswerBytes) e.net.body = std::move(kept);
    Add(e);
}

void ReplayRecorder::BeforeFrame(double dt) {
    if (!m_world) return;
    const std::uint64_t frame = m_world->time().frameCount + 1;
    // The comparison is exact, so a steady frame length costs one event and the smallest change
    // adds another. m_haveLength makes the first frame count even if its dt is 0, the initial
    // value of m_length.
    if (!m_haveLength || dt != m_length) {
        ReplayEvent e;
        e.frame = frame;
        e.kind = ReplayEvent::Kind::FrameLength;
        e.seconds = dt;
        Add(e);
        m_haveLength = true;
        m_length = dt;
    }
    for (const orin::Input::Queued& q : m_world->input().Queue()) {
        ReplayEvent e;
        e.frame = frame;
        e.kind = ReplayEvent::Kind::Input;
        e.input = q;
        Add(e);
    }
}

void ReplayRecorder::NoteScrollAt(float x, float y, float delta) {
    ReplayEvent e;
    e.frame = Frame() + 1;
    e.kind = ReplayEvent::Kind::ScrollAt;
    e.input.pointer.position = {x, y};
    e.delta = delta;
    Add(e);
}

// The held state travels in the event's `pages` field, which ScrollChat uses for its own flag.
void ReplayRecorder::NoteSkipKey(bool held) {
    ReplayEvent e;
    e.frame = Frame() + 1;
    e.kind = ReplayEvent::Kind::SkipKey;
    e.pages = held;
    Add(e);
}

void ReplayRecorder::NoteScreenSize(int width, int height) {
    // The stored size starts as 0 x 0, so the first real size is noted.
    if (width == m_screenWidth && height == m_screenHeight) return;
    m_screenWidth = width;
    m_screenHeight = height;
    ReplayEvent e;
    e.frame = Frame() + 1;
    e.kind = ReplayEvent::Kind::ScreenSize;
    e.width = width;
    e.height = height;
    Add(e);
}

void ReplayRecorder::NoteScrollChat(float delta, bool pages) {
    ReplayEvent e;
    e.frame = Frame() + 1;
    e.kind = ReplayEvent::Kind::ScrollChat;
    e.delta = delta;
    e.pages = pages;
    Add(e);
}

void ReplayRecorder::NoteReport(std::string_view message) {
    ReplayEvent e;
    e.frame = Frame();
    e.kind = ReplayEvent::Kind::Report;
    e.channel = std::string(message.substr(0, 400));
    Add(e);
}

void ReplayRecorder::AfterFrame() {
    if (!m_world) return;
    bool now = false;
    for (const orin::AppEvent& e : m_world->input().AppEvents()) {
        // Losing the focus arrives as Focus with a false value, pausing as Pause with a true one;
        // returning to the game forces no flush.
        if ((e.kind == orin::AppEvent::Kind::Focus && !e.value) || e.kind == orin::AppEvent::Kind::Quit ||
            (e.kind == orin::AppEvent::Kind::Pause && e.value)) {
            now = true;
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - m_lastFlush;
    if (now || elapsed >= std::chrono::duration<double>(m_settings.flushSeconds)) Flush();
}

void ReplayRecorder::Finish(const ReplayEnd& end) {
    if (m_finished || !m_world) return;
    // A cut record gets no end lines, so its cut mark stays the last line.
    if (!m_cut) m_pending += ReplayFormat::EndLines(end);
    // Set before the flush so that Flush does not add a Reached event behind the end lines.
    m_finished = true;
    Flush();
}

// Returns true when there was nothing to write. On a failed write the counters and m_pending stay
// as they were, so the next call builds the same piece number again with whatever has come in
// since.
bool ReplayRecorder::Flush() {
    if (!m_world) return false;
    // Reset before the outcome is known, so after a failure AfterFrame waits out the full interval
    // instead of retrying on every frame.
    m_lastFlush = std::chrono::steady_clock::now();
    auto write = [this](std::size_t index, const std::string& piece) {
        const orin::storage::Status s = m_store.Write(PieceName(m_name, index), orin::crypto::AsBytes(piece));
        if (!s.ok()) {
            // What was not written stays for the next flush.
            orin::ReportError("replay record: cannot write " + PieceName(m_name, index) + ": " + s.message());
            return false;
        }
        m_written += piece.size();
        return true;
    };
    std::string piece;
    if (!m_started) {
        // get() empties the future, so the hash is kept in m_header, where a repeated first flush
        // finds it.
        if (m_contentHash.valid()) m_header.contentHash = m_contentHash.get();
        if (m_header.contentHash.empty() && !m_settings.dataDir.empty()) {
            m_header.contentHash = StartingState::ContentFingerprint(m_settings.dataDir);
        }
        // The header is written once, as the first chunk of the first piece.
        piece = ReplayFormat::Preamble() + ReplayFormat::Chunk(0, ReplayFormat::HeaderLines(m_header));
    }
    // How far the session came, so a record the game never finished (it was
    // killed) still replays to its last flush.
    if (!m_finished && m_world->time().frameCount > m_lastFrame && !m_cut) {
        // Add only puts this into m_pending, so it goes out with the piece being built below.
        ReplayEvent reached;
        reached.frame = m_world->time().frameCount;
        reached.kind = ReplayEvent::Kind::Reached;
        Add(reached);
    }
    // The events since the last flush go into the same piece as a first
    // flush's header: each piece is a synced write, which the player waits for.
    const std::size_t eventsChunk = m_started ? m_nextChunk : 1;
    if (!m_pending.empty()) piece += ReplayFormat::Chunk(eventsChunk, m_pending);
    if (piece.empty()) return true;
    // Nothing counts as written until the piece is; a failed one is tried
    // again whole at the next flush.
    if (!write(m_nextPiece, piece)) return false;
    // Advancing only after success keeps piece numbers free of gaps, which ReadSession needs.
    ++m_nextPiece;
    m_started = true;
    m_nextChunk = m_pending.empty() ? eventsChunk : eventsChunk + 1;
    m_pending.clear();
    return true;
}

// Reads from piece 0 upwards and stops at the first one that fails: if piece 2 is unreadable, only
// 0 and 1 are joined, even if 3 exists. If piece 0 fails there is no record.
std::optional<std::string> ReplayRecorder::ReadSession(const fs::path& saveDir, std::string_view name) {
    orin::storage::AtomicFileStore store((saveDir / kFolder).string(), orin::storage::FileSystem::Real());
    std::string joined;
    for (std::size_t i = 0;; ++i) {
        orin::storage::Bytes bytes;
        const orin::storage::Status s = store.Read(PieceName(name, i), bytes);
        if (!s.ok()) break;
        joined.append(bytes.begin(), bytes.end());
    }
    if (joined.empty()) return std::nullopt;
    return joined;
}

std::optional<std::string> ReplayRecorder::ReadLatest(const fs::path& saveDir, std::string* name) {
    const std::vector<std::string> sessions = Sessions(saveDir);
    if (sessions.empty()) return std::nullopt;
    // The name is set before the pieces are read, so it may be filled in even when the result is
    // nullopt.
    if (name) *name = sessions.back();
    return ReadSession(saveDir, sessions.back());
}

}  // namespace vela::replay
