/*
 * Fills one row of a checkpoint list. Initialize resets the row, stores a copy of the checkpoint
 * and asks DataManager whether its route is reached; the answer sets the row's colour, its text
 * and whether its button can be pressed. A press goes to OnBtnClick, which passes the stored copy
 * to CheckpointRestart.
 */
#include "game/timeline/time_line_route_item.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/timeline/checkpoint_restart.h"

namespace vela {

void TimeLineRouteItem::Fields(orin::FieldMap& f) {
    f("m_bgImg", m_bgImg);
    f("m_btn", m_btn);
    f("m_text", m_text);
    f("m_checkIco", m_checkIco);
    f("m_xIco", m_xIco);
    f("m_moreIco", m_moreIco);
}

void TimeLineRouteItem::Initialize(float posY, const Checkpoint& checkpoint) {
    for (auto* icon : {m_checkIco.Get(), m_xIco.Get(), m_moreIco.Get()}) {
        if (icon) icon->SetActive(false);
    }
    if (orin::ui::Image* bg = m_bgImg.Get()) bg->SetColor(orin::Color{0.5f, 0.5f, 0.5f, 1.0f});
    if (UIExtension::Button* btn = m_btn.Get()) {
        // Drops the listeners of an earlier Initialize, so that one press asks only once however
        // often the row is filled.
        btn->onClick.RemoveAllListeners();
        btn->onClick.AddListener([self = orin::Ref<TimeLineRouteItem>(this)] {
            if (TimeLineRouteItem* item = self.Get()) item->OnBtnClick();
        });
    }
    rectTransform()->SetAnchoredPosition({0.0f, posY});
    m_data = checkpoint;
    const bool reached = DataManager::GetRouteState(checkpoint.routeID);
    if (reached) {
        if (orin::ui::Image* bg = m_bgImg.Get()) bg->SetColor(orin::Color::White());
    }
    if (UIExtension::Button* btn = m_btn.Get()) btn->SetInteractable(reached);
    if (orin::ui::Text* text = m_text.Get()) {
        text->SetText(reached ? std::string(StringTable::Get().Lang(checkpoint.titleID).content) : std::string("????"));
    }
}

float TimeLineRouteItem::GetHeight() const { return rectTransform()->size().y; }

void TimeLineRouteItem::OnBtnClick() {
    // The route is looked up afresh, because this method is public and can be called without going
    // through the button that Initialize disabled.
    if (!DataManager::GetRouteState(m_data.routeID)) return;
    CheckpointRestart::Confirm(StringTable::Get().Lang(Define::GOTO_CHECK_POINT).content,
                               CheckpointRestart::FromCheckpoint(m_data));
}

}  // namespace vela
