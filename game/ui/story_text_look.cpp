/*
 * Applies the player's text size and high-contrast options to a text and the picture behind it.
 * Apply finds or adds the component, captures the template's values once and restyles from those,
 * so repeated scaling never compounds. The changed flag carries over between restyles and tells
 * whether the plate holds a colour set here.
 */
#include "game/ui/story_text_look.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/accessibility.h"

namespace vela {

void StoryTextLook::Apply(orin::ui::Text& text, bool sized) {
    orin::GameObject* object = text.gameObject();
    if (!object) return;
    StoryTextLook* look = object->GetComponent<StoryTextLook>();
    if (!look) look = object->AddComponent<StoryTextLook>();
    // Must run before the first Restyle, or the restyled values would be taken as the template's.
    if (!look->m_captured) look->Capture(text);
    look->Restyle(text, sized);
}

void StoryTextLook::Capture(orin::ui::Text& text) {
    m_captured = true;
    m_fontSize = text.fontSize();
    m_ink = text.color();
    orin::GameObject* parent = text.gameObject()->parent();
    orin::ui::Image* plate = parent ? parent->GetComponentInParent<orin::ui::Image>() : nullptr;
    m_plate = plate;
    m_plateColor = plate ? plate->color() : orin::Color::White();
}

void StoryTextLook::Restyle(orin::ui::Text& text, bool sized) {
    Accessibility& options = Accessibility::Get();
    // Whole units: a size between two would lay out afresh for every row.
    const float size = sized ? std::round(m_fontSize * options.textScale()) : m_fontSize;
    // A template size of 30 at scale 1.25 gives 37.5, which rounds to 38.
    if (text.fontSize() != size) text.SetFontSize(size);

    orin::ui::Image* plate = m_plate.Get();
    if (!options.highContrast()) {
        text.SetColor(m_ink);
        // Only a colour this look set is put back: a choice's button tweens its own.
        if (plate && m_plateChanged) plate->SetColor(m_plateColor);
        m_plateChanged = false;
        return;
    }
    const float dim = Accessibility::DIMMED_BACKGROUND;
    const orin::Color picture = plate ? options.SpriteCentre(plate->sprite().get()) : orin::Color::Clear();
    const orin::Color plateColor = plate ? m_plateColor : orin::Color::White();
    const Accessibility::PlateLook look = Accessibility::HighContrastLook(picture, plateColor, {dim, dim, dim, 1.0f});
    text.SetColor({look.ink.r, look.ink.g, look.ink.b, m_ink.a});
    // Once changed, the plate is written even when the new colour equals the template's, because
    // it may still show an earlier look.
    if (plate && (m_plateChanged || !(look.plate == m_plateColor))) {
        plate->SetColor(look.plate);
        m_plateChanged = true;
    }
}

}  // namespace vela
