#pragma once
// What the desktop tells about itself: the device model (the machine's DMI
// vendor and product when readable, else the processor architecture), the
// device name (the host name) and the operating-system description (the
// distribution's os-release PRETTY_NAME with the kernel from uname). Sent
// with cloud saves and written into support mails; read once per world.

#include <map>
#include <string>
#include <string_view>

namespace orin::platform {

struct DeviceInfo {
    std::string deviceModel;
    std::string deviceName;
    std::string operatingSystem;

    // The machine this runs on.
    static DeviceInfo Query();

    // The fields of an os-release file (os-release(5): KEY=value lines,
    // values optionally in single or double quotes with \ escapes).
    static std::map<std::string, std::string> ParseOsRelease(std::string_view text);
    // "Debian GNU/Linux 12 (bookworm); Linux 6.1.0-18-amd64 x86_64"; the
    // kernel alone without os-release.
    static std::string DescribeSystem(const std::map<std::string, std::string>& osRelease,
                                      std::string_view kernelName, std::string_view kernelRelease,
                                      std::string_view machine);
};

}  // namespace orin::platform
