#pragma once
// Token buckets by key (a client address, a service and device id): each
// key may spend `burst` requests at once and gets `perMinute` back over a
// minute. The counts live in this process only, so behind a load balancer
// each server counts for itself. The table is bounded: keys whose bucket
// has refilled are forgotten, and when `maxKeys` are in use a new key is
// refused until some refill (under a flood the limiter fails closed, it
// never grows without end). Any thread.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vela::server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    struct Rule {
        double perMinute = 60;
        double burst = 20;
    };

    RateLimiter(Rule rule, std::size_t maxKeys) : m_rule(rule), m_maxKeys(maxKeys) {}

    // Spends one request of `key`; false when its bucket is empty.
    bool Allow(std::string_view key, Clock::time_point now = Clock::now());

    std::size_t KeyCount() const;

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated{};
    };

    double Refilled(const Bucket& b, Clock::time_point now) const;
    void ForgetFullBuckets(Clock::time_point now);

    Rule m_rule;
    std::size_t m_maxKeys;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
    Clock::time_point m_lastSweep{};
};

}  // namespace vela::server
