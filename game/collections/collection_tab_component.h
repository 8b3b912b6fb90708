#pragma once
// The base of the three collection tabs (achievements, history,
// characters): a tab of the game screen holding a recycling list view it
// feeds as the list's delegate. Each time the tab comes to the front it
// clears its "new" mark, forgets what it read from the progress store,
// writes its summary line, reloads the list at the top and then scrolls back
// to where the player left it; when it leaves the front it keeps that
// position. The game screen initialises it once per chat start and switches
// it in and out.

#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/list_view.h"
#include "engine/ui/list_view_delegate.h"
#include "engine/ui/text.h"
#include "game/collections/collection_state_cache.h"
#include "game/story/tab_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class CollectionTabComponent : public TabUIComponent, public orin::ui::IListViewDelegate {
public:
    orin::Ref<orin::ui::ListView> scroller;
    // The line over the list that counts what was found ("3 / 11"); optional.
    orin::Ref<orin::ui::Text> summaryText;
    // The list's scroll position when the tab last left the front.
    float savedScrollPosition = 0.0f;

    // At rest, the list's delegate, hidden.
    void Initialize() override;
    void OnComponentAppears() override;
    void OnComponentDisappears() override;

    orin::ui::ListView* list() const { return scroller.Get(); }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "CollectionTabComponent"; }

    // The text of `code` with "{0}" and "{1}" replaced by the two counts.
    static std::string CountLine(int code, int found, int total);

protected:
    // The tab comes to the front, before its list reloads: clear the "new"
    // flag (the progress read of the last showing is forgotten already).
    virtual void OnShowing() {}
    // The summary line's text; empty leaves the line as it is.
    virtual std::string Summary() { return {}; }

    // What the progress store said about each entry during this showing.
    CollectionStateCache m_states;
};

}  // namespace vela
