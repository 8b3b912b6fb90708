// The notice banner is read over the sample game's own art: drawn at rest
// over the chat, its texts stand out from the banner behind them as far as
// body text must (a contrast ratio of at least 4.5), and an unlocked
// achievement is named.

#include <algorithm>
#include <cmath>

#include "app/vela/ui_snapshot.h"
#include "app_fixture.h"
#include "contrast.h"
#include "engine/core/game_object.h"
#include "engine/render/pixel_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progress/data_manager.h"
#include "game/services/notification_queue.h"
#include "game/services/notification_utility.h"

namespace vela::app::test {
namespace {

class BannerLooksTest : public ScriptTest {
protected:
    // The banner shown and at rest, the screen drawn.
    NotificationUtility* ShowAndDraw(const std::function<void()>& post) {
        NotificationUtility* banner = NotificationUtility::Ins();
        if (!banner) return nullptr;
        post();
        for (int i = 0; i < 120 && !(banner->IsRunning() && banner->IsHidePending()); ++i) session->Step();
        if (!banner->IsHidePending()) return nullptr;
        renderer->RenderWorld(session->world());
        return banner;
    }

    // The banner's colour behind a text: sampled in the text's margin, the
    // lightest and the darkest of a row of points along its left edge.
    std::pair<orin::Color, orin::Color> BehindText(const orin::ui::Text& text) {
        orin::render::PixelImage image;
        std::string error;
        EXPECT_TRUE(renderer->ReadPixels(image, error)) << error;
        const auto c = text.gameObject()->GetComponent<orin::ui::RectTransform>()->GetWorldCorners();
        orin::Color light{0, 0, 0, 1};
        orin::Color dark{1, 1, 1, 1};
        for (int k = 1; k < 8; ++k) {
            const orin::Vec2 at{c[0].x - 12.0f, c[0].y + (c[1].y - c[0].y) * static_cast<float>(k) / 8.0f};
            const orin::Vec2 p = renderer->viewport().CanvasToTarget(at);
            const std::uint8_t* px = image.At(std::clamp(int(p.x), 0, image.width - 1), std::clamp(int(p.y), 0, image.height - 1));
            const orin::Color col{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1.0f};
            if (Luminance(col) > Luminance(light)) light = col;
            if (Luminance(col) < Luminance(dark)) dark = col;
        }
        return {light, dark};
    }

    void ExpectLegible(const orin::ui::Text& text, const char* what) {
        const auto [light, dark] = BehindText(text);
        const orin::Color ink = text.color();
        EXPECT_GE(std::min(Contrast(ink, light), Contrast(ink, dark)), 4.5f)
            << what << ": text " << ink.r << "," << ink.g << "," << ink.b << " on a banner between " << light.r << ","
            << light.g << "," << light.b << " and " << dark.r << "," << dark.g << "," << dark.b;
    }
};

TEST_F(BannerLooksTest, AchievementAndSystemNoticesReadOverTheChat) {
    ASSERT_EQ(Run("until-text \"Tap to continue\"\ntap-chat\nuntil-text \"The Last Ferry\" 20\n"),
              ScriptRunner::Result::Passed)
        << out.str();
    // The sample game's first achievement, as the story unlocks it.
    NotificationUtility* banner = ShowAndDraw([] { DataManager::SetAchievementState(2000, true); });
    ASSERT_NE(banner, nullptr) << "no notice came";
    const std::string shown = UiSnapshot::TextsOf(*banner->gameObject());
    EXPECT_NE(shown.find("Achievement unlocked"), std::string::npos) << shown;
    EXPECT_NE(shown.find("First Ferry"), std::string::npos) << "the achievement is named: " << shown;
    ExpectLegible(*banner->text, "an achievement notice");
    banner->Close();
    session->Frames(90);

    banner = ShowAndDraw([] { NotificationQueue::Get().Append("The storm is coming."); });
    ASSERT_NE(banner, nullptr) << "no notice came";
    ExpectLegible(*banner->text2, "a system notice");
}

}  // namespace
}  // namespace vela::app::test
