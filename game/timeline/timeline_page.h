#pragma once
// What the route map's two sliding pages (the checkpoint list and the route
// description) share: hidden in place at start, a close button, sliding in
// from the right and out again, then inactive. Each page owns one.

#include <functional>
#include <string>

#include "engine/ui/ui_element.h"
#include "game/ui/button.h"
#include "game/ui/panel_slide.h"

namespace vela {

class TimelinePage {
public:
    static constexpr float SLIDE_TIME = 0.5f;

    // The page hidden at its place, its close button (if any) calling `close`.
    void Initialize(orin::ui::UIElement& page, UIExtension::Button* closeButton, std::function<void()> close);
    // Active and sliding in from beyond the right edge.
    void SlideIn(orin::ui::UIElement& page);
    // Sliding out to the right, then inactive.
    void SlideOut(orin::ui::UIElement& page);
    bool shown() const { return m_shown; }

private:
    bool m_shown = false;
    PanelSlide m_slide;
};

// The title of `chapter` in the player's language, from the timeline table;
// empty when the table has no such chapter.
std::string TimelineChapterTitle(int chapter);

}  // namespace vela
