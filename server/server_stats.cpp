/*
 * Reads the CPU and wall clocks and turns the counters into one line of text. Summary reads each
 * counter on its own, so a line made while workers are still counting may mix slightly different
 * moments. Store times are averaged over store writes, the other times over all requests.
 */
#include "server/server_stats.h"

#include <time.h>

#include <cstdio>

namespace vela::server {

namespace {

std::uint64_t Read(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

// Turns a total in nanoseconds into an average in microseconds: 3000000 ns over 2 requests gives
// 1500. A count of zero gives 0 instead of a division by zero.
double PerRequestUs(std::uint64_t ns, std::uint64_t count) {
    return count ? static_cast<double>(ns) / 1000.0 / static_cast<double>(count) : 0.0;
}

}  // namespace

std::uint64_t ThreadCpuNs() { return Read(CLOCK_THREAD_CPUTIME_ID); }
std::uint64_t WallNs() { return Read(CLOCK_MONOTONIC); }

std::string ServerStats::Summary() const {
    const std::uint64_t requests = saves + loads + refused + failed;
    const std::uint64_t connectionCpu = connectionCpuNs.load();
    const std::uint64_t handlerCpu = handlerCpuNs.load();
    // Handler time is part of connection time, so the rest is TLS and HTTP. The values are
    // unsigned: if the handlers' total is ahead, a plain difference would wrap to a huge number,
    // hence the 0.
    const std::uint64_t tlsAndHttp = connectionCpu > handlerCpu ? connectionCpu - handlerCpu : 0;
    char text[512];
    std::snprintf(text, sizeof text,
                  "requests %llu (saves %llu, loads %llu, refused %llu, failed %llu) over %llu connections "
                  "(%llu refused, %llu timed out); cpu per request: tls and http %.1f us, parse and validation "
                  "%.1f us, store write %.1f us (%.1f us on the clock)",
                  static_cast<unsigned long long>(requests), static_cast<unsigned long long>(saves.load()),
                  static_cast<unsigned long long>(loads.load()), static_cast<unsigned long long>(refused.load()),
                  static_cast<unsigned long long>(failed.load()), static_cast<unsigned long long>(connections.load()),
                  static_cast<unsigned long long>(guardRefused.load()),
                  static_cast<unsigned long long>(guardClosed.load()), PerRequestUs(tlsAndHttp, requests),
                  PerRequestUs(parseCpuNs, requests), PerRequestUs(storeCpuNs, storeWrites),
                  PerRequestUs(storeWallNs, storeWrites));
    return text;
}

}  // namespace vela::server
