#pragma once
// The device's unique identifier on a desktop: a random version-4 UUID made
// on first start and kept in the save folder (file "device-id"), so the cloud
// save finds the same player's data on every start. Read by Platform once per
// world.

#include <string>
#include <string_view>

namespace orin::platform {

class DeviceId {
public:
    static constexpr const char* kFileName = "device-id";

    // The identifier kept in `folder`, made and stored when it is missing or
    // damaged. When it cannot be stored the new identifier is still answered
    // (for this run) and `error` says why.
    static std::string LoadOrCreate(const std::string& folder, std::string* error = nullptr);

    // 36 characters, lowercase hex, dashes at 8, 13, 18, 23, version 4,
    // RFC 4122 variant.
    static std::string NewUuid();
    static bool IsValid(std::string_view id);
};

}  // namespace orin::platform
