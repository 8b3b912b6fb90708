/*
 * Passes a press on to the shared skip state and, in each LateUpdate, copies that state and the
 * chat's readiness back onto the control. Because the look is read from StorySkip and not set by
 * OnClick, a skip started by the held key or stopped by the story shows here too.
 */
#include "game/story/story_skip_button.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/core/method_map.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"
#include "game/story/story_skip.h"

namespace vela {

void StorySkipButton::Fields(orin::FieldMap& f) {
    f("m_button", m_button);
    f("m_onLook", m_onLook);
    f("m_icons", m_icons);
}

void StorySkipButton::Methods(orin::MethodMap& m) { m("OnClick", &StorySkipButton::OnClick); }

void StorySkipButton::OnClick() {
    GameUIComponent* game = GameUIComponent::Get();
    ChatUIComponent* chat = game ? game->chatUIComponent.Get() : nullptr;
    // As the play and pause buttons: only on the chat with nothing over it.
    if (!chat || !game->focused() || !game->interactable() || game->currentSelectedTabUI() != TabUIType::Chat) return;
    StorySkip::Toggle(*chat);
}

void StorySkipButton::LateUpdate() {
    GameUIComponent* game = GameUIComponent::Get();
    const ChatUIComponent* chat = game ? game->chatUIComponent.Get() : nullptr;
    const bool on = StorySkip::Get().Skipping();
    // Compared first, so SetActive is called only when the state has changed.
    if (orin::GameObject* look = m_onLook.Get(); look && look->activeSelf() != on) look->SetActive(on);
    if (UIExtension::Button* button = m_button.Get()) {
        const bool pressable = chat && game->interactable() && !chat->WaitsForChoice();
        if (button->Interactable() != pressable) button->SetInteractable(pressable);
        for (const auto& ref : m_icons) {
            orin::ui::Image* icon = ref.Get();
            if (!icon) continue;
            // Changes alpha alone and keeps the icon's own tint: 1 when pressable, 0.35 when not.
            orin::Color c = icon->color();
            c.a = pressable ? 1.0f : DISABLED_ICON_ALPHA;
            icon->SetColor(c);
        }
    }
}

}  // namespace vela
