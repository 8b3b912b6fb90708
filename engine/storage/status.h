#pragma once
// The outcome of a storage operation: Ok, or a code with a message that names
// the file and what went wrong (never a value or a key). Returned by every
// file-layer call; callers that cannot act on a failure report it.

#include <string>
#include <utility>

namespace orin::storage {

enum class StatusCode : int {
    Ok = 0,
    NotFound = 1,     // the file or folder does not exist
    Damaged = 2,      // the file exists but fails its header, checksum or parse
    IoError = 3,      // the operating system refused or failed
    Unsupported = 4,  // the file system cannot do this (hard links on some volumes)
    Refused = 5,      // the store will not do this now (writing over a damaged file)
};

class [[nodiscard]] Status {
public:
    Status() = default;
    Status(StatusCode code, std::string message) : m_code(code), m_message(std::move(message)) {}

    static Status Ok() { return {}; }

    bool ok() const { return m_code == StatusCode::Ok; }
    StatusCode code() const { return m_code; }
    const std::string& message() const { return m_message; }

private:
    StatusCode m_code = StatusCode::Ok;
    std::string m_message;
};

}  // namespace orin::storage
