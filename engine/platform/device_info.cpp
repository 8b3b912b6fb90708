/*
 * Gathers short descriptions of the machine from DMI files, uname and os-release. Query does the
 * reading, while ParseOsRelease and DescribeSystem work only on the text they are given, so they
 * can be run on made-up input. A source that can't be read gives empty text, and the next best
 * source or a shorter description takes its place.
 */
#include "engine/platform/device_info.h"

#include <sys/utsname.h>

#include <fstream>
#include <sstream>

namespace orin::platform {
namespace {

// Device strings end up in JSON and mail bodies: keep them to one tidy line.
std::string Tidy(std::string_view s) {
    std::string out;
    for (char ch : s) {
        // As a signed char, the bytes of a UTF-8 letter would be negative and pass for control
        // characters below 0x20.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) c = ' ';
        // Drops leading blanks and folds runs, so " ACME\t\n Box " ends up as "ACME Box".
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += static_cast<char>(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string ReadText(const char* path, std::size_t limit = 64 * 1024) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    // A file shorter than `limit` sets the stream's fail state, yet gcount still tells how much
    // arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// Follows shell quoting, where quoted and bare pieces join: a"b c"d gives "ab cd". A backslash
// takes the next character literally, except inside single quotes, where it is ordinary text.
std::string Unquote(std::string_view v) {
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (quote != 0 && c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < v.size()) {
            out += v[++i];
        } else if (quote == 0 && (c == ' ' || c == '\t')) {
            break;  // an unquoted value ends at a blank
        } else {
            out += c;
        }
    }
    return out;
}

bool Placeholder(std::string_view s) {
    // Empty counts as a placeholder, which also covers a DMI file that couldn't be read.
    return s.empty() || s == "To be filled by O.E.M." || s == "System Product Name" || s == "Default string" ||
           s == "System manufacturer" || s == "Not Specified";
}

}  // namespace

std::map<std::string, std::string> DeviceInfo::ParseOsRelease(std::string_view text) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        const std::string_view key = line.substr(0, eq);
        bool validKey = true;
        for (char c : key) {
            validKey = validKey && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        }
        // A key that appears twice keeps its last value. Lines whose key has other characters,
        // such as lowercase letters, are skipped.
        if (validKey) fields[std::string(key)] = Unquote(line.substr(eq + 1));
    }
    return fields;
}

std::string DeviceInfo::DescribeSystem(const std::map<std::string, std::string>& osRelease,
                                       std::string_view kernelName, std::string_view kernelRelease,
                                       std::string_view machine) {
    std::string distribution;
    if (auto it = osRelease.find("PRETTY_NAME"); it != osRelease.end() && !it->second.empty()) {
        distribution = it->second;
    } else if (auto name = osRelease.find("NAME"); name != osRelease.end()) {
        // VERSION is added only to NAME, since it is consulted only when PRETTY_NAME is missing or
        // empty.
        distribution = name->second;
        if (auto version = osRelease.find("VERSION"); version != osRelease.end() && !version->second.empty())
            distribution += " " + version->second;
    }
    // Tidy also removes the blanks left by empty parts: "Linux" with no release or machine gives
    // "Linux", not "Linux" and two spaces.
    std::string kernel = Tidy(std::string(kernelName) + " " + std::string(kernelRelease) + " " + std::string(machine));
    distribution = Tidy(distribution);
    if (distribution.empty()) return kernel;
    if (kernel.empty()) return distribution;
    return distribution + "; " + kernel;
}

DeviceInfo DeviceInfo::Query() {
    DeviceInfo info;
    utsname u{};
    const bool haveUname = ::uname(&u) == 0;

    const std::string vendor = Tidy(ReadText("/sys/class/dmi/id/sys_vendor", 256));
    const std::string product = Tidy(ReadText("/sys/class/dmi/id/product_name", 256));
    if (!Placeholder(product)) {
        // Avoids naming the maker twice: vendor "ACME" with product "ACME Book" stays "ACME Book",
        // while product "Book" becomes "ACME Book".
        info.deviceModel = Placeholder(vendor) || product.rfind(vendor, 0) == 0 ? product : vendor + " " + product;
    } else if (haveUname) {
        info.deviceModel = Tidy(u.machine);
    }
    if (haveUname) info.deviceName = Tidy(u.nodename);

    std::string osRelease = ReadText("/etc/os-release");
    // Also used when the first file exists but is empty.
    if (osRelease.empty()) osRelease = ReadText("/usr/lib/os-release");
    info.operatingSystem = DescribeSystem(ParseOsRelease(osRelease), haveUname ? u.sysname : "Linux",
                                          haveUname ? u.release : "", haveUname ? u.machine : "");
    return info;
}

}  // namespace orin::platform
