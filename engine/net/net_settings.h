#pragma once
// The network limits and the data folder of one world. A per-world service:
// the front end (or a test) changes it before requests are sent; each request
// takes the values that hold when it is sent.

#include <cstddef>
#include <string>

namespace orin::net {

struct NetSettings {
    // Where file:// reads may come from: the installed data folder. Empty
    // refuses every file read.
    std::string fileRoot;

    long connectTimeoutMs = 10'000;
    // Covers every redirect hop of a request together.
    long totalTimeoutMs = 30'000;
    // A download larger than this fails, with or without a length header.
    std::size_t maxResponseBytes = 32u * 1024u * 1024u;
    // Installed tables are trusted but still bounded (a stray device file or
    // a runaway build must not eat the memory).
    std::size_t maxFileBytes = 512u * 1024u * 1024u;

    // Plain http is refused everywhere but loopback, and there only when this
    // is on (tests and local servers); https is always allowed.
    bool allowLoopbackHttp = false;

    // A CA bundle to trust instead of the system's (a test server's own
    // certificate). Peer and host verification stay on either way.
    std::string caFile;

    std::string userAgent = "Vela/0.1";
};

// The current world's settings (made with the defaults on first use).
// Requires a current world.
NetSettings& Settings();

}  // namespace orin::net
