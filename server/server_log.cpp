/*
 * Formats log lines and the texts that go into them. Log builds the time stamp first and takes the
 * mutex only to write, so lines from several threads do not mix. It writes the message as it is,
 * so escaping is the caller's job, and it reads the atomic on/off switch without the mutex.
 */
#include "server/server_log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/crypto/sha256.h"

namespace vela::server {

namespace {

std::mutex g_logMutex;
std::atomic<bool> g_logEnabled{true};

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

}  // namespace

void SetLogEnabled(bool enabled) { g_logEnabled = enabled; }

void Log(LogLevel level, std::string_view message) {
    if (!g_logEnabled) return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // strftime has no milliseconds, so they are worked out apart and printed after the stamp.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    std::lock_guard lock(g_logMutex);
    std::fprintf(stderr, "%s.%03dZ %s %.*s\n", stamp, static_cast<int>(millis), LevelName(level),
                 static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

std::string DeviceTag(std::string_view serviceId, std::string_view deviceId) {
    orin::crypto::Sha256 sha;
    sha.Update(orin::crypto::AsBytes(serviceId));
    // The zero byte marks where the service id ends; without it "ab" with "c" and "a" with "bc"
    // would share a tag.
    const std::uint8_t separator = 0;
    sha.Update({&separator, 1});
    sha.Update(orin::crypto::AsBytes(deviceId));
    const orin::crypto::Digest digest = sha.Final();
    return orin::crypto::ToHex(digest).substr(0, 12);
}

std::string Printable(std::string_view text, std::size_t maxLength) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), maxLength) + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The limit counts input bytes, and an escaped byte takes four characters, so the result
        // can be longer than maxLength.
        if (i == maxLength) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so the four typed characters \x0a stay distinct from a
        // real newline.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace vela::server
