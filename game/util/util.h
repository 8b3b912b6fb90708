#pragma once
// The game's own helpers: classifying rewarded-video errors, moving service
// callbacks onto the main thread, and cutting a label at a marker. Stateless;
// RunMainTreadTask may be called from any thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vela::util {

// The error codes the video-ad service reports.
enum class AdRequestErrorCode : int {
    ERROR_CODE_INTERNAL_ERROR = 0,
    ERROR_CODE_INVALID_REQUEST = 1,
    ERROR_CODE_NETWORK_ERROR = 2,
    ERROR_CODE_NO_FILL = 3,
    ERROR_CODE_APP_ID_MISSING = 8,
    ERROR_CODE_MEDIATION_NO_FILL = 9,
    ERROR_CODE_REQUEST_ID_MISMATCH = 10,
};

class Util {
public:
    // True when the service had no video to show (a plain or mediated no-fill).
    static bool CheckNoFill(int errorCode);
    static bool CheckNoFill(AdRequestErrorCode errorCode) { return CheckNoFill(static_cast<int>(errorCode)); }

    // Runs the action on the main thread at the start of a coming frame, also
    // when called from the main thread itself. False (and the action dropped)
    // when no world is running to take it.
    static bool RunMainTreadTask(std::function<void()> action);
    static bool RunMainTreadTask(std::function<void(int)> action, int value);

    // False for an absent text; an empty part is in every text.
    static bool CheckStrInText(std::optional<std::string_view> text, std::string_view part);

    // The text before the first separator; the whole text when the separator
    // is absent or is the first character.
    static std::string StringRemoveSplitText(std::string_view text, char separator);
};

}  // namespace vela::util
