// The settings sheet on the booted sample game: it opens only while the
// game screen takes input, shows and stores the options (the chat-speed
// slider's ends), lists every choosable language, and the language change
// that asks first, then saves and goes back to the title in the new
// language, or leaves everything as it was when cancelled.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/scroll_rect.h"
#include "game/core/define.h"
#include "game/localisation/language_manager.h"
#include "game/media/story_voice.h"
#include "game/progress/option_setting.h"
#include "game/settings/self_voicing_row.h"
#include "settings_fixture.h"

namespace vela::settings_test {
namespace {

class SettingSheet : public SettingsTest {
protected:
    void SetUp() override { ASSERT_TRUE(BootSample()) << Errors(); }
    static std::string Shown(const orin::Ref<orin::ui::Text>& text) { return text ? text->text() : "(none)"; }
};

TEST_F(SettingSheet, OpensOnlyWhileTheGameScreenTakesInputAndSlidesDownOverIt) {
    SettingUIComponent* sheet = Sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->gameObject()->activeSelf());
    Game()->SetInteractable(false);
    Game()->ShowSettingUI();
    Seconds(0.5);
    EXPECT_FALSE(sheet->IsShown());
    EXPECT_FALSE(sheet->gameObject()->activeSelf());
    EXPECT_TRUE(Game()->focused());

    Game()->SetInteractable(true);
    Game()->ShowSettingUI();
    Frames(1);
    EXPECT_TRUE(sheet->IsSliding());
    EXPECT_FALSE(sheet->graphicRaycaster->enabled()) << "no input while the sheet moves";
    EXPECT_FALSE(Game()->focused());
    Seconds(0.4);
    EXPECT_FLOAT_EQ(sheet->rectTransform()->anchoredPosition().y, 0.0f);
    EXPECT_TRUE(sheet->graphicRaycaster->enabled());
    EXPECT_EQ(Shown(sheet->titleText), Lang(Define::SETTING));
    EXPECT_EQ(Shown(sheet->versionInfoText), "v1.0.21 (92)");

    PressBack();
    EXPECT_TRUE(Game()->focused()) << "the game screen has the focus again at once";
    Seconds(0.4);
    EXPECT_FALSE(sheet->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(sheet->rectTransform()->anchoredPosition().y, sheet->HiddenY());
}

TEST_F(SettingSheet, TheChatSpeedSliderStoresItsTopAsTheMaximumAndNeverReachesZero) {
    ASSERT_TRUE(OpenSheet());
    SettingUIComponent* sheet = Sheet();
    orin::ui::Slider* slider = sheet->chatAppearingSpeedSlider.Get();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->minValue(), SettingUIComponent::MIN_CHAT_SCROLL_SPEED_FOR_UI);
    EXPECT_FLOAT_EQ(slider->maxValue(), SettingUIComponent::MAX_CHAT_SCROLL_SPEED_FOR_UI);
    struct Case {
        float slid;
        float stored;
        const char* shown;
    };
    const Case cases[] = {
        {5.0f, Define::MAX_GAME_SPEED(), "5.0"},
        {4.96f, 4.96f, "5.0"},
        {2.5f, 2.5f, "2.5"},
        {0.0f, 0.5f, "0.5"},  // the slider's end, never 0
    };
    for (const Case& c : cases) {
        slider->SetValue(c.slid);
        EXPECT_FLOAT_EQ(DataManager::ChatAppearingSpeed(), c.stored) << c.slid;
        EXPECT_EQ(Shown(sheet->chatScrollCurrentSpeedText), c.shown) << c.slid;
    }
    sheet->backgroundMusicVolumeSlider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(DataManager::BackgroundMusicVolume(), 0.25f);
    EXPECT_EQ(Shown(sheet->backgroundMusicCurrentVolumeText), "0.2");  // one decimal as printf rounds it
    sheet->effectSoundVolumeSlider->SetValue(1.0f);
    EXPECT_FLOAT_EQ(DataManager::EffectSoundVolume(), 1.0f);
    EXPECT_EQ(Shown(sheet->effectSoundCurrentVolumeText), "1.0");

    // Reopened with a stored speed of 7: the slider at its top.
    sheet->Close();
    Seconds(0.5);
    DataManager::ChatAppearingSpeed(7.0f);
    ASSERT_TRUE(OpenSheet());
    EXPECT_FLOAT_EQ(slider->value(), SettingUIComponent::MAX_CHAT_SCROLL_SPEED_FOR_UI);
    EXPECT_FLOAT_EQ(DataManager::ChatAppearingSpeed(), 7.0f) << "showing a value stores nothing";
    EXPECT_FLOAT_EQ(sheet->backgroundMusicVolumeSlider->value(), 0.25f);
}

TEST_F(SettingSheet, EveryChoosableLanguageIsListedAndSimplifiedChineseIsNot) {
    ASSERT_TRUE(OpenSheet());
    orin::ui::Dropdown* list = Sheet()->languageDropdown.Get();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    for (const auto& option : list->options()) names.push_back(option.text);
    ASSERT_EQ(names.size(), 13u);
    for (const char* name : {"español (Latinoamérica)", "Português(BR)", "Türk", "日本語"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    EXPECT_EQ(std::find(names.begin(), names.end(), "中文(简化版)"), names.end());
    // The device is Japanese: its entry is chosen.
    EXPECT_EQ(list->value(), static_cast<int>(Languages::JPN));
    EXPECT_EQ(Sheet()->languageText->text(), "言語");
}

TEST_F(SettingSheet, CancellingALanguageChangeLeavesTheLanguageAndTheGame) {
    ASSERT_TRUE(OpenSheet());
    orin::ui::Dropdown* list = Sheet()->languageDropdown.Get();
    const auto before = SaveFolder();
    list->SetValue(static_cast<int>(Languages::ESP));
    Frames(1);
    EXPECT_EQ(BoxText(), Lang(SettingUIComponent::TXT_LANGUAGE_ASK));
    EXPECT_EQ(Sheet()->chosenLanguage(), Languages::ESP);
    ASSERT_TRUE(Answer(1));
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::JPN);
    EXPECT_EQ(list->value(), static_cast<int>(Languages::JPN));
    EXPECT_EQ(SaveFolder(), before);
    EXPECT_TRUE(Sheet()->IsShown());

    // The back key on the question cancels it the same way.
    list->SetValue(static_cast<int>(Languages::TUR));
    Frames(1);
    PressBack();
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::JPN);
    EXPECT_EQ(list->value(), static_cast<int>(Languages::JPN));
}

TEST_F(SettingSheet, AConfirmedLanguageChangeSavesAndReturnsToTheTitleInTheNewLanguage) {
    Seconds(4.0);  // a few story lines in the log
    ASSERT_TRUE(OpenSheet());
    // What the log gives back when read: without the line on show, which
    // the story plays again.
    std::vector<SavedChatData> shown = Chat()->m_SaveChatDataList;
    while (!shown.empty() && shown.back().id == DataManager::Id()) shown.pop_back();
    const std::size_t lines = shown.size();
    ASSERT_GT(lines, 0u);
    Sheet()->languageDropdown->SetValue(static_cast<int>(Languages::PRT));
    Frames(1);
    ASSERT_TRUE(Answer(0));
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::PRT);
    std::vector<SavedChatData> saved;
    DataManager::LoadChatData(saved);
    EXPECT_EQ(saved.size(), lines) << "the chat log was saved before the move";
    ASSERT_TRUE(StepUntil([&] { return Title() && Title()->interactable(); }, 15.0)) << Errors();
    TapTitle();
    ASSERT_TRUE(StepUntil([&] { return InGame(); }, 15.0)) << Errors();
    ASSERT_TRUE(OpenSheet());
    EXPECT_EQ(Sheet()->titleText->text(), "Configurações");
    EXPECT_EQ(Sheet()->languageDropdown->value(), static_cast<int>(Languages::PRT));
}

TEST_F(SettingSheet, TheCloudSectionShowsOnlyWithAServerInTheSettingsFile) {
    ConfigureServer("");
    ASSERT_TRUE(OpenSheet());
    EXPECT_FALSE(Sheet()->cloudSection->activeSelf());
    Sheet()->Close();
    Seconds(0.5);
    ConfigureServer("https://127.0.0.1:9");
    ASSERT_TRUE(OpenSheet());
    EXPECT_TRUE(Sheet()->cloudSection->activeSelf());
    EXPECT_EQ(Sheet()->transferIdText->text(), orin::platform::Platform::Current().deviceUniqueIdentifier());
    EXPECT_EQ(Shown(Sheet()->cloudSaveText), Lang(Define::SAVE_GAME_DATA));
}

TEST_F(SettingSheet, ItsButtonsAnswerTapsAndTheCreditsOpenOverIt) {
    ConfigureServer("https://127.0.0.1:9");
    ASSERT_TRUE(OpenSheet());
    SettingUIComponent* sheet = Sheet();
    auto tap = [&](const orin::Component* c) {
        ScrollIntoView(*c->gameObject());
        Tap(c->gameObject()->GetComponent<orin::ui::RectTransform>()->worldCenter());
        Frames(1);
    };
    tap(sheet->cloudSaveButton.Get());
    EXPECT_EQ(BoxText(), Lang(UserGameDataStorage::TXT_SAVE_ASK));
    ASSERT_TRUE(Answer(1));
    tap(sheet->cloudLoadButton.Get());
    EXPECT_EQ(BoxText(), Lang(UserGameDataStorage::TXT_LOAD_ASK));
    ASSERT_TRUE(Answer(1));
    EXPECT_EQ(Box(), nullptr);

    // The credits are at the foot of the sheet, which is taller than the
    // screen: scrolled down first, as a player would.
    sheet->gameObject()->Find("Scroll")->GetComponent<orin::ui::ScrollRect>()->SetVerticalNormalizedPosition(0.0f);
    Frames(1);
    tap(sheet->creditText.Get());
    GameUIComponent::IPanel* credits = Game()->creditUIComponent.Get();
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(credits->IsShown());
    Seconds(0.5);
    auto* creditObject = dynamic_cast<orin::Component*>(credits)->gameObject();
    EXPECT_GT(creditObject->GetComponent<orin::ui::RectTransform>()->GetSiblingIndex(),
              sheet->rectTransform()->GetSiblingIndex())
        << "drawn over the settings sheet";
    // The back key closes the credits first, then the sheet.
    PressBack();
    EXPECT_FALSE(credits->IsShown());
    EXPECT_TRUE(sheet->IsShown());
    PressBack();
    EXPECT_FALSE(sheet->IsShown());
}

TEST_F(SettingSheet, TheReadAloudRowSitsUnderTheLanguageCardAndItsSwitchStoresTheOption) {
    ConfigureServer("https://127.0.0.1:9");  // every card of the sheet shown
    ASSERT_TRUE(OpenSheet());
    SettingUIComponent* sheet = Sheet();
    orin::GameObject* languageCard = sheet->languageDropdown->gameObject()->parent();
    orin::GameObject* content = languageCard->parent();
    orin::GameObject* row = content->Find("SelfVoicingCard");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetSiblingIndex(), languageCard->GetSiblingIndex() + 1);
    auto text = [&](const char* path) { return row->Find(path)->GetComponent<orin::ui::Text>()->text(); };
    EXPECT_EQ(text("Label"), Lang(SelfVoicingRow::TXT_LABEL));
    // Booted without a front end's keys, as on a phone: no key is named.
    EXPECT_EQ(text("Hint"), Lang(SelfVoicingRow::TXT_HINT_NO_KEY));
    EXPECT_EQ(text("Value"), Lang(SelfVoicingRow::TXT_OFF));

    // Top to bottom the cards keep their gap and none overlaps the next;
    // the content reaches past the last.
    float previousBottom = 0.0f;
    bool first = true;
    for (const auto& child : content->Children()) {
        auto* rect = child->GetComponent<orin::ui::RectTransform>();
        const float top = rect->anchoredPosition().y;
        const float bottom = top - rect->sizeDelta().y;
        if (child->name() == "MoreGamesButton") continue;  // beside the credits button
        if (!first && child->GetComponent<orin::ui::Image>()) {
            EXPECT_LE(top, previousBottom) << child->name() << " overlaps the card above";
        }
        if (child.get() == row || child->name() == "CloudSection") {
            EXPECT_FLOAT_EQ(top, previousBottom - SelfVoicingRow::CARD_GAP) << child->name();
        }
        previousBottom = bottom;
        first = false;
    }
    EXPECT_GE(content->GetComponent<orin::ui::RectTransform>()->sizeDelta().y, -previousBottom);

    // The sample boots in Japanese, whose label has kanji and is not read;
    // the voice reads it in English here.
    StoryVoice* voice = StoryVoice::Find();
    ASSERT_NE(voice, nullptr) << "the boot made the reader";
    voice->SetLanguageSource([] { return Languages::ENG; });
    orin::GameObject* toggle = row->Find("Toggle");
    Tap(toggle->GetComponent<orin::ui::RectTransform>()->worldCenter());
    Frames(1);
    EXPECT_TRUE(OptionSetting::Get().SelfVoicing());
    EXPECT_EQ(text("Value"), Lang(SelfVoicingRow::TXT_ON));
    EXPECT_TRUE(voice->IsSpeaking()) << "turned on, the row is read out";
    ASSERT_FALSE(voice->spoken().empty());
    EXPECT_EQ(voice->spoken().back().text, Lang(SelfVoicingRow::TXT_LABEL) + ": " + Lang(SelfVoicingRow::TXT_ON));

    Tap(toggle->GetComponent<orin::ui::RectTransform>()->worldCenter());
    Frames(1);
    EXPECT_FALSE(OptionSetting::Get().SelfVoicing());
    EXPECT_EQ(text("Value"), Lang(SelfVoicingRow::TXT_OFF));
    EXPECT_FALSE(voice->IsSpeaking()) << "turned off, it stops";
}

// The desktop window has the repeat key and says so before the game boots.
class SettingSheetWithRepeatKey : public SettingsTest {
protected:
    void SetUp() override {
        world.MakeCurrent();
        StoryVoice::Get().SetHasRepeatKey(true);
        ASSERT_TRUE(BootSample()) << Errors();
    }
};

TEST_F(SettingSheetWithRepeatKey, TheReadAloudHintNamesTheKeyOnlyWhereThereIsOne) {
    ASSERT_TRUE(OpenSheet());
    orin::GameObject* row = Sheet()->languageDropdown->gameObject()->parent()->parent()->Find("SelfVoicingCard");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Find("Hint")->GetComponent<orin::ui::Text>()->text(), Lang(SelfVoicingRow::TXT_HINT));
    // The two hints differ by the key's sentence alone in every language.
    for (int language = static_cast<int>(Languages::KOR); language <= static_cast<int>(Languages::CNS); ++language) {
        const auto lang = static_cast<Languages>(language);
        const std::string withKey(StringTable::Get().Lang(SelfVoicingRow::TXT_HINT, lang).content);
        const std::string noKey(StringTable::Get().Lang(SelfVoicingRow::TXT_HINT_NO_KEY, lang).content);
        SCOPED_TRACE(LanguageCode(lang));
        ASSERT_FALSE(noKey.empty());
        EXPECT_TRUE(withKey.starts_with(noKey)) << withKey << " / " << noKey;
        EXPECT_NE(withKey.find('R', noKey.size()), std::string::npos) << "the key's sentence names R: " << withKey;
        EXPECT_EQ(noKey.find(" R"), std::string::npos) << noKey;
    }
}

}  // namespace
}  // namespace vela::settings_test
