#pragma once
// The two save files as raw bytes, as the cloud save uploads and downloads
// them. A plain value; an absent array means the file does not exist (upload)
// or is left as it is (download). chapterInitialData is never filled here and
// is ignored when applied.

#include <cstdint>
#include <optional>
#include <vector>

namespace vela {

struct GameDataContainer {
    std::optional<std::vector<std::uint8_t>> autoSavedData;
    std::optional<std::vector<std::uint8_t>> chapterInitialData;
    std::optional<std::vector<std::uint8_t>> collectibleItemData;
};

}  // namespace vela
