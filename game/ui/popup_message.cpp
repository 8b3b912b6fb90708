/*
 * Fills a message box spawned from a pool and fits its size to its content. Each SetupElement
 * overload queues the strings for reading aloud, stores the close callback, measures the main
 * text, sizes and wires its buttons, and last sets the background height from the sum. Because
 * boxes are reused, setup replaces the texts, listeners and callback of the previous use. Dispose
 * ends a use: it restores the back-key setting, recycles the box and then runs the callback.
 */
#include "game/ui/popup_message.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/resources/field_map.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/object_pool.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/localisation/font_manager.h"
#include "game/media/story_voice.h"
#include "game/ui/button.h"

namespace vela {

float PopupMessage::LayoutMainText(std::string_view mainString) {
    orin::ui::Text* text = mainText.Get();
    if (!text) {
        orin::ReportOnce("PopupMessage.NoText." + gameObject()->name(),
                         "PopupMessage \"" + gameObject()->name() + "\": the template has no main text");
        return 0.0f;
    }
    text->SetText(std::string(mainString));
    auto* rect = orin::ui::RectTransform::Of(text->gameObject());
    // The width has to be set before measuring, because the preferred height depends on where the
    // lines wrap. The second SetSizeDelta keeps that width and adds the measured height.
    rect->SetSizeDelta({mainTextMaxWidth, 0.0f});
    const float height = orin::ui::LayoutUtility::GetPreferredHeight(rect);
    rect->SetSizeDelta({mainTextMaxWidth, height});
    return height;
}

UIExtension::Button* PopupMessage::ButtonAt(std::size_t index) const {
    // Returns null both for an index past the end and for a slot whose button is gone, so callers
    // need only one check.
    return index < buttons.size() ? buttons[index].Get() : nullptr;
}

float PopupMessage::LayoutButton(std::size_t index, std::string_view label, Action onClick) {
    UIExtension::Button* button = ButtonAt(index);
    if (!button) {
        orin::ReportOnce("PopupMessage.NoButton." + gameObject()->name() + std::to_string(index),
                         "PopupMessage \"" + gameObject()->name() + "\": the template has no button " +
                             std::to_string(index + 1));
        return 0.0f;
    }
    // With the default settings, a label 36 high gives a button 200 + 60 = 260 wide and 36 + 40 =
    // 76 high. A button without a label object keeps y at 0 and comes out 40 high. The width does
    // not depend on the label's length.
    orin::Vec2 textSize{buttonTextMaxWidth, 0.0f};
    if (orin::ui::Text* text = button->text.Get()) {
        text->SetText(std::string(label));
        auto* rect = orin::ui::RectTransform::Of(text->gameObject());
        rect->SetSizeDelta({buttonTextMaxWidth, 0.0f});
        textSize.y = orin::ui::LayoutUtility::GetPreferredHeight(rect);
        rect->SetSizeDelta(textSize);
    }
    auto* rect = orin::ui::RectTransform::Of(button->gameObject());
    rect->SetSizeDelta({textSize.x + buttonPadding.x, textSize.y + buttonPadding.y});
    // The button comes back from the pool with the listeners of its last use; without this, one
    // click would run the old action as well as the new one.
    button->onClick.RemoveAllListeners();
    if (onClick) button->onClick.AddListener(std::move(onClick));
    return rect->sizeDelta().y;
}

void PopupMessage::SetBackgroundHeight(float height) {
    orin::ui::RectTransform* background = backgroundImageRect.Get();
    // With the default 420, a text of 200 and a button of 76 give 200 + 76 + 50 + 140 = 466, which
    // is used as it is. A text of 100 gives 366, and the panel stays at 420.
    if (!background) return;
    // Only the height follows the content; the width is the template's.
    background->SetSizeWithCurrentAnchors(orin::ui::Axis::Vertical, std::max(defaultMessageHeight, height));
}

namespace {

// The box's text and its buttons' labels are read aloud when the player has
// the story read to them.
void ReadAloud(std::string_view text) {
    if (StoryVoice* voice = StoryVoice::Find()) voice->Queue(text);
}

}  // namespace

void PopupMessage::SetupElement(std::string_view mainString, Action closeCallback) {
    ReadAloud(mainString);
    // Assigned even when the argument is empty, so a callback left from an earlier setup cannot
    // run for this one.
    m_closeCallback = std::move(closeCallback);
    const float h = LayoutMainText(mainString);
    SetBackgroundHeight(h + contentPadding);
}

void PopupMessage::SetupElement(std::string_view mainString, std::string_view buttonString, Action buttonOnClick,
                                Action closeCallback) {
    ReadAloud(mainString);
    ReadAloud(buttonString);
    m_closeCallback = std::move(closeCallback);
    const float h = LayoutMainText(mainString);
    // A missing button counts as height 0; the box is still laid out with its text.
    const float buttonHeight = LayoutButton(0, buttonString, std::move(buttonOnClick));
    SetBackgroundHeight(h + buttonHeight + contentSpacing + contentPadding);
}

void PopupMessage::SetupElement(std::string_view mainString, std::string_view button1String, Action button1OnClick,
                                std::string_view button2String, Action button2OnClick, Action closeCallback) {
    ReadAloud(mainString);
    ReadAloud(button1String);
    ReadAloud(button2String);
    m_closeCallback = std::move(closeCallback);
    const float h = LayoutMainText(mainString);
    // The returned heights are ignored because the buttons may be resized below; the height is
    // read back from the rects once they match.
    LayoutButton(0, button1String, std::move(button1OnClick));
    LayoutButton(1, button2String, std::move(button2OnClick));
    float buttonHeight = 0.0f;
    UIExtension::Button* first = ButtonAt(0);
    UIExtension::Button* second = ButtonAt(1);
    if (first && second) {
        // Both take the size of the taller one; on a tie the first's.
        auto* a = orin::ui::RectTransform::Of(first->gameObject());
        auto* b = orin::ui::RectTransform::Of(second->gameObject());
        // LayoutButton gives both the same width, so only the height really changes. With heights
        // 76 and 112 both become 112, and 112 goes into the box height.
        if (b->sizeDelta().y > a->sizeDelta().y) {
            a->SetSizeDelta(b->sizeDelta());
        } else {
            b->SetSizeDelta(a->sizeDelta());
        }
        buttonHeight = a->sizeDelta().y;
    } else if (first || second) {
        // With one of the two missing there is nothing to match, and the remaining button's own
        // height counts.
        buttonHeight = orin::ui::RectTransform::Of((first ? first : second)->gameObject())->sizeDelta().y;
    }
    SetBackgroundHeight(h + buttonHeight + contentSpacing + contentPadding);
}

void PopupMessage::Dispose() {
    // Reset before the box goes back, so the next user of this pooled object does not inherit a
    // blocked back key.
    m_closableByBackKey = true;
    // The box is returned before the callback runs, so a callback that opens a message can already
    // draw on it.
    orin::ui::ObjectPool::Get().Recycle(gameObject());
    // Taken out before it runs: the callback may open this very box again
    // from the pool and give it a callback of its own.
    Action callback = std::exchange(m_closeCallback, {});
    if (callback) callback();
}

void PopupMessage::ChangeFont(FontManager& fontManager) { fontManager.ChangeTextFont(gameObject()); }

void PopupMessage::Fields(orin::FieldMap& f) {
    f("defaultMessageHeight", defaultMessageHeight);
    f("contentPadding", contentPadding);
    f("contentSpacing", contentSpacing);
    f("mainTextMaxWidth", mainTextMaxWidth);
    f("buttonTextMaxWidth", buttonTextMaxWidth);
    f("buttonPadding", buttonPadding);
    f("backgroundImageRect", backgroundImageRect);
    f("mainText", mainText);
    f("buttons", buttons);
}

}  // namespace vela
