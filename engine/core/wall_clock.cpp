/*
 * Answers date and time queries from the replay source if it has a value, else from the system,
 * and shows the observer the value in either case.
 */
#include "engine/core/wall_clock.h"

#include <ctime>

#include "engine/core/world.h"

namespace orin {

WallClock& WallClock::Get() { return World::Get().services().Get<WallClock>(); }

std::int64_t WallClock::SystemRead(Reading kind) {
    const std::time_t now = std::time(nullptr);
    if (kind == Reading::Utc) return static_cast<std::int64_t>(now);
    std::tm local{};
    localtime_r(&now, &local);
    // timegm reads the local fields as if they were UTC: at UTC+2 the result is 7200 above the UTC
    // reading.
    return static_cast<std::int64_t>(timegm(&local));
}

std::int64_t WallClock::Read(Reading kind) {
    std::optional<std::int64_t> value;
    if (m_source) value = m_source(kind);
    if (!value) value = SystemRead(kind);
    if (m_observer) m_observer(kind, *value);
    return *value;
}

}  // namespace orin
