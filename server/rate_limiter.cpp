/*
 * Decides whether a key may make one more request now. Allow tops up the key's bucket for the time
 * since its last call, then takes a token; there is no timer. The mutex is taken in Allow and
 * KeyCount, so the two private helpers expect it to be held.
 */
#include "server/rate_limiter.h"

#include <algorithm>

namespace vela::server {

double RateLimiter::Refilled(const Bucket& b, Clock::time_point now) const {
    const double minutes = std::chrono::duration<double, std::ratio<60>>(now - b.updated).count();
    return std::min(m_rule.burst, b.tokens + std::max(0.0, minutes) * m_rule.perMinute);
}

void RateLimiter::ForgetFullBuckets(Clock::time_point now) {
    m_lastSweep = now;
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        if (Refilled(it->second, now) >= m_rule.burst) it = m_buckets.erase(it);
        else ++it;
    }
}

bool RateLimiter::Allow(std::string_view key, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    auto it = m_buckets.find(std::string(key));
    if (it == m_buckets.end()) {
        // A full bucket and a forgotten one are the same, so sweeping loses
        // nothing; it runs at most once a second.
        if (m_buckets.size() >= m_maxKeys && now - m_lastSweep >= std::chrono::seconds(1)) ForgetFullBuckets(now);
        // A burst below 1 could never hold a whole token.
        if (m_buckets.size() >= m_maxKeys || m_rule.burst < 1) return false;
        it = m_buckets.emplace(std::string(key), Bucket{m_rule.burst, now}).first;
    }
    Bucket& b = it->second;
    // With the default rule an empty bucket holds 1.5 tokens after 1.5 seconds: the call passes
    // and leaves 0.5.
    b.tokens = Refilled(b, now);
    b.updated = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

std::size_t RateLimiter::KeyCount() const {
    std::lock_guard lock(m_mutex);
    return m_buckets.size();
}

}  // namespace vela::server
