#pragma once
// `vela --replay FILE`: reads a replay record, refuses one that is damaged
// (with its offset) or made by another version or on other content, starts
// the game from the record's save files, options and seed in a save folder
// of its own, and plays it frame for frame, headless or in a window. It can
// stop at a frame with a screenshot or at the first frame a text shows, and
// at the end says whether it came to the same chat log and save files as the
// recorded session. Made by main for one run.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/vela/app_options.h"

namespace vela::app {

struct ReplayRunOptions {
    std::string file;
    bool window = false;
    std::optional<std::uint64_t> shotAt;  // --shot-at FRAME
    std::string shotFile;                 // ... out.png
    std::string untilText;                // --until-text TEXT: stop at its first frame
    std::string logOut;                   // --log-out FILE: the chat log's lines
};

class ReplayRunner {
public:
    // The exit status: 0 the replay matched (or stopped where asked),
    // 1 it ended elsewhere than the record (or met a network request the
    // record has no answer for), 2 the record does not read or
    // cannot start, 3 it belongs to another version or other content.
    static int Run(AppOptions options, const ReplayRunOptions& run, std::ostream& out, std::ostream& err);
};

}  // namespace vela::app
