// The reading options on the real game screen: the text size measures the
// chat's rows again and keeps the log where the player was reading, high
// contrast gives every drawn bubble, name and system line 7:1 against the
// pixels drawn behind it, reduced motion ends the settings sheet's slide
// within the brief time and stops the ticket counter's blink, and the
// settings sheet's rows change the stored options.

#include <algorithm>
#include <sstream>
#include <cmath>
#include <string>
#include <vector>

#include "app/vela/ui_snapshot.h"
#include "app_fixture.h"
#include "contrast.h"
#include "engine/core/game_object.h"
#include "engine/render/pixel_image.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/list_cell_view.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progress/data_manager.h"
#include "game/progress/option_setting.h"
#include "game/settings/reading_options_card.h"
#include "game/settings/setting_ui_component.h"
#include "game/store/store_button.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"
#include "game/story/normal_dialog_cell.h"
#include "game/story/select_cell.h"
#include "game/story/thumbnail_cell.h"
#include "game/ui/accessibility.h"
#include "game/ui/story_text_look.h"

namespace vela::app::test {
namespace {

// Ends in a newline so that a test can append script lines of its own, as the settings sheet test
// does.
constexpr const char* kToFirstChoice =
    "until-text \"Tap to continue\"\ntap-chat\nuntil-text \"Did he say anything to you?\" 60\n";

// The edges of an upright rectangle in world coordinates, with y growing upwards.
struct Corners {
    float left, bottom, right, top;
};
// Corner 0 is the bottom left and corner 2 the top right, so these two give all four edges, as
// long as the object is not rotated. The object must have a RectTransform.
Corners CornersOf(const orin::GameObject& object) {
    const auto c = object.GetComponent<orin::ui::RectTransform>()->GetWorldCorners();
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

class ReadingOptionsTest : public ScriptTest {
protected:
    // Runs the lines one by one and leaves the game running (a whole script
    // quits the game at its end).
    ScriptRunner::Result Lines(const std::string& script) {
        // The newline at the very end adds no empty command: "key back\nwait 1\n" runs two lines.
        std::istringstream in(script);
        std::string line;
        while (std::getline(in, line)) {
            // The first line that does not pass ends the run, and its own result is handed back;
            // the lines after it are not run.
            if (ScriptRunner::Result r = runner->RunLine(line); r != ScriptRunner::Result::Passed) return r;
        }
        return ScriptRunner::Result::Passed;
    }

    // Dereferences without a check, so it and the helpers built on it may be used only once the
    // game screen exists, that is after kToFirstChoice has passed.
    ChatUIComponent& Chat() { return *GameUIComponent::Get()->chatUIComponent.Get(); }
    orin::ui::ListView& View() { return *Chat().GetScroller(); }

    // A copy of the measured heights in log order, so that a test can hold the old ones against
    // those measured after an option changed. Entry i belongs to row i of the list view.
    std::vector<float> Heights() {
        std::vector<float> h;
        for (const SavedChatData& e : Chat().m_SaveChatDataList) h.push_back(e.height);
        return h;
    }

    // The colour drawn at a canvas point of the last frame.
    orin::Color PixelAt(orin::Vec2 canvasPoint) {
        // Draws nothing itself: the frame must have been rendered before, which DrawnContrasts
        // does first.
        orin::render::PixelImage image;
        std::string error;
        EXPECT_TRUE(renderer->ReadPixels(image, error)) << error;
        const orin::Vec2 p = renderer->viewport().CanvasToTarget(canvasPoint);
        // A point on the far edge would fall one past the last pixel: in an image 100 wide, x =
        // 100 becomes 99.
        const int x = std::clamp(static_cast<int>(p.x), 0, image.width - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, image.height - 1);
        const std::uint8_t* px = image.At(x, y);
        // Bytes of 0 to 255 become 0 to 1. The alpha is set to 1, because the pixel read is
        // already the blended result.
        return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1.0f};
    }

    // One measured text: its object path with the first 24 bytes of its words, to name it in a
    // failure, and its contrast ratio.
    struct Drawn {
        std::string what;
        float contrast;
    };
    // Every visible story text of the chat with the contrast of its ink on
    // the plate pixel drawn beside it (between the plate's left edge and the
    // text), as rendered now.
    std::vector<Drawn> DrawnContrasts() {
        // The pixels must show the options as they are now; without this draw the probes would
        // read the frame from before a change.
        renderer->RenderWorld(session->world());
        std::vector<Drawn> found;
        const Corners viewport = CornersOf(*View().gameObject());
        // A negative first index ends the loop at once, so the result is then empty.
        for (int i = View().FirstVisibleRowIndex(); i >= 0 && i <= View().LastVisibleRowIndex(); ++i) {
            orin::ui::ListCellView* cell = View().GetCellViewAtDataIndex(i);
            if (!cell || !cell->gameObject()->activeInHierarchy()) continue;
            std::vector<orin::ui::Text*> texts;
            // The casts do not exclude one another: each one that succeeds adds its texts, and a
            // choice row adds one text for each active button.
            if (auto* dialog = dynamic_cast<NormalDialogCell*>(cell)) texts.push_back(dialog->text.Get());
            if (auto* name = dynamic_cast<ThumbnailCell*>(cell)) texts.push_back(name->text.Get());
            if (auto* choice = dynamic_cast<SelectCell*>(cell)) {
                for (const auto& b : choice->buttons) {
                    if (b.Get() && b->gameObject()->activeInHierarchy()) texts.push_back(b->text.Get());
                }
            }
            for (orin::ui::Text* text : texts) {
                if (!text || text->text().empty()) continue;
                auto* look = text->gameObject()->GetComponent<StoryTextLook>();
                orin::ui::Image* plate = look ? look->plate() : nullptr;
                // A text without a plate is reported as a failure and not just skipped, so a row
                // that missed its styling cannot slip through the contrast checks.
                if (!plate) {
                    ADD_FAILURE() << text->gameObject()->GetPath() << " was never styled for the reading options";
                    continue;
                }
                const Corners t = CornersOf(*text->gameObject());
                const Corners p = CornersOf(*plate->gameObject());
                const float y = (t.bottom + t.top) * 0.5f;
                // Judged by the text's middle line: in a view from 0 to 1000, only texts centred
                // between 10 and 990 are measured. Outside the view the pixel would belong to
                // something else.
                if (y < viewport.bottom + 10.0f || y > viewport.top - 10.0f) continue;  // cut by the view's edge
                // Halfway across the plate's left padding, where no letter is drawn: with the
                // plate starting at 100 and the text at 130, the probe is at 115.
                const orin::Vec2 probe{(p.left + t.left) * 0.5f, y};
                // The ink comes from the text's own draw colour and not from a pixel, since the
                // smoothed edges of letters are mixed with the plate.
                const orin::Color ink = text->drawColor();
                found.push_back({text->gameObject()->GetPath() + " \"" + text->text().substr(0, 24) + "\"",
                               Contrast(ink, PixelAt(probe))});
            }
        }
        return found;
    }
};

// Goes from normal to larger to small to normal and holds each size against the first heights,
// then repeats the change with the log at its end.
TEST_F(ReadingOptionsTest, TheTextSizeMeasuresTheRowsAgainAndKeepsTheRowBeingRead) {
    ASSERT_EQ(Lines(kToFirstChoice), ScriptRunner::Result::Passed) << out.str();
    orin::ui::ListView& view = View();
    const std::vector<float> normal = Heights();
    ASSERT_GE(normal.size(), 6u);
    ASSERT_GT(view.ScrollSize(), 0.0f) << "the log must be long enough to scroll";

    // The player scrolled back to read an earlier row.
    view.SetScrollPosition(view.ScrollSize() * 0.4f);
    // Well away from both ends of the log, so that the limits of scrolling do not decide where the
    // row lands.
    const int row = view.FirstVisibleRowIndex();
    ASSERT_GE(row, 0);
    // The share of the top row that is scrolled out of view. A share survives a change of row
    // height where a distance does not: 60 into a row of 200 is 0.3, and in a row of 300 the same
    // place is 90. It reads the view anew at each call.
    auto into = [&] { return (view.ScrollPosition() - view.GetRowOffset(row)) / view.GetRowSize(row); };
    const float before = into();

    struct Case {
        TextSize size;
        float fontSize;
    };
    for (const Case& c : {Case{TextSize::Larger, 56.0f}, Case{TextSize::Small, 34.0f}}) {
        // No frame is run before the checks below, so measuring, layout and scroll position must
        // all be settled when this call returns.
        OptionSetting::Get().TextSizeSetting(c.size);
        const std::vector<float> now = Heights();
        ASSERT_EQ(now.size(), normal.size());
        int grew = 0;
        int shrank = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            // Each comparison adds 0 or 1. A change of up to one unit counts as neither: 120 to
            // 120.6 is ignored, 120 to 150 has grown.
            grew += now[i] > normal[i] + 1.0f;
            shrank += now[i] < normal[i] - 1.0f;
            // The list view places rows by its own sizes, so these must follow the stored heights
            // or rows would overlap or leave gaps.
            EXPECT_FLOAT_EQ(view.GetRowSize(static_cast<int>(i)), now[i]) << "row " << i << " laid out as measured";
        }
        if (c.size == TextSize::Larger) {
            // Not every row has to change with the text size, but none may change the opposite
            // way.
            EXPECT_GE(grew, 3) << "the bubbles grow with their text";
            EXPECT_EQ(shrank, 0);
        } else {
            EXPECT_GE(shrank, 3);
            EXPECT_EQ(grew, 0);
        }
        EXPECT_EQ(view.FirstVisibleRowIndex(), row) << "the row being read stays at the top";
        EXPECT_NEAR(into(), before, 0.02f);
        for (int i = view.FirstVisibleRowIndex(); i <= view.LastVisibleRowIndex(); ++i) {
            if (auto* dialog = dynamic_cast<NormalDialogCell*>(view.GetCellViewAtDataIndex(i))) {
                EXPECT_FLOAT_EQ(dialog->text->fontSize(), c.fontSize) << "row " << i;
            }
        }
    }

    // Coming back must restore the first heights, which shows that measuring again does not pile
    // up errors from one size to the next.
    OptionSetting::Get().TextSizeSetting(TextSize::Normal);
    const std::vector<float> back = Heights();
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], normal[i], 0.5f) << "row " << i;

    // At the bottom, the log stays at the bottom: the newest line in view.
    view.SetScrollPosition(view.ScrollSize());
    // The content gets taller, so the old scroll number no longer means the end: with a scroll
    // size going from 1000 to 1400, staying at 1000 would leave the newest line below the view.
    OptionSetting::Get().TextSizeSetting(TextSize::Larger);
    EXPECT_NEAR(view.ScrollPosition(), view.ScrollSize(), 1.0f);
    EXPECT_EQ(view.LastVisibleRowIndex(), Chat().ChatDataLastIndex());
}

TEST_F(ReadingOptionsTest, HighContrastGivesEveryDrawnStoryTextSevenToOne) {
    ASSERT_EQ(Lines(kToFirstChoice), ScriptRunner::Result::Passed) << out.str();
    // Without the option some rows fall short (the right bubble's white on teal).
    const std::vector<Drawn> plain = DrawnContrasts();
    // Makes sure that there is something to measure; the loops over the contrasts would pass on an
    // empty list.
    ASSERT_GE(plain.size(), 4u);
    EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [](const Drawn& d) { return d.contrast < 7.0f; }));

    OptionSetting::Get().HighContrast(true);
    // The same image is looked at again at the end, to see that switching the option off takes the
    // dimming back.
    orin::ui::Image* background = Chat().backgroundImage.Get();
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->color().r, Accessibility::DIMMED_BACKGROUND) << "the picture dims under the text";
    const std::vector<Drawn> high = DrawnContrasts();
    // Switching the option on must not drop texts from the measurement, or the check below would
    // cover fewer of them.
    ASSERT_GE(high.size(), plain.size());
    for (const Drawn& d : high) EXPECT_GE(d.contrast, 7.0f) << d.what;

    // After a scroll, rows built afresh from the pool take the look too.
    View().SetScrollPosition(0.0f);
    // DrawnContrasts renders again before it measures, so this sees the rows at the top of the log
    // and not the earlier frame.
    for (const Drawn& d : DrawnContrasts()) EXPECT_GE(d.contrast, 7.0f) << d.what;

    OptionSetting::Get().HighContrast(false);
    EXPECT_FLOAT_EQ(background->color().r, 1.0f);
}

TEST_F(ReadingOptionsTest, ReducedMotionEndsTheSheetsSlideWithinTheBriefTimeAndStopsTheBlink) {
    ASSERT_EQ(Lines(kToFirstChoice), ScriptRunner::Result::Passed) << out.str();
    // The brief time in frames at 60 a second, rounded up, with one frame to spare: a time of 0.12
    // would give 7.2, then 8, then 9.
    const int brief = static_cast<int>(std::ceil(Accessibility::REDUCED_MOTION_TIME * 60.0f)) + 1;
    auto* sheet = dynamic_cast<SettingUIComponent*>(GameUIComponent::Get()->settingUIComponent.Get());
    ASSERT_NE(sheet, nullptr);

    // Full motion first: the sheet is still on its way after the brief time.
    ASSERT_EQ(runner->RunLine("tap GameUI/TitleBar/SettingButton"), ScriptRunner::Result::Passed) << out.str();
    session->Frames(brief);
    EXPECT_TRUE(sheet->IsSliding());
    // Lets the slide finish before closing, and the closing finish after it, so that the second
    // opening starts from a sheet at rest.
    session->Frames(60);
    sheet->Close();
    session->Frames(60);

    OptionSetting::Get().ReducedMotion(true);
    ASSERT_EQ(runner->RunLine("tap GameUI/TitleBar/SettingButton"), ScriptRunner::Result::Passed) << out.str();
    // The same number of frames as with full motion, so the option alone makes the difference.
    session->Frames(brief);
    EXPECT_FALSE(sheet->IsSliding());
    // Not sliding would also be true of a sheet that never moved; the position shows that it has
    // arrived.
    EXPECT_FLOAT_EQ(sheet->rectTransform()->anchoredPosition().y, 0.0f);
    sheet->Close();
    session->Frames(brief);
    EXPECT_FALSE(sheet->IsSliding());
    EXPECT_FALSE(sheet->gameObject()->activeSelf()) << "closed within the brief time";

    // The ticket counter below the shortage level: red, without blinking.
    StoreButton* counter = session->world().FindObjectOfType<StoreButton>(true);
    ASSERT_NE(counter, nullptr);
    // Takes away the whole balance, whatever it is, so the test does not depend on how many
    // tickets the game starts with.
    DataManager::AdjustTicketAmount(-DataManager::GetTicketAmount());
    counter->UpdateUI(true);
    EXPECT_FALSE(counter->IsBlinking());
    EXPECT_FALSE(counter->IsBumping());
    EXPECT_EQ(counter->text->color(), StoreButton::ALARM_COLOR);
    // The counter is not updated by hand here and no frame is run: it has to react to the option
    // change itself.
    OptionSetting::Get().ReducedMotion(false);
    EXPECT_TRUE(counter->IsBlinking()) << "the blink comes back with the option off";
    OptionSetting::Get().ReducedMotion(true);
    EXPECT_FALSE(counter->IsBlinking()) << "and stops at once with it on";
    EXPECT_EQ(counter->text->color(), StoreButton::ALARM_COLOR);
}

TEST_F(ReadingOptionsTest, TheSettingsSheetsRowsChangeTheStoredOptions) {
    // kToFirstChoice is a plain pointer, so the appended part has to be a std::string for the + to
    // join them.
    ASSERT_EQ(Lines(kToFirstChoice + std::string("tap GameUI/TitleBar/SettingButton\nwait 1\n")),
              ScriptRunner::Result::Passed)
        << out.str();
    auto* sheet = dynamic_cast<SettingUIComponent*>(GameUIComponent::Get()->settingUIComponent.Get());
    ASSERT_NE(sheet, nullptr);
    ReadingOptionsCard* card = sheet->gameObject()->GetComponentInChildren<ReadingOptionsCard>(true);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->titleText->text(), "Accessibility");
    EXPECT_EQ(card->highContrastText->text(), "High contrast");

    // Taps by path through the script runner, so the switches are worked by input and not by
    // calling their handlers. This needs a path that leads to one object only.
    auto tap = [&](orin::GameObject* object) {
        return runner->RunLine("tap " + UiSnapshot::PathOf(session->world(), *object));
    };
    ASSERT_EQ(tap(card->highContrastSwitch->gameObject()), ScriptRunner::Result::Passed) << out.str();
    // Both are checked: the option that is stored, and the value that Accessibility works with.
    EXPECT_TRUE(OptionSetting::Get().HighContrast());
    EXPECT_TRUE(Accessibility::Get().highContrast());
    // The pointer is kept for the rest of the test; the name of its sprite tells which way the
    // switch is drawn.
    auto* knob = dynamic_cast<orin::ui::Image*>(card->highContrastSwitch->targetGraphic());
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->sprite()->name, "ui_toggle_on");
    ASSERT_EQ(tap(card->reducedMotionSwitch->gameObject()), ScriptRunner::Result::Passed) << out.str();
    EXPECT_TRUE(OptionSetting::Get().ReducedMotion());
    ASSERT_EQ(tap(card->highContrastSwitch->gameObject()), ScriptRunner::Result::Passed) << out.str();
    EXPECT_FALSE(OptionSetting::Get().HighContrast());
    EXPECT_EQ(knob->sprite()->name, "ui_toggle_off");

    // The size list: opened, the largest picked by its name.
    ASSERT_EQ(tap(card->textSizeDropdown->gameObject()), ScriptRunner::Result::Passed) << out.str();
    ASSERT_TRUE(card->textSizeDropdown->IsExpanded());
    orin::ui::DropdownItem* larger = nullptr;
    // Searched after the list has opened, and by the words on the row, so the order of the sizes
    // does not matter.
    for (auto* item : session->world().FindObjectsOfType<orin::ui::DropdownItem>()) {
        if (item->text.Get() && item->text->text() == "Larger") larger = item;
    }
    ASSERT_NE(larger, nullptr) << "the list names the sizes";
    // The rows of a list share one name: tapped where the row is drawn.
    const Corners row = CornersOf(*larger->gameObject());
    // The middle of the row: edges at 100 and 300 give 200.
    ASSERT_EQ(runner->RunLine("tap-at " + std::to_string((row.left + row.right) * 0.5f) + " " +
                              std::to_string((row.bottom + row.top) * 0.5f)),
              ScriptRunner::Result::Passed)
        << out.str();
    EXPECT_EQ(OptionSetting::Get().TextSizeSetting(), TextSize::Larger);
    EXPECT_EQ(Accessibility::Get().textSize(), TextSize::Larger);
    EXPECT_EQ(card->textSizeDropdown->value(), static_cast<int>(TextSize::Larger));

    // Reopened, the sheet shows what is stored.
    ASSERT_EQ(Lines("key back\nwait 1\n"), ScriptRunner::Result::Passed) << out.str();
    // Changed while the sheet is closed, so the dropdown can only be right if it takes up the
    // stored value by the time it is shown again.
    OptionSetting::Get().TextSizeSetting(TextSize::Small);
    ASSERT_EQ(Lines("tap GameUI/TitleBar/SettingButton\nwait 1\n"), ScriptRunner::Result::Passed) << out.str();
    EXPECT_EQ(card->textSizeDropdown->value(), static_cast<int>(TextSize::Small));
    EXPECT_EQ(knob->sprite()->name, "ui_toggle_off");
    auto* motion = dynamic_cast<orin::ui::Image*>(card->reducedMotionSwitch->targetGraphic());
    ASSERT_NE(motion, nullptr);
    // Reduced motion was switched on by the earlier tap and left alone since, so its switch must
    // still be drawn as on.
    EXPECT_EQ(motion->sprite()->name, "ui_toggle_on");
}

}  // namespace
}  // namespace vela::app::test
