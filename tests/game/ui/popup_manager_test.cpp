// Generic popups from the game's templates: ids, the open list, the built
// layout of a notice, OK and OK/Cancel buttons with and without their events,
// ClosePopup(-1), background and close-button taps, reuse of pooled panels,
// and the content-error sink that shows nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/object_pool.h"
#include "engine/ui/text.h"
#include "game/core/active_scene.h"
#include "game/ui/popup_manager.h"
#include "game/ui/ui_popup_main.h"
#include "ui_kit_fixture.h"

namespace vela {
namespace {

// Opens popups through PopupManager, finds them by id, taps them and closes them again in the
// fixture's UI world. The manager issues growing ids and keeps a list of the open ones, and
// GetPopup leads from an open id to its panel. Closed panels and buttons go back to an ObjectPool
// and may return under a new id, so a panel pointer does not stand for one popup, while an id
// does. Messages sent to the error sink collect in errors, and several tests end by expecting it
// to be empty.
class PopupManagerTest : public testing::UIKitFixture {
protected:
    PopupManager& popups() { return PopupManager::Ins(); }

    // The buttons of a popup's row, in order.
    std::vector<orin::ui::Button*> Buttons(int id) {
        std::vector<orin::ui::Button*> out;
        UI_PopupMain* popup = popups().GetPopup(id);
        // An id that is not open gives an empty list, so tests check the size before they index
        // into it.
        if (!popup) return out;
        orin::GameObject* row = popup->m_buttonPanel->gameObject();
        for (std::size_t i = 0; i < row->ChildCount(); ++i) {
            // Inactive children of the row are left out, so the list holds only the buttons on
            // show.
            if (row->GetChild(i)->activeSelf()) out.push_back(row->GetChild(i)->GetComponent<orin::ui::Button>());
        }
        return out;
    }
    static std::string Label(const orin::Component* c) {
        return c->gameObject()->GetComponentInChildren<orin::ui::Text>(true)->text();
    }
    // The text content of a popup.
    static orin::ui::Text* ContentText(UI_PopupMain* popup) {
        orin::GameObject* panel = popup->m_contentPanel->gameObject();
        // An empty content panel gives null instead of asking for a child that is not there.
        return panel->ChildCount() ? panel->GetChild(0)->GetComponent<orin::ui::Text>() : nullptr;
    }
    // The pool counts spawned objects by template, so this loads the template from the manager's
    // own path constant.
    orin::TemplateRef ButtonTemplate() { return orin::Resources::Get().Load<orin::Template>(PopupManager::BUTTON_OBJ_PATH); }
};

TEST_F(PopupManagerTest, IdsGrowAndTheOpenListFollowsThem) {
    EXPECT_FALSE(popups().IsShowAnyPopup());
    // The value 0 means that no popup has been opened yet, as the first id issued is 1.
    EXPECT_EQ(popups().LastPopupId(), 0);
    const int a = popups().Notice_NoBtn("A", "first");
    const int b = popups().Confirm_Close("B", "second");
    const int c = popups().Notice_NoBtn("C", "third");
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(popups().OpenPopupIds(), std::vector<int>({1, 2, 3}));
    EXPECT_TRUE(popups().IsShowPopup(2));
    EXPECT_FALSE(popups().IsShowPopup(4));

    // Closing a popup in the middle keeps the others in the order in which they were opened.
    popups().ClosePopup(2);
    EXPECT_FALSE(popups().IsShowPopup(2));
    EXPECT_EQ(popups().OpenPopupIds(), std::vector<int>({1, 3}));
    popups().ClosePopup(2);
    popups().ClosePopup(99);
    EXPECT_EQ(popups().OpenPopupIds(), std::vector<int>({1, 3})) << "ids not in the list do nothing";

    // Id 2 is free again but is not given out a second time, so a caller that holds an old id
    // cannot close someone else's popup with it.
    EXPECT_EQ(popups().Notice_NoBtn("D", "fourth"), 4) << "ids only grow";
    EXPECT_TRUE(popups().IsShowAnyPopup());
    EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(PopupManagerTest, ClosePopupMinusOneMeansTheLastIdIssued) {
    const int older = popups().Notice_NoBtn("Older", "stays");
    const int last = popups().Notice_NoBtn("Last", "goes");
    // The value -1 is resolved to the last id issued, here 2, and not to the popup on top.
    popups().ClosePopup(-1);
    EXPECT_FALSE(popups().IsShowPopup(last));
    EXPECT_TRUE(popups().IsShowPopup(older));

    // The last id issued is still 2 after its popup has closed, so the same call now names a
    // closed popup and must not fall through to the older one.
    popups().ClosePopup(-1);
    EXPECT_TRUE(popups().IsShowPopup(older)) << "the last id is already closed: nothing closes";
    EXPECT_EQ(popups().OpenPopupIds(), std::vector<int>({older}));

    // The back key closes the top open popup instead.
    EXPECT_TRUE(popups().CloseTopPopup());
    EXPECT_FALSE(popups().IsShowAnyPopup());
    // The result tells whether there was a popup to close.
    EXPECT_FALSE(popups().CloseTopPopup());
}

TEST_F(PopupManagerTest, ANoticeIsBuiltToTheLayoutConstants) {
    const int id = popups().Notice_NoBtn("Notice", "The ferry leaves at dawn.");
    UI_PopupMain* popup = popups().GetPopup(id);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetID(), id);
    EXPECT_EQ(popup->gameObject()->parent(), popupRoot);
    // The notice passes no size, so 800 x 600 comes from the manager's layout constants.
    EXPECT_EQ(popup->m_popupPanel->size(), orin::Vec2(800, 600));
    EXPECT_TRUE(popup->m_title->gameObject()->activeSelf());
    EXPECT_EQ(popup->m_title->text(), "Notice");
    EXPECT_FLOAT_EQ(popup->m_title->gameObject()->GetComponent<orin::ui::RectTransform>()->size().y, 100);
    // The title is 100 high, so the top edge of the content sits 100 below that of the panel. With
    // no buttons the bottom edge stays at 0.
    EXPECT_FLOAT_EQ(popup->m_contentPanel->offsetMax().y, -100) << "the content fills the space below the title";
    EXPECT_FLOAT_EQ(popup->m_contentPanel->offsetMin().y, 0);
    EXPECT_FALSE(popup->m_closeButton->gameObject()->activeSelf());
    EXPECT_FALSE(popup->m_isCloseByBackgroundTouch);

    orin::ui::Text* text = ContentText(popup);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "The ferry leaves at dawn.");
    EXPECT_FLOAT_EQ(text->fontSize(), 40);
    EXPECT_EQ(text->alignment(), orin::text::TextAnchor::MiddleCenter);
    EXPECT_EQ(text->gameObject()->GetComponent<orin::ui::RectTransform>()->size(), orin::Vec2(700, 300));
    EXPECT_FLOAT_EQ(popup->m_contentPanel->sizeDelta().x, -50) << "-(800 - 700) / 2";
    EXPECT_TRUE(Buttons(id).empty());

    // Neither a tap on the dim background nor on the panel closes it.
    Tap(orin::Vec2{60, 60});
    Tap(popup->m_popupPanel->gameObject());
    EXPECT_TRUE(popups().IsShowPopup(id));

    // An empty title hides the title and leaves the content's layout.
    const int bare = popups().Notice_NoBtn("", "no title");
    UI_PopupMain* plain = popups().GetPopup(bare);
    EXPECT_FALSE(plain->m_title->gameObject()->activeSelf());
    // With the title hidden no space is kept for it, so the top inset is 0 and not -100.
    EXPECT_FLOAT_EQ(plain->m_contentPanel->offsetMax().y, 0);
    EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(PopupManagerTest, ConfirmCloseWithoutItsEventClosesWithItLeavesItOpen) {
    const int plain = popups().Confirm_Close("Saved", "Your progress is saved.");
    std::vector<orin::ui::Button*> buttons = Buttons(plain);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(Label(buttons[0]), "OK");
    EXPECT_EQ(buttons[0]->gameObject()->GetComponent<orin::ui::RectTransform>()->size(), orin::Vec2(200, 60));
    // The counter runs on through the test, so the difference is compared and not the total.
    const int soundsBefore = ClickSounds();
    Step(10);
    Tap(buttons[0]->gameObject());
    EXPECT_FALSE(popups().IsShowPopup(plain)) << "no event: OK closes";
    // The close takes the button away during its own click, so this checks that the sound does not
    // depend on the button staying active.
    EXPECT_EQ(ClickSounds() - soundsBefore, 1) << "the click sound still plays after the close";

    std::vector<int> received;
    // The handler receives the popup's id so that it can close the popup itself. Once a handler is
    // given, OK no longer does so.
    const int withEvent = popups().Confirm_Close("Saved", "Your progress is saved.", [&](int id) { received.push_back(id); });
    Step(10);
    Tap(Buttons(withEvent)[0]->gameObject());
    EXPECT_EQ(received, std::vector<int>({withEvent}));
    EXPECT_TRUE(popups().IsShowPopup(withEvent)) << "with an event: OK leaves it open";
    popups().ClosePopup(withEvent);
    EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(PopupManagerTest, OkCancelButtonsPassTheIdAndLayOutInARow) {
    std::vector<std::string> log;
    // The two handlers and the two labels run in the same order: the first of each belongs to the
    // left button and the second to the right one.
    const int id = popups().Confirm_Ok_Cancel(
        "Language", "Change the language?", [&](int i) { log.push_back("yes " + std::to_string(i)); },
        [&](int i) { log.push_back("no " + std::to_string(i)); }, "Change", "Keep");
    UI_PopupMain* popup = popups().GetPopup(id);
    std::vector<orin::ui::Button*> buttons = Buttons(id);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(Label(buttons[0]), "Change");
    EXPECT_EQ(Label(buttons[1]), "Keep");
    EXPECT_EQ(popup->m_buttonPanel->size(), orin::Vec2(500, 60)) << "2 x 200 + 100";
    auto* grid = popup->m_buttonPanel->gameObject()->GetComponent<orin::ui::GridLayout>();
    EXPECT_EQ(grid->cellSize(), orin::Vec2(200, 60));
    EXPECT_EQ(grid->spacing(), orin::Vec2(100, 0));
    // Two cells 200 wide with a gap of 100 put their centres 200 + 100 = 300 apart.
    const float gap = CenterOf(buttons[1]->gameObject()).x - CenterOf(buttons[0]->gameObject()).x;
    EXPECT_FLOAT_EQ(gap, 300) << "side by side, 100 apart";
    // The content's bottom edge is the row's height plus twice its distance from the bottom, which
    // leaves the same margin above the buttons as below them.
    EXPECT_FLOAT_EQ(popup->m_contentPanel->offsetMin().y,
                    popup->m_buttonPanel->size().y + 2 * popup->m_buttonPanel->anchoredPosition().y)
        << "the content ends above the buttons";

    Step(10);
    // The right button is tapped first, so the log shows that each button runs its own handler and
    // that the popup still takes a tap after the first one.
    Tap(buttons[1]->gameObject());
    Tap(buttons[0]->gameObject());
    EXPECT_EQ(log, (std::vector<std::string>{"no " + std::to_string(id), "yes " + std::to_string(id)}));
    EXPECT_TRUE(popups().IsShowPopup(id)) << "neither button closes";
}

TEST_F(PopupManagerTest, AClosedPanelComesBackEmptyFromItsPool) {
    const int first = popups().Confirm_Ok_Cancel("One", "two buttons", {}, {}, "A", "B");
    // The pointer is kept past the close on purpose, to compare it with the panel of the next
    // popup.
    UI_PopupMain* panel = popups().GetPopup(first);
    EXPECT_EQ(orin::ui::ObjectPool::Get().CountSpawned(ButtonTemplate()), 2);
    popups().ClosePopup(first);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_EQ(orin::ui::ObjectPool::Get().CountSpawned(ButtonTemplate()), 0) << "its buttons went back too";

    std::vector<int> got;
    // One button after two, and a handler after none, so a leftover button, label or action of the
    // first popup would show.
    const int second = popups().Confirm_Close("Two", "one button", [&](int id) { got.push_back(id); });
    EXPECT_EQ(popups().GetPopup(second), panel) << "the same panel again";
    // The old text has to leave the panel when it closes, or it would lie beside the new one.
    EXPECT_EQ(panel->m_contentPanel->gameObject()->ChildCount(), 1u) << "only the new content";
    std::vector<orin::ui::Button*> buttons = Buttons(second);
    ASSERT_EQ(buttons.size(), 1u);
    Step(10);
    Tap(buttons[0]->gameObject());
    EXPECT_EQ(got, std::vector<int>({second})) << "a reused button runs only its new action";
    EXPECT_TRUE(popups().IsShowPopup(second));
}

TEST_F(PopupManagerTest, BackgroundAndCloseButtonTaps) {
    // The two flags are separate: the first shows the close button and the second lets a tap on
    // the background close the popup.
    const int closable = popups().CreatePopup("Tap outside", true, true, 600, 400, 100);
    UI_PopupMain* popup = popups().GetPopup(closable);
    EXPECT_TRUE(popup->m_closeButton->gameObject()->activeSelf());
    Tap(popup->m_popupPanel->gameObject());
    EXPECT_TRUE(popups().IsShowPopup(closable)) << "a tap on the panel is not a background tap";
    // This point lies outside the 600 x 400 panel, so the background takes the tap.
    Tap(orin::Vec2{40, 1880});
    EXPECT_FALSE(popups().IsShowPopup(closable));

    const int withClose = popups().CreatePopup("Close only", true, false, 600, 400, 100);
    popup = popups().GetPopup(withClose);
    // The same point as before, now with the background flag off, so only the flag can make the
    // difference.
    Tap(orin::Vec2{40, 1880});
    EXPECT_TRUE(popups().IsShowPopup(withClose));
    Step(10);
    Tap(popup->m_closeButton->gameObject());
    EXPECT_FALSE(popups().IsShowPopup(withClose)) << "the close button always closes";
}

TEST_F(PopupManagerTest, ADisabledButtonIsShownButNotPressable) {
    const int id = popups().CreatePopup("Store", false, false, 800, 600, 100);
    int pressed = 0;
    ButtonInfo off;
    off.text = "Sold out";
    off.eventAction = [&] { ++pressed; };
    off.isEnable = false;
    off.sprite = orin::Resources::Get().FindSprite("Atlas/UI:ui_btn_disabled");
    // Without this check a missing sprite would make both sides null in the picture comparison
    // below, which would then hold without testing anything.
    ASSERT_TRUE(off.sprite);
    popups().AddButton(id, 300, 80, 40, {off});
    std::vector<orin::ui::Button*> buttons = Buttons(id);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_FALSE(buttons[0]->interactable());
    auto* image = buttons[0]->gameObject()->GetComponent<orin::ui::Image>();
    EXPECT_EQ(image->sprite(), off.sprite);
    // The button has a handler, so a count that stays at 0 shows that the tap was refused and not
    // merely that there was nothing to run.
    Tap(buttons[0]->gameObject());
    EXPECT_EQ(pressed, 0);

    // Closed and reused, the button is pressable again with its own picture.
    popups().ClosePopup(id);
    const int again = popups().Confirm_Close("Store", "open again");
    orin::ui::Button* reused = Buttons(again)[0];
    // Both the pressable state and the picture have to be reset on reuse, or a button once
    // disabled would stay dead in the next popup that gets it.
    EXPECT_TRUE(reused->interactable());
    EXPECT_NE(reused->gameObject()->GetComponent<orin::ui::Image>()->sprite(), off.sprite);
}

TEST_F(PopupManagerTest, OperationsOnUnknownIdsDoNothing) {
    // The option is filled in completely, so the unknown id is the only reason left for adding
    // nothing.
    UI_PopupContentOptionText text;
    text.width = 100;
    text.height = 100;
    text.text = "lost";
    popups().AddContent(42, EPopupContentType::ONLY_TEXT, text);
    ButtonInfo b;
    b.text = "lost";
    popups().AddButton(42, 100, 50, 10, {b});
    popups().SetPopupPanelSprite(42, nullptr);
    popups().ClosePopup(42);
    EXPECT_FALSE(popups().IsShowPopup(42));
    // The id has to be looked up before a button is spawned. Otherwise a button would leave the
    // pool with no popup to bring it back.
    EXPECT_EQ(orin::ui::ObjectPool::Get().CountSpawned(ButtonTemplate()), 0) << "nothing was spawned";
    // A path with no template gives null and, as the last check shows, no error message, so the
    // caller has to test the result.
    EXPECT_EQ(popups().GetUIObject("Prefabs/LegacyPopup/NoSuchPart"), nullptr);

    // An empty button list adds nothing, not even a row size.
    const int id = popups().Notice_NoBtn("Empty", "row");
    const orin::Vec2 row = popups().GetPopup(id)->m_buttonPanel->sizeDelta();
    // A row is n button widths plus n - 1 gaps wide, which for n = 0 would come to minus one gap.
    // The call therefore has to return before it sets a size.
    popups().AddButton(id, 300, 80, 40, {});
    EXPECT_EQ(popups().GetPopup(id)->m_buttonPanel->sizeDelta(), row);
    EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(PopupManagerTest, CustomAndImageContent) {
    const int id = popups().CreatePopup("Picture", false, false, 800, 900, 100);
    UI_PopupContentOptionImage picture;
    picture.width = 400;
    picture.height = 200;
    picture.sprite = orin::Resources::Get().FindSprite("Atlas/UI:ui_panel");
    // The content type and the option's own type must agree: ONLY_IMAGE goes with the image
    // option.
    popups().AddContent(id, EPopupContentType::ONLY_IMAGE, picture);
    UI_PopupMain* popup = popups().GetPopup(id);
    orin::GameObject* shown = popup->m_contentPanel->gameObject()->GetChild(0);
    EXPECT_EQ(shown->GetComponent<orin::ui::Image>()->sprite(), picture.sprite);
    EXPECT_EQ(shown->GetComponent<orin::ui::RectTransform>()->size(), orin::Vec2(400, 200));

    // A mismatched option is refused with a message.
    popups().AddContent(id, EPopupContentType::ONLY_TEXT, picture);
    // The refusal comes before the panel is touched, so the picture already shown stays and
    // nothing is added beside it.
    EXPECT_EQ(popup->m_contentPanel->gameObject()->ChildCount(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    // The expected message is removed so that the check at the end covers only the custom content.
    errors.clear();

    // A ready-made object becomes the content and ends with the popup.
    const int custom = popups().CreatePopup("Custom", false, false, 800, 900, 100);
    // Created without a parent, since AddContent moves it under the popup's content panel.
    auto* mine = orin::ui::RectTransform::Create("Mine", nullptr);
    mine->SetAnchoredPosition({10, 20});
    UI_PopupContentOptionCustom option;
    option.width = 300;
    option.height = 100;
    option.instance = mine->gameObject();
    popups().AddContent(custom, EPopupContentType::CUSTOM, option);
    EXPECT_EQ(popups().GetPopup(custom)->contentObject(), mine->gameObject());
    EXPECT_EQ(mine->gameObject()->parent(), popups().GetPopup(custom)->m_contentPanel->gameObject());
    EXPECT_EQ(mine->anchoredPosition(), orin::Vec2(10, 20)) << "parenting keeps the local layout";
    // The size is taken from the option, while the position set above stays as it was.
    EXPECT_EQ(mine->size(), orin::Vec2(300, 100));
    // A Ref can still be asked whether its object lives after the object is destroyed, which the
    // plain pointer cannot. Unlike the pooled panels and buttons, a custom object is destroyed
    // with its popup.
    const orin::Ref<orin::GameObject> ref(mine->gameObject());
    popups().ClosePopup(custom);
    // One frame passes before the check, so the object does not have to be gone the moment
    // ClosePopup returns.
    Step();
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(PopupManagerTest, TheErrorSinkShowsNothing) {
    // The result is 0, which no popup has as its id, so a caller that keeps it as one holds an id
    // that matches nothing.
    EXPECT_EQ(PopupManager::Error("id:7 / Table.History is none !!"), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "id:7 / Table.History is none !!") << "to the world's error sink, word for word";
    EXPECT_FALSE(popups().IsShowAnyPopup());
    EXPECT_EQ(popups().LastPopupId(), 0) << "no popup, no id";
}

TEST_F(PopupManagerTest, TheCrossPromotionNoticeNeedsItsTemplate) {
    // Without the notice's template (this world has no notice component to
    // build it with) the notice does not open and says why.
    std::erase_if(popups().popUpItems, [](const PopupManager::PopUpItem& item) {
        return item.itemName == PopupManager::GAME_AD_NOTICE_PATH;
    });
    // A notice that fails to open still returns an id and uses it up, as the next one being
    // missing + 1 shows. A caller has to ask IsShowPopup to learn whether it opened.
    const int missing = popups().GameAdLickNotice({}, false);
    EXPECT_FALSE(popups().IsShowPopup(missing));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GameLinkNotice"), std::string::npos);

    // With a notice template registered it opens with the notice's size.
    PopupManager& manager = popups();
    // The ordinary base panel is registered under the notice's path. The size of 800 x 1312
    // checked below therefore comes from the manager and not from a special template.
    manager.popUpItems.push_back({std::string(PopupManager::GAME_AD_NOTICE_PATH),
                                  orin::Resources::Get().Load<orin::Template>(PopupManager::BASE_PANEL_PATH)});
    const int id = manager.GameAdLickNotice({}, true);
    EXPECT_EQ(id, missing + 1);
    UI_PopupMain* notice = manager.GetPopup(id);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->m_popupPanel->size(), orin::Vec2(800, 1312));
    EXPECT_TRUE(notice->m_closeButton->gameObject()->activeSelf());
    EXPECT_FALSE(notice->m_isCloseByBackgroundTouch);
}

TEST_F(PopupManagerTest, TheSceneHandedToPopupsIsTheOneTheManagerWokeIn) {
    EXPECT_EQ(popups().SCENE, "Main") << "before any scene is named";
    // The name is set before the second manager is added, because a manager takes its scene name
    // when it wakes. The first manager woke before any name was set and so has the default.
    ActiveScene::SetName("Ending");
    auto* other = world.CreateObject("Other managers")->AddComponent<PopupManager>();
    EXPECT_EQ(other->SCENE, "Ending");
}

}  // namespace
}  // namespace vela
