// The ending credits as the player sees them in the sample game: the roll
// shows credits on screen for its whole time instead of a short burst and
// then black, the credits read as the sample game's own, and the end list
// names its endings and has buttons whose labels can be read.

#include <algorithm>
#include <cmath>

#include "app/vela/ui_snapshot.h"
#include "app_fixture.h"
#include "contrast.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/pixel_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/data_base_manager.h"
#include "game/outcomes/ending_credit_ui_component.h"
#include "game/progress/data_manager.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"
#include "game/ui/button.h"

namespace vela::app::test {
namespace {

class EndingCreditsLooksTest : public ScriptTest {
protected:
    EndingCreditUIComponent* Credits() {
        // Line by line: a whole script quits the game at its end.
        for (const char* line : {"until-text \"Tap to continue\"", "tap-chat", "until-text \"The Last Ferry\" 20"}) {
            if (runner->RunLine(line) != ScriptRunner::Result::Passed) return nullptr;
        }
        // The walk ends where an ending hands over to the credits.
        if (GameUIComponent* game = GameUIComponent::Get()) game->chatUIComponent->StopAllCoroutines();
        return session->world().FindObjectOfType<EndingCreditUIComponent>(true);
    }

    orin::render::PixelImage Draw() {
        renderer->RenderWorld(session->world());
        orin::render::PixelImage image;
        std::string error;
        EXPECT_TRUE(renderer->ReadPixels(image, error)) << error;
        return image;
    }

    static orin::Color At(const orin::render::PixelImage& image, int x, int y) {
        const std::uint8_t* px = image.At(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
        return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1.0f};
    }
};

TEST_F(EndingCreditsLooksTest, TheRollShowsCreditsForItsWholeTime) {
    EndingCreditUIComponent* credits = Credits();
    ASSERT_NE(credits, nullptr) << out.str();
    ASSERT_FALSE(DataManager::DidEndCreditDisplayed());
    // Shorter than the game's roll; what is on screen when is in proportion.
    credits->creditAutoScrollSpeed = 8.0f;
    credits->Show();
    for (int i = 0; i < 180 && !credits->IsRolling(); ++i) session->Step();
    ASSERT_TRUE(credits->IsRolling());

    int looks = 0;
    int blank = 0;
    std::string blankAt;
    for (int guard = 0; credits->IsRolling() && guard < 2000; ++guard) {
        session->Frames(12);
        if (!credits->IsRolling()) break;
        const orin::render::PixelImage image = Draw();
        // Any lit pixel on the black panel is a line of credits.
        bool lit = false;
        for (int y = 0; y < image.height && !lit; y += 3) {
            for (int x = 0; x < image.width && !lit; x += 3) lit = Luminance(At(image, x, y)) > 0.1f;
        }
        ++looks;
        if (!lit) {
            ++blank;
            blankAt += " " + std::to_string(looks);
        }
    }
    EXPECT_GE(looks, 30);
    // The roll may open and close on an empty screen, never more.
    EXPECT_LE(blank, looks / 10) << "of " << looks << " looks at the roll, these showed nothing:" << blankAt;
}

TEST_F(EndingCreditsLooksTest, TheCreditsAreTheSampleGamesOwn) {
    ASSERT_EQ(runner->RunLine("until-text \"Tap to continue\""), ScriptRunner::Result::Passed) << out.str();
    const std::string credits = UiSnapshot::StripTags(DataBaseManager::Ins()->LoadCreditTextFromDB());
    EXPECT_NE(credits.find("The Seventh Night"), std::string::npos) << credits;
    // Roles of a studio, not notes about how the sample was made.
    for (const char* role : {"Director", "Story", "Art", "Music", "Localization", "Quality Assurance"}) {
        EXPECT_NE(credits.find(role), std::string::npos) << role << " missing from:\n" << credits;
    }
    for (const char* note : {"repository", "scripts", "Generated", "from scratch", "Vela team"}) {
        EXPECT_EQ(credits.find(note), std::string::npos) << "a developer's note: " << note << "\n" << credits;
    }
}

TEST_F(EndingCreditsLooksTest, TheEndListNamesItsEndingsAndItsButtonsCanBeRead) {
    EndingCreditUIComponent* credits = Credits();
    ASSERT_NE(credits, nullptr) << out.str();
    DataManager::DidEndCreditDisplayed(true);
    DataManager::SetAchievementState(2007, true);  // "The Light Returns" reached, the others not
    credits->Show();
    session->Frames(150);
    std::string steps;
    for (const std::string& st : credits->steps()) steps += st + " ";
    ASSERT_TRUE(credits->endListRectTransform->gameObject()->activeInHierarchy())
        << steps;

    // Each picture has its caption: the ending's name once reached.
    ASSERT_EQ(credits->info.size(), 3u);
    std::vector<std::string> captions;
    for (const EndingCreditUIComponent::EndInfo& entry : credits->info) {
        ASSERT_NE(entry.caption.Get(), nullptr) << "a picture without a caption";
        captions.push_back(UiSnapshot::TextsOf(*entry.caption->gameObject()));
    }
    EXPECT_EQ(captions[0], "The Light Returns");
    EXPECT_EQ(captions[1], captions[2]) << "two endings not reached read alike";
    EXPECT_NE(captions[1], "") << "an ending not reached still says so";
    EXPECT_NE(captions[1], "Ebb Tide");
    EXPECT_NE(captions[2], "Dark Water");

    // The button labels stand out from the buttons they are drawn on.
    const orin::render::PixelImage image = Draw();
    int buttons = 0;
    for (UIExtension::Button* button : {credits->restartButton.Get(), credits->checkpoint1_btn.Get(),
                                        credits->checkpoint2_btn.Get(), credits->checkpoint3_btn.Get()}) {
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->text.Get(), nullptr);
        const auto c = button->GetComponent<orin::ui::RectTransform>()->GetWorldCorners();
        // Inside the pill, left of its label.
        const orin::Vec2 p = renderer->viewport().CanvasToTarget({c[0].x + 70.0f, (c[0].y + c[1].y) * 0.5f});
        const orin::Color face = At(image, static_cast<int>(p.x), static_cast<int>(p.y));
        const orin::Color ink = button->text->color();
        EXPECT_GE(Contrast(ink, face), 4.5f) << button->gameObject()->name() << ": label " << ink.r << "," << ink.g
                                             << "," << ink.b << " on " << face.r << "," << face.g << "," << face.b;
        ++buttons;
    }
    EXPECT_EQ(buttons, 4);
}

}  // namespace
}  // namespace vela::app::test
