/*
 * Shows one history record and folds its description in and out with a tween sequence. Opening
 * stops a switch still running, resets the folded look and only then slides the panel in. From
 * there each tap builds a new sequence that moves the dimming colour and the text's scale
 * together, while m_unfolded remembers the direction last chosen. The handle in m_switch is what
 * lets the next tap or the next opening stop it.
 */
#include "game/collections/history_description_ui_component.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/tween/sequence_body.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_body.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/rect_transform.h"
#include "game/collections/collection_fill.h"
#include "game/content/content_records.h"
#include "game/content/data_base_manager.h"
#include "game/media/sound_manager.h"

namespace vela {

void HistoryDescriptionUIComponent::Fields(orin::FieldMap& f) {
    f("titleText", titleText);
    f("image", image);
    f("popoverImage", popoverImage);
    f("descriptionText", descriptionText);
    f("tap2descriptionText", tap2descriptionText);
    f("closeButton", closeButton);
    f("switchButton", switchButton);
    f("tapHintText", tapHintText);
}

void HistoryDescriptionUIComponent::Awake() {
    orin::Ref<HistoryDescriptionUIComponent> self(this);
    if (orin::ui::Button* close = closeButton.Get()) {
        close->onClick.AddListener([self] {
            if (HistoryDescriptionUIComponent* panel = self.Get()) panel->Close();
        });
    }
    if (orin::ui::Button* area = switchButton.Get()) {
        area->onClick.AddListener([self] {
            if (HistoryDescriptionUIComponent* panel = self.Get()) panel->SwitchContent();
        });
    }
}


void HistoryDescriptionUIComponent::Show(int index) {
    const History* record = DataBaseManager::Ins()->GetHistory(index);
    // An id without a record returns before anything is touched, so a panel already open keeps its
    // content.
    if (!record) return;
    // The old switch has to stop first, or it would go on writing colour and scale over the folded
    // state set below.
    m_switch->Kill(false);
    m_unfolded = false;
    gameObject()->SetActive(true);
    CollectionFill::SetLabel(titleText.Get(), CollectionFill::Lang(index));
    CollectionFill::SetLabel(tap2descriptionText.Get(), "");
    CollectionFill::SetLabel(tapHintText.Get(), CollectionFill::Lang(TAP_HINT_CODE));
    if (orin::ui::Image* picture = image.Get()) {
        picture->SetSprite(CollectionFill::Picture(record->imageCode));
        picture->SetPreserveAspect(true);
    }
    CollectionFill::SetLabel(descriptionText.Get(), CollectionFill::Lang(record->informationCode));
    if (orin::ui::Image* dim = popoverImage.Get()) {
        dim->SetColor(orin::Color::Clear());
        CollectionFill::SetShown(dim->gameObject(), false);
    }
    if (orin::ui::Text* tap = tap2descriptionText.Get()) CollectionFill::SetShown(tap->gameObject(), true);
    if (orin::ui::Text* description = descriptionText.Get()) {
        // Scale 0 in x and y is the folded state; the first tap grows it to 1 from here.
        description->rectTransform()->SetLocalScale({0.0f, 0.0f, 1.0f});
    }
    SlideIn();
}

void HistoryDescriptionUIComponent::SwitchContent() {
    // Stopped where it is: the new switch starts from the colour and scale
    // the old one reached, so a second tap reverses without a jump.
    m_switch->Kill(false);
    orin::ui::Image* dim = popoverImage.Get();
    orin::ui::Text* description = descriptionText.Get();
    if (!dim || !description) return;
    orin::Ref<orin::ui::Image> dimRef(dim);
    orin::Ref<orin::ui::Text> tapRef(tap2descriptionText.Get());
    orin::tween::Sequence sequence = orin::tween::NewSequence();
    // Each tap turns towards the other state, also in the middle of a
    // switch: a tap during a fold reverses it even while the dimming layer
    // is still shown.
    if (m_unfolded) {
        sequence->Append(orin::tween::DOColor(dim, {0.0f, 0.0f, 0.0f, 0.0f}, SWITCH_TIME));
        sequence->Join(orin::tween::DOScale(description->rectTransform(), 0.0f, SWITCH_TIME));
        // Runs only when the fold reaches its end. A fold stopped by another tap leaves the layer
        // active, and the unfold carries on from its present alpha.
        sequence->OnComplete([dimRef, tapRef] {
            if (orin::ui::Image* d = dimRef.Get()) d->gameObject()->SetActive(false);
            if (orin::ui::Text* t = tapRef.Get()) t->gameObject()->SetActive(true);
        });
    } else {
        sequence->OnStart([dimRef, tapRef] {
            if (orin::ui::Image* d = dimRef.Get()) d->gameObject()->SetActive(true);
            if (orin::ui::Text* t = tapRef.Get()) t->gameObject()->SetActive(false);
        });
        sequence->Append(orin::tween::DOColor(dim, {0.0f, 0.0f, 0.0f, DIM_ALPHA}, SWITCH_TIME));
        sequence->Join(orin::tween::DOScale(description->rectTransform(), 1.0f, SWITCH_TIME));
    }
    sequence->SetEase(orin::tween::Ease::OutCubic);
    // Flipped at the tap, not at the end of the tween: a second tap 0.1 s into a 0.3 s unfold
    // already finds true and takes the fold branch.
    m_unfolded = !m_unfolded;
    m_switch = sequence;
}

void HistoryDescriptionUIComponent::Close() {
    // A panel already sliding out does not count as shown, so a second close neither clicks again
    // nor restarts the slide.
    if (!IsShown()) return;
    SoundManager::Click();
    SlideOut();
}

}  // namespace vela
