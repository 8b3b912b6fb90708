// The resource folder: text and bytes, the cache, paths that must stay inside
// the root, asynchronous loads, atlases and textures read headless.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "resource_fixture.h"

namespace orin {
namespace {

using ResourcesTest = testing::ResourceFixture;

// Has no behaviour; it only gives a callback an owner that can be destroyed.
class Owner : public Component {};

TEST_F(ResourcesTest, TextAndBytesLoadAsTheyAreAndStayCached) {
    Write("Data/notes.txt", "line one\nline two");
    // The length is given because the data holds zero bytes: from the pointer alone the string
    // would end at the first byte and be empty.
    const std::string binary("\x00\x01\xff\x00tail", 8);
    Write("Data/table.bytes", binary);
    auto notes = resources().Load<TextAsset>("Data/notes");
    ASSERT_TRUE(notes) << LastError();
    EXPECT_EQ(notes->text(), "line one\nline two");
    EXPECT_EQ(notes->name(), "notes");
    EXPECT_EQ(resources().Load<TextAsset>("Data/notes.txt"), notes) << "with or without the extension, one asset";

    auto table = resources().Load<TextAsset>("Data/table.bytes");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 8u);
    // Holds only for an unsigned byte type; a signed one would give -1 here.
    EXPECT_EQ(table->bytes()[2], 0xff);
    EXPECT_EQ(std::string(table->text()), binary);

    EXPECT_EQ(resources().Load<TextAsset>("Data/missing"), nullptr);
    EXPECT_NE(LastError().find("no resource \"Data/missing\""), std::string::npos) << LastError();

    const auto before = resources().CachedCount();
    Write("Data/notes.txt", "changed");
    EXPECT_EQ(resources().Load<TextAsset>("Data/notes")->text(), "line one\nline two") << "cached";
    resources().Clear();
    EXPECT_EQ(resources().Load<TextAsset>("Data/notes")->text(), "changed");
    // Before, both notes and table had been loaded; after Clear only notes has been, so the count
    // cannot have grown.
    EXPECT_LE(resources().CachedCount(), before);
}

TEST_F(ResourcesTest, PathsThatLeaveTheRootAreRefused) {
    // A file beside the root that content must not reach.
    std::filesystem::create_directories(root / "inside");
    // This lands beside root, in the fixtures folder, so that a load which followed "../secret"
    // would find a real file. A null result then means refusal and not absence.
    Write("../secret.txt", "secret");
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"Atlas/Icon", true},     {"a b/c.txt", true},  {"Images/Animations/x_000", true},
        {"../secret", false},     {"/etc/passwd", false}, {"inside/../../secret", false},
        {"a\\b", false},          {"C:secret", false},  {"a/./b", false},
        {"", false},              {"new\nline", false}, {"..", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Resources::IsSafePath(c.path), c.safe) << c.path;
        if (c.safe) continue;
        // One path must give one message, so the earlier ones are dropped first.
        errors.clear();
        EXPECT_EQ(resources().Load<TextAsset>(c.path), nullptr) << c.path;
        ASSERT_EQ(errors.size(), 1u) << c.path;
        EXPECT_NE(errors[0].find("refused path"), std::string::npos) << errors[0];
    }
    errors.clear();
    EXPECT_TRUE(resources().LoadAll<TextAsset>("../").empty());
    EXPECT_NE(LastError().find("refused folder"), std::string::npos) << LastError();
}

TEST_F(ResourcesTest, AsynchronousLoadsCompleteOnALaterFrameInRequestOrder) {
    Write("Atlas/a.txt", "a");
    Write("Atlas/b.txt", "b");
    std::vector<std::string> done;
    // The callbacks write to done by reference, so it has to live until the step that runs them.
    auto first = resources().LoadAsync<TextAsset>("Atlas/a", [&](auto asset) { done.emplace_back(asset->text()); });
    auto second = resources().LoadAsync<TextAsset>("Atlas/b", [&](auto asset) { done.emplace_back(asset->text()); });
    // A failed load still runs its callback, with a null asset, hence the test before use.
    auto missing = resources().LoadAsync<TextAsset>("Atlas/none", [&](auto asset) { done.push_back(asset ? "?" : "none"); });
    // Nothing completes inside LoadAsync itself, even for a file that is there.
    EXPECT_FALSE(first.isDone());
    world.Step(1.0 / 60);
    EXPECT_TRUE(first.isDone());
    EXPECT_TRUE(second.isDone());
    ASSERT_TRUE(second.asset());
    EXPECT_TRUE(missing.isDone());
    EXPECT_EQ(missing.asset(), nullptr);
    EXPECT_EQ(done, (std::vector<std::string>{"a", "b", "none"}));

    // A request made inside a frame waits for the next one.
    auto* owner = world.CreateObject("owner")->AddComponent<Owner>();
    bool called = false;
    // Starts out empty and not done, which lets the hook below make its request.
    ResourceRequest<TextAsset> inner;
    world.AddPhaseHook(FramePhase::Update, [&] {
        // The first Step above was frame 1, so the next is frame 2. Without the frame check the
        // hook, which runs in later frames too, could replace a waiting request with a new one.
        if (!inner.isDone() && world.time().frameCount == 2) {
            inner = resources().LoadAsync<TextAsset>("Atlas/a", [&](auto) { called = true; }, owner);
        }
    });
    world.Step(1.0 / 60);
    EXPECT_FALSE(inner.isDone());
    EXPECT_FALSE(called);
    world.Step(1.0 / 60);
    EXPECT_TRUE(inner.isDone());
    EXPECT_TRUE(called);

    // A callback whose owner is gone is dropped; the request still completes.
    called = false;
    auto dropped = resources().LoadAsync<TextAsset>("Atlas/b", [&](auto) { called = true; }, owner);
    // The owner goes while the request is still waiting. The hook above also names owner, but its
    // frame test no longer holds, so it makes no further request.
    world.DestroyImmediate(owner->gameObject());
    world.Step(1.0 / 60);
    world.Step(1.0 / 60);
    EXPECT_TRUE(dropped.isDone());
    EXPECT_FALSE(called);
    // The dropped callback must not leave its request in the queue.
    EXPECT_EQ(resources().PendingAsyncCount(), 0u);
}

TEST_F(ResourcesTest, AnAtlasGivesSpritesByNameWithSizesReadFromThePageHeader) {
    WritePng("Atlas/Icon.png", 256, 128, 10, 20, 30, 255);
    Write("Atlas/Icon.json", R"({"texture": "Icon.png", "sprites": [
        {"name": "ic_ticket", "rect": [0, 0, 64, 32]},
        {"name": "panel", "rect": [64, 0, 96, 96], "border": [10, 12, 14, 16], "pivot": [0, 1]}
    ]})");
    auto atlas = resources().Load<SpriteAtlas>("Atlas/Icon");
    ASSERT_TRUE(atlas) << LastError();
    EXPECT_EQ(atlas->name(), "Icon");
    EXPECT_EQ(atlas->spriteCount(), 2u);
    EXPECT_EQ(atlas->texture()->width(), 256);
    EXPECT_EQ(atlas->texture()->height(), 128);
    EXPECT_FALSE(atlas->texture()->PixelsLoaded()) << "sizes come from the header; pixels wait for the renderer";

    SpriteRef panel = atlas->GetSprite("panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->size(), Vec2(96, 96));
    EXPECT_EQ(panel->border, (SpriteBorder{10, 12, 14, 16}));
    EXPECT_EQ(panel->pivot, Vec2(0, 1));
    // Page fractions: x is 64 / 256 = 0.25 and height 96 / 128 = 0.75.
    EXPECT_FLOAT_EQ(panel->uv().x, 0.25f);
    EXPECT_FLOAT_EQ(panel->uv().height, 0.75f);
    EXPECT_EQ(atlas->GetSprite("nothing"), nullptr);
    EXPECT_EQ(resources().FindSprite("Atlas/Icon:ic_ticket"), atlas->GetSprite("ic_ticket"));

    // A sprite keeps its atlas alive after the cache lets go.
    std::weak_ptr<const SpriteAtlas> weak = atlas;
    // The local reference and the cache's both have to go, so that panel alone is left to hold the
    // atlas.
    atlas.reset();
    resources().Clear();
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(panel->texture->width(), 256);
    panel.reset();
    // Expiry after the last sprite shows that atlas and sprites do not keep one another alive in a
    // circle.
    EXPECT_TRUE(weak.expired());

    // The pixels, decoded on first use.
    auto page = resources().Load<Texture>("Atlas/Icon");
    ASSERT_TRUE(page);
    const auto pixels = page->Pixels();
    ASSERT_EQ(pixels.size(), 256u * 128u * 4u);
    EXPECT_EQ(pixels[0], 10);
    EXPECT_EQ(pixels[1], 20);
    EXPECT_EQ(pixels[2], 30);
    EXPECT_TRUE(page->PixelsLoaded());

    // A whole PNG as one sprite.
    WritePng("Images/title.png", 300, 500);
    // Without a ":name" part the path means the picture itself, and the sprite is named after the
    // file.
    SpriteRef title = resources().FindSprite("Images/title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->size(), Vec2(300, 500));
    EXPECT_EQ(title->name, "title");
}

TEST_F(ResourcesTest, BadAtlasesAreRefusedWithTheFileAndTheJsonPath) {
    WritePng("Atlas/Page.png", 100, 100);
    Write("Atlas/NotPng.png", "this is not a picture");
    struct Case {
        const char* json;
        const char* error;
    };
    // Two worked limits: the rect [50, 50, 60, 10] ends at x = 110 on a 100-wide page, and borders
    // of 6 and 6 take 12 of a sprite's 10. Errors met while loading the page are reported under
    // /texture.
    const Case cases[] = {
        {R"({"texture": "Page.png", "sprites": [{"name": "a", "rect": [50, 50, 60, 10]}]})",
         "Atlas/Case.json: /sprites/0/rect: outside the 100 x 100 page"},
        {R"({"texture": "Page.png", "sprites": [{"name": "a", "rect": [0, 0, 10, 10]}, {"name": "a", "rect": [0, 0, 5, 5]}]})",
         "Atlas/Case.json: /sprites/1/name: sprite \"a\" given twice"},
        {R"({"texture": "Page.png", "sprites": [{"name": "a", "rect": [0, 0, 10, 10], "border": [6, 0, 6, 0]}]})",
         "Atlas/Case.json: /sprites/0/border: border larger than the sprite"},
        {R"({"texture": "Page.png", "sprites": [{"name": "a", "rect": [0, 0, 10, 10], "size": 3}]})",
         "Atlas/Case.json: /sprites/0/size: unknown key"},
        {R"({"texture": "Missing.png", "sprites": []})", "Atlas/Case.json: /texture: Resources: no resource \"Atlas/Missing.png\""},
        {R"({"texture": "NotPng.png", "sprites": []})", "Atlas/Case.json: /texture: Atlas/NotPng.png: not a readable PNG"},
        {R"({"texture": "../Page.png", "sprites": []})", "Atlas/Case.json: /texture: Resources: refused path"},
        {R"({"sprites": []})", "Atlas/Case.json: /texture: expected the page's file name"},
        {R"([1, 2])", "Atlas/Case.json: /: expected an object"},
    };
    for (const Case& c : cases) {
        // The cases share one path, so an asset cached for one must not answer for the next.
        resources().Clear();
        errors.clear();
        Write("Atlas/Case.json", c.json);
        EXPECT_EQ(resources().Load<SpriteAtlas>("Atlas/Case"), nullptr) << c.json;
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << "got: " << errors[0];
    }
}

TEST_F(ResourcesTest, ChangingTheRootForgetsTheOldFolder) {
    Write("Data/x.txt", "old");
    // Puts Data/x in the cache first; otherwise the later load would say nothing about forgetting.
    ASSERT_TRUE(resources().Load<TextAsset>("Data/x"));
    const auto other = root / "other";
    std::filesystem::create_directories(other / "Data");
    { std::ofstream(other / "Data/x.txt") << "new"; }
    // The writer above is closed at the end of its block, so the new text has been written out by
    // now.
    resources().SetRoot(other);
    EXPECT_EQ(resources().Load<TextAsset>("Data/x")->text(), "new");
}

}  // namespace
}  // namespace orin
