#pragma once
// The store window: where tickets are earned, by a rewarded video (with the
// growing pause between two, counted down on its button) or by the offers of
// the offerwall, and where the maker's notice opens. It slides down over the
// game screen from the ticket counter or from the shortage box, after the
// ticket agreement on its first use, and takes the screen's focus while it
// is open.
//
//   Disabled --Show, slide in--> Enabled <--> OnProcessing --Close, slide out--> Disabled
//
// While it waits for a video or the offerwall a "please wait" box stands
// over it; closing that box (the back key) gives the wait up, so no video or
// offerwall appears over a window that was left. The services answer on the
// main thread through the adapters; an answer for a window that is gone is
// dropped. Lives on the store template under the game screen.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/store/rewarded_ad_callback.h"
#include "game/story/game_ui_component.h"
#include "game/ui/button.h"
#include "game/ui/panel_slide.h"
#include "game/ui/popup_message.h"

namespace orin {
class FieldMap;
}

namespace vela {

class StoreUIComponent : public orin::ui::UIElement,
                         public GameUIComponent::IPanel,
                         public IRewardedAdCallback,
                         public IOfferwallListener {
public:
    enum class UIState : int {
        Disabled = 0,
        Enabled = 1,
        OnProcessing = 2,
    };

    static constexpr float SLIDE_TIME = 0.3f;
    // Texts of the window.
    static constexpr int TXT_REWARDED_VIDEO = 46;
    static constexpr int TXT_OFFERWALL = 47;
    static constexpr int TXT_PLEASE_WAIT = 49;
    static constexpr int TXT_SERVICE_ERROR = 56;
    static constexpr int TXT_REWARD_RECEIVED = 57;
    static constexpr int TXT_AGREEMENT = 59;
    static constexpr int TXT_OK = 22;
    static constexpr int TXT_CANCEL = 23;
    static constexpr int TXT_NOTICE = 9142;
    static constexpr int TXT_BALANCE = 9143;
    static constexpr int TXT_VIDEO_CAPTION = 9144;
    static constexpr int TXT_OFFERWALL_CAPTION = 9145;
    static constexpr std::string_view NO_FILL_MESSAGE = "oops! It is No Fill. Until Solving No Fill, Need some times.";

    // --- The template.
    // The sliding sheet (its start is above the screen).
    orin::Ref<orin::ui::RectTransform> window;
    orin::Ref<orin::ui::GraphicRaycaster> raycaster;
    orin::Ref<orin::ui::Text> titleText;
    orin::Ref<UIExtension::Button> rewardedAdButton;
    orin::Ref<UIExtension::Button> offerwallButton;
    orin::Ref<UIExtension::Button> noticeButton;
    orin::Ref<UIExtension::Button> closeButton;
    orin::Ref<orin::ui::Text> balanceText;
    orin::Ref<orin::ui::Text> balanceCaption;
    orin::Ref<orin::ui::Text> videoCaption;
    orin::Ref<orin::ui::Text> offerwallCaption;
    orin::Ref<orin::ui::Text> noticeLabel;

    // --- The game screen's panel.
    void Initialize(GameUIComponent& gameUI) override;
    void Show() override;
    void Close() override;
    bool OnEscClick() override;
    bool IsShown() const override { return gameObject()->activeSelf(); }

    // --- The buttons.
    void WatchRewardedVideo();
    void OpenOfferwall();
    void NoticePopOpen();
    void UpdateUI();
    // The balance shown in the window (after a grant from outside).
    void RefreshBalance();

    // --- The services' answers (main thread).
    void OnRewardedAdLoadFailed(int errorCode) override;
    void OnRewardedAdShowFailed(int errorCode) override;
    void OnRewardedAdClosed() override;
    void OnRewardedAdRewarded(bool success, double amount) override;
    void OnOfferwallConnectFailed() override;
    void OnOfferwallRequestFailed(const std::string& error) override;
    void OnOfferwallDismiss() override;

    UIState uiState() const { return m_uiState; }
    // The box the window has open (agreement, wait, result), if any.
    PopupMessage* currentMessage() const { return m_message.Get(); }
    bool IsCountingDown() const { return IsRunning(m_countdown); }
    float hiddenY() const { return m_hiddenY; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "StoreUIComponent"; }

protected:
    void Awake() override;
    void Methods(orin::MethodMap& m) override;

private:
    void Open();
    void OpenSlideCompleted();
    void CloseSlideCompleted();
    // The "please wait" box; `onGiveUp` runs when it is closed by anything
    // but the window itself.
    void ShowProcessing(std::function<void()> onGiveUp);
    void CloseProcessing();
    void ShowResult(const std::string& text);
    void ShowLoadOrShowFailure(int errorCode);
    void StartCountdown();
    orin::Routine Countdown();
    void SetRewardedLabel(const std::string& text);
    std::string RewardedLabel() const;
    static std::string Text(int code);

    orin::Ref<GameUIComponent> m_gameUI;
    UIState m_uiState = UIState::Disabled;
    PanelSlide m_slide;
    float m_hiddenY = 0.0f;
    orin::Ref<PopupMessage> m_message;
    orin::Ref<PopupMessage> m_processing;
    // Counts the wait boxes, so the close of one the window closed itself is
    // told from a give-up.
    int m_processingSerial = 0;
    orin::RoutineHandle m_countdown;
};

}  // namespace vela
