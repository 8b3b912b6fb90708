#pragma once
// The last reports of the game's error sink (content errors, failed saves,
// refused addresses), kept in memory for a bug report. The front end's
// session makes one, feeds it from the world's error sink and installs it in
// the world; the game shows them nowhere. Add may come from any thread.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orin {
class World;
}

namespace vela::replay {

class RecentReports {
public:
    static constexpr std::size_t kKeep = 200;

    void Add(std::string_view message);
    // Oldest first.
    std::vector<std::string> Lines() const;

    // The current world's; nullptr when none was installed.
    static RecentReports* Find();
    static void Install(orin::World& world, std::shared_ptr<RecentReports> reports);

private:
    mutable std::mutex m_mutex;
    std::deque<std::string> m_lines;
};

}  // namespace vela::replay
