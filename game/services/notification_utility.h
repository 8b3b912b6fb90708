#pragma once
// The notice banner that slides down from the top edge during play: a
// character's affinity changed, an achievement or a history entry was
// unlocked, or a system message of the story. One per scene (a template under
// Prefabs/Managers/), reset once at boot by Initialize(). Notices wait in the
// world's NotificationQueue, which the story player and the progress store
// (through ProgressNotices) post to; the banner takes them one at a time in
// its LateUpdate, slides each in, keeps it for delayToDisappear seconds and
// slides it away, or sooner when the close image is tapped.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/resources/sprite.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/services/notification_queue.h"

namespace orin {
class ComponentRegistry;
class FieldMap;
}  // namespace orin

namespace orin::ui {
class RectTransform;
}  // namespace orin::ui

namespace vela {

class NotificationUtility : public orin::Component {
public:
    using MessageType = NotificationQueue::MessageType;
    using MessageInfo = NotificationQueue::MessageInfo;

    // Seconds of each slide, in and out.
    static constexpr float SLIDE_DURATION = 0.85f;
    // Canvas units the notice's lines keep clear of the close mark.
    static constexpr float CLOSE_MARK_GAP = 24.0f;
    // Opacity of the background while a notice is on screen: whole (the
    // panel's own art is only a little see-through), so the title bar's
    // icons under it do not show through the text.
    static constexpr float BACKGROUND_ALPHA = 1.0f;
    // The achievement's name under the notice: a little smaller, in gold.
    static constexpr const char* ACHIEVEMENT_NAME_FORMAT = "{0}\n<size=34><color=#F5C45EFF>{1}</color></size>";

    // The scene's instance, searched once and then held; nullptr (reported)
    // when no object of the scene carries the banner.
    static NotificationUtility* Ins();
    // Makes the banner nameable in templates ("NotificationUtility").
    static void Register(orin::ComponentRegistry& registry);

    // Scene settings (template fields).
    float delayToDisappear = 2.5f;
    orin::Ref<orin::ui::Image> m_BackGround;
    orin::Ref<orin::ui::Text> text;
    orin::Ref<orin::ui::Text> text2;  // system messages only
    orin::Ref<orin::ui::Image> thumbnail;
    orin::Ref<orin::ui::Image> close_img;
    orin::SpriteRef historyUnlockNotificationThumbnail;
    orin::SpriteRef achievementUnlockNotificationThumbnail;

    // The game-wide sprite lookup by a path-like name whose folder part is
    // ignored (AppMain.GetSprite), linked at boot; character thumbnails stay
    // empty while none is linked.
    std::function<orin::SpriteRef(std::string_view)> getSprite;

    // Clears the texts and the queue, hides the pictures, makes the
    // background transparent and parks the banner just above the screen.
    void Initialize();

    void Append(MessageType type);
    // A notice about record `id`: an unlocked achievement is named under
    // the notice's text.
    void Append(MessageType type, int id);
    // An affinity change of character `id` by `amount`.
    void Append(int id, int amount);
    // A system message of the story.
    void Append(std::string msg);

    // Slides the next queued notice in; nothing while one is on screen.
    void ShowNotification();
    // Slides the banner away at once (the close image's tap).
    void Close();

    // A notice is on screen (sliding in, shown or sliding out).
    bool IsRunning() const { return m_Running; }
    // The wait before the slide-out is pending.
    bool IsHidePending() const;
    NotificationQueue& messageQueue() const;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "NotificationUtility"; }

protected:
    void Awake() override;
    void LateUpdate() override;
    void Methods(orin::MethodMap& m) override;

private:
    // Fills the banner for `info`; false when the notice shows nothing (a
    // character without a record, or one not unlocked).
    bool Present(const MessageInfo& info);
    bool PresentStatChanged(const MessageInfo& info);
    // Text 65, with the achievement's name under it when the notice has its id.
    std::string AchievementText(const MessageInfo& info) const;
    orin::Routine HideAfterDelay();
    void OnSlideOutComplete();
    void ResetContents();
    orin::ui::RectTransform* rectTransform() const;
    // The vertical anchored position just above the screen: the banner's height.
    float HiddenY() const;

    orin::RoutineHandle currentProcess;
    orin::tween::Tween m_Slide;
    bool m_Running = false;
};

}  // namespace vela
