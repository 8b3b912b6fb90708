/*
 * Runs the settings sheet from wiring to closing. Initialize must come first: it stores the game
 * screen, without which Show does nothing, connects the controls and leaves the sheet hidden above
 * the screen. Show fills the labels and stored values before sliding in, and the control handlers
 * then write each change through DataManager. A language choice waits in m_chosenLanguage while
 * m_languageChangeMessage holds the open question, and is stored or dropped by the answer. Both
 * cloud loads end in DoOnCompleteLoadGameData, which restarts the game screen. m_shown changes as
 * a slide begins, not when it ends.
 */
#include "game/settings/setting_ui_component.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/method_map.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/core/define.h"
#include "game/core/version_info.h"
#include "game/localisation/language_manager.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/api_config.h"
#include "game/progress/data_manager.h"
#include "game/progress/user_game_data_storage.h"
#include "game/settings/settings_flow.h"
#include "game/settings/skip_unread_row.h"
#include "game/ui/popup_manager.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"
#include "game/util/format.h"

namespace vela {

namespace {

std::string Text(int code) { return std::string(StringTable::Get().Lang(code).content); }

// An empty reference is skipped, so a template may leave out a text without breaking the sheet.
void SetText(const orin::Ref<orin::ui::Text>& text, std::string value) {
    if (orin::ui::Text* t = text.Get()) t->SetText(std::move(value));
}

// "{0:F1}"
std::string OneDecimal(float value) {
    // Rounds to one decimal, so 0.26 is shown as "0.3". snprintf keeps within the buffer and ends
    // the string even if a number were too long for it.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
    return buffer;
}

LanguageManager& LanguageList() { return orin::World::Get().services().Get<LanguageManager>(); }

}  // namespace

// Pairs each reference with its name as a string. The strings do not follow when a member is
// renamed, so both must be changed together. The reading card and the self-voicing row are absent
// because the first is found by type among the children and the second is built in code.
void SettingUIComponent::Fields(orin::FieldMap& f) {
    f("graphicRaycaster", graphicRaycaster);
    f("titleText", titleText);
    f("backgroundMusicVolumeText", backgroundMusicVolumeText);
    f("effectSoundVolumeText", effectSoundVolumeText);
    f("chatAppearingSpeedText", chatAppearingSpeedText);
    f("languageText", languageText);
    f("creditText", creditText);
    f("moreGamesText", moreGamesText);
    f("versionInfoText", versionInfoText);
    f("backgroundMusicVolumeSlider", backgroundMusicVolumeSlider);
    f("effectSoundVolumeSlider", effectSoundVolumeSlider);
    f("chatAppearingSpeedSlider", chatAppearingSpeedSlider);
    f("languageDropdown", languageDropdown);
    f("cloudSaveButton", cloudSaveButton);
    f("cloudLoadButton", cloudLoadButton);
    f("cloudSaveText", cloudSaveText);
    f("cloudLoadText", cloudLoadText);
    f("backgroundMusicCurrentVolumeText", backgroundMusicCurrentVolumeText);
    f("effectSoundCurrentVolumeText", effectSoundCurrentVolumeText);
    f("chatScrollCurrentSpeedText", chatScrollCurrentSpeedText);
    f("cloudSection", cloudSection);
    f("cloudTitleText", cloudTitleText);
    f("transferIdTitleText", transferIdTitleText);
    f("transferIdText", transferIdText);
    f("transferIdNoteText", transferIdNoteText);
    f("transferIdField", transferIdField);
    f("transferIdPlaceholderText", transferIdPlaceholderText);
    f("loadOtherDeviceButton", loadOtherDeviceButton);
    f("loadOtherDeviceText", loadOtherDeviceText);
    f("reportProblemText", reportProblemText);
}

void SettingUIComponent::Methods(orin::MethodMap& m) {
    // The casts spell out the signature without arguments, so these two entries stay unambiguous
    // even where the names are overloaded.
    m("Show", static_cast<void (SettingUIComponent::*)()>(&SettingUIComponent::Show));
    m("Close", static_cast<void (SettingUIComponent::*)()>(&SettingUIComponent::Close));
    m("ApplyBackgroundMusicVolume", &SettingUIComponent::ApplyBackgroundMusicVolume);
    m("ApplyEffectSoundVolume", &SettingUIComponent::ApplyEffectSoundVolume);
    m("ApplyChatAppearingSpeed", &SettingUIComponent::ApplyChatAppearingSpeed);
    m("OnLanguageDropBoxChanged", &SettingUIComponent::OnLanguageDropBoxChanged);
    m("SaveGameData", &SettingUIComponent::SaveGameData);
    m("LoadGameData", &SettingUIComponent::LoadGameData);
    m("LoadOtherDeviceGameData", &SettingUIComponent::LoadOtherDeviceGameData);
    m("NoticePopOpen", &SettingUIComponent::NoticePopOpen);
    m("OpenCredits", &SettingUIComponent::OpenCredits);
    m("ReportProblem", &SettingUIComponent::ReportProblem);
}

// --- The panel ---------------------------------------------------------------------

float SettingUIComponent::HiddenY() const {
    // Stays 0 when there is no game screen or it has no rect; the hidden position is then the
    // sheet's own height alone.
    float screen = 0.0f;
    if (GameUIComponent* game = m_gameUI.Get()) {
        if (auto* rect = game->gameObject()->GetComponent<orin::ui::RectTransform>()) screen = rect->rect().height;
    }
    // The sheet fills the screen's parent, so its own height is the rect's.
    const float sheet = rectTransform()->rect().height;
    // For a sheet and a screen both 1920 high this gives 1920 + 960 = 2880. It is worked out on
    // each call, so a changed screen size is picked up by the next Close.
    return sheet + screen * 0.5f;
}

void SettingUIComponent::Initialize(GameUIComponent& gameUI) {
    // Set before the position below, because HiddenY reads the screen's height through it.
    m_gameUI = &gameUI;
    // A slide left from an earlier run also sets the sheet's position, so it is stopped before the
    // sheet is put at its hidden place.
    m_slide.Stop();
    m_shown = false;
    if (PopupMessage* box = m_languageChangeMessage.Get(); box && box->gameObject()->activeInHierarchy()) box->Dispose();
    m_languageChangeMessage.Reset();
    rectTransform()->SetAnchoredPosition({0.0f, HiddenY()});
    SkipUnreadRow::AttachTo(*gameObject());
    SetLabels();

    if (orin::ui::Dropdown* list = languageDropdown.Get()) {
        // The old listeners go first and the new one comes last. A repeated Initialize therefore
        // does not stack handlers, and refilling the list cannot make this sheet ask about a
        // language change.
        list->onValueChanged.RemoveAllListeners();
        list->ClearOptions();
        list->AddOptions(LanguageList().DropListLanguageNames());
        list->onValueChanged.AddListener([this](int index) { OnLanguageDropBoxChanged(index); });
    }
    // The controls call the sheet from here, so a template needs no wiring.
    auto slider = [](const orin::Ref<orin::ui::Slider>& ref, float min, float max, auto action) {
        orin::ui::Slider* s = ref.Get();
        if (!s) return;
        // Same order as for the list: the range is set while the sheet's handler is off, so a
        // value pushed into the new range is not written to the store as if the player had chosen
        // it.
        s->onValueChanged.RemoveAllListeners();
        s->SetMinValue(min);
        s->SetMaxValue(max);
        s->onValueChanged.AddListener(action);
    };
    slider(backgroundMusicVolumeSlider, 0.0f, 1.0f, [this](float v) { ApplyBackgroundMusicVolume(v); });
    slider(effectSoundVolumeSlider, 0.0f, 1.0f, [this](float v) { ApplyEffectSoundVolume(v); });
    slider(chatAppearingSpeedSlider, MIN_CHAT_SCROLL_SPEED_FOR_UI, MAX_CHAT_SCROLL_SPEED_FOR_UI,
           [this](float v) { ApplyChatAppearingSpeed(v); });
    auto button = [](const orin::Ref<orin::ui::Button>& ref, auto action) {
        if (orin::ui::Button* b = ref.Get()) {
            // Cleared before adding, so that one click starts one save or load even after
            // Initialize has run more than once.
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener(action);
        }
    };
    button(cloudSaveButton, [this] { SaveGameData(); });
    button(cloudLoadButton, [this] { LoadGameData(); });
    button(loadOtherDeviceButton, [this] { LoadOtherDeviceGameData(); });
    if (orin::ui::InputField* field = transferIdField.Get()) {
        field->characterLimit = static_cast<int>(UserGameDataStorage::MAX_TRANSFER_ID_LENGTH);
        field->visibleAsciiOnly = true;
    }

    // The dropdown's parent is the language card, and the row is placed under it. Without the
    // dropdown or its parent no row is built, and the later calls to the row's Show do nothing.
    if (orin::ui::Dropdown* list = languageDropdown.Get(); list && list->gameObject()->parent()) {
        m_selfVoicingRow.Build(*list->gameObject()->parent());
    }
    if (ReadingOptionsCard* card = readingOptionsCard()) card->Initialize();

    // Input is off before the sheet is hidden, and Show turns it on again at the end of its slide.
    SetInput(false);
    gameObject()->SetActive(false);
}

// Called by Initialize and again at each opening, so the texts are those of the language in use
// when the sheet appears.
void SettingUIComponent::SetLabels() {
    SetText(titleText, Text(Define::SETTING));
    SetText(backgroundMusicVolumeText, Text(Define::BGM_MUSIC));
    SetText(effectSoundVolumeText, Text(Define::EFFECT_SOUND));
    SetText(chatAppearingSpeedText, Text(Define::GAME_SPEED));
    SetText(languageText, Text(Define::LANGUAGE));
    SetText(creditText, Text(Define::CREDIT));
    SetText(moreGamesText, Text(TXT_MORE_GAMES));
    SetText(cloudSaveText, Text(Define::SAVE_GAME_DATA));
    SetText(cloudLoadText, Text(Define::LOAD_GAME_DATA));
    SetText(cloudTitleText, Text(TXT_CLOUD_SAVE_TITLE));
    SetText(transferIdTitleText, Text(TXT_TRANSFER_ID_TITLE));
    SetText(transferIdNoteText, Text(TXT_TRANSFER_ID_NOTE));
    SetText(transferIdPlaceholderText, Text(TXT_TRANSFER_ID_HINT));
    SetText(loadOtherDeviceText, Text(TXT_LOAD_OTHER_DEVICE));
    SetText(reportProblemText, Text(TXT_REPORT_PROBLEM));
    SetText(versionInfoText, util::Format("v{0} ({1})", VersionInfo::version, VersionInfo::versionCode));
    if (ReadingOptionsCard* card = readingOptionsCard()) card->SetLabels();
}

void SettingUIComponent::ShowStoredValues() {
    const float music = DataManager::BackgroundMusicVolume();
    const float effects = DataManager::EffectSoundVolume();
    const float speed = DataManager::ChatAppearingSpeed();
    // The values are set without notifying. Otherwise merely opening the sheet would run the Apply
    // handlers and write the values back.
    if (orin::ui::Slider* s = backgroundMusicVolumeSlider.Get()) s->SetValueWithoutNotify(music);
    if (orin::ui::Slider* s = effectSoundVolumeSlider.Get()) s->SetValueWithoutNotify(effects);
    // A stored speed of 5 or more is the top of the slider.
    const float shownSpeed = speed >= MAX_CHAT_SCROLL_SPEED_FOR_UI ? MAX_CHAT_SCROLL_SPEED_FOR_UI : speed;
    if (orin::ui::Slider* s = chatAppearingSpeedSlider.Get()) s->SetValueWithoutNotify(shownSpeed);
    ShowVolume(backgroundMusicCurrentVolumeText.Get(), music);
    ShowVolume(effectSoundCurrentVolumeText.Get(), effects);
    // The number is held to the slider's range: a stored 0.2 reads "0.5", and a stored 8 reads
    // "5.0".
    SetText(chatScrollCurrentSpeedText, OneDecimal(std::clamp(shownSpeed, MIN_CHAT_SCROLL_SPEED_FOR_UI,
                                                              MAX_CHAT_SCROLL_SPEED_FOR_UI)));
    if (orin::ui::Dropdown* list = languageDropdown.Get()) {
        const int index = LanguageList().GetDropListIndex(DataManager::LanguageSetting());
        // A negative index means the stored language is not in the list; the selection is then
        // left as it is. Setting it with notice would open the language question.
        if (index >= 0) list->SetValueWithoutNotify(index);
    }
    // Drops a choice that was never confirmed, so the sheet opens with the stored language as the
    // chosen one.
    m_chosenLanguage = DataManager::LanguageSetting();
    m_selfVoicingRow.Show();
    if (ReadingOptionsCard* card = readingOptionsCard()) card->ShowStoredValues();

    const bool cloud = ApiConfig::FromGameConfig().IsConfigured();
    if (orin::GameObject* section = cloudSection.Get()) section->SetActive(cloud);
    // The device's identifier serves as the transfer id and is read just when the section is
    // visible.
    if (cloud) SetText(transferIdText, orin::platform::Platform::Current().deviceUniqueIdentifier());
}

void SettingUIComponent::ShowVolume(orin::ui::Text* text, float value) {
    if (text) text->SetText(OneDecimal(value));
}

void SettingUIComponent::SetInput(bool on) {
    if (orin::ui::GraphicRaycaster* input = graphicRaycaster.Get()) input->SetEnabled(on);
}

void SettingUIComponent::Show() {
    GameUIComponent* game = m_gameUI.Get();
    // m_shown is set right after this check, so a second call during the slide returns here and
    // does not start the opening over.
    if (!game || !game->interactable() || m_shown) return;
    m_shown = true;
    game->OnFocusChanged(false);
    gameObject()->SetActive(true);
    // Labels and values are filled in before the slide starts, so the sheet does not come into
    // view with old contents.
    SetLabels();
    ShowStoredValues();
    SetInput(false);
    // The slide ends later than this call, so its callback holds a reference and does nothing if
    // the sheet is gone by then.
    orin::Ref<SettingUIComponent> self(this);
    m_slide.To(rectTransform(), {0.0f, 0.0f}, SLIDE_TIME, [self] {
        if (SettingUIComponent* sheet = self.Get()) sheet->SetInput(true);
    }, {}, orin::tween::Ease::OutCubic);
    SoundManager::Click();
}

void SettingUIComponent::Close() {
    if (!m_shown) return;
    // Cleared at the start of the slide: from here IsShown answers false and OnEscClick leaves the
    // key to others, although the sheet is still moving out.
    m_shown = false;
    SetInput(false);
    // The text field and both lists are closed by hand, so none stays open while the sheet slides
    // away.
    if (orin::ui::InputField* field = transferIdField.Get()) field->DeactivateInputField();
    if (orin::ui::Dropdown* list = languageDropdown.Get()) list->Hide();
    if (ReadingOptionsCard* card = readingOptionsCard()) card->CloseList();
    orin::Ref<SettingUIComponent> self(this);
    // The object is switched off just when the slide ends; doing it now would make the sheet
    // vanish at once. The game screen gets its focus back below without waiting for that.
    m_slide.To(rectTransform(), {0.0f, HiddenY()}, SLIDE_TIME, [self] {
        if (SettingUIComponent* sheet = self.Get()) sheet->gameObject()->SetActive(false);
    }, {}, orin::tween::Ease::OutCubic);
    if (GameUIComponent* game = m_gameUI.Get()) game->OnFocusChanged(true);
    SoundManager::Click();
}

bool SettingUIComponent::OnEscClick() {
    if (!m_shown) return false;
    // One press closes one layer: an open language list first, then the reading card's size list,
    // and the sheet itself when neither is open. True tells the caller that the press has been
    // used.
    if (orin::ui::Dropdown* list = languageDropdown.Get(); list && list->IsExpanded()) {
        list->Hide();
        return true;
    }
    if (ReadingOptionsCard* card = readingOptionsCard(); card && card->CloseList()) return true;
    Close();
    return true;
}

ReadingOptionsCard* SettingUIComponent::readingOptionsCard() const {
    // Looked up on every call instead of being kept, so callers test the result for null each
    // time.
    return gameObject()->GetComponentInChildren<ReadingOptionsCard>(true);
}

// --- Options -----------------------------------------------------------------------

void SettingUIComponent::ApplyBackgroundMusicVolume(float value) {
    // The value is passed on as it comes; the 0 to 1 range set on the slider in Initialize is the
    // limit for it.
    DataManager::BackgroundMusicVolume(value);
    ShowVolume(backgroundMusicCurrentVolumeText.Get(), value);
}

void SettingUIComponent::ApplyEffectSoundVolume(float value) {
    DataManager::EffectSoundVolume(value);
    ShowVolume(effectSoundCurrentVolumeText.Get(), value);
}

void SettingUIComponent::ApplyChatAppearingSpeed(float value) {
    // Raises low values and maps the top of the slider to the game's own maximum: 0.2 is stored as
    // 0.5, 3.2 stays 3.2, and 5 is stored as MAX_GAME_SPEED. The text is capped at 5, so it
    // matches the slider and not the stored maximum.
    const float speed = std::max(value, MIN_CHAT_SCROLL_SPEED_FOR_UI);
    const float stored = speed >= MAX_CHAT_SCROLL_SPEED_FOR_UI ? Define::MAX_GAME_SPEED() : speed;
    DataManager::ChatAppearingSpeed(stored);
    SetText(chatScrollCurrentSpeedText, OneDecimal(std::min(stored, MAX_CHAT_SCROLL_SPEED_FOR_UI)));
}

// --- Language ----------------------------------------------------------------------

PopupMessage* SettingUIComponent::languageChangeMessage() const {
    PopupMessage* box = m_languageChangeMessage.Get();
    // A box that still exists but is no longer active counts as no question.
    return box && box->gameObject()->activeInHierarchy() ? box : nullptr;
}

void SettingUIComponent::OnLanguageDropBoxChanged(int index) {
    // Held here and not stored yet; the store changes in DoOkChangeLanguage.
    m_chosenLanguage = LanguageList().ConvertDropListIndexToLanguage(index);
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::TwoButton);
    if (!box) {
        // With no box to ask in, the change counts as refused, which puts the list back on the
        // stored language.
        DoCancelChangeLanguage();
        return;
    }
    m_languageChangeMessage = box;
    orin::Ref<SettingUIComponent> self(this);
    box->SetupElement(
        Text(TXT_LANGUAGE_ASK), Text(BTN_CONFIRM),
        [self] {
            if (SettingUIComponent* sheet = self.Get()) sheet->DoOkChangeLanguage();
        },
        Text(BTN_CANCEL),
        [self] {
            if (SettingUIComponent* sheet = self.Get()) sheet->DoCancelChangeLanguage();
        },
        [self] {
            // Closed without an answer (the back key): as a cancel.
            SettingUIComponent* sheet = self.Get();
            // An empty reference means the question was already answered, because both answers
            // reset it before they dispose of the box. Closing the box after a confirm thus does
            // not run the cancel as well.
            if (!sheet || !sheet->m_languageChangeMessage.Get()) return;
            sheet->m_languageChangeMessage.Reset();
            sheet->DoCancelChangeLanguage();
        });
}

void SettingUIComponent::DoOkChangeLanguage() {
    PopupMessage* box = m_languageChangeMessage.Get();
    // Reset before anything else, so that the box's closing callback finds no open question.
    m_languageChangeMessage.Reset();
    SoundManager::Music_Stop(1.0f);
    DataManager::TryToSaveUserGameData();
    // Stored before the move to the title, so that the title comes up in the new language. If no
    // flow is linked the setting is kept all the same, and the error says when it takes effect.
    DataManager::LanguageSetting(m_chosenLanguage);
    if (ISettingsFlow* flow = SettingsFlowLink::Get().flow.Get()) {
        flow->MoveToTitleScene();
    } else {
        orin::ReportError("SettingUIComponent: no application to move to the title; the language changes at the next start");
    }
    if (box && box->gameObject()->activeInHierarchy()) box->Dispose();
}

// Reached from the cancel button, from a box closed without an answer and when no box could be
// made, so it must cope with an empty reference.
void SettingUIComponent::DoCancelChangeLanguage() {
    PopupMessage* box = m_languageChangeMessage.Get();
    m_languageChangeMessage.Reset();
    m_chosenLanguage = DataManager::LanguageSetting();
    m_selfVoicingRow.Show();
    if (orin::ui::Dropdown* list = languageDropdown.Get()) {
        const int index = LanguageList().GetDropListIndex(m_chosenLanguage);
        // Set without notice; a normal change would call OnLanguageDropBoxChanged and ask again.
        if (index >= 0) list->SetValueWithoutNotify(index);
    }
    if (box && box->gameObject()->activeInHierarchy()) box->Dispose();
}

// --- Cloud save, credits, more games -----------------------------------------------

void SettingUIComponent::SaveGameData() { UserGameDataStorage::Save(); }

// Nothing is restarted here: the progress is taken over in the callback, and the reference keeps
// that harmless if the sheet has gone meanwhile.
void SettingUIComponent::LoadGameData() {
    orin::Ref<SettingUIComponent> self(this);
    UserGameDataStorage::Load([self] {
        if (SettingUIComponent* sheet = self.Get()) sheet->DoOnCompleteLoadGameData();
    });
}

void SettingUIComponent::LoadOtherDeviceGameData() {
    orin::ui::InputField* field = transferIdField.Get();
    // Without the field the id is an empty string and still goes to Load, whose answer decides
    // what happens next.
    const std::string id = field ? field->text() : std::string();
    orin::Ref<SettingUIComponent> self(this);
    const bool asked = UserGameDataStorage::Load(
        [self] {
            if (SettingUIComponent* sheet = self.Get()) sheet->DoOnCompleteLoadGameData();
        },
        id);
    // True means the request is under way and the callback finishes the work. False is reported to
    // the player as an invalid transfer id.
    if (asked) return;
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::OneButton);
    if (!box) return;
    orin::Ref<PopupMessage> boxRef(box);
    box->SetupElement(Text(TXT_TRANSFER_ID_INVALID), Text(BTN_CONFIRM), [boxRef] {
        if (PopupMessage* b = boxRef.Get()) b->Dispose();
    });
}

void SettingUIComponent::DoOnCompleteLoadGameData() {
    // The loaded progress goes into DataManager before the game screen restarts, since the screen
    // is to start from it. Without a linked flow the data is taken in, but the screen is not
    // restarted.
    DataManager::LoadGameDataFromAutoSavedGameData();
    if (ISettingsFlow* flow = SettingsFlowLink::Get().flow.Get()) {
        flow->BeginMoveTitleSceneToGameScene();
    } else {
        orin::ReportError("SettingUIComponent: no application to restart the game screen on the loaded progress");
    }
}

void SettingUIComponent::NoticePopOpen() { PopupManager::Ins().GameAdLickNotice({}, false); }

void SettingUIComponent::OpenCredits() {
    GameUIComponent* game = m_gameUI.Get();
    GameUIComponent::IPanel* credits = game ? game->creditUIComponent.Get() : nullptr;
    if (!credits) return;
    // Over this sheet, whatever order the panels were built in.
    if (auto* component = dynamic_cast<orin::Component*>(credits)) component->gameObject()->SetAsLastSibling();
    credits->Show();
}

}  // namespace vela
