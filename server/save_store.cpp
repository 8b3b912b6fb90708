/*
 * Reads the system clock as whole seconds since the Unix epoch, for stamping saves.
 */
#include "server/save_store.h"

#include <chrono>

namespace vela::server {

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace vela::server
