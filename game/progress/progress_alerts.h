#pragma once
// What the player is told about the save folder itself, once per session
// (one world) each: progress could not be saved, or it was restored from a
// backup or a damaged file was set aside; and, at every try, that the story
// data of the stored chapter could not be read. The progress store raises them; the boot
// installs the sink that shows them and, until it does, they wait. The
// reports for the log go to the error sink as they happen.

#include <functional>
#include <string_view>
#include <vector>

namespace vela {

class ProgressAlerts {
public:
    enum class Alert : int {
        Recovered = 0,        // restored from a backup, or a damaged file set aside
        NotSaved = 1,         // a save failed: this session's progress may not be kept
        StoryUnreadable = 2,  // the stored chapter's tables could not be read
    };
    // The string-table code of each alert's text.
    static int TextCode(Alert alert);
    // The English text, for an install whose language table cannot be read
    // (the story data alert is most needed exactly then).
    static std::string_view FallbackText(Alert alert);

    static ProgressAlerts& Get();

    // Raises the alert unless it was raised before in this session (the
    // story data alert: every time).
    void Raise(Alert alert);
    bool WasRaised(Alert alert) const;
    // Hands every waiting alert to the sink; an empty sink makes them wait.
    void SetSink(std::function<void(Alert)> sink);
    const std::vector<Alert>& pending() const { return m_pending; }

private:
    std::function<void(Alert)> m_sink;
    std::vector<Alert> m_pending;
    std::vector<Alert> m_raised;
};

}  // namespace vela
