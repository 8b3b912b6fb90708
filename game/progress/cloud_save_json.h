#pragma once
// The JSON text of the cloud save's records, as the game-data server takes
// and gives it. Writing keeps the field order of the wire format. Reading is
// strict and single-pass (a SAX walk, no document tree): a body that is not
// what the protocol says is refused with the reason, never read as a
// default, and arrays are checked and capped while they are read, so a
// hostile or broken answer costs no more than its own bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/progress/cloud_save_records.h"
#include "game/progress/game_data_container.h"

namespace vela {

class CloudSaveJson {
public:
    CloudSaveJson() = delete;

    // {"autoSavedData":[...],"chapterInitialData":[],"collectibleItemData":[...]};
    // an absent file is an empty array.
    static std::string ToJson(const GameDataContainer& data);
    static std::string ToJson(const RequestSaveData& request);
    static std::string ToJson(const RequestLoadData& request);
    // {"ResultCode":N,"Description":"...","GameData":"..."}, as the server answers.
    static std::string ToJson(const ResponseData& response);

    // A GameDataContainer text: one object whose members are the three
    // arrays (a missing one reads as absent), each of whole numbers 0 to 255
    // and at most `maxBytesPerFile` long. Anything else (another member, a
    // repeated one, a wrong type) is refused with the reason in `error`.
    static std::optional<GameDataContainer> ParseGameDataContainer(std::string_view text, std::size_t maxBytesPerFile,
                                                                   std::string* error = nullptr);
    // A ResponseData text: one object with a whole-number "ResultCode" and,
    // when present, "Description" and "GameData" as strings (null reads as
    // empty). Members the protocol does not name are skipped. Anything else is
    // refused with the reason in `error`.
    static std::optional<ResponseData> ParseResponseData(std::string_view text, std::string* error = nullptr);
};

}  // namespace vela
