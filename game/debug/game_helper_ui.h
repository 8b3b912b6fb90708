#pragma once
// The developer panel's screen: the story's event flags, a field for a story
// node with its adopt and reset buttons, a message line, and one row per
// character to read and edit the affinity. Lives on the root of the
// "Prefabs/GameHelper/GameHelper" template beside its GameHelper, which shows
// and hides it; Refresh fills it each time it is shown. Main thread only.
//
// The adopt button takes the number in the field: 99 starts the generated
// test chapter on its scratch save folder; any other node is jumped to, and
// a node its chapter does not have is refused in the message line with the
// story left where it was. A text that is not a number does nothing. Leaving
// the test chapter by either button first puts the player's own save back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/resources/template.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
}

namespace vela::Tools::GameHelper {

class StatViewer;

class GameHelperUI : public orin::Component {
public:
    static constexpr float STAT_CONTENT_WIDTH = 900.0f;
    static constexpr float STAT_ROW_PITCH = 100.0f;
    static constexpr float STAT_ROW_GAP = 20.0f;
    static constexpr float STAT_MAX_HEIGHT = 1600.0f;

    orin::Ref<orin::ui::Canvas> canvas;
    orin::Ref<orin::ui::GraphicRaycaster> graphicRaycaster;
    orin::Ref<UIExtension::Button> closeButton;
    orin::Ref<orin::ui::Text> m_EventsText;
    orin::Ref<orin::ui::InputField> gameIdInputField;
    orin::Ref<UIExtension::Button> gameIdAdoptionButton;
    orin::Ref<UIExtension::Button> resetSaveDataButton;
    // Why the last jump was refused; empty otherwise.
    orin::Ref<orin::ui::Text> m_MessageText;
    orin::Ref<orin::ui::ScrollRect> statViewer;
    orin::TemplateRef statViewerTemplate;
    std::vector<orin::Ref<StatViewer>> statViewers;

    // The whole refresh of the panel (the pulse, the events, the node field,
    // the buttons, the affinity rows and the list's size).
    void Refresh();

    bool shown() const;
    // Drawing and input: both off hides the panel; drawing without input is
    // the panel "shown without input".
    void SetShown(bool drawn, bool takesInput);
    bool takesInput() const;

    // The text of the event list: "{id}:{True|False}, " for every event of
    // the table in table order.
    static std::string EventsText();
    // The row list's content height for `rows` rows, two to a line.
    static float ContentHeight(int rows);

    // The button actions (public for the panel's tests, which press the
    // buttons as a developer does).
    void OnAdopt();
    void OnResetSaveData();
    void OnStatEdited(int row, const std::string& text);
    void ShowMessage(std::string_view text);

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "GameHelperUI"; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void StartPulse();
    void RefreshEvents();
    void RefreshNodeField();
    void RefreshStats();
    void LayOutStats();
    void StartTestChapter();
    void Jump(int id);
    // The number in the node field, if it holds one.
    std::optional<int> FieldNumber() const;

    orin::tween::Sequence m_pulse;
    bool m_wired = false;
};

}  // namespace vela::Tools::GameHelper
