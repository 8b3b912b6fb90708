/*
 * Runs the store window as a state machine: Disabled while hidden or sliding in, Enabled when it
 * takes requests, OnProcessing while a video, an offerwall or a result box is pending. A button
 * puts up a wait box and calls an adapter; the adapter answers through the callback methods, which
 * take that box down and show a result or return to Enabled. m_message holds the current box,
 * m_processing the wait box. Initialize() must come before Show(), since it supplies the game
 * screen and the hidden position.
 */
#include "game/store/store_ui_component.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/method_map.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "game/core/define.h"
#include "game/core/setting.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/store/plugin_manager.h"
#include "game/store/reward_ad_cool_time.h"
#include "game/ui/popup_manager.h"
#include "game/ui/popup_message_utility.h"
#include "game/util/format.h"
#include "game/util/util.h"

namespace vela {

namespace {

constexpr std::string_view kRewardAmountKey = "REWARDED_AD_REWARD_TICKET_AMOUNT";

// Removes spaces and tabs from the end, such as one left over when a label is cut at its bracket;
// leading ones stay.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

void StoreUIComponent::Fields(orin::FieldMap& f) {
    f("window", window);
    f("raycaster", raycaster);
    f("titleText", titleText);
    f("rewardedAdButton", rewardedAdButton);
    f("offerwallButton", offerwallButton);
    f("noticeButton", noticeButton);
    f("closeButton", closeButton);
    f("balanceText", balanceText);
    f("balanceCaption", balanceCaption);
    f("videoCaption", videoCaption);
    f("offerwallCaption", offerwallCaption);
    f("noticeLabel", noticeLabel);
}

void StoreUIComponent::Methods(orin::MethodMap& m) {
    // The cast picks the form without arguments, since the name of an overloaded method alone does
    // not say which one is meant.
    m("Show", static_cast<void (StoreUIComponent::*)()>(&StoreUIComponent::Show));
    m("Close", static_cast<void (StoreUIComponent::*)()>(&StoreUIComponent::Close));
    m("WatchRewardedVideo", &StoreUIComponent::WatchRewardedVideo);
    m("OpenOfferwall", &StoreUIComponent::OpenOfferwall);
    m("NoticePopOpen", &StoreUIComponent::NoticePopOpen);
}

void StoreUIComponent::Awake() {
    // The listeners hold a Ref and not the bare pointer, so a click that arrives after the
    // component is gone does nothing.
    orin::Ref<StoreUIComponent> self(this);
    auto wire = [&](const orin::Ref<UIExtension::Button>& button, void (StoreUIComponent::*action)()) {
        if (UIExtension::Button* b = button.Get()) {
            b->onClick.AddListener([self, action] {
                if (StoreUIComponent* store = self.Get()) (store->*action)();
            });
        }
    };
    wire(rewardedAdButton, &StoreUIComponent::WatchRewardedVideo);
    wire(offerwallButton, &StoreUIComponent::OpenOfferwall);
    wire(noticeButton, &StoreUIComponent::NoticePopOpen);
    wire(closeButton, static_cast<void (StoreUIComponent::*)()>(&StoreUIComponent::Close));
}

std::string StoreUIComponent::Text(int code) { return std::string(StringTable::Get().Lang(code).content); }

// --- Opening and closing ------------------------------------------------------------

void StoreUIComponent::Initialize(GameUIComponent& gameUI) {
    m_gameUI = &gameUI;
    m_slide.Stop();
    StopAllCoroutines();
    orin::ui::RectTransform* sheet = window.Get() ? window.Get() : rectTransform();
    const float gameHeight = gameUI.rectTransform() ? gameUI.rectTransform()->rect().height : 1920.0f;
    // Resting height of the closed sheet: its own height plus half the game screen's. A sheet of
    // 1400 on a screen of 1920 rests at 1400 + 960 = 2360. Open() slides from here to 0 and
    // Close() slides back.
    m_hiddenY = sheet->rect().height + gameHeight * 0.5f;
    sheet->SetAnchoredPosition({sheet->anchoredPosition().x, m_hiddenY});
    if (orin::ui::Text* title = titleText.Get()) title->SetText(Text(Define::STORE));
    m_uiState = UIState::Disabled;
    SetRewardedLabel(util::Format(Text(TXT_REWARDED_VIDEO), Define::RewardedAdRewardAmount()));
    if (UIExtension::Button* b = offerwallButton.Get(); b && b->text.Get()) b->text->SetText(Text(TXT_OFFERWALL));
    if (orin::ui::Text* t = noticeLabel.Get()) t->SetText(Text(TXT_NOTICE));
    if (orin::ui::Text* t = balanceCaption.Get()) t->SetText(Text(TXT_BALANCE));
    if (orin::ui::Text* t = videoCaption.Get()) t->SetText(Text(TXT_VIDEO_CAPTION));
    if (orin::ui::Text* t = offerwallCaption.Get()) t->SetText(Text(TXT_OFFERWALL_CAPTION));
    // Taps stay off until OpenSlideCompleted() turns the raycaster on, so the buttons cannot be
    // hit while the sheet moves in.
    if (orin::ui::GraphicRaycaster* r = raycaster.Get()) r->SetEnabled(false);
    gameObject()->SetActive(false);
}

void StoreUIComponent::Show() {
    GameUIComponent* game = m_gameUI.Get();
    // The state is still Disabled while the sheet slides in, so the IsSliding() test is what keeps
    // out a second Show() during that time.
    if (!game || !game->interactable() || m_uiState != UIState::Disabled || m_slide.IsSliding()) return;
    SoundManager::Click();
    if (DataManager::TicketManagingAgreementState()) {
        Open();
        return;
    }
    // The agreement question is already on screen, so no second box is stacked on it.
    if (m_message.Get()) return;
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::TwoButton);
    if (!box) return;
    m_message = box;
    orin::Ref<StoreUIComponent> self(this);
    orin::Ref<PopupMessage> boxRef(box);
    // Clears m_message just when it still holds this box, so a late close cannot drop the
    // reference to a newer one.
    auto forget = [self, boxRef] {
        StoreUIComponent* store = self.Get();
        if (store && store->m_message.Get() == boxRef.Get()) store->m_message.Reset();
    };
    box->SetupElement(
        Text(TXT_AGREEMENT), Text(TXT_OK),
        [self, boxRef] {
            StoreUIComponent* store = self.Get();
            // The box goes even if the store is already gone, but the agreement is recorded and
            // the window opened with a live store alone. Cancel records nothing, so the next
            // Show() asks again.
            if (PopupMessage* b = boxRef.Get()) b->Dispose();
            if (!store) return;
            DataManager::TicketManagingAgreementState(true);
            store->Open();
        },
        Text(TXT_CANCEL),
        [boxRef] {
            if (PopupMessage* b = boxRef.Get()) b->Dispose();
        },
        forget);
}

void StoreUIComponent::Open() {
    GameUIComponent* game = m_gameUI.Get();
    if (!game || m_uiState != UIState::Disabled) return;
    game->OnFocusChanged(false);
    // The object has to be active before UpdateUI(), because StartCountdown() does nothing on an
    // inactive one and the video button's pause would not be shown.
    gameObject()->SetActive(true);
    UpdateUI();
    orin::ui::RectTransform* sheet = window.Get() ? window.Get() : rectTransform();
    orin::Ref<StoreUIComponent> self(this);
    m_slide.ToY(sheet, 0.0f, SLIDE_TIME, [self] {
        if (StoreUIComponent* store = self.Get()) store->OpenSlideCompleted();
    });
}

void StoreUIComponent::OpenSlideCompleted() {
    if (orin::ui::GraphicRaycaster* r = raycaster.Get()) r->SetEnabled(true);
    m_uiState = UIState::Enabled;
}

// Works in two steps: with a box up, a call takes down the box and leaves the window open, and a
// further call slides the window out. Without a box it does nothing unless the state is Enabled,
// so a sheet still sliding in is not turned back.
void StoreUIComponent::Close() {
    if (PopupMessage* box = m_message.Get()) {
        // The box's own close runs what leaving it means (a wait given up).
        m_message.Reset();
        box->Dispose();
        // The agreement box stands while the window is still Disabled, so the state is changed
        // just when a request was pending.
        if (m_uiState == UIState::OnProcessing) m_uiState = UIState::Enabled;
        return;
    }
    if (m_uiState != UIState::Enabled) return;
    if (orin::ui::GraphicRaycaster* r = raycaster.Get()) r->SetEnabled(false);
    orin::ui::RectTransform* sheet = window.Get() ? window.Get() : rectTransform();
    orin::Ref<StoreUIComponent> self(this);
    m_slide.ToY(sheet, m_hiddenY, SLIDE_TIME, [self] {
        if (StoreUIComponent* store = self.Get()) store->CloseSlideCompleted();
    });
    if (GameUIComponent* game = m_gameUI.Get()) game->OnFocusChanged(true);
    SoundManager::Click();
}

void StoreUIComponent::CloseSlideCompleted() {
    m_uiState = UIState::Disabled;
    if (GameUIComponent* game = m_gameUI.Get()) game->UpdateTicketCounter(false);
    StopAllCoroutines();
    gameObject()->SetActive(false);
}

// Reports the key as used whenever the window is shown, even if Close() returns without doing
// anything.
bool StoreUIComponent::OnEscClick() {
    if (!IsShown()) return false;
    Close();
    return true;
}

// --- The window's contents -----------------------------------------------------------

void StoreUIComponent::SetRewardedLabel(const std::string& text) {
    if (UIExtension::Button* b = rewardedAdButton.Get(); b && b->text.Get()) b->text->SetText(text);
}

std::string StoreUIComponent::RewardedLabel() const {
    UIExtension::Button* b = rewardedAdButton.Get();
    return b && b->text.Get() ? b->text->text() : std::string();
}

void StoreUIComponent::UpdateUI() {
    RefreshBalance();
    const std::string label = RewardedLabel();
    // A brace means that the amount was not filled in, so the bracketed part is cut off to keep
    // "{0}" from the player.
    if (label.find('{') != std::string::npos) SetRewardedLabel(Trimmed(util::Util::StringRemoveSplitText(label, '(')));
    StartCountdown();
}

void StoreUIComponent::StartCountdown() {
    // Two countdowns would write to the same label in turn, so the old one is stopped before
    // another starts.
    if (m_countdown) StopCoroutine(m_countdown);
    m_countdown = {};
    if (!gameObject()->activeInHierarchy()) return;
    m_countdown = StartCoroutine(Countdown());
}

// Locks the button, reads the time left once and then counts down by itself, a second per round,
// until it unlocks the button. The button is fetched again in each round because it may have gone
// during the wait.
orin::Routine StoreUIComponent::Countdown() {
    UIExtension::Button* button = rewardedAdButton.Get();
    if (button) button->SetInteractable(false);
    std::chrono::seconds remain = RewardADCoolTime::Get().GetRemainCoolTime();
    bool counted = false;
    for (;;) {
        button = rewardedAdButton.Get();
        if (remain <= std::chrono::seconds(0)) {
            if (button) button->SetInteractable(true);
            // After a countdown the label is text 46 without its amount (never
            // its unfilled "{0}"); without one it stays as it was.
            if (counted) SetRewardedLabel(Trimmed(util::Util::StringRemoveSplitText(Text(TXT_REWARDED_VIDEO), '(')));
            co_return;
        }
        counted = true;
        // The second is taken off before the label is written. A pause of 30 s starts at "00:29"
        // and shows "00:00" for its last second, so the button still opens after 30 rounds.
        remain -= std::chrono::seconds(1);
        // Never more than the longest pause, so minutes stay two digits.
        const int total = static_cast<int>(std::min<long long>(remain.count(), 5999));
        // Minutes and seconds with two digits each: 299 s gives 299 / 60 = 4 and 299 % 60 = 59,
        // shown as "04:59".
        char clock[32];
        std::snprintf(clock, sizeof clock, "%02d:%02d", total / 60, total % 60);
        SetRewardedLabel(clock);
        co_await orin::WaitForSeconds(1.0);
    }
}

// --- Boxes ------------------------------------------------------------------------

void StoreUIComponent::ShowProcessing(std::function<void()> onGiveUp) {
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::NoButton);
    if (!box) return;
    // Each wait gets its own number, which the box's close callback compares with the current one.
    // If they match, the player left the box and the wait is given up; if not, the wait has
    // already ended in another way.
    const int serial = ++m_processingSerial;
    m_processing = box;
    m_message = box;
    orin::Ref<StoreUIComponent> self(this);
    box->SetupElement(Text(TXT_PLEASE_WAIT), [self, serial, onGiveUp] {
        StoreUIComponent* store = self.Get();
        if (!store || store->m_processingSerial != serial) return;
        // Raised first, so a second run of this callback finds another number and onGiveUp is not
        // called twice.
        store->m_processingSerial++;
        store->m_processing.Reset();
        store->m_message.Reset();
        store->m_uiState = UIState::Enabled;
        if (onGiveUp) onGiveUp();
    });
}

void StoreUIComponent::CloseProcessing() {
    // Must come before Dispose(): the box's close callback then sees a stale number and does not
    // cancel a request that has just been answered.
    ++m_processingSerial;
    PopupMessage* box = m_processing.Get();
    m_processing.Reset();
    // Another box may have taken the place of the wait box by now; it keeps its reference.
    if (m_message.Get() == box) m_message.Reset();
    if (box) box->Dispose();
}

// Leaves the state to the box: the window returns to Enabled when the box closes. If no box can be
// made that happens at once, as otherwise the window would stay locked in OnProcessing.
void StoreUIComponent::ShowResult(const std::string& text) {
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::OneButton);
    if (!box) {
        m_uiState = UIState::Enabled;
        return;
    }
    m_message = box;
    orin::Ref<StoreUIComponent> self(this);
    orin::Ref<PopupMessage> boxRef(box);
    box->SetupElement(
        text, Text(TXT_OK),
        [boxRef] {
            if (PopupMessage* b = boxRef.Get()) b->Dispose();
        },
        [self, boxRef] {
            StoreUIComponent* store = self.Get();
            if (!store) return;
            if (store->m_message.Get() == boxRef.Get()) store->m_message.Reset();
            store->m_uiState = UIState::Enabled;
        });
}

// --- The rewarded video -------------------------------------------------------------

void StoreUIComponent::WatchRewardedVideo() {
    if (m_uiState != UIState::Enabled) return;
    UIExtension::Button* button = rewardedAdButton.Get();
    // The method can also be called by name through Methods(), so the locked button is checked
    // here and not left to the click.
    if (button && !button->Interactable()) return;
    m_uiState = UIState::OnProcessing;
    // The wait box goes up before the request, so an answer that comes at once finds it to close.
    // Its callback asks the manager for the adapter again, as a further Init() may have replaced
    // it meanwhile.
    ShowProcessing([] {
        if (AdsAdapter* ads = PluginManager::Get().adsAdapter()) ads->CancelShowRewardedAd();
    });
    AdsAdapter* ads = PluginManager::Get().adsAdapter();
    if (!ads) {
        // A missing adapter takes the same path as a failed load, so the wait box is closed and
        // the player gets a message.
        OnRewardedAdLoadFailed(orin::services::AdErrorCode::kNone);
        return;
    }
    ads->ShowRewardedAd(orin::InterfaceRef<IRewardedAdCallback>(this));
}

void StoreUIComponent::ShowLoadOrShowFailure(int errorCode) {
    CloseProcessing();
    // Keeps further requests out while the result box stands; closing that box sets Enabled again.
    m_uiState = UIState::OnProcessing;
    // Having no video to offer gets a fixed message. Other codes are put behind the service error
    // text, so code 3 ends in "[3]".
    if (util::Util::CheckNoFill(errorCode)) {
        ShowResult(std::string(NO_FILL_MESSAGE));
    } else {
        ShowResult(util::Format("{0} [{1}]", Text(TXT_SERVICE_ERROR), errorCode));
    }
}

void StoreUIComponent::OnRewardedAdLoadFailed(int errorCode) { ShowLoadOrShowFailure(errorCode); }

void StoreUIComponent::OnRewardedAdShowFailed(int errorCode) { ShowLoadOrShowFailure(errorCode); }

void StoreUIComponent::OnRewardedAdRewarded(bool /*success*/, double /*amount*/) {
    // The grant is the content's setting; what the service says it paid is
    // not used.
    const int amount = orin::World::Get().services().Get<vela::Setting>().ToInt(kRewardAmountKey);
    DataManager::AdjustTicketAmount(amount);
    if (GameUIComponent* game = m_gameUI.Get()) game->UpdateTicketCounter(false);
    RefreshBalance();
    // Must come before StartCountdown(), which reads the pause set here; the other way round it
    // would find the old pause already over and unlock the button.
    RewardADCoolTime::Get().UpdateCoolTime();
    StartCountdown();
    // The wait ends without a cancel to the adapter, and the state stays OnProcessing until the
    // player closes the result box.
    CloseProcessing();
    ShowResult(util::Format(Text(TXT_REWARD_RECEIVED), amount));
}

// A wait box still up means that the video closed without a reward, so it is taken down and the
// window is free again. After a reward the result box is up instead, and its own close sets the
// state. With neither box there is nothing left to wait for.
void StoreUIComponent::OnRewardedAdClosed() {
    if (m_processing.Get()) {
        CloseProcessing();
        m_uiState = UIState::Enabled;
    } else if (!m_message.Get()) {
        m_uiState = UIState::Enabled;
    }
}

// --- The offerwall -------------------------------------------------------------------

void StoreUIComponent::OpenOfferwall() {
    if (m_uiState != UIState::Enabled) return;
    m_uiState = UIState::OnProcessing;
    ShowProcessing([] {
        if (OfferwallAdapter* offerwall = PluginManager::Get().offerwallAdapter()) offerwall->CancelShowOfferwall();
    });
    OfferwallAdapter* offerwall = PluginManager::Get().offerwallAdapter();
    if (!offerwall) {
        // Passes the state check in that method because OnProcessing was set above.
        OnOfferwallConnectFailed();
        return;
    }
    offerwall->ShowOfferwall(orin::InterfaceRef<IOfferwallListener>(this));
}

void StoreUIComponent::OnOfferwallConnectFailed() {
    // Giving up the wait sets the state to Enabled, so a failure reported after that stops here
    // and no error box appears.
    if (m_uiState != UIState::OnProcessing) return;
    CloseProcessing();
    ShowResult(Text(TXT_SERVICE_ERROR));
}

void StoreUIComponent::OnOfferwallRequestFailed(const std::string& /*error*/) {
    if (m_uiState != UIState::OnProcessing) return;
    CloseProcessing();
    ShowResult(Text(TXT_SERVICE_ERROR));
}

void StoreUIComponent::OnOfferwallDismiss() {
    // As with the failures, a dismissal that arrives after the wait was given up is ignored.
    if (m_uiState != UIState::OnProcessing) return;
    CloseProcessing();
    m_uiState = UIState::Enabled;
}

// Also called from the ticket handler in PluginManager, so tickets granted by the offerwall show
// up without reopening the window.
void StoreUIComponent::RefreshBalance() {
    if (orin::ui::Text* t = balanceText.Get()) t->SetText(std::to_string(DataManager::GetTicketAmount()));
}

// --- The notice -------------------------------------------------------------------

void StoreUIComponent::NoticePopOpen() {
    // Holds the notice back while the window slides in or a request or its result is pending.
    if (m_uiState != UIState::Enabled) return;
    SoundManager::Click();
    PopupManager::Ins().GameAdLickNotice({}, true);
}

}  // namespace vela
