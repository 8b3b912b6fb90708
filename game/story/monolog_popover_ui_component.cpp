/*
 * Shows a node's line in a panel over the chat, with or without a picture, and pulses the panel
 * while it is up. Activate places the text according to the node's thumbnail, fills it, sizes text
 * and panel from the measured text and then starts the pulse. StartPulse keeps its endless
 * sequence in _animationSequence, so that Inactivate can kill it before hiding the panel.
 */
#include "game/story/monolog_popover_ui_component.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/tween/tween.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/content_records.h"
#include "game/content/data_base_manager.h"
#include "game/localisation/string_table.h"
#include "game/story/chat_cell_text.h"
#include "game/story/story_host.h"
#include "game/ui/accessibility.h"
#include "game/ui/story_text_look.h"

namespace vela {

void MonologPopoverUIComponent::Activate(int nodeId) {
    Show();
    orin::ui::Image* picture = thumbnailImage.Get();
    if (picture) picture->gameObject()->SetActive(true);

    const ChatData* node = StringTable::Get().GetChatData(nodeId);
    orin::ui::Text* label = text.Get();
    orin::ui::RectTransform* textRect = label ? label->rectTransform() : nullptr;
    // A thumbnail of 0 means no picture, and a missing node is treated the same way.
    if (node && node->thumbnail != 0) {
        if (picture) {
            picture->SetSprite(StoryHost::Get().GetSprite(DataBaseManager::Ins()->GetSourceList(node->thumbnail).Image));
        }
        if (textRect) {
            textRect->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
            textRect->SetPivot({0.5f, 1.0f});
            textRect->SetAnchoredPosition(TEXT_POSITION_WITH_PICTURE);
        }
    } else {
        if (picture) picture->gameObject()->SetActive(false);
        if (textRect) {
            textRect->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
            textRect->SetPivot({0.0f, 0.5f});
            textRect->SetAnchoredPosition({0.0f, 0.0f});
        }
    }
    if (!label) return;
    label->SetText(ChatCellText(nodeId));
    // Text and look are both set before the label is measured below.
    StoryTextLook::Apply(*label);

    if (resizeElementsOnActive) {
        // Drops the size left by the line shown before, so the label is measured from the default
        // rect.
        textRect->SetSizeDelta(defaultTextRectSize);
        // The default width is a ceiling and the default height a floor: a text preferring 900 x
        // 200 gets 760 x 200, one preferring 300 x 40 gets 300 x 120.
        const orin::Vec2 size{std::min(label->preferredWidth(), defaultTextRectSize.x),
                              std::max(label->preferredHeight(), defaultTextRectSize.y)};
        textRect->SetSizeDelta(size);
        if (orin::ui::RectTransform* panel = backgroundImageRectTransform.Get()) {
            // The width comes from the default rect, not the text, and the text's height counts
            // twice: with the defaults a text 200 tall gives 880 x 560.
            panel->SetSizeDelta({defaultTextRectSize.x + contentPadding.x,
                                 2.0f * size.y + contentSpace + contentPadding.y});
        }
    }
    if (animateOnActive && Accessibility::Get().pulsesRun()) StartPulse();
}

void MonologPopoverUIComponent::StartPulse() {
    _animationSequence->Kill();
    orin::ui::RectTransform* panel = backgroundImageRectTransform.Get();
    orin::ui::Image* picture = thumbnailImage.Get();
    orin::ui::RectTransform* pictureRect = picture ? picture->rectTransform() : nullptr;
    if (!panel) return;

    const orin::Ref<orin::ui::RectTransform> panelRef = panel;
    const orin::Ref<orin::ui::RectTransform> pictureRef = pictureRect;
    const float factor = animationScaleFactor;
    auto scale = [](orin::ui::RectTransform* r, float to) {
        return orin::tween::DOScale(r, to, 0.5f)->SetEase(orin::tween::Ease::InOutCubic);
    };
    orin::tween::Sequence pulse = orin::tween::NewSequence();
    // Starts from normal size even if an earlier pulse stopped partway.
    pulse->OnStart([panelRef, pictureRef] {
        if (auto* p = panelRef.Get()) p->SetLocalScale({1.0f, 1.0f, 1.0f});
        if (auto* p = pictureRef.Get()) p->SetLocalScale({1.0f, 1.0f, 1.0f});
    });
    // Panel out, the picture a quarter second behind it; then both back.
    pulse->Append(scale(panel, factor));
    if (pictureRect) pulse->Insert(0.25f, scale(pictureRect, factor));
    // With a picture the panel shrinks from 0.75 to 1.25 s and the picture from 1.0 to 1.5 s;
    // without one the panel turns back at 0.5 s and a round lasts 1 s. A picture that is only
    // hidden still gets the longer round.
    const float back = pictureRect ? 0.75f : 0.5f;
    pulse->Insert(back, scale(panel, 1.0f));
    if (pictureRect) pulse->Insert(back + 0.25f, scale(pictureRect, 1.0f));
    pulse->SetLoops(-1, orin::tween::LoopType::Restart)->SetTarget(this);
    _animationSequence = pulse;
}

void MonologPopoverUIComponent::Inactivate() {
    if (!IsShown()) return;
    _animationSequence->Kill();
    ResizeChatLog(true);
    Hide();
}

void MonologPopoverUIComponent::Fields(orin::FieldMap& f) {
    f("animateOnActive", animateOnActive);
    f("resizeElementsOnActive", resizeElementsOnActive);
    f("animationScaleFactor", animationScaleFactor);
    f("defaultTextRectSize", defaultTextRectSize);
    f("contentSpace", contentSpace);
    f("contentPadding", contentPadding);
    f("backgroundImageRectTransform", backgroundImageRectTransform);
    f("thumbnailImage", thumbnailImage);
    f("text", text);
}

}  // namespace vela
