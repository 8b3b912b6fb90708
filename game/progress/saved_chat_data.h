#pragma once
// One entry of the saved chat log: the story node a chat cell shows, the
// cell's laid-out height and whether it is the speaker-name header of that
// node. The story player builds the log, the chat view writes the heights
// back, and the progress store keeps it under "ChatDataList".

#include <string_view>

#include "engine/storage/record_shape.h"

namespace vela {

struct SavedChatData {
    int id = 0;
    float height = 0.0f;  // 0 until the cell has been laid out once
    bool isNameCell = false;

    SavedChatData() = default;
    SavedChatData(int id_, bool isNameCell_) : id(id_), isNameCell(isNameCell_) {}

    bool operator==(const SavedChatData&) const = default;
};

}  // namespace vela

// Stored field by field; the names are part of the save-file format.
template <>
struct orin::storage::RecordShape<vela::SavedChatData> {
    static constexpr std::string_view kName = "SavedChatData";
    static void Fields(auto& record, auto& field) {
        field("id", record.id);
        field("height", record.height);
        field("isNameCell", record.isNameCell);
    }
};
