#pragma once
// The dot on a tab button of the game screen that says something new waits
// in that collection: an achievement earned, an encyclopedia entry found or
// a character note revealed since the tab was last shown. It follows the
// progress store's flag of its tab each frame (the tab clears the flag when
// it comes to the front). Lives on the tab button, which stays active; the
// dot is a child object it shows and hides.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace orin {
class FieldMap;
}

namespace vela {

class CollectionNewMark : public orin::Component {
public:
    // The tab whose flag the dot follows (TabUIType: 0 achievements,
    // 1 history, 3 characters; any other shows no dot).
    int tab = 0;
    orin::Ref<orin::GameObject> dot;

    // The flag of `tab` in the progress store.
    static bool IsNew(int tab);
    // Shows or hides the dot now.
    void Refresh();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "CollectionNewMark"; }

protected:
    void OnEnable() override { Refresh(); }
    void LateUpdate() override { Refresh(); }
};

}  // namespace vela
