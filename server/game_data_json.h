#pragma once
// The game-data requests and answers read and written in one pass, without a
// document tree: a save carries its two files as a JSON text of byte arrays
// (about 3.5 characters per byte) inside a JSON string, and building a tree
// of every number costs many times the store's write of the same row.
//
// ParseGameDataRequest reads the outer request object and unescapes its
// strings (GameData once, into the text that is stored); CheckGameDataContainer
// then walks that text once, checking each number as it goes. Both are
// strict JSON (RFC 8259: UTF-8, no duplicate members, nothing after the
// value) and answer a short reason for the client's Description when they
// refuse. Any thread; no state.

#include <optional>
#include <string>
#include <string_view>

namespace vela::server {

enum class RequestKind { Save, Load };

// The members of RequestSaveData / RequestLoadData the server acts on.
// DeviceInfo is checked for shape and otherwise ignored.
struct GameDataRequest {
    std::string gameServiceId;
    std::string appUuid;
    std::string email;
    std::string password;
    std::string gameData;  // the container's JSON text (save only)
    std::string key;
    double keyId = 0;
};

// nullopt when `body` is a request of `kind` with every member of the right
// JSON type (unknown members are skipped, so a newer client still gets in);
// otherwise the reason.
std::optional<std::string> ParseGameDataRequest(std::string_view body, RequestKind kind, GameDataRequest& out);

// nullopt when `text` is a game-data container: a JSON object whose members
// are among "autoSavedData", "chapterInitialData" and "collectibleItemData",
// each at most once and each an array of integers 0 to 255 written as plain
// digits; otherwise the reason.
std::optional<std::string> CheckGameDataContainer(std::string_view text);

// A device id the store takes: 1 to 128 characters of printable ASCII.
bool IsAcceptableAppUuid(std::string_view appUuid);

// ResponseData's JSON text: ResultCode, Description, GameData in that order.
std::string WriteResponseData(int resultCode, std::string_view description, std::string_view gameData);

// Appends `text` as a JSON string (quotes included).
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace vela::server
