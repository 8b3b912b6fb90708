// Object pools of templates, and the draw list: order, sliced images,
// preserved aspect and mask clipping.

#include <gtest/gtest.h>

#include <string>

#include "engine/resources/resources.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/mask.h"
#include "engine/ui/object_pool.h"
#include "ui_fixture.h"

namespace orin::ui {
namespace {

// Drives the object pool through spawning, recycling and destruction, and then checks the quads
// that UI graphics emit. The pool test parses one template and follows its instances between the
// pool's own root and a popup root, with component counters telling reuse from rebuilding. The
// draw tests build panels on the fixture's canvas, and either walk the whole hierarchy through the
// UI system or call one image's Draw directly. Both routes fill a DrawList, which the tests clear
// between passes so that each count covers one pass only.
class Counted : public Component {
public:
    int awakes = 0;
    int enables = 0;

protected:
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
};

class PoolTest : public testing::UIFixture {
protected:
    PoolTest() {
        // The template's JSON names its component by this string, so the type is registered before
        // the template is parsed.
        ComponentRegistry::Of(world).Register<Counted>("Counted");
        std::string error;
        popup = Template::Parse(R"({"name": "Popup", "components": [{"type": "Counted"}]})", "Popup.json", "Popup",
                                Resources::Of(world), error);
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // parse is recorded here with its error text and the fixture carries on.
        EXPECT_TRUE(popup) << error;
        root = RectTransform::Create("PopUpRoot", canvasObject)->gameObject();
    }
    TemplateRef popup;
    GameObject* root = nullptr;
};

TEST_F(PoolTest, SpawnReusesRecycledInstancesAndMakesMoreWhenNeeded) {
    ObjectPool& pool = ObjectPool::Of(world);
    pool.CreatePool(popup, 2);
    EXPECT_EQ(pool.CountPooled(popup), 2);
    EXPECT_EQ(pool.root()->tag(), "ObjectPool");
    EXPECT_EQ(world.FindWithTag("ObjectPool"), pool.root());

    GameObject* a = pool.Spawn(popup, root);
    GameObject* b = pool.Spawn(popup, root);
    GameObject* c = pool.Spawn(popup, root);  // the pool is empty: a new one
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(pool.CountPooled(popup), 0);
    // Two instances were made in advance and the third spawn had to build one, so three are out
    // and none wait.
    EXPECT_EQ(pool.CountSpawned(popup), 3);
    for (GameObject* o : {a, b, c}) {
        EXPECT_TRUE(o->activeInHierarchy());
        EXPECT_EQ(o->parent(), root);
        // This holds for the two built by CreatePool as well as the one built on demand: each
        // instance wakes once, however it came to exist.
        EXPECT_EQ(o->GetComponent<Counted>()->awakes, 1);
    }

    pool.Recycle(b);
    EXPECT_FALSE(b->activeSelf());
    // Recycling moves the instance under the pool's root as well as switching it off, which is why
    // the popup root can be empty after RecycleAll.
    EXPECT_EQ(b->parent(), pool.root());
    EXPECT_FALSE(pool.IsSpawned(b));
    EXPECT_EQ(pool.Spawn(popup, root), b) << "the recycled instance comes back";
    EXPECT_EQ(b->GetComponent<Counted>()->awakes, 1) << "reused, not rebuilt";
    // One enable for each of its two spawns; being built and parked in the pool added none.
    EXPECT_EQ(b->GetComponent<Counted>()->enables, 2);

    pool.RecycleAll(popup);
    EXPECT_EQ(pool.CountSpawned(popup), 0);
    EXPECT_EQ(pool.CountPooled(popup), 3);
    EXPECT_EQ(root->ChildCount(), 0u);

    // An instance destroyed elsewhere drops out of the pool.
    GameObject* d = pool.Spawn(popup, root);
    world.DestroyImmediate(d);
    // Three were pooled and one went out, leaving two. Destroying the one that was out lowers the
    // spawned count to zero without returning anything to the pool.
    EXPECT_EQ(pool.CountSpawned(popup), 0);
    EXPECT_EQ(pool.CountPooled(popup), 2);

    GameObject* stranger = RectTransform::Create("Stranger", root)->gameObject();
    // An object the pool never made is still deactivated, but it is also reported. The single
    // error shows that none of the earlier steps reported anything.
    pool.Recycle(stranger);
    EXPECT_FALSE(stranger->activeSelf());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("did not come from a pool"), std::string::npos);
}

class DrawTest : public testing::UIFixture {
protected:
    DrawTest() {
        // Four bytes per pixel, so 100 x 50 pixels take 20000 bytes, all at full value.
        std::vector<std::uint8_t> pixels(100 * 50 * 4, 255);
        texture = Texture::FromPixels("page", 100, 50, std::move(pixels));
        auto s = std::make_shared<Sprite>();
        s->name = "panel";
        s->texture = texture;
        // The sprite covers only part of the 100 x 50 texture, so the texture coordinates checked
        // later must be fractions of the texture and not of the sprite.
        s->rect = {0, 0, 40, 20};
        s->border = {10, 5, 10, 5};
        sprite = s;
    }
    std::shared_ptr<Texture> texture;
    SpriteRef sprite;
};

TEST_F(DrawTest, GraphicsDrawInHierarchyOrderAndMasksClipWhatIsBelow) {
    RectTransform* back = Panel("Back", nullptr, {0, 0, 1080, 1920});
    RectTransform* view = Panel("View", nullptr, {100, 100, 300, 300});
    // Hiding the mask's graphic removes its quad but not its clipping: the row below it is still
    // cut to the view.
    view->gameObject()->AddComponent<Mask>()->SetShowMaskGraphic(false);
    RectTransform* row = Panel("Row", view->gameObject(), {0, 0, 300, 900});
    RectTransform* hidden = Panel("Hidden", nullptr, {0, 0, 10, 10});
    hidden->gameObject()->SetActive(false);
    RectTransform* faded = Panel("Faded", nullptr, {0, 0, 10, 10});
    faded->gameObject()->GetComponent<Image>()->SetAlpha(0);

    DrawList list;
    UISystem::Of(world).BuildDrawList(list);
    // Five panels were made. View, Hidden and Faded drop out, which leaves Back and then Row.
    ASSERT_EQ(list.size(), 2u) << "the mask's own graphic, inactive and invisible graphics draw nothing";
    EXPECT_EQ(list.quads()[0].source, back->gameObject()->GetComponent<Image>());
    EXPECT_FALSE(list.quads()[0].clipped);
    const DrawQuad& clipped = list.quads()[1];
    EXPECT_EQ(clipped.source, row->gameObject()->GetComponent<Image>());
    ASSERT_TRUE(clipped.clipped);
    EXPECT_EQ(clipped.clip, Rect(100, 100, 300, 300));
    // Row starts at the view's corner (100, 100) and is 300 x 900, so its top-right corner is
    // (400, 1000), far above the clip's top edge at 400.
    EXPECT_EQ(clipped.corners[2], Vec2(400, 1000)) << "the quad itself is whole; the clip cuts it";
}

TEST_F(DrawTest, AGroupFadesEverythingBelowItAndNestedGroupsMultiply) {
    RectTransform* panel = Panel("Panel", nullptr, {0, 0, 500, 500});
    RectTransform* inner = Panel("Inner", panel->gameObject(), {0, 0, 100, 100});
    RectTransform* after = Panel("After", nullptr, {0, 0, 10, 10});
    inner->gameObject()->GetComponent<Image>()->SetAlpha(0.8f);
    auto* outerGroup = panel->gameObject()->AddComponent<CanvasGroup>();
    auto* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
    outerGroup->SetAlpha(0.5f);
    innerGroup->SetAlpha(0.5f);

    DrawList list;
    UISystem::Of(world).BuildDrawList(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FLOAT_EQ(list.quads()[0].color.a, 0.5f) << "the group's own graphic fades with it";
    // The image's own alpha is multiplied by both groups: 0.8 x 0.5 x 0.5 = 0.2.
    EXPECT_FLOAT_EQ(list.quads()[1].color.a, 0.8f * 0.25f);
    EXPECT_FLOAT_EQ(list.quads()[2].color.a, 1.0f) << "a graphic after the group is drawn whole";
    EXPECT_EQ(list.quads()[2].source, after->gameObject()->GetComponent<Image>());

    outerGroup->SetAlpha(0.0f);
    list.Clear();
    UISystem::Of(world).BuildDrawList(list);
    // The outer group takes Panel and Inner with it although Inner's own group is still at 0.5;
    // only After remains.
    ASSERT_EQ(list.size(), 1u) << "a group faded out draws nothing below it";
    innerGroup->SetAlpha(7.0f);
    // Group alpha is held to at most 1, so 7 is stored as 1.
    EXPECT_FLOAT_EQ(innerGroup->alpha(), 1.0f);
}

TEST_F(DrawTest, SlicedImagesKeepTheirBordersAndFitImagesKeepTheirShape) {
    RectTransform* rt = Panel("Bubble", nullptr, {0, 0, 200, 100});
    auto* image = rt->gameObject()->GetComponent<Image>();
    image->SetSprite(sprite);
    image->SetType(Image::Type::Sliced);
    // A sliced image asks for no less than its borders: 10 + 10 across, and 5 + 5 upwards on the
    // next line.
    EXPECT_FLOAT_EQ(image->preferredWidth(), 20);
    EXPECT_FLOAT_EQ(image->preferredHeight(), 10);

    DrawList list;
    image->Draw(list);
    // The borders cut the image into a 3 x 3 grid with one quad for each cell. Index 0 is the
    // bottom-left cell and index 4 the middle one.
    ASSERT_EQ(list.size(), 9u);
    const DrawQuad& corner = list.quads()[0];  // bottom-left
    EXPECT_EQ(corner.corners[0], Vec2(0, 0));
    EXPECT_EQ(corner.corners[2], Vec2(10, 5)) << "a corner keeps the border's size";
    EXPECT_EQ(corner.texture, texture.get());
    EXPECT_FLOAT_EQ(corner.uv.x, 0.0f);
    EXPECT_FLOAT_EQ(corner.uv.width, 0.1f);     // 10 of 100 pixels
    // Texture rows count from the top while the rect's y points up. The sprite fills rows 0 to 20,
    // so its bottom border of 5 starts at row 15.
    EXPECT_FLOAT_EQ(corner.uv.y, 15.0f / 50.0f);  // the bottom rows of the sprite
    const DrawQuad& middle = list.quads()[4];
    EXPECT_EQ(middle.corners[0], Vec2(10, 5));
    EXPECT_EQ(middle.corners[2], Vec2(190, 95)) << "the middle stretches";
    image->SetFillCenter(false);
    list.Clear();
    image->Draw(list);
    EXPECT_EQ(list.size(), 8u);

    // Smaller than its borders: the borders shrink together.
    rt->SetSizeDelta({10, 100});
    list.Clear();
    image->Draw(list);
    // A width of 10 cannot hold borders of 10 + 10, so each is halved to 5. The height of 100 has
    // room for 5 + 5, so the vertical border stays at 5.
    EXPECT_EQ(list.quads()[0].corners[2], Vec2(5, 5));

    image->SetType(Image::Type::Simple);
    image->SetPreserveAspect(true);  // a 2:1 sprite in a 200 x 200 rect
    rt->SetSizeDelta({200, 200});
    list.Clear();
    image->Draw(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.quads()[0].corners[0], Vec2(0, 0)) << "fitted towards the pivot (bottom-left here)";
    // The width of 200 limits the fit, and a 2:1 shape then gets a height of 100.
    EXPECT_EQ(list.quads()[0].corners[2], Vec2(200, 100));
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({100, 100});  // the same rect, centred pivot
    list.Clear();
    image->Draw(list);
    // The fit leaves 100 of the height unused. A pivot at 0.5 puts half of it below the image, so
    // the image runs from 50 to 150.
    EXPECT_EQ(list.quads()[0].corners[0], Vec2(0, 50));
    EXPECT_EQ(list.quads()[0].corners[2], Vec2(200, 150));

    image->SetNativeSize();
    // The native size is that of the sprite's rect, not of the whole 100 x 50 texture.
    EXPECT_EQ(rt->sizeDelta(), Vec2(40, 20));
}

}  // namespace
}  // namespace orin::ui
