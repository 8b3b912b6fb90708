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
#include "game/content/content_records.h"
#include "game/content/table.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/languages.h"
#include "game/localisation/string_table.h"
#include "game/media/story_voice.h"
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

// Each notice the sample game posts, as the banner shows it, in every
// language column with its own font: every line ends before the close mark
// leaves room for it, and no line is cut off at the banner's foot.
TEST_F(BannerLooksTest, EveryNoticeEndsBeforeTheCloseMarkInEveryLanguage) {
    ASSERT_EQ(Run("until-text \"Tap to continue\"\ntap-chat\nuntil-text \"The Last Ferry\" 20\n"),
              ScriptRunner::Result::Passed)
        << out.str();
    NotificationUtility* banner = NotificationUtility::Ins();
    ASSERT_NE(banner, nullptr);
    for (int i = 0; i < 12; ++i) DataManager::SetCharacterUnLock(i);

    struct Notice {
        std::string name;
        std::function<void()> post;
    };
    std::vector<Notice> notices;
    for (const Achievement& a : Table::Get().Achievement) {
        notices.push_back({"achievement " + std::to_string(a.num),
                           [id = a.num] { NotificationQueue::Get().Append(NotificationQueue::MessageType::AchievementUnlocked, id); }});
    }
    notices.push_back({"history", [] { NotificationQueue::Get().Append(NotificationQueue::MessageType::HistoryUnlocked); }});
    for (const Character& c : Table::Get().Character) {
        if (c.notiTextID == 0) continue;
        notices.push_back({"trust of character " + std::to_string(c.num),
                           [id = c.num] { NotificationQueue::Get().Append(id, -10); }});
    }
    // The story's notices, and the read-aloud notices (posted as the story's).
    for (int code : {7201, 7202, StoryVoice::TXT_LANGUAGE_NOT_READ, StoryVoice::TXT_KANA_ONLY,
                     StoryVoice::TXT_NOT_AVAILABLE}) {
        notices.push_back({"notice " + std::to_string(code), [code] {
                               NotificationQueue::Get().Append(std::string(StringTable::Get().Lang(code).content));
                           }});
    }

    const Languages languages[] = {Languages::KOR, Languages::ENG, Languages::CNT, Languages::JPN, Languages::THA,
                                   Languages::ESP, Languages::RUS, Languages::GER, Languages::FRE, Languages::TUR,
                                   Languages::PRT, Languages::IDN, Languages::VNM, Languages::CNS};
    int checked = 0;
    for (const Languages language : languages) {
        DataManager::LanguageSetting(language);
        FontManager::Get().ChangeAllFonts();
        for (const Notice& notice : notices) {
            SCOPED_TRACE(std::string(LanguageCode(language)) + " " + notice.name);
            // Laid out as it comes; where the slide has got to moves nothing inside.
            notice.post();
            session->Step();
            ASSERT_TRUE(banner->IsRunning()) << "no notice came";
            const orin::ui::Text* shown = banner->text->gameObject()->activeInHierarchy() ? banner->text.Get()
                                                                                         : banner->text2.Get();
            const auto corners = shown->rectTransform()->GetWorldCorners();
            const float mark =
                banner->close_img->gameObject()->GetComponent<orin::ui::RectTransform>()->GetWorldCorners()[0].x;
            const auto layout = shown->layout();
            ASSERT_FALSE(layout->lines.empty());
            EXPECT_EQ(layout->visibleLines, layout->lines.size()) << "lines cut off: " << shown->text();
            for (std::size_t l = 0; l < layout->lines.size(); ++l) {
                const float right = corners[0].x + layout->lines[l].x + layout->lines[l].width;
                EXPECT_LE(right, mark - NotificationUtility::CLOSE_MARK_GAP)
                    << "line \"" << layout->LineText(l) << "\" ends at " << right << ", the mark starts at " << mark;
            }
            ++checked;
            banner->Initialize();
        }
    }
    EXPECT_EQ(checked, 14 * static_cast<int>(notices.size()));
}

}  // namespace
}  // namespace vela::app::test
