#pragma once
// The audio-controller asset: the categories with their start volumes and the
// named audio ids (category, sound files, per-id volume, loop). Read once when
// the sound library is set up; SoundLibrary copies what it needs.
//
//     { "categories": [ { "name": "Music_Category", "volume": 1.0 } ],
//       "audioIds":   [ { "id": "bgm_title", "category": "Music_Category",
//                         "files": ["Sounds/bgm_title.ogg"], "volume": 0.8,
//                         "loop": true } ] }
//
// "file" may stand for a one-entry "files". Several files of one id play in
// turn. File paths are relative to the resource root.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orin::audio {

struct AudioCategory {
    std::string name;
    float volume = 1.0f;
};

struct AudioItem {
    std::string id;
    std::string category;
    std::vector<std::string> files;
    float volume = 1.0f;
    bool loop = false;
};

struct AudioControllerResult;

class AudioController {
public:
    const std::vector<AudioCategory>& categories() const { return m_categories; }
    const std::vector<AudioItem>& items() const { return m_items; }

    void AddCategory(AudioCategory category) { m_categories.push_back(std::move(category)); }
    void AddItem(AudioItem item) { m_items.push_back(std::move(item)); }

    // `source` names the asset in messages.
    static AudioControllerResult Parse(std::string_view text, std::string_view source);
    static AudioControllerResult LoadFile(const std::filesystem::path& file);

private:
    std::vector<AudioCategory> m_categories;
    std::vector<AudioItem> m_items;
};

// What reading the asset gave: `fatal` when nothing could be used; `errors`
// name the source and the JSON path of every entry that was left out.
struct AudioControllerResult {
    AudioController controller;
    bool fatal = false;
    std::vector<std::string> errors;
};

}  // namespace orin::audio
