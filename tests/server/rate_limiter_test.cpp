#include <gtest/gtest.h>

#include "server/rate_limiter.h"

namespace vela::server {
namespace {

using namespace std::chrono_literals;
using Clock = RateLimiter::Clock;

TEST(RateLimiter, SpendsTheBurstThenRefillsByTheMinute) {
    RateLimiter limiter({60, 3}, 100);  // one a second, three at once
    const Clock::time_point t0{};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a", t0 + 1h)) << i;
    EXPECT_FALSE(limiter.Allow("a", t0 + 1h));
    EXPECT_TRUE(limiter.Allow("b", t0 + 1h)) << "keys have their own buckets";
    EXPECT_FALSE(limiter.Allow("a", t0 + 1h + 500ms));
    EXPECT_TRUE(limiter.Allow("a", t0 + 1h + 1s));
    EXPECT_FALSE(limiter.Allow("a", t0 + 1h + 1s));
    // A long pause gives back the burst, never more.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a", t0 + 2h)) << i;
    EXPECT_FALSE(limiter.Allow("a", t0 + 2h));
    // A clock that goes back gives nothing.
    EXPECT_FALSE(limiter.Allow("a", t0 + 1h));
}

TEST(RateLimiter, StaysBoundedAndForgetsOnlyRefilledKeys) {
    RateLimiter limiter({60, 2}, 50);
    const Clock::time_point t0 = Clock::time_point{} + 1h;
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(limiter.Allow("key" + std::to_string(i), t0));
    EXPECT_EQ(limiter.KeyCount(), 50u);
    // Full table, nothing refilled yet: a new key is refused (closed, not grown).
    EXPECT_FALSE(limiter.Allow("newcomer", t0 + 100ms));
    EXPECT_EQ(limiter.KeyCount(), 50u);
    // Known keys go on with what they have left.
    EXPECT_TRUE(limiter.Allow("key7", t0 + 100ms));
    EXPECT_FALSE(limiter.Allow("key7", t0 + 100ms));
    // Once the buckets have refilled they are forgotten and the newcomer gets in.
    EXPECT_TRUE(limiter.Allow("newcomer", t0 + 3s));
    EXPECT_LE(limiter.KeyCount(), 50u);
    // key7 was spent at t0 + 100ms and refilled: forgotten means full again.
    EXPECT_TRUE(limiter.Allow("key7", t0 + 3s));
    EXPECT_TRUE(limiter.Allow("key7", t0 + 3s));
    EXPECT_FALSE(limiter.Allow("key7", t0 + 3s));
}

TEST(RateLimiter, AZeroBurstRefusesEverything) {
    RateLimiter limiter({600, 0}, 10);
    EXPECT_FALSE(limiter.Allow("a", Clock::time_point{} + 1h));
    EXPECT_EQ(limiter.KeyCount(), 0u);
}

}  // namespace
}  // namespace vela::server
