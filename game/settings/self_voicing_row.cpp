/*
 * Builds one row of the settings sheet in code and keeps its state in step with the options store.
 * Build makes the row from a template the first time, then sets texts and font, lets Layout size
 * and place it, and ends with Show. Toggle writes the store first and calls Show after, so the
 * switch and value text come from the store rather than from a copy here. Layout remembers in
 * m_shift how far the cards below were moved, which lets Build run again without moving them
 * twice.
 */
#include "game/settings/self_voicing_row.h"

#include <cmath>
#include <string>

#include "engine/core/report.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/string_table.h"
#include "game/media/story_voice.h"
#include "game/progress/option_setting.h"
#include "game/settings/settings_card_list.h"
#include "game/ui/button.h"

namespace vela {
namespace {

std::string Text(int code) { return std::string(StringTable::Get().Lang(code).content); }

orin::ui::Text* TextAt(orin::GameObject* row, std::string_view path) {
    orin::GameObject* o = row ? row->Find(path) : nullptr;
    return o ? o->GetComponent<orin::ui::Text>() : nullptr;
}

// The hint sits below the label; the card ends this far under the hint.
constexpr float kHintTop = 106.0f;
constexpr float kBottomPadding = 30.0f;

}  // namespace

void SelfVoicingRow::Build(orin::GameObject& above) {
    orin::GameObject* parent = above.parent();
    if (!parent) return;
    m_above = &above;
    // A failed load leaves m_row empty, so the next Build tries again; until then Show and Layout
    // return at once.
    if (!m_row) {
        std::string error;
        const orin::TemplateRef tpl = orin::Resources::Get().LoadTemplate(TEMPLATE_PATH, error);
        if (!tpl) {
            orin::ReportOnce("settings.self-voicing-row", "settings: the self-voicing row is missing: " + error);
            return;
        }
        orin::GameObject* row = tpl->Instantiate(parent);
        if (!row) return;
        row->SetSiblingIndex(above.GetSiblingIndex() + 1);
        m_row = row;
        if (orin::GameObject* toggle = row->Find("Toggle")) {
            if (auto* button = toggle->GetComponent<UIExtension::Button>()) {
                button->onClick.RemoveAllListeners();
                // The listener holds a plain pointer to this object, so the object must stay in
                // place for as long as the button can be clicked.
                button->onClick.AddListener([this] { Toggle(); });
            }
        }
    }
    orin::GameObject* row = m_row.Get();
    if (orin::ui::Text* label = TextAt(row, "Label")) label->SetText(Text(TXT_LABEL));
    if (orin::ui::Text* hint = TextAt(row, "Hint")) {
        hint->SetText(Text(StoryVoice::Get().HasRepeatKey() ? TXT_HINT : TXT_HINT_NO_KEY));
    }
    // The font has to be set before Layout, because the hint's preferred height is measured there
    // and depends on it.
    FontManager::Get().ChangeFont(row);
    Layout();
    Show();
}

void SelfVoicingRow::Layout() {
    orin::GameObject* row = m_row.Get();
    orin::GameObject* above = m_above.Get();
    if (!row || !above || !row->parent()) return;
    auto* rowRect = orin::ui::RectTransform::Of(row);
    auto* aboveRect = orin::ui::RectTransform::Of(above);
    float height = rowRect->sizeDelta().y;
    if (orin::ui::Text* hint = TextAt(row, "Hint")) {
        // The hint wraps at its width in every language; the card grows with it.
        auto* hintRect = hint->rectTransform();
        // Despite its name this is a height, rounded up to whole units: a preferred height of 40.2
        // gives 41, and the card becomes 106 + 41 + 30 = 177 high.
        const float lines = std::ceil(hint->preferredHeight());
        hintRect->SetSizeDelta({hintRect->sizeDelta().x, lines});
        height = kHintTop + lines + kBottomPadding;
    }
    rowRect->SetSizeDelta({rowRect->sizeDelta().x, height});
    const float top = aboveRect->anchoredPosition().y - aboveRect->sizeDelta().y - CARD_GAP;
    rowRect->SetAnchoredPositionY(top);

    // The cards below the row's place move down by the row and its gap; on
    // a second layout only by the change.
    const float shift = height + CARD_GAP;
    // With a height of 177 the first layout moves the cards by 177 + 28 = 205. If the hint later
    // needs 61 instead of 41, the shift is 225 and the cards move by the missing 20. An unchanged
    // height gives exactly 0.
    const float delta = shift - m_shift;
    if (delta == 0.0f) return;
    const float aboveBottom = aboveRect->anchoredPosition().y - aboveRect->sizeDelta().y;
    settings_cards::MoveCardsBelow(*row->parent(), aboveBottom, delta, row, above);
    m_shift = shift;
}

void SelfVoicingRow::Show() {
    orin::GameObject* row = m_row.Get();
    if (!row) return;
    const bool on = OptionSetting::Get().SelfVoicing();
    if (orin::ui::Text* value = TextAt(row, "Value")) value->SetText(Text(on ? TXT_ON : TXT_OFF));
    if (orin::GameObject* toggle = row->Find("Toggle")) {
        if (auto* image = toggle->GetComponent<orin::ui::Image>()) {
            const char* sprite = on ? "Atlas/UI:ui_toggle_on" : "Atlas/UI:ui_toggle_off";
            image->SetSprite(orin::Resources::Get().FindSprite(sprite));
        }
    }
}

void SelfVoicingRow::Toggle() {
    OptionSetting& options = OptionSetting::Get();
    const bool on = !options.SelfVoicing();
    options.SelfVoicing(on);
    Show();
    // Turned on, the row itself is the first thing read: the player hears it works.
    if (on) StoryVoice::Get().Queue(Text(TXT_LABEL) + ": " + Text(TXT_ON));
}

}  // namespace vela
