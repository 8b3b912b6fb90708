#pragma once
// The stored form of a replay record: UTF-8 lines, versioned, in checked
// chunks, so a record can be written a piece at a time through the crash-safe
// file layer (each piece its own file) and the pieces joined are the record.
//
//   vela-replay 2                       the format and its version, once
//   #chunk INDEX LENGTH SHA256          then LENGTH bytes of lines; chunks
//   ...                                 are numbered from 0, each checked
//
// The first chunk holds the header, ending in "begin":
//   game VERSION CODE     content HASH     lang CODE|-     speed X|-
//   renderer NAME W H     seed N
//   save NAME SIZE SHA256 BASE64|-      a starting save file (a copy or -)
//   pref KEY i|l|f|b|s VALUE            a starting option, as a value
// and every chunk after it holds events, one a line, frames never going back:
//   F dt SECONDS          F down|move|up X Y ID     F back down|up
//   F typed N             F key backspace|enter     F focus 0|1
//   F pause 0|1           F quit                    F clock utc|local N
//   F done CHANNEL        F cut                     F scroll X Y DELTA
//   F scroll-chat DELTA 0|1  F report TEXT            (an error report, escaped)
//   F reached             (written with each flush: how far the session came)
//   F end CHATLOGHASH     F saved NAME SHA256       (the session quit)
// and, since version 2, the network's requests and answers:
//   F net-send N GET|POST ADDRESS      request N went out (no query, no secret)
//   F net-answer N RESULT CODE ERROR|- SIZE SHA256 =BASE64|-
//                         its answer reached the game: success, connection,
//                         protocol or data; the kept body's length and hash,
//                         and the body itself when within the record's limit
// and, also since version 2, the window:
//   F screen W H          from this frame on the game draws on W x H pixels
//                         (the window opened, was resized or went full screen)
// Version 2 also keeps, as "F done sound-end:N", the frame each sound on
// channel N played to its end in. Version 1 records (without any of these)
// read as they always did; their replays take the sounds' ends from their
// own device.
// Keys and names are percent-escaped (bytes up to ' ', '%' and DEL). Typed
// text is kept only as its length in characters and replays as that many
// zeros: what a player types is a cloud save's transfer code, a key to their
// progress, which a record handed to others must not carry.
// A record cut off inside a chunk, a chunk whose checksum fails and a line
// that does not read are refused with the byte offset where it went wrong; a
// record that simply stops after a whole chunk (the game was killed) reads.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/replay/replay_record.h"

namespace vela::replay {

struct ParseResult {
    std::optional<ReplayRecord> record;
    std::size_t offset = 0;  // where it went wrong
    std::string error;       // "" when the record reads
};

class ReplayFormat {
public:
    static constexpr int kVersion = 2;
    static constexpr int kOldestVersion = 1;  // the oldest that still reads
    static constexpr std::string_view kMagic = "vela-replay";

    // "vela-replay 2\n": the start of the first piece.
    static std::string Preamble();
    static std::string HeaderLines(const ReplayHeader& header);
    static std::string EventLine(const ReplayEvent& event);
    static std::string EndLines(const ReplayEnd& end);
    // `body` (whole lines) framed as chunk `index`.
    static std::string Chunk(std::size_t index, std::string_view body);

    static ParseResult Parse(std::string_view bytes);

    static std::string Escape(std::string_view text);
    static std::optional<std::string> Unescape(std::string_view text);
};

}  // namespace vela::replay
