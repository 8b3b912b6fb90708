#pragma once
// Decides whether an address may be fetched: https anywhere, http to loopback
// only and only when the settings allow it, file:// (and plain absolute
// paths) for the data folder, nothing else. Used when a request is sent and
// again for every redirect, so a server cannot send a request somewhere a
// caller could not.

#include <string>
#include <string_view>

#include "engine/net/net_settings.h"

namespace orin::net {

class AddressPolicy {
public:
    enum class Kind : int { Refused = 0, Network = 1, File = 2 };

    struct Verdict {
        Kind kind = Kind::Refused;
        bool loopback = false;
        std::string origin;   // "scheme://host:port" of a network address
        std::string error;    // why it was refused
    };

    static Verdict Check(std::string_view url, const NetSettings& settings);

    // 127.0.0.0/8, ::1, ::ffff:127.x.y.z and "localhost" (which libcurl
    // resolves to loopback itself, never through DNS).
    static bool IsLoopbackHost(std::string_view host);

    // "https" for "HTTPS://x"; "" when the address has no valid scheme.
    static std::string SchemeOf(std::string_view url);
};

}  // namespace orin::net
