#pragma once
// One recorded play in memory: what it started from (the game and content it
// was made with, the device language, the renderer, the seed of the random
// source, the save files and the options as values) and, frame by frame,
// everything that came into the game from outside: the length of each frame,
// the player's input as the front end queued it (taps in canvas units, the
// back key, typed text, focus, quit), the window's size, each reading of the
// calendar clock and each completion that ended outside the frame (a sound
// that played to its end among them). Written by ReplayRecorder,
// read by ReplayFormat::Parse and played by ReplayPlayer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/wall_clock.h"
#include "engine/storage/secure_prefs.h"

namespace vela::replay {

// A file of the save folder as the session found it.
struct StartingFile {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;                 // lower-case hex of the bytes
    std::optional<std::string> bytes;   // a copy, kept when the file is small
    bool operator==(const StartingFile&) const = default;
};

struct StartingPref {
    std::string key;
    orin::storage::SecurePrefs::PrefValue value;
    bool operator==(const StartingPref&) const = default;
};

struct ReplayHeader {
    // The version of the stored form the record was read from (the newest
    // for a record made now): a record of an older form lacks what was not
    // kept then (ReplayPlayer::Carries).
    int formatVersion = 2;
    std::string gameVersion;       // VersionInfo::version
    int versionCode = 0;
    std::string contentHash;       // the installed tables (ContentFingerprint)
    std::string deviceLang;        // the language given for the device, "" = the environment's
    std::optional<float> speed;    // a chat speed given on the command line
    std::string renderer = "none"; // who drew the frames, and at what size
    int width = 0;
    int height = 0;
    std::uint64_t seed = 0;
    std::vector<StartingFile> saves;
    std::vector<StartingPref> prefs;
    bool operator==(const ReplayHeader&) const = default;
};

struct ReplayEvent {
    enum class Kind : std::uint8_t {
        FrameLength = 0,  // from this frame on, frames last `seconds`
        Input = 1,        // queued for this frame
        Clock = 2,        // a reading of the calendar clock in this frame
        Completion = 3,   // a completion of `channel` ran in this frame
        Cut = 4,          // the record stops here: it reached its size limit
        ScrollAt = 5,     // the wheel over `input.pointer.position` by `delta`
        ScrollChat = 6,   // the chat scrolled by `delta` (pages when `pages`)
        Report = 7,       // the error sink reported `channel` (for a bug report; not replayed)
        Reached = 8,      // the session had played this frame when the record was flushed
        SkipKey = 9,      // the fast-forward key held down (`pages`) or let go

        // Answers from the network: the request and, in the frame its
        // callback ran, what the record keeps of its answer (`net`).
        NetSent = 40,     // request `net.number` went out: `channel` names it ("GET https://host/path")
        NetAnswer = 41,   // the answer to request `net.number` reached the game

        // The window.
        ScreenSize = 20,  // from this frame on the game draws on `width` x `height` pixels
    };
    std::uint64_t frame = 0;
    Kind kind = Kind::Input;
    double seconds = 0.0;
    orin::Input::Queued input{orin::Input::Queued::Kind::Pointer, {}, false, {}, {}};
    orin::WallClock::Reading reading = orin::WallClock::Reading::Utc;
    std::int64_t clock = 0;
    std::string channel;
    float delta = 0.0f;
    bool pages = false;

    // The network's events (NetSent, NetAnswer).
    struct NetAnswer {
        std::uint64_t number = 0;       // the request's place among the session's network requests, from 1
        int result = 0;                 // orin::net::RequestResult
        long code = 0;                  // the HTTP status
        std::string error;              // "" on success
        std::uint64_t size = 0;         // the kept body: its length and SHA-256 (lower-case hex)
        std::string sha256;
        std::optional<std::string> body;  // and the bytes, when within the record's limit
        bool operator==(const NetAnswer&) const = default;
    };
    NetAnswer net;

    // ScreenSize
    int width = 0;
    int height = 0;
};

// How the session ended: written when the game quit, so a replay can tell
// whether it came to the same place.
struct ReplayEnd {
    std::uint64_t frame = 0;
    std::string chatLogHash;
    std::vector<std::pair<std::string, std::string>> saves;  // name, sha256
    bool operator==(const ReplayEnd&) const = default;
};

struct ReplayRecord {
    ReplayHeader header;
    std::vector<ReplayEvent> events;
    std::optional<ReplayEnd> end;

    // The last frame anything was recorded for.
    std::uint64_t LastFrame() const;
};

bool operator==(const orin::Input::Queued& a, const orin::Input::Queued& b);
bool operator==(const ReplayEvent& a, const ReplayEvent& b);

}  // namespace vela::replay
