#pragma once
// Counters of one server process, kept with relaxed atomics by the worker
// threads and summed up in the log when the server stops: how many
// requests of each kind, and where their CPU time went (the connection as a
// whole, which is TLS and HTTP, the reading and checking of the JSON, and
// the store's write).

#include <atomic>
#include <cstdint>
#include <string>

namespace vela::server {

struct ServerStats {
    std::atomic<std::uint64_t> connections{0};
    std::atomic<std::uint64_t> connectionCpuNs{0};  // whole connections, handlers included
    std::atomic<std::uint64_t> guardRefused{0};     // connections over the per-address cap
    std::atomic<std::uint64_t> guardClosed{0};      // connections closed at the end of their lifetime

    std::atomic<std::uint64_t> saves{0};    // answered SUCCESS
    std::atomic<std::uint64_t> loads{0};    // answered SUCCESS
    std::atomic<std::uint64_t> refused{0};  // answered with a code from 1 to 7
    std::atomic<std::uint64_t> failed{0};   // the store failed

    std::atomic<std::uint64_t> handlerCpuNs{0};  // game-data handlers, all of them
    std::atomic<std::uint64_t> parseCpuNs{0};    // reading and checking the request
    std::atomic<std::uint64_t> storeCpuNs{0};    // store calls, on this process's CPU
    std::atomic<std::uint64_t> storeWallNs{0};   // store calls, on the clock
    std::atomic<std::uint64_t> storeWrites{0};

    static void Add(std::atomic<std::uint64_t>& counter, std::uint64_t value) {
        counter.fetch_add(value, std::memory_order_relaxed);
    }

    // "requests ...; cpu per request: tls and http ... us, parse and
    // validation ... us, store write ... us (... us on the clock)"
    std::string Summary() const;
};

// CPU time of the calling thread.
std::uint64_t ThreadCpuNs();
std::uint64_t WallNs();

}  // namespace vela::server
