#pragma once
// The choice row: one button per option of a Select, Select3 or Select4 node,
// each with its ticket badge, stacked with even spacing; the last row of the
// chat log while the walk waits for the player. A press plays the selection
// sound, charges the option's tickets (nothing in chapter 1 before the first
// clear), or, when the balance is short, opens the shortage box whose first
// button leads to the store; then the story player continues with the
// option. The options pulse from grey while the row is in view.

#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/story/chat_cell_view.h"
#include "game/ui/button.h"
#include "game/ui/popup_message.h"

namespace orin {
class FieldMap;
}

namespace vela {

struct ChatData;

class SelectCell : public ChatCellView {
public:
    // String codes of the shortage box: its text and its two buttons.
    static constexpr int TICKET_SHORTAGE_TEXT = 60;
    static constexpr int TICKET_SHORTAGE_STORE = 61;
    static constexpr int TICKET_SHORTAGE_CLOSE = 62;
    // The grey the options pulse from.
    static constexpr orin::Color PULSE_FROM{0.5f, 0.5f, 0.5f, 1.0f};
    // The child of an option button shown when that answer was taken in an
    // earlier play-through.
    static constexpr std::string_view CHOSEN_MARK = "Chosen";

    // Template settings.
    float defaultAnchorPositionX = 0.0f;   // every option button's horizontal place
    float maxTextWidth = 760.0f;           // widest an option's text gets before it wraps
    float contentPaddingHeight = 40.0f;    // half above, between and below the options
    std::vector<orin::Ref<UIExtension::Button>> buttons;
    orin::Vec2 textPadding{80.0f, 56.0f};  // added to the text's size for the button
    bool m_nbsp = false;

    // Runtime.
    EventCallBack m_ActionCB;
    // The choice node; valid while its chapter's tables are loaded.
    const ChatData* m_ChatData = nullptr;
    // The cost type of each option, in option order.
    std::vector<int> m_costList;

    void Initialize(ChatUIComponent* component) override;
    void SetData(int nodeId, float& height) override;
    void SetEventCallBack(EventCallBack callback) override;
    // Pulsing while in view; hidden, the pulses stop at their end.
    void OnVisibilityChanged() override;

    // An option was pressed; `callbackIndex` is the one its button carries
    // (0 and 1 on a two-option row, 2 to 5 on the others).
    void OnClick(int callbackIndex);

    // The option's position (0 = first) for a callback index of this node.
    int OptionPosition(int callbackIndex) const;
    // The tickets the option at `position` takes.
    int OptionCost(int position) const;
    // The shortage box while it is open.
    PopupMessage* shortageBox() const;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "SelectCell"; }

protected:
    void Methods(orin::MethodMap& m) override;

private:
    float LayoutOption(std::size_t index, std::string option, float y);
    void SetButtonsInteractable(bool interactable) const;
    void OpenShortageBox();
    void CloseShortageBox(bool openStore);
    // However the box goes (either button, the back key), the options are
    // pressable again.
    void OnShortageBoxClosed();
    void StopPulses();

    orin::Ref<PopupMessage> m_shortageBox;
};

}  // namespace vela
