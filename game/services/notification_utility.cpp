/*
 * Takes notices from the world's queue and plays them one at a time on a sliding banner.
 * LateUpdate starts a notice when m_Running is clear: ShowNotification dequeues it, has Present
 * fill the widgets and slides the banner in. The end of that slide starts HideAfterDelay, which
 * calls Close, and the end of the slide-out clears m_Running so the next notice may start. m_Slide
 * holds the current tween and currentProcess the current wait; Close and Initialize stop both
 * before they move the banner, so no old callback acts on it afterwards.
 */
#include "game/services/notification_utility.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/field_map.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_body.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/progress/progress_notices.h"
#include "game/util/format.h"

namespace vela {
namespace {

// The instance Ins() found, per world.
struct NotificationUtilitySlot {
    orin::Ref<NotificationUtility> instance;
};

// The progress store's notices go into the banner's queue. The sink reaches
// the queue of the world it runs in, not the banner, so it stays harmless
// when the banner is gone.
void LinkProgressNotices(ProgressNotices& notices) {
    notices.SetSink([](const ProgressNotices::Notice& notice) {
        NotificationQueue& queue = NotificationQueue::Get();
        switch (notice.kind) {
            case ProgressNotices::Kind::StatChanged:
                // Two ints select the stat-change overload, character id first and amount second;
                // with a MessageType in front, the second argument is the record id.
                queue.Append(notice.id, notice.amount);
                return;
            case ProgressNotices::Kind::AchievementUnlocked:
                queue.Append(NotificationQueue::MessageType::AchievementUnlocked, notice.id);
                return;
        }
        // Both known kinds return from the switch, so just a value outside them arrives here.
        orin::ReportError(util::Format("NotificationUtility: progress notice of unknown kind {0} dropped",
                                       static_cast<int>(notice.kind)));
    });
}

// Switches the component's whole object, and ignores null so that a template may leave a widget
// unset.
void SetShown(const orin::Component* c, bool shown) {
    if (c && c->gameObject()) c->gameObject()->SetActive(shown);
}

}  // namespace

// Whenever the held Ref yields null, the scene is searched again. A failed search is not
// remembered, so the next call searches and reports anew.
NotificationUtility* NotificationUtility::Ins() {
    orin::World& world = orin::World::Get();
    NotificationUtilitySlot& slot = world.services().Get<NotificationUtilitySlot>();
    if (NotificationUtility* held = slot.instance.Get()) return held;
    NotificationUtility* found = world.FindObjectOfType<NotificationUtility>(true);
    if (!found) {
        orin::ReportError("NotificationUtility.Ins: no object of the scene carries the notification banner");
        return nullptr;
    }
    slot.instance = found;
    return found;
}

void NotificationUtility::Register(orin::ComponentRegistry& registry) {
    registry.Register<NotificationUtility>("NotificationUtility");
}

// Each string is the key a template uses for that setting; renaming one cuts existing templates
// off from the member.
void NotificationUtility::Fields(orin::FieldMap& f) {
    f("delayToDisappear", delayToDisappear);
    f("m_BackGround", m_BackGround);
    f("text", text);
    f("text2", text2);
    f("thumbnail", thumbnail);
    f("close_img", close_img);
    f("historyUnlockNotificationThumbnail", historyUnlockNotificationThumbnail);
    f("achievementUnlockNotificationThumbnail", achievementUnlockNotificationThumbnail);
}

void NotificationUtility::Methods(orin::MethodMap& m) { m("Close", &NotificationUtility::Close); }

void NotificationUtility::Awake() { LinkProgressNotices(world().services().Get<ProgressNotices>()); }

// The queue of the banner's own world, whichever world is current.
NotificationQueue& NotificationUtility::messageQueue() const { return world().services().Get<NotificationQueue>(); }

// True from the end of the slide-in until the delay has passed or Close stops it; during either
// slide there is no wait, so this is false while m_Running is true.
bool NotificationUtility::IsHidePending() const { return Component::IsRunning(currentProcess); }

orin::ui::RectTransform* NotificationUtility::rectTransform() const {
    return orin::ui::RectTransform::Of(gameObject());
}

// Measured at each call, so a banner that changes height still parks fully out of view. With a
// height of 160 the banner hides at y 160 and is shown at y 0.
float NotificationUtility::HiddenY() const { return rectTransform()->rect().height; }

void NotificationUtility::Initialize() {
    // A reset drops whatever was on its way too: nothing may complete into
    // the cleared banner later.
    StopCoroutine(currentProcess);
    currentProcess = {};
    m_Slide->Kill();
    // A killed slide-out does not reach OnSlideOutComplete, which otherwise clears this flag. Left
    // set, it would keep LateUpdate from showing anything more.
    m_Running = false;

    ResetContents();
    // ResetContents empties both lines but leaves their visibility alone, so the default layout is
    // chosen here.
    SetShown(text.Get(), true);
    SetShown(text2.Get(), false);

    // Notices posted before the reset (while save files were migrated, say)
    // are not shown.
    LinkProgressNotices(world().services().Get<ProgressNotices>());
    messageQueue().Clear();

    // Parked before it is activated, so the banner is already out of view when its object comes
    // on.
    rectTransform()->SetAnchoredPositionY(HiddenY());
    gameObject()->SetActive(true);
}

// The Append overloads just queue. Nothing moves until a LateUpdate finds the banner free, so
// posting during another notice is fine.
void NotificationUtility::Append(MessageType type) { messageQueue().Append(type); }

void NotificationUtility::Append(MessageType type, int id) { messageQueue().Append(type, id); }

void NotificationUtility::Append(int id, int amount) { messageQueue().Append(id, amount); }

void NotificationUtility::Append(std::string msg) { messageQueue().Append(std::move(msg)); }

void NotificationUtility::LateUpdate() {
    if (!m_Running && !messageQueue().empty()) ShowNotification();
}

void NotificationUtility::ShowNotification() {
    // A notice that slides in while the last one slides out would be cleared
    // by the end of that slide, so one on screen (not only one waiting to
    // hide) holds the next back.
    if (m_Running || IsHidePending()) return;
    NotificationQueue& queue = messageQueue();
    // A notice that Present turns down is used up and the next one is tried in the same call. With
    // a locked character's notice ahead of an achievement, the first is dropped and the second
    // slides in; if all are turned down, the banner stays idle.
    while (std::optional<MessageInfo> next = queue.Dequeue()) {
        if (!Present(*next)) continue;
        // Set before the slide starts and kept through the wait and the slide-out, so LateUpdate
        // cannot begin a second notice meanwhile.
        m_Running = true;
        if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
        m_Slide->Kill();
        // The tween can outlast the banner, so its callback holds a Ref and checks it instead of
        // capturing this.
        const orin::Ref<NotificationUtility> self(this);
        // The wait begins when the slide has ended, so the delay counts time fully in view. With
        // the default delay a notice lasts 0.85 + 2.5 + 0.85 = 4.2 seconds unless it is closed
        // early.
        m_Slide = orin::tween::DOAnchorPosY(rectTransform(), 0.0f, SLIDE_DURATION)->OnComplete([self] {
            NotificationUtility* banner = self.Get();
            if (banner) banner->currentProcess = banner->StartCoroutine(banner->HideAfterDelay());
        });
        return;
    }
}

// A false return comes before any widget is touched, so a rejected notice leaves the banner as it
// was.
bool NotificationUtility::Present(const MessageInfo& info) {
    switch (info.messageType) {
        case MessageType::StatChanged:
            if (!PresentStatChanged(info)) return false;
            break;
        case MessageType::AchievementUnlocked:
        case MessageType::HistoryUnlocked: {
            const bool achievement = info.messageType == MessageType::AchievementUnlocked;
            const int code = achievement ? Define::ACHIEVEMENT_UNLOCK_TXT : Define::ALBUM_UNLOCK_TXT;
            if (auto* picture = thumbnail.Get()) {
                picture->SetSprite(achievement ? achievementUnlockNotificationThumbnail
                                               : historyUnlockNotificationThumbnail);
            }
            if (auto* line = text.Get()) {
                line->SetText(achievement ? AchievementText(info)
                                          : std::string(StringTable::Get().Lang(code).content));
            }
            break;
        }
        case MessageType::AlramMsg:
            if (auto* line = text2.Get()) line->SetText(info.textMsg);
            break;
        default:
            orin::ReportError(util::Format("NotificationUtility: notice of unknown type {0} dropped",
                                           static_cast<int>(info.messageType)));
            return false;
    }

    if (auto* background = m_BackGround.Get()) background->SetAlpha(BACKGROUND_ALPHA);
    // The layouts exclude each other: system messages use text2 without a picture, the other types
    // use text with the thumbnail.
    const bool system = info.messageType == MessageType::AlramMsg;
    SetShown(thumbnail.Get(), !system);
    SetShown(close_img.Get(), true);
    SetShown(text.Get(), !system);
    SetShown(text2.Get(), system);
    return true;
}

// Falls back to the plain notice whenever the name cannot be found, so a missing record or
// translation costs the second line and not the whole notice.
std::string NotificationUtility::AchievementText(const MessageInfo& info) const {
    std::string notice(StringTable::Get().Lang(Define::ACHIEVEMENT_UNLOCK_TXT).content);
    // Appended without an id (the type alone), the notice names nothing.
    if (info.Id == 0) return notice;
    // The lookup reports an achievement without a record; the notice stays.
    const Achievement* achievement = DataBaseManager::Ins()->GetAchievement(info.Id);
    if (!achievement) return notice;
    const std::string name(StringTable::Get().Lang(achievement->informationCode).content);
    if (name.empty()) return notice;
    return util::Format(ACHIEVEMENT_NAME_FORMAT, notice, name);
}

bool NotificationUtility::PresentStatChanged(const MessageInfo& info) {
    // The lookup reports a character without a record.
    const Character* character = DataBaseManager::Ins()->GetCharacter(info.Id);
    if (!character || !DataManager::GetCharacterState(info.Id)) return false;

    if (auto* picture = thumbnail.Get()) {
        const SourceList source = DataBaseManager::Ins()->GetSourceList(character->profileImageCode);
        // Setting null when no lookup is linked also removes the sprite of an earlier notice,
        // which ResetContents hides but does not clear.
        picture->SetSprite(getSprite ? getSprite(source.Image) : nullptr);
    }
    if (auto* line = text.Get()) {
        const std::string name(StringTable::Get().Lang(character->notiTextID).content);
        // An amount of -3 gives the name, two blanks and a red -3; zero and gains are green, and a
        // gain of 5 reads 5, without a plus sign.
        line->SetText(util::Format("{0}  <color={1}>{2}</color>", name, info.Amount < 0 ? "red" : "green",
                                   info.Amount));
    }
    return true;
}

orin::Routine NotificationUtility::HideAfterDelay() {
    co_await orin::WaitForSeconds(static_cast<double>(delayToDisappear));
    // Cleared before Close, which stops whatever currentProcess holds; otherwise the routine would
    // be stopping itself while it runs.
    currentProcess = {};
    Close();
}

// Reached from the tap and from HideAfterDelay. Stopping the wait keeps a tapped notice from being
// closed a second time when its delay runs out.
void NotificationUtility::Close() {
    StopCoroutine(currentProcess);
    currentProcess = {};
    // A tap during the slide-in takes over from it.
    m_Slide->Kill();
    const orin::Ref<NotificationUtility> self(this);
    // Starts from wherever the banner is now, so a tap halfway through the slide-in turns it back
    // from there.
    m_Slide = orin::tween::DOAnchorPosY(rectTransform(), HiddenY(), SLIDE_DURATION)
                  ->SetEase(orin::tween::Ease::OutExpo)
                  ->OnComplete([self] {
                      if (NotificationUtility* banner = self.Get()) banner->OnSlideOutComplete();
                  });
}

// Contents are cleared here and not in Close, so the notice stays readable while it slides away.
void NotificationUtility::OnSlideOutComplete() {
    m_Running = false;
    ResetContents();
}

void NotificationUtility::ResetContents() {
    if (auto* background = m_BackGround.Get()) background->SetAlpha(0.0f);
    SetShown(thumbnail.Get(), false);
    SetShown(close_img.Get(), false);
    if (auto* line = text.Get()) line->SetText(std::string());
    if (auto* line = text2.Get()) line->SetText(std::string());
}

}  // namespace vela
