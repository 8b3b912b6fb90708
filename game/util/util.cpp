/*
 * Sorts out no-fill ad errors, posts actions to the main thread, and searches or cuts texts.
 */
#include "game/util/util.h"

#include <utility>

#include "engine/core/main_thread.h"

namespace vela::util {

bool Util::CheckNoFill(int errorCode) {
    return errorCode == static_cast<int>(AdRequestErrorCode::ERROR_CODE_NO_FILL) ||
           errorCode == static_cast<int>(AdRequestErrorCode::ERROR_CODE_MEDIATION_NO_FILL);
}

bool Util::RunMainTreadTask(std::function<void()> action) {
    // Calling an empty std::function throws, so it is refused here, where the caller can still see
    // the result.
    if (!action) return false;
    return orin::MainThread::PostToCurrent(std::move(action));
}

bool Util::RunMainTreadTask(std::function<void(int)> action, int value) {
    if (!action) return false;
    // The lambda owns both the action and the value, because it may run after this call has
    // returned.
    return orin::MainThread::PostToCurrent([action = std::move(action), value] { action(value); });
}

bool Util::CheckStrInText(std::optional<std::string_view> text, std::string_view part) {
    if (!text) return false;
    return text->find(part) != std::string_view::npos;
}

std::string Util::StringRemoveSplitText(std::string_view text, char separator) {
    const std::size_t at = text.find(separator);
    // With '#' as separator, "a#b#c" gives "a", while "#b" stays whole instead of becoming empty.
    if (at == std::string_view::npos || at == 0) return std::string(text);
    return std::string(text.substr(0, at));
}

}  // namespace vela::util
