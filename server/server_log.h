#pragma once
// The server's log: one line per event on standard error, UTC time first.
// What reaches it is chosen so that a log can be handed to anyone: never a
// key, a password, a service id, a connection string or a payload, and a
// device only as DeviceTag (a short digest an operator can recompute with
// `vela-server admin tag`). Texts that came from a client go through
// Printable first, so a request cannot forge log lines. Any thread.

#include <string>
#include <string_view>

namespace vela::server {

enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, std::string_view message);
inline void LogInfo(std::string_view message) { Log(LogLevel::Info, message); }
inline void LogWarning(std::string_view message) { Log(LogLevel::Warning, message); }
inline void LogError(std::string_view message) { Log(LogLevel::Error, message); }

// Where the lines go: standard error unless a test or the admin command
// silences them.
void SetLogEnabled(bool enabled);

// The first 12 hexadecimal digits of SHA-256 over the service id and the
// device id: enough to follow one device through a log, useless to load its
// save.
std::string DeviceTag(std::string_view serviceId, std::string_view deviceId);

// `text` cut to `maxLength` characters, with every byte outside printable
// ASCII written as \xNN.
std::string Printable(std::string_view text, std::size_t maxLength = 200);

}  // namespace vela::server
