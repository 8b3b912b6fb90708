#pragma once
// The settings sheet: music and effect volumes, the chat speed, the
// language, the reading options (a card of their own), the cloud save and load of the game-data server with this
// device's transfer id and a load by another device's id, the credits and
// more-games entries and the version line. A panel of the game screen that
// slides down from above it and back up; its input is off while it moves.
// The option values and their storage are the options store's (through
// DataManager); the sheet only shows and changes them.
//
// Opening does nothing while the game screen takes no input (a fade, a
// restart). A language change asks first; confirmed, the music fades, the
// progress and the chat log are saved, the language is stored and the game
// goes back to the title in it. Cancelled, the list shows the stored
// language again and nothing else changes. With no game-data server in the
// settings file the cloud section is hidden.

#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/localisation/languages.h"
#include "game/settings/reading_options_card.h"
#include "game/settings/self_voicing_row.h"
#include "game/story/game_ui_component.h"
#include "game/ui/panel_slide.h"
#include "game/ui/popup_message.h"

namespace orin {
class FieldMap;
class MethodMap;
}  // namespace orin

namespace vela {

class SettingUIComponent : public orin::ui::UIElement, public GameUIComponent::IPanel {
public:
    static constexpr float MAX_CHAT_SCROLL_SPEED_FOR_UI = 5.0f;
    // Above 0: the story player divides its waits by the speed, and at 0 it
    // would skip every wait, so the slowest setting would play fastest.
    static constexpr float MIN_CHAT_SCROLL_SPEED_FOR_UI = 0.5f;
    static constexpr float SLIDE_TIME = 0.3f;

    // String codes of the sheet's own texts.
    static constexpr int TXT_TRANSFER_ID_TITLE = 9180;
    static constexpr int TXT_LOAD_OTHER_DEVICE = 9182;
    static constexpr int TXT_TRANSFER_ID_HINT = 9183;
    static constexpr int TXT_CLOUD_SAVE_TITLE = 9191;
    static constexpr int TXT_MORE_GAMES = 9192;
    static constexpr int TXT_TRANSFER_ID_INVALID = 9193;
    static constexpr int TXT_TRANSFER_ID_NOTE = 9194;
    static constexpr int TXT_LANGUAGE_ASK = 44;
    static constexpr int BTN_CONFIRM = 22;
    static constexpr int BTN_CANCEL = 23;
    // "Report a problem" (setting_report_problem.cpp).
    static constexpr int TXT_REPORT_PROBLEM = 9260;
    static constexpr int TXT_REPORT_SAVED = 9261;
    static constexpr int TXT_REPORT_FAILED = 9262;
    static constexpr int TXT_REPORT_MAIL_SUBJECT = 9263;
    static constexpr int TXT_REPORT_MAIL_BODY = 9264;

    orin::Ref<orin::ui::GraphicRaycaster> graphicRaycaster;
    // Labels.
    orin::Ref<orin::ui::Text> titleText;
    orin::Ref<orin::ui::Text> backgroundMusicVolumeText;
    orin::Ref<orin::ui::Text> effectSoundVolumeText;
    orin::Ref<orin::ui::Text> chatAppearingSpeedText;
    orin::Ref<orin::ui::Text> languageText;
    orin::Ref<orin::ui::Text> creditText;
    orin::Ref<orin::ui::Text> moreGamesText;
    orin::Ref<orin::ui::Text> versionInfoText;
    // Controls.
    orin::Ref<orin::ui::Slider> backgroundMusicVolumeSlider;
    orin::Ref<orin::ui::Slider> effectSoundVolumeSlider;
    orin::Ref<orin::ui::Slider> chatAppearingSpeedSlider;
    orin::Ref<orin::ui::Dropdown> languageDropdown;
    orin::Ref<orin::ui::Button> cloudSaveButton;
    orin::Ref<orin::ui::Button> cloudLoadButton;
    orin::Ref<orin::ui::Text> cloudSaveText;
    orin::Ref<orin::ui::Text> cloudLoadText;
    // Value texts beside the sliders.
    orin::Ref<orin::ui::Text> backgroundMusicCurrentVolumeText;
    orin::Ref<orin::ui::Text> effectSoundCurrentVolumeText;
    orin::Ref<orin::ui::Text> chatScrollCurrentSpeedText;
    // The cloud section: hidden without a configured server.
    orin::Ref<orin::GameObject> cloudSection;
    orin::Ref<orin::ui::Text> cloudTitleText;
    orin::Ref<orin::ui::Text> transferIdTitleText;
    orin::Ref<orin::ui::Text> transferIdText;
    orin::Ref<orin::ui::Text> transferIdNoteText;
    orin::Ref<orin::ui::InputField> transferIdField;
    orin::Ref<orin::ui::Text> transferIdPlaceholderText;
    orin::Ref<orin::ui::Button> loadOtherDeviceButton;
    orin::Ref<orin::ui::Text> loadOtherDeviceText;
    // "Report a problem": the button's label.
    orin::Ref<orin::ui::Text> reportProblemText;

    // --- The panel.
    void Initialize(GameUIComponent& gameUI) override;
    void Show() override;
    void Close() override;
    bool OnEscClick() override;
    bool IsShown() const override { return m_shown; }
    bool IsSliding() const { return m_slide.IsSliding(); }

    // --- The controls' actions.
    void ApplyBackgroundMusicVolume(float value);
    void ApplyEffectSoundVolume(float value);
    void ApplyChatAppearingSpeed(float value);
    void OnLanguageDropBoxChanged(int index);
    void DoOkChangeLanguage();
    void DoCancelChangeLanguage();
    void SaveGameData();
    void LoadGameData();
    // The load of another device's progress by the id in the text field.
    void LoadOtherDeviceGameData();
    void DoOnCompleteLoadGameData();
    void NoticePopOpen();
    // Opens the credits sheet over this one.
    void OpenCredits();
    // "Report a problem": writes the bug report into the save folder, says
    // where it is and opens a mail to the studio to attach it to.
    void ReportProblem();

    Languages chosenLanguage() const { return m_chosenLanguage; }
    PopupMessage* languageChangeMessage() const;
    // The sheet's anchored y while hidden: above the game screen.
    float HiddenY() const;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "SettingUIComponent"; }

protected:
    void Methods(orin::MethodMap& m) override;

private:
    void SetLabels();
    void ShowStoredValues();
    void ShowVolume(orin::ui::Text* text, float value);
    void SetInput(bool on);
    // The reading options' card, when the template has one.
    ReadingOptionsCard* readingOptionsCard() const;

    orin::Ref<GameUIComponent> m_gameUI;
    Languages m_chosenLanguage = Languages::ENG;
    orin::Ref<PopupMessage> m_languageChangeMessage;
    PanelSlide m_slide;
    bool m_shown = false;
    // Below the language card.
    SelfVoicingRow m_selfVoicingRow;
};

}  // namespace vela
