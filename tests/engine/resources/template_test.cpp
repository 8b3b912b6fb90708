// Templates: what a load refuses (with the file and the JSON path), what an
// instance looks like when its hooks first run, references by path, events
// wired by name, and nothing half-built left behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "resource_fixture.h"

namespace orin {
namespace {

// A plain struct with its own Fields, so the loader can go down into it: Probe uses it once as
// tuning and as a list in steps, and error paths then reach inside, as in /fields/steps/0/ids/1.
struct Tuning {
    float delay = 0.0f;
    std::vector<int> ids;
    void Fields(FieldMap& f) {
        f("delay", delay);
        f("ids", ids);
    }
};

// Templates give the number, so "side": 2 arrives as Right.
enum class Side : int { Center = 0, Left = 1, Right = 2 };

// The members down to onValue are filled from a template through Fields; those after it record
// what the hooks and the wired methods saw, so a test can tell afterwards what was in place at the
// time of the call.
class Probe : public Component {
public:
    int count = 0;
    float speed = 1.0f;
    std::string label;
    Vec2 padding;
    Color tint;
    bool flag = false;
    Side side = Side::Center;
    // Holds up to 255, so a template's 300 is out of range rather than cut down to 44.
    std::uint8_t small = 0;
    Tuning tuning;
    std::vector<Tuning> steps;
    // Given in a template as an object path; the object found there must have an Image. An
    // instance gets a reference into its own tree, not one shared with other instances.
    Ref<ui::Image> bubble;
    ui::RectTransform* textRect = nullptr;
    Ref<GameObject> badge;
    // Loaded by path along with the template that names it, so a chain leading back to its start
    // is refused.
    TemplateRef next;
    SpriteRef icon;
    Event<> onPing;
    Event<float> onValue;

    // Stays -1 until Awake runs, as no template here gives count that value.
    int countAtAwake = -1;
    bool bubbleAtAwake = false;
    std::string labelAtEnable;
    // Counts OnFieldsApplied, which is expected once for an instance, however many fields were
    // set.
    int applied = 0;
    int pings = 0;
    int added = 0;
    float taken = 0.0f;

    // The names given here are the keys a template may use; another key fails the load with
    // "unknown field". onPing and onValue are listed too, so events are wired in the same way as
    // values are set.
    void Fields(FieldMap& f) {
        f("count", count);
        f("speed", speed);
        f("label", label);
        f("padding", padding);
        f("tint", tint);
        f("flag", flag);
        f("side", side);
        f("small", small);
        f("tuning", tuning);
        f("steps", steps);
        f("bubble", bubble);
        f("textRect", textRect);
        f("badge", badge);
        f("next", next);
        f("icon", icon);
        f("onPing", onPing);
        f("onValue", onValue);
    }
    void OnFieldsApplied() { ++applied; }
    void Ping() { ++pings; }
    void Add(int n) { added += n; }
    // The template gives no "arg" for this one, so the value passed to Invoke arrives here.
    void Take(float v) { taken = v; }
    std::string_view TypeName() const override { return "Probe"; }

protected:
    void Awake() override {
        // Copied now, because the same values read after Instantiate would not show whether they
        // were set before or after this hook.
        countAtAwake = count;
        bubbleAtAwake = bubble.Get() != nullptr;
    }
    void OnEnable() override { labelAtEnable = label; }
    // Events find methods by these names; a name that is missing here fails the load with "has no
    // method".
    void Methods(MethodMap& m) override {
        m("Ping", &Probe::Ping);
        m("Add", &Probe::Add);
        m("Take", &Probe::Take);
    }
};

class TemplateTest : public testing::ResourceFixture {
protected:
    // The base constructor has already registered the UI components; a template can use Probe only
    // after this line, as unknown types are refused.
    TemplateTest() { ComponentRegistry::Of(world).Register<Probe>("Probe"); }
};

TEST_F(TemplateTest, BadTemplatesFailWithTheFileAndTheJsonPath) {
    WritePng("Atlas/Icons.png", 64, 64);
    // The atlas exists but has only star, so the "moon" case fails on the sprite and not on the
    // atlas.
    Write("Atlas/Icons.json", R"({"texture": "Icons.png", "sprites": [{"name": "star", "rect": [0, 0, 32, 32]}]})");
    // Refers to itself, so loading it comes back to a template still being loaded.
    Write("Prefabs/Loop.json", R"({"name": "Loop", "components": [{"type": "Probe", "fields": {"next": "Prefabs/Loop"}}]})");
    struct Case {
        const char* json;
        const char* error;
    };
    // The paths are JSON pointers, in which "~" is written ~0 and "/" ~1: the key a/b~ appears as
    // a~1b~0. The case that leads to Loop reports Loop.json, where the circle closes, and not
    // Case.json.
    const Case cases[] = {
        {R"({"name": "X", )", "Prefabs/Case.json: not valid JSON"},
        {R"({"components": [{"type": "Probe", "fields": {"count": 1e400}}]})",
         "Prefabs/Case.json: not valid JSON: [json.exception.out_of_range.406] number overflow"},
        {R"({"name": "X", "colour": 1})", "Prefabs/Case.json: /colour: unknown key \"colour\""},
        {R"({"components": [{"type": "Imagee"}]})", "Prefabs/Case.json: /components/0/type: unknown component \"Imagee\""},
        {R"({"components": [{"type": "Image", "fields": {"colr": [1, 1, 1]}}]})",
         "Prefabs/Case.json: /components/0/fields/colr: unknown field \"colr\" of Image (fields: color, raycastTarget, sprite"},
        {R"({"components": [{"type": "Image", "fields": {"color": "red"}}]})",
         "Prefabs/Case.json: /components/0/fields/color: expected a colour"},
        {R"({"components": [{"type": "Probe", "fields": {"count": 1.5}}]})",
         "Prefabs/Case.json: /components/0/fields/count: expected a whole number"},
        {R"({"components": [{"type": "Probe", "fields": {"small": 300}}]})",
         "Prefabs/Case.json: /components/0/fields/small: number out of range"},
        {R"({"components": [{"type": "Probe", "fields": {"tuning": {"delay": 1, "dellay": 2}}}]})",
         "Prefabs/Case.json: /components/0/fields/tuning/dellay: unknown field \"dellay\""},
        {R"({"components": [{"type": "Probe", "fields": {"steps": [{"ids": [1, "two"]}]}}]})",
         "Prefabs/Case.json: /components/0/fields/steps/0/ids/1: expected a whole number"},
        {R"({"children": [{"name": "A", "components": [{"type": "Probe", "fields": {"bubble": "Missing"}}]}]})",
         "Prefabs/Case.json: /children/0/components/0/fields/bubble: no object at path \"Missing\""},
        {R"({"components": [{"type": "Probe", "fields": {"bubble": "Label"}}], "children": [{"name": "Label"}]})",
         "Prefabs/Case.json: /components/0/fields/bubble: no Image at \"Label\""},
        {R"({"children": [{"tag": "x"}]})", "Prefabs/Case.json: /children/0: a child needs a name"},
        {R"({"rect": {"anchorMinn": [0, 0]}})", "Prefabs/Case.json: /rect/anchorMinn: unknown field \"anchorMinn\" of RectTransform"},
        {R"({"rect": {"pivot": [0]}})", "Prefabs/Case.json: /rect/pivot: expected [x, y]"},
        {R"({"components": [{"type": "RectTransform"}]})", "Prefabs/Case.json: /components/0/type: the RectTransform is set by \"rect\""},
        {R"({"components": [{"type": "Probe", "fields": {"onPing": [{"component": "Probe", "method": "Nope"}]}}]})",
         "Prefabs/Case.json: /components/0/fields/onPing/0/method: Probe has no method \"Nope\""},
        {R"({"components": [{"type": "Probe", "fields": {"onPing": [{"target": "B", "component": "Probe", "method": "Ping"}]}}]})",
         "Prefabs/Case.json: /components/0/fields/onPing/0/target: no object at path \"B\""},
        {R"({"components": [{"type": "Probe", "fields": {"next": "Prefabs/Nowhere"}}]})",
         "Prefabs/Case.json: /components/0/fields/next: Resources: no resource \"Prefabs/Nowhere\""},
        {R"({"components": [{"type": "Probe", "fields": {"next": "Prefabs/Loop"}}]})",
         "Prefabs/Loop.json: the template refers back to itself"},
        {R"({"components": [{"type": "Probe", "fields": {"icon": "Atlas/Icons:moon"}}]})",
         "Prefabs/Case.json: /components/0/fields/icon: no sprite \"moon\" in atlas \"Atlas/Icons\""},
        {R"({"components": [{"type": "Probe", "fields": {"next": "../Prefabs/Loop"}}]})",
         "Prefabs/Case.json: /components/0/fields/next: Resources: refused path \"../Prefabs/Loop\""},
        {R"({"children": [{"name": "A"}, {"name": "B", "components": [{"type": "Probe", "fields": {"a/b~": 1}}]}]})",
         "Prefabs/Case.json: /children/1/components/0/fields/a~1b~0: unknown field \"a/b~\" of Probe"},
        {R"({"components": [{"type": "Probe", "fields": {"onPing": [{"component": "Probe", "method": "Ping"}, {"method": "Ping"}]}}]})",
         "Prefabs/Case.json: /components/0/fields/onPing/1: expected a component type name"},
        {R"({"components": [{"enabled": true}]})", "Prefabs/Case.json: /components/0/type: expected a component type name"},
    };
    // Counted before the loads, as a half-built object left at the root would raise it.
    const std::size_t roots = world.RootCount();
    for (const Case& c : cases) {
        // The cases overwrite one file, so what an earlier one left in the cache has to go.
        resources().Clear();
        errors.clear();
        Write("Prefabs/Case.json", c.json);
        EXPECT_EQ(resources().Load<Template>("Prefabs/Case"), nullptr) << c.json;
        // One fault gives one message, also when it lies in another file that the template loads.
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << "got: " << errors[0];
    }
    EXPECT_EQ(world.RootCount(), roots) << "checking a template builds nothing in the scene";
}

TEST_F(TemplateTest, AnInstanceHasItsFieldsBeforeItsHooksRun) {
    WritePng("Atlas/Icons.png", 64, 64);
    Write("Atlas/Icons.json", R"({"texture": "Icons.png", "sprites": [{"name": "star", "rect": [0, 0, 32, 16]}]})");
    Write("Prefabs/Next.json", R"({"name": "Next"})");
    Write("Prefabs/Cell.json", R"({
        "name": "Cell", "tag": "ChatCell",
        "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 120]},
        "components": [{"type": "Probe", "fields": {
            "count": 7, "speed": 2.5, "label": "hello", "padding": [20, 30], "tint": "#FF000080",
            "flag": true, "side": 2, "tuning": {"delay": 0.3, "ids": [1, 2, 3]},
            "steps": [{"delay": 1}, {"delay": 2, "ids": [9]}],
            "bubble": "Bubble", "textRect": "Bubble/Text", "badge": "Badge", "next": "Prefabs/Next",
            "icon": "Atlas/Icons:star",
            "onPing": [{"component": "Probe", "method": "Ping"}, {"target": "Badge", "component": "Probe", "method": "Add", "arg": 3}],
            "onValue": [{"component": "Probe", "method": "Take"}]
        }}],
        "children": [
            {"name": "Bubble", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -20]},
             "components": [{"type": "Image", "fields": {"color": [0, 1, 0]}}],
             "children": [{"name": "Text"}]},
            {"name": "Badge", "active": false, "components": [{"type": "Probe"}, {"type": "Image", "enabled": false}]}
        ]
    })");
    TemplateRef tpl = resources().Load<Template>("Prefabs/Cell");
    ASSERT_TRUE(tpl) << LastError();
    EXPECT_EQ(tpl->name(), "Cell");
    // Cell, Bubble, Text and Badge: nested children count as well.
    EXPECT_EQ(tpl->NodeCount(), 4u);

    ui::RectTransform* parent = ui::RectTransform::Create("List", nullptr);
    parent->SetSizeDelta({1000, 2000});
    GameObject* a = tpl->Instantiate(parent->gameObject());
    // The second instance shows that references and events stay within their own tree.
    GameObject* b = tpl->Instantiate(parent->gameObject());
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->tag(), "ChatCell");
    EXPECT_EQ(a->parent(), parent->gameObject());

    auto* probe = a->GetComponent<Probe>();
    EXPECT_EQ(probe->countAtAwake, 7) << "Awake sees the template's values";
    EXPECT_TRUE(probe->bubbleAtAwake) << "and its references";
    EXPECT_EQ(probe->labelAtEnable, "hello");
    EXPECT_EQ(probe->applied, 1);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->padding, Vec2(20, 30));
    EXPECT_FLOAT_EQ(probe->tint.r, 1.0f);
    // The last two hex digits are alpha: 0x80 is 128, so 128 / 255.
    EXPECT_NEAR(probe->tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->side, Side::Right);
    EXPECT_FLOAT_EQ(probe->tuning.delay, 0.3f);
    EXPECT_EQ(probe->tuning.ids, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(probe->steps.size(), 2u);
    EXPECT_EQ(probe->steps[1].ids, std::vector<int>{9});
    EXPECT_EQ(probe->next, resources().Load<Template>("Prefabs/Next"));
    ASSERT_TRUE(probe->icon);
    EXPECT_EQ(probe->icon->size(), Vec2(32, 16));

    // References lead into the instance's own tree.
    EXPECT_EQ(probe->bubble.Get(), a->Find("Bubble")->GetComponent<ui::Image>());
    // Text states neither a rect nor components and still has a RectTransform.
    EXPECT_EQ(probe->textRect, a->Find("Bubble/Text")->GetComponent<ui::RectTransform>());
    // Badge is inactive, and both the reference and Find still reach it.
    EXPECT_EQ(probe->badge.Get(), a->Find("Badge"));
    EXPECT_NE(b->GetComponent<Probe>()->bubble.Get(), probe->bubble.Get());
    EXPECT_EQ(probe->bubble->color(), Color(0, 1, 0, 1));

    EXPECT_FALSE(a->Find("Badge")->activeSelf());
    EXPECT_FALSE(a->Find("Badge")->GetComponent<ui::Image>()->enabled());
    const Rect bubble = a->Find("Bubble")->GetComponent<ui::RectTransform>()->rect();
    // The cell stretches over the parent's 1000, and Bubble takes 40 off: 960. The cell's height
    // comes from its sizeDelta alone, as both y anchors are 1: 120 - 20 = 100.
    EXPECT_FLOAT_EQ(bubble.width, 960);
    EXPECT_FLOAT_EQ(bubble.height, 100);

    // Events call the methods they name, on the instance's components.
    probe->onPing.Invoke();
    EXPECT_EQ(probe->pings, 1);
    // The wired call reaches Badge although it is inactive, with the template's "arg" of 3.
    EXPECT_EQ(a->Find("Badge")->GetComponent<Probe>()->added, 3);
    EXPECT_EQ(b->GetComponent<Probe>()->pings, 0);
    probe->onValue.Invoke(0.75f);
    EXPECT_FLOAT_EQ(probe->taken, 0.75f) << "the event's own argument is passed on";

    GameObject* inactive = tpl->Instantiate(nullptr, false);
    ASSERT_TRUE(inactive);
    EXPECT_FALSE(inactive->activeSelf());
    EXPECT_EQ(inactive->GetComponent<Probe>()->countAtAwake, -1) << "not activated, not awoken";
}

TEST_F(TemplateTest, AFailedInstantiationLeavesNothingBehind) {
    WritePng("Atlas/Icons.png", 64, 64);
    Write("Atlas/Icons.json", R"({"texture": "Icons.png", "sprites": [{"name": "star", "rect": [0, 0, 32, 32]}]})");
    Write("Prefabs/Star.json", R"({"name": "Star", "children": [{"name": "Icon",
        "components": [{"type": "Probe", "fields": {"icon": "Atlas/Icons:star"}}]}]})");
    // Loading succeeds because the atlas is still there; the sprite is looked up again at
    // Instantiate, which is where the failure has to come.
    TemplateRef tpl = resources().Load<Template>("Prefabs/Star");
    ASSERT_TRUE(tpl) << LastError();
    ui::RectTransform* parent = ui::RectTransform::Create("Parent", nullptr);

    // The atlas is gone by the time the template is used.
    resources().Clear();
    // Both steps are needed: with the cache intact the removed file would not be missed.
    std::filesystem::remove(root / "Atlas/Icons.json");
    errors.clear();
    EXPECT_EQ(tpl->Instantiate(parent->gameObject()), nullptr);
    EXPECT_EQ(parent->gameObject()->ChildCount(), 0u);
    ASSERT_EQ(errors.size(), 1u);
    // The message still names the template's file and JSON path, long after the file was read.
    EXPECT_NE(errors[0].find("Prefabs/Star.json: /children/0/components/0/fields/icon"), std::string::npos) << errors[0];
}

TEST_F(TemplateTest, TemplatesOfAFolderLoadInPathOrderAndBadOnesAreLeftOut) {
    Write("Prefabs/Cells/B.json", R"({"name": "ChatCell_B"})");
    // Written after B, so the order of the names below cannot come from the order of writing.
    Write("Prefabs/Cells/A.json", R"({"name": "ChatCell_A"})");
    // An empty object is a valid template, and one in a subfolder counts as part of the folder.
    Write("Prefabs/Cells/Sub/C.json", R"({})");
    Write("Prefabs/Cells/Broken.json", R"({"components": [{"type": "Nope"}]})");
    // Passed over without a message, as the single error below belongs to Broken.json.
    Write("Prefabs/Cells/readme.txt", "not a template");
    const auto all = resources().LoadAll<Template>("Prefabs/Cells/");
    std::vector<std::string> names;
    for (const auto& t : all) names.push_back(t->name());
    EXPECT_EQ(names, (std::vector<std::string>{"ChatCell_A", "ChatCell_B", "C"})) << "a template without a name takes the file's";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Prefabs/Cells/Broken.json: /components/0/type"), std::string::npos);
}

}  // namespace
}  // namespace orin
