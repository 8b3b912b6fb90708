/*
 * Passes reports on to the current world, which applies its sink and its record of seen keys, and
 * prints to stderr when no world exists.
 */
#include "engine/core/report.h"

#include <cstdio>

#include "engine/core/world.h"

namespace orin {

void ReportError(std::string_view message) {
    if (World* world = World::Current()) {
        world->Report(message);
        return;
    }
    std::fprintf(stderr, "vela: %.*s\n", static_cast<int>(message.size()), message.data());
}

void ReportOnce(std::string_view key, std::string_view message) {
    if (World* world = World::Current()) {
        world->ReportOnce(key, message);
        return;
    }
    // No world means no record of seen keys, so a repeated key prints again here.
    std::fprintf(stderr, "vela: %.*s\n", static_cast<int>(message.size()), message.data());
}

std::string DescribeException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace orin
