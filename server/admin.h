#pragma once
// `vela-server admin`: an operator's view of one device's saves in the
// store the server uses. list shows them newest first; restore copies one
// back to the top (nothing is deleted but the oldest beyond the history);
// tag prints the device tag the log uses for the device.

#include <cstdint>
#include <string>

#include "server/config.h"

namespace vela::server {

struct AdminRequest {
    std::string verb;  // "list", "restore" or "tag"
    std::string deviceId;
    std::string serviceId;  // may be empty when one service is configured
    std::int64_t saveId = 0;
};

// The exit status: 0 done, 1 refused or failed (said on standard error).
int RunAdmin(const ServerConfig& config, const AdminRequest& request);

}  // namespace vela::server
