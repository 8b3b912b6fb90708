// The pause button floats at the chat's lower right: the last bubble of the
// log stops above it, and the focus overlay's picture and bubble stay clear
// of it, in the sample game as it plays.

#include <algorithm>

#include "app/vela/ui_snapshot.h"
#include "app_fixture.h"
#include "engine/core/game_object.h"
#include "engine/ui/list_cell_view.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "game/progress/data_manager.h"
#include "game/story/chat_ui_component.h"
#include "game/story/focused_chat_popover_ui_component.h"
#include "game/story/game_ui_component.h"

namespace vela::app::test {
namespace {

struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

Box BoxOf(const orin::GameObject& object) {
    const auto c = object.GetComponent<orin::ui::RectTransform>()->GetWorldCorners();
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

std::string Describe(const Box& b) {
    return "(" + std::to_string(int(b.left)) + ", " + std::to_string(int(b.bottom)) + ") - (" +
           std::to_string(int(b.right)) + ", " + std::to_string(int(b.top)) + ")";
}

// Every drawn box under `object` (its images and texts), the object's own first.
void DrawnBoxes(const orin::GameObject& object, std::vector<std::pair<std::string, Box>>& out) {
    if (!object.activeInHierarchy()) return;
    if (object.GetComponent<orin::ui::Graphic>()) out.emplace_back(object.GetPath(), BoxOf(object));
    for (const auto& child : object.Children()) DrawnBoxes(*child, out);
}

class ChatLayoutTest : public ScriptTest {
protected:
    Box PauseButton() {
        GameUIComponent* game = GameUIComponent::Get();
        return BoxOf(*game->m_PauseBtn->gameObject());
    }
};

TEST_F(ChatLayoutTest, TheLastBubbleStopsAboveThePauseButton) {
    ASSERT_EQ(Run("until-text \"Tap to continue\"\ntap-chat\nuntil-text \"Did he say anything to you?\" 60\n"
                  "tap-text Did he say anything to you?\n"),
              ScriptRunner::Result::Passed)
        << out.str();
    // The log fills the screen and keeps to its bottom while the rows come
    // in, until the next choice: whatever row is last, it stays clear.
    GameUIComponent* game = GameUIComponent::Get();
    orin::ui::ListView* view = game->chatUIComponent->GetScroller();
    int looks = 0;
    int overlaps = 0;
    for (int frame = 0; frame < 60 * 40 && !UiSnapshot(session->world()).FindButton("Wait for morning"); ++frame) {
        session->Step();
        if (frame % 10 != 0 || !game->m_PauseBtn->gameObject()->activeInHierarchy()) continue;
        const Box pause = PauseButton();
        ++looks;
        for (int i = 0; i < view->NumberOfCells(); ++i) {
            orin::ui::ListCellView* cell = view->GetCellViewAtDataIndex(i);
            if (!cell || !cell->gameObject()->activeInHierarchy()) continue;
            std::vector<std::pair<std::string, Box>> boxes;
            DrawnBoxes(*cell->gameObject(), boxes);
            for (const auto& [path, box] : boxes) {
                if (!box.Overlaps(pause) || ++overlaps > 3) continue;
                ADD_FAILURE() << "frame " << frame << ": " << path << " " << Describe(box)
                              << " lies under the pause button " << Describe(pause);
            }
        }
    }
    EXPECT_TRUE(UiSnapshot(session->world()).FindButton("Wait for morning")) << "the second choice never came";
    EXPECT_GT(looks, 20);
    EXPECT_EQ(overlaps, 0);
}

TEST_F(ChatLayoutTest, TheFocusOverlayStaysClearOfThePauseButton) {
    // Chapter 2's radio line is the sample game's first focus line.
    ASSERT_EQ(runner->RunLine("until-text \"Tap to continue\""), ScriptRunner::Result::Passed) << out.str();
    DataManager::Id(20000340);
    ASSERT_EQ(runner->RunLine("tap-chat"), ScriptRunner::Result::Passed) << out.str();
    FocusedChatPopoverUIComponent* focus = nullptr;
    for (int i = 0; i < 60 * 60 && !focus; ++i) {
        session->Step();
        GameUIComponent* game = GameUIComponent::Get();
        ChatUIComponent* chat = game ? game->chatUIComponent.Get() : nullptr;
        FocusedChatPopoverUIComponent* f = chat ? chat->focusedChatPopoverUIComponent.Get() : nullptr;
        if (f && f->IsShown()) focus = f;
    }
    ASSERT_NE(focus, nullptr) << "the focus line never came";
    session->Frames(30);
    GameUIComponent* game = GameUIComponent::Get();
    ASSERT_TRUE(game->m_PauseBtn->gameObject()->activeInHierarchy());
    const Box pause = PauseButton();
    for (orin::GameObject* part : {focus->profileImage->gameObject(), focus->chatBackground->gameObject()}) {
        const Box box = BoxOf(*part);
        EXPECT_FALSE(box.Overlaps(pause)) << part->GetPath() << " " << Describe(box)
                                          << " lies under the pause button " << Describe(pause);
    }
}

}  // namespace
}  // namespace vela::app::test
