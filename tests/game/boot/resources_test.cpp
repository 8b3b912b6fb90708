// The game's sprite-atlas loader, the chat-cell template registry and the
// template instance cache, on the repository's resources and on a scratch
// folder for the cases the shipped atlases do not show.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/resources/sprite_atlas.h"
#include "game/boot/app_main.h"
#include "game/boot/core.h"
#include "game/boot/game_components.h"
#include "game/boot/root_ui_component.h"
#include "game/localisation/string_table.h"
#include "game/progress/option_setting.h"
#include "game/boot/prefab_manager.h"
#include "game/boot/prefabs.h"
#include "game/boot/sprite_atlas.h"
#include "game/story/game_ui_component.h"

namespace vela {
namespace {

// Loads sprite atlases, chat-cell templates and prefabs in a world that moves only when a test
// steps it, so a load can be looked at before and after it completes. The base fixture points the
// world at the repository's resources and gathers reported errors in a list, and a derived one
// swaps in a scratch folder with two atlases. Tests start a load, step a few frames where it is
// asynchronous, and then check lookups, callbacks and errors. The last two tests cover the lookup
// of the root UI and the services kept per world.
constexpr double kFrame = 1.0 / 60.0;
const std::string kResources = std::string(VELA_SOURCE_DIR) + "/assets/resources";

struct ResourcesTest : ::testing::Test {
    orin::World world;
    std::vector<std::string> errors;

    // The world is made current first, because the tests also reach services through calls that
    // take no world, such as Resources::Get().
    ResourcesTest() {
        world.MakeCurrent();
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        orin::Resources::Of(world).SetRoot(kResources);
        RegisterGameComponents(orin::ComponentRegistry::Of(world));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    // Matches any part of a message, so a test can look for a path or a name without depending on
    // the full wording. Messages pile up until a test clears the list.
    bool HasError(std::string_view part) const {
        for (const std::string& e : errors) {
            if (e.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

// The cases fix the edges of the rule: a name without a slash comes back whole, a trailing slash
// gives an empty name, and with several slashes only the last one counts, so "a/b/c" gives "c".
TEST(SpriteAtlasName, IsThePartAfterTheLastSlash) {
    struct Case {
        std::string_view raw, name;
    };
    const Case cases[] = {{"Thumbnail/default", "default"},
                          {"bg_default_00", "bg_default_00"},
                          {"Achievement/ui_ic_locked_00", "ui_ic_locked_00"},
                          {"a/b/c", "c"},
                          {"trailing/", ""},
                          {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(SpriteAtlas::GetSpriteName(c.raw), c.name) << c.raw;
}

TEST_F(ResourcesTest, EightAtlasesLoadAsynchronouslyOnceAndCallBack) {
    SpriteAtlas atlases;
    int calls = 0;
    atlases.Load([&calls] { ++calls; });
    // Already 8 before any frame has run, so this number says nothing about how many loads have
    // finished; isLoaded() is the check for that.
    EXPECT_EQ(atlases.loadCount(), 8);
    EXPECT_EQ(calls, 0) << "the loads complete on later frames";
    EXPECT_EQ(orin::Resources::Get().PendingAsyncCount(), 8u);
    Frames(3);
    ASSERT_TRUE(atlases.isLoaded());
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(atlases.atlas().size(), 8u);
    // The stored order has to match the name list, because a sprite name held by two atlases is
    // answered by the earlier one, as the scratch-folder test below shows.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(atlases.atlas()[i].first, SpriteAtlas::AtlasNameList[i]);
    EXPECT_NE(atlases.GetSprite("default"), nullptr);          // Thumbnail
    EXPECT_NE(atlases.GetSprite("ui_ic_locked_00"), nullptr);  // Achievement
    EXPECT_EQ(atlases.GetSprite("ui_panel"), nullptr) << "the UI atlas is not one of the eight";

    // Loaded: a second load calls back at once and loads nothing.
    atlases.Load([&calls] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(orin::Resources::Get().PendingAsyncCount(), 0u);
    EXPECT_TRUE(errors.empty());
}

// No frame runs between the two calls, so the second finds the first batch still pending: the
// count stays at 8 instead of growing to 16. The first callback is given up for good, so a caller
// must not count on its callback if someone else may call Load before the loads end.
TEST_F(ResourcesTest, LoadWhileLoadingReplacesTheWaitingCallback) {
    SpriteAtlas atlases;
    int first = 0;
    int second = 0;
    atlases.Load([&first] { ++first; });
    atlases.Load([&second] { ++second; });
    EXPECT_EQ(orin::Resources::Get().PendingAsyncCount(), 8u) << "no second batch of loads";
    Frames(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(atlases.atlas().size(), 8u);
}

TEST_F(ResourcesTest, LoadCompletionsAreDroppedWhenTheOwnerIsGone) {
    orin::GameObject* owner = world.CreateObject("Owner");
    auto* component = owner->AddComponent<orin::Component>();
    // The loader is given a component as its owner. A plain Component is enough here, since only
    // the end of its lifetime matters.
    auto atlases = std::make_unique<SpriteAtlas>(orin::Ref<orin::Component>(component));
    int calls = 0;
    atlases->Load([&calls] { ++calls; });
    // Owner and loader both go away while the loads are still pending. The three frames that
    // follow are enough for a load to finish in the other tests, so a completion that was not
    // dropped would show up as a call.
    world.DestroyImmediate(owner);
    atlases.reset();
    Frames(3);
    EXPECT_EQ(calls, 0);
}

// A scratch resource folder where only two of the eight atlases exist and
// both hold a sprite called "shared".
struct ScratchAtlases : ResourcesTest {
    std::filesystem::path root;

    // The process id and the test name keep runs and tests out of each other's folders, and the
    // first remove_all clears anything left under the same name. The base constructor has already
    // chosen the shipped resources, so SetRoot at the end replaces that choice once the files are
    // in place.
    ScratchAtlases() {
        root = std::filesystem::temp_directory_path() / ("vela_atlas_" + std::to_string(::getpid()) + "_" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Atlas");
        // Both atlases get a copy of the same picture, so their sprites differ only by the names
        // and rects in the JSON written below.
        for (std::string_view name : {"Achievement", "ImagesAlpha"}) {
            std::filesystem::copy_file(kResources + "/Atlas/Achievement.png", root / "Atlas" / (std::string(name) + ".png"));
        }
        Write("Atlas/Achievement.json",
              R"({"name": "Achievement", "texture": "Achievement.png",
                  "sprites": [{"name": "shared", "rect": [0, 0, 8, 8]}, {"name": "only_first", "rect": [0, 0, 4, 4]}]})");
        Write("Atlas/ImagesAlpha.json",
              R"({"name": "ImagesAlpha", "texture": "ImagesAlpha.png",
                  "sprites": [{"name": "shared", "rect": [16, 16, 8, 8]}, {"name": "only_second", "rect": [0, 0, 4, 4]}]})");
        orin::Resources::Of(world).SetRoot(root);
    }
    ~ScratchAtlases() override { std::filesystem::remove_all(root); }
    // The target folder must exist already, since an ofstream does not create folders. The stream
    // is a temporary, so the file is flushed and closed by the end of the statement.
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(root / relative, std::ios::binary) << text;
    }
};

// Being loaded means here that each of the eight loads has ended, not that each atlas was found:
// two are stored, six are reported as errors, and the callback still runs once.
TEST_F(ScratchAtlases, FirstAtlasInOrderWinsAndMissingAtlasesCountAsLoaded) {
    SpriteAtlas atlases;
    int calls = 0;
    atlases.Load([&calls] { ++calls; });
    Frames(3);
    // Six atlases are missing: each is reported, and the load still ends.
    ASSERT_TRUE(atlases.isLoaded());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(atlases.atlas().size(), 2u);
    EXPECT_TRUE(HasError("Atlas/Profile"));
    EXPECT_TRUE(HasError("Atlas/Icon"));
    const orin::SpriteRef shared = atlases.GetSprite("shared");
    ASSERT_NE(shared, nullptr);
    // "shared" starts at x 0 in Achievement and at x 16 in ImagesAlpha, so x alone tells which
    // atlas answered.
    EXPECT_EQ(shared->rect.x, 0.0f) << "Achievement comes before ImagesAlpha";
    EXPECT_NE(atlases.GetSprite("only_second"), nullptr);
    EXPECT_EQ(atlases.GetSprite("missing"), nullptr);
}

TEST_F(ResourcesTest, ChatCellRegistryChoosesTheTemplateByKindAndPosition) {
    orin::GameObject* go = world.CreateObject("PrefabManager");
    auto* prefabs = go->AddComponent<PrefabManager>();
    // The manager can be reached through Ins() as soon as the component is added, before Load has
    // run.
    ASSERT_EQ(PrefabManager::Ins(), prefabs);
    prefabs->Load();
    ASSERT_TRUE(prefabs->IsLoaded());
    for (int v = 0; v < kChatCellViewPrefabCount; ++v) {
        EXPECT_EQ(prefabs->m_ChatCellViewDic.count(std::string(ChatCellViewPrefabName(v))), 1u) << ChatCellViewPrefabName(v);
    }
    struct Case {
        eChatCellViewPrefab kind;
        int position;
        std::string_view expected;  // "" when there is none
    };
    // The kind names the centre variant and the position moves to its sibling: 0 keeps Center, 1
    // gives Left and 2 gives Right, so ChatCell_Image_Center with 2 finds ChatCell_Image_Right.
    // Select_3 with 0 stays itself, while Blank with 1 and Thumbnail with 3 reach no template.
    const Case cases[] = {
        {eChatCellViewPrefab::ChatCell_NormalDialog_Center, 0, "ChatCell_NormalDialog_Center"},
        {eChatCellViewPrefab::ChatCell_NormalDialog_Center, 1, "ChatCell_NormalDialog_Left"},
        {eChatCellViewPrefab::ChatCell_NormalDialog_Center, 2, "ChatCell_NormalDialog_Right"},
        {eChatCellViewPrefab::ChatCell_Image_Center, 2, "ChatCell_Image_Right"},
        {eChatCellViewPrefab::ChatCell_Select_3, 0, "ChatCell_Select_3"},
        {eChatCellViewPrefab::ChatCell_Blank, 1, ""},
        {eChatCellViewPrefab::ChatCell_Thumbnail_Center, 3, ""},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the count of one error below belongs to this lookup
        // alone.
        errors.clear();
        const orin::TemplateRef tpl = prefabs->GetChatCellView(c.kind, c.position);
        if (c.expected.empty()) {
            EXPECT_EQ(tpl, nullptr);
            EXPECT_EQ(errors.size(), 1u) << "a kind without a template is a content error";
        } else {
            ASSERT_NE(tpl, nullptr) << c.expected;
            EXPECT_EQ(tpl->name(), c.expected);
            EXPECT_TRUE(errors.empty());
        }
    }
    errors.clear();
    EXPECT_EQ(prefabs->GetTemplate("ChatCell_Nothing"), nullptr);
    EXPECT_TRUE(HasError("ChatCell_Nothing"));
}

TEST_F(ResourcesTest, PrefabsBuildsATemplateOncePerPath) {
    Prefabs prefabs;
    // Passing false leaves the active state as the template has it. The later call with true
    // returns the same instance and switches it on, which is then visible through this first
    // pointer too.
    auto* first = prefabs.GetPrefab<GameUIComponent>("Prefabs/Main/GameUI", false);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->gameObject()->activeSelf()) << "built as the template says";
    auto* again = prefabs.GetPrefab<GameUIComponent>("Prefabs/Main/GameUI", true);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(first->gameObject()->activeSelf()) << "the flag activates it";
    EXPECT_EQ(prefabs.CachedCount(), 1u);
    EXPECT_EQ(prefabs.GetPrefab<PrefabManager>("Prefabs/Main/GameUI", false), nullptr) << "no such component on it";

    // An instance someone destroyed is built again.
    world.DestroyImmediate(first->gameObject());
    auto* rebuilt = prefabs.GetPrefab<GameUIComponent>("Prefabs/Main/GameUI", false);
    ASSERT_NE(rebuilt, nullptr);
    // The count is still 1, so the rebuilt instance takes the destroyed one's place under the same
    // path. The old pointers, first and again, must not be used from here on.
    EXPECT_EQ(prefabs.CachedCount(), 1u);

    EXPECT_EQ(prefabs.GetPrefabObject("Prefabs/Nothing/Here", true), nullptr);
    EXPECT_TRUE(HasError("Prefabs/Nothing/Here"));
}

TEST_F(ResourcesTest, RootUIMissingFromTheSceneIsReported) {
    EXPECT_EQ(RootUIComponent::Get(), nullptr);
    EXPECT_TRUE(HasError("Cannot find RootUIComponent from the scene."));

    // A root without screens registers nothing and answers nothing.
    orin::GameObject* canvas = world.CreateObject("MainCanvas");
    canvas->SetTag(std::string(AppMain::TagMainCanvas));
    auto* root = canvas->AddComponent<RootUIComponent>();
    root->Init();
    // By now the canvas has its tag, its root component and a finished Init, and the lookup that
    // gave null and an error at the start of the test returns the root.
    EXPECT_EQ(RootUIComponent::Get(), root);
    EXPECT_EQ(root->GetGameUIComponent(), nullptr);
    EXPECT_EQ(root->GetLoadingUIComponent(), nullptr);
    EXPECT_TRUE(root->subCanvases.empty());
}

TEST_F(ResourcesTest, CoreSystemIsOnePerWorldOverTheWorldsServices) {
    // The reference is kept while the current world changes. System() answers for whichever world
    // is current, so another world gives another object, and switching back gives the same address
    // again. Calling Init after the first use does not replace the object.
    CoreSystem& core = Core::System();
    Core::Init();
    EXPECT_EQ(&Core::System(), &core);
    EXPECT_EQ(&core.OptionSetting, &OptionSetting::Get());
    EXPECT_EQ(&core.StringTable, &StringTable::Get());
    {
        orin::World other;
        other.MakeCurrent();
        EXPECT_NE(&Core::System(), &core) << "a fresh world starts its own";
    }
    // The inner world was the current one when it was destroyed, so the outer one is named current
    // again before the lookup that relies on it.
    world.MakeCurrent();
    EXPECT_EQ(&Core::System(), &core);
}

}  // namespace
}  // namespace vela
