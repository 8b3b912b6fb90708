#pragma once
// What the progress store tells the notice banner: an achievement unlocked
// for the first time (by its id, so the banner can name it), and an unlocked character's affinity changed (by the
// amount asked for, before clamping). One per world. The banner installs its
// Append calls as the sink; until one is installed, notices wait in order and
// the sink receives them when it arrives.

#include <functional>
#include <vector>

namespace vela {

class ProgressNotices {
public:
    // The values of the banner's message types.
    enum class Kind : int {
        StatChanged = 0,
        AchievementUnlocked = 1,
    };
    struct Notice {
        Kind kind = Kind::StatChanged;
        int id = 0;
        int amount = 0;
        bool operator==(const Notice&) const = default;
    };

    static ProgressNotices& Get();

    void Post(const Notice& notice);
    // Hands every waiting notice to the sink at once; an empty sink makes
    // notices wait again.
    void SetSink(std::function<void(const Notice&)> sink);
    // The waiting notices, oldest first, removed from the queue.
    std::vector<Notice> TakePending();
    const std::vector<Notice>& pending() const { return m_pending; }

private:
    std::function<void(const Notice&)> m_sink;
    std::vector<Notice> m_pending;
};

}  // namespace vela
