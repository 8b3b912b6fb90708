// The sample game's generated resources, read with the engine's own loaders:
// every atlas page loads and decodes within the page limit, every picture,
// sound and clip the story names is there, sliced pieces can stretch, and the
// audio files decode on the mixer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_controller.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"

namespace {

namespace fs = std::filesystem;

// The content tables say which names are wanted and the resource folder must supply them, so most
// tests below read from both trees.
const fs::path kResources = fs::path(VELA_SOURCE_DIR) / "assets" / "resources";
const fs::path kContent = fs::path(VELA_SOURCE_DIR) / "assets" / "content";
// Order matters, because Find asks these atlases from first to last and returns the first hit.
const std::vector<std::string> kGameAtlases = {"Achievement", "ImagesAlpha", "ImagesNotAlpha", "Profile",
                                               "Thumbnail",   "ChatViewBg",  "Timeline",       "Icon"};
// Kept out of the list above because it is the fallback, asked only after the others miss. Tests
// that cover all atlases append it to a copy of the list.
const std::string kUiAtlas = "UI";

// Cuts at the last slash, so "Icon/ic_ticket" gives "ic_ticket" and "A/B/c" gives "c". A name
// without a slash comes back unchanged.
std::string ShortName(const std::string& raw) {
    const auto slash = raw.rfind('/');
    return slash == std::string::npos ? raw : raw.substr(slash + 1);
}

// The rows of a CSV source (RFC 4180 quoting) as maps from header to cell.
std::vector<std::map<std::string, std::string>> ReadCsv(const fs::path& file) {
    // Binary mode keeps the line endings as stored, and the parser below handles them itself. A
    // file that cannot be opened reads as empty text and ends as an empty result, not as an error.
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // A UTF-8 byte order mark would otherwise become part of the first header name, and row.at on
    // that column would then throw.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    // Starts with one open row, so rows.back() is valid from the first character on.
    std::vector<std::vector<std::string>> rows(1);
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character, and the extra step
            // skips its twin. This test has to come before the closing-quote test, or the first of
            // the pair would end the quoting. Commas and line breaks inside quotes fall through to
            // the last branch and stay in the cell.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::move(cell));
            // A moved-from string has an unspecified value, so it is cleared before the next cell
            // collects characters.
            cell.clear();
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as a single line end; without the skip each such line would be followed
            // by a false blank row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            rows.back().push_back(std::move(cell));
            cell.clear();
            rows.emplace_back();
        } else {
            cell += c;
        }
    }
    // Saves a last line that has no line break. After "num,kor\n1,hi\n" both the cell and the open
    // row are empty, so nothing is added and that row stays at zero cells.
    if (!cell.empty() || !rows.back().empty()) rows.back().push_back(std::move(cell));
    std::vector<std::map<std::string, std::string>> out;
    if (rows.empty()) return out;
    const auto header = rows.front();
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Drops rows whose cell count differs from the header, which covers blank lines and the
        // empty row left after a final line break. Indexing rows[r][k] below relies on this check.
        if (rows[r].size() != header.size()) continue;
        std::map<std::string, std::string> row;
        for (std::size_t k = 0; k < header.size(); ++k) row[header[k]] = rows[r][k];
        out.push_back(std::move(row));
    }
    return out;
}

// Collects the chapter numbers from 1 to 16 that have a ChatData table. Gaps are allowed: with
// only ChatData1.csv and ChatData3.csv present, the result is {1, 3}.
std::vector<int> Chapters() {
    std::vector<int> out;
    for (int n = 1; n <= 16; ++n) {
        if (fs::exists(kContent / ("ChatData" + std::to_string(n) + ".csv"))) out.push_back(n);
    }
    return out;
}

// GoogleTest builds a fresh fixture for each test, so each one starts with its own world and an
// empty error list. Tests reach sprites through Atlas and Find, both of which go through the
// resources of that world.
class SampleResources : public ::testing::Test {
protected:
    SampleResources() {
        world.MakeCurrent();
        // The sink stores a copy of each message because a string_view does not own its text. It
        // captures this, so it writes into the fixture's own list.
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        orin::Resources::Of(world).SetRoot(kResources);
    }

    // Uses EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns one. A failed load is therefore recorded here and still handed back as null,
    // which is why callers check the result.
    std::shared_ptr<const orin::SpriteAtlas> Atlas(const std::string& name) {
        std::string error;
        auto atlas = orin::Resources::Of(world).LoadAtlas("Atlas/" + name, error);
        EXPECT_NE(atlas, nullptr) << error;
        return atlas;
    }

    // The game's lookup: the eight atlases in order, then the fallback.
    orin::SpriteRef Find(const std::string& raw) {
        const std::string name = ShortName(raw);
        for (const auto& a : kGameAtlases) {
            if (auto atlas = Atlas(a)) {
                if (auto s = atlas->GetSprite(name)) return s;
            }
        }
        auto ui = Atlas(kUiAtlas);
        return ui ? ui->GetSprite(name) : nullptr;
    }

    orin::World world;
    std::vector<std::string> errors;
};

TEST_F(SampleResources, EveryAtlasIsOneDecodablePageWithinTheLimit) {
    std::vector<std::string> all = kGameAtlases;
    all.push_back(kUiAtlas);
    for (const auto& name : all) {
        SCOPED_TRACE(name);
        auto atlas = Atlas(name);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->name(), name);
        EXPECT_GT(atlas->spriteCount(), 0u);
        EXPECT_LE(atlas->texture()->width(), 2048);
        EXPECT_LE(atlas->texture()->height(), 2048);
        const auto pixels = atlas->texture()->Pixels();
        // Four entries per pixel: a full 2048 by 2048 page must give 16,777,216. The factors are
        // widened before multiplying, so the product is not computed in int.
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(atlas->texture()->width()) *
                                     static_cast<std::size_t>(atlas->texture()->height()) * 4u);
    }
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SampleResources, AShortNameLivesInOneAtlasOnly) {
    std::map<std::string, std::string> owner;
    std::vector<std::string> all = kGameAtlases;
    all.push_back(kUiAtlas);
    for (const auto& name : all) {
        auto atlas = Atlas(name);
        ASSERT_NE(atlas, nullptr);
        for (const auto& sprite : atlas->SpriteNames()) {
            // emplace leaves an existing entry alone and returns an iterator to it, so on a clash
            // it->second still names the first atlas holding the sprite.
            auto [it, fresh] = owner.emplace(sprite, name);
            EXPECT_TRUE(fresh) << sprite << " is in " << it->second << " and in " << name
                               << ": the lookup by short name would only ever find the first";
        }
    }
}

TEST_F(SampleResources, TheScreensFixedPicturesAreInTheirAtlases) {
    struct Case {
        const char* atlas;
        const char* sprite;
    };
    const Case cases[] = {
        {"Achievement", "ui_ic_locked_00"}, {"Timeline", "ui_ti_th_lock_01"}, {"ImagesNotAlpha", "end_ui_lock"},
        {"ImagesNotAlpha", "error"},        {"Thumbnail", "default"},          {"Thumbnail", "unknown"},
        {"ChatViewBg", "bg_default_00"},    {"ChatViewBg", "bg__factory_00"},  {"Icon", "ic_ticket"},
        {"UI", "ui_bubble_left"},           {"UI", "ui_bubble_right"},         {"UI", "ui_btn_normal"},
        {"UI", "ui_btn_pressed"},           {"UI", "ui_panel_popup"},          {"UI", "title"},
    };
    for (const Case& c : cases) {
        // The trace adds the atlas and sprite to any failure in this pass, which the bare null
        // check would not show.
        SCOPED_TRACE(std::string(c.atlas) + ":" + c.sprite);
        auto atlas = Atlas(c.atlas);
        ASSERT_NE(atlas, nullptr);
        EXPECT_NE(atlas->GetSprite(c.sprite), nullptr);
    }
    // The UI rows of the table have already asserted that this atlas loads before it is
    // dereferenced here.
    auto title = Atlas(kUiAtlas)->GetSprite("title");
    ASSERT_NE(title, nullptr);
    // Whole numbers of this size are exact in float, so plain equality is enough.
    EXPECT_EQ(title->width(), 1080.0f);
    EXPECT_EQ(title->height(), 1920.0f);
}

TEST_F(SampleResources, SlicedPiecesKeepAStretchableMiddle) {
    std::vector<std::string> all = kGameAtlases;
    all.push_back(kUiAtlas);
    int sliced = 0;
    for (const auto& name : all) {
        auto atlas = Atlas(name);
        ASSERT_NE(atlas, nullptr);
        for (const auto& n : atlas->SpriteNames()) {
            auto s = atlas->GetSprite(n);
            // A zero border marks a picture that is not sliced, so it has no middle to check and
            // is not counted.
            if (s->border.IsZero()) continue;
            ++sliced;
            SCOPED_TRACE(name + ":" + n);
            // Strictly less, so at least some width remains between the borders: 30 + 30 fails on
            // a sprite 60 wide and passes on one 61 wide.
            EXPECT_LT(s->border.left + s->border.right, s->width());
            EXPECT_LT(s->border.bottom + s->border.top, s->height());
        }
    }
    // Keeps the test from passing on nothing. If borders were lost on the way, every sprite would
    // be skipped above; at least 21 must get through.
    EXPECT_GT(sliced, 20) << "panels, bubbles and buttons are sliced";
}

TEST_F(SampleResources, EveryPictureTheStoryNamesHasItsSprite) {
    // A set, so a picture named by many rows is looked up once. Names keep their folder here
    // because the folder is checked separately at the end.
    std::set<std::string> wanted;
    for (const auto& row : ReadCsv(kContent / "SourceList.csv")) wanted.insert(row.at("Image"));
    ASSERT_FALSE(wanted.empty());
    for (int n : Chapters()) {
        // Maps a node's num to its text, since the ChatData rows hold the type and commands while
        // the picture name stands in the chapter's KOR table. A num without a line yields an empty
        // name, which is then looked up like any other. A missing column makes row.at throw, which
        // fails the test.
        std::map<std::string, std::string> lines;
        for (const auto& row : ReadCsv(kContent / ("Chat" + std::to_string(n) + "KOR.csv"))) {
            lines[row.at("num")] = row.at("kor");
        }
        for (const auto& row : ReadCsv(kContent / ("ChatData" + std::to_string(n) + ".csv"))) {
            const std::string type = row.at("type");
            // Image, Artifact and Image_ForcePopup nodes name their picture in their line.
            if (type == "6" || type == "7" || type == "9") wanted.insert(lines[row.at("num")]);
            // Animation nodes show their clip's first frame as a still.
            if (type == "3") wanted.insert(lines[row.at("num")] + "_000");
            // Each row carries up to four commands in numbered columns. With command2 "4" and
            // param2 "18", value2 is taken as a picture name. Codes are compared as text, so "04"
            // would not match.
            for (int k = 1; k <= 4; ++k) {
                const auto i = std::to_string(k);
                if (row.at("command" + i) == "4" && row.at("param" + i) == "18") wanted.insert(row.at("value" + i));
            }
        }
    }
    for (const auto& raw : wanted) {
        SCOPED_TRACE(raw);
        EXPECT_NE(Find(raw), nullptr);
        const auto slash = raw.find('/');
        if (slash == std::string::npos) continue;
        // A folder that names an atlas is the atlas the picture is drawn into.
        const std::string folder = raw.substr(0, slash);
        // Stricter than Find, which accepts the sprite from any atlas: "Icon/ic_ticket" must be in
        // Icon itself. A folder that is not one of the eight names gets no further check.
        for (const auto& a : kGameAtlases) {
            if (a == folder) {
                EXPECT_NE(Atlas(a)->GetSprite(ShortName(raw)), nullptr) << "not in atlas " << a;
            }
        }
    }
}

TEST_F(SampleResources, EverySoundIsListedAndDecodesOnTheMixer) {
    const auto result = orin::audio::AudioController::LoadFile(kResources / "Audio" / "AudioController.json");
    ASSERT_FALSE(result.fatal);
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
    std::map<std::string, orin::audio::AudioItem> items;
    // Indexed by id for the lookups below. Should an id occur twice, the later item replaces the
    // earlier one.
    for (const auto& item : result.controller.items()) items[item.id] = item;
    std::set<std::string> categories;
    for (const auto& c : result.controller.categories()) categories.insert(c.name);
    EXPECT_TRUE(categories.count("Music_Category"));
    EXPECT_TRUE(categories.count("Sound_Category"));

    // Starts with names that are required whatever the tables say; the loops below add those used
    // by chapter commands and by the bgm columns.
    std::set<std::string> wanted = {"efm_menu_click", "efm_select_click", "bgm_04_urban", "bgm_title"};
    for (int n : Chapters()) {
        for (const auto& row : ReadCsv(kContent / ("ChatData" + std::to_string(n) + ".csv"))) {
            for (int k = 1; k <= 4; ++k) {
                const auto i = std::to_string(k);
                const std::string p = row.at("param" + i);
                // Command "5" with param "8" or "9" carries a sound name in the value column of
                // the same number.
                if (row.at("command" + i) == "5" && (p == "8" || p == "9")) wanted.insert(row.at("value" + i));
            }
        }
    }
    for (const char* table : {"End.csv", "Prologue.csv"}) {
        for (const auto& row : ReadCsv(kContent / table)) {
            if (!row.at("bgm").empty()) wanted.insert(row.at("bgm"));
        }
    }
    for (const auto& name : wanted) {
        SCOPED_TRACE(name);
        auto it = items.find(name);
        // Fatal, because the checks below dereference the iterator.
        ASSERT_NE(it, items.end());
        // rfind with position 0 matches only at the start, so this is a prefix test. Other names
        // need only be listed.
        if (name.rfind("bgm", 0) == 0) {
            EXPECT_EQ(it->second.category, "Music_Category");
            EXPECT_TRUE(it->second.loop) << "music loops";
        }
    }

    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    // The driver variable must be set before the backend opens. SDL's dummy driver needs no sound
    // hardware, and the final 0 in setenv keeps a driver already chosen in the environment.
    auto backend = orin::audio::SdlAudioBackend::Open({}, &error);
    ASSERT_NE(backend, nullptr) << error;
    std::map<orin::audio::ClipKey, std::string> files;
    orin::audio::ClipKey key = 0;
    for (const auto& [id, item] : items) {
        for (const auto& file : item.files) {
            // Remembers which file each key stands for, so a failed load can be reported by name.
            // Keys start at 1, and a file used by two items is loaded under two keys.
            files[++key] = file;
            backend->Load(key, kResources / file);
        }
    }
    // Waits before polling, so that the results are complete when they are counted.
    backend->WaitForLoads();
    std::size_t decoded = 0;
    for (const auto& r : backend->PollLoads()) {
        EXPECT_TRUE(r.ok) << files[r.key] << ": " << r.error;
        decoded += r.ok ? 1u : 0u;
    }
    // Catches loads that never reported back, which the loop over the results cannot see.
    EXPECT_EQ(decoded, files.size());
}

TEST_F(SampleResources, EveryClipShowsAtlasFramesAndEndsTheAnimation) {
    const auto controller =
        orin::anim::AnimatorController::LoadFile(kResources / "Animation_Clips" / "AnimatorController.json");
    ASSERT_TRUE(controller.ok()) << controller.error;
    std::set<std::string> clips;
    for (const auto& entry : fs::directory_iterator(kResources / "Animation_Clips")) {
        const std::string stem = entry.path().stem().string();
        // The controller's own file lies in the same folder and is not a clip, so it is left out
        // along with anything that is not JSON.
        if (entry.path().extension() != ".json" || stem == "AnimatorController") continue;
        clips.insert(stem);
        SCOPED_TRACE(stem);
        const auto r = orin::anim::AnimationClip::LoadFile(entry.path());
        ASSERT_TRUE(r.ok()) << r.error;
        const auto& clip = r.clip;
        EXPECT_EQ(clip.name(), stem);
        EXPECT_FALSE(clip.loop()) << "the story waits for the end of the clip";
        ASSERT_FALSE(clip.frames().empty());
        EXPECT_EQ(clip.frames().front(), stem + "_000") << "the cells show the first frame as a still";
        for (const auto& frame : clip.frames()) EXPECT_NE(Find(frame), nullptr) << frame;
        ASSERT_FALSE(clip.events().empty());
        EXPECT_EQ(clip.events().back().function, "OnAnimationEnd");
        // The end event sits one past the last frame index: a clip of 12 frames has indices 0 to
        // 11 and its event at 12, so the last frame gets its full time on screen.
        EXPECT_EQ(static_cast<std::size_t>(clip.events().back().frame), clip.frames().size());
        // File name, clip name, state name and trigger must all agree, and the state's slot is
        // that name plus "_Empty".
        const auto* state = controller.controller->FindState(stem);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->slot, stem + "_Empty");
        bool triggered = false;
        // The assignment binds last, so both comparisons must hold on the same transition for it
        // to count.
        for (const auto& t : controller.controller->transitions()) triggered |= t.trigger == stem && t.to == stem;
        EXPECT_TRUE(triggered) << "the trigger named like the clip plays it";
    }
    // The reverse direction: the loop above proves that each clip file is usable, and this one
    // that each animation node names one of those files.
    for (int n : Chapters()) {
        std::map<std::string, std::string> lines;
        for (const auto& row : ReadCsv(kContent / ("Chat" + std::to_string(n) + "KOR.csv"))) {
            lines[row.at("num")] = row.at("kor");
        }
        for (const auto& row : ReadCsv(kContent / ("ChatData" + std::to_string(n) + ".csv"))) {
            if (row.at("type") == "3") {
                EXPECT_TRUE(clips.count(lines[row.at("num")])) << lines[row.at("num")];
            }
        }
    }
}

}  // namespace
