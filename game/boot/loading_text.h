#pragma once
// The animated "Loading" label of the title screen: while it is on, a routine
// on the label's own object shows "Loading" with zero to three dots, one more
// every half second. The title screen turns it on when it is first shown and
// off when the boot is done.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"

namespace orin {
class FieldMap;
}

namespace vela {

class LoadingText : public orin::Component {
public:
    static constexpr std::string_view LoadingStatusString = "Loading{0}";
    static constexpr float LoadingTextUpdateDelay = 0.5f;

    orin::Ref<orin::ui::Text> loadingText;

    // Shows or hides the label's object with the plain "Loading"; on, the dot
    // cycle starts again from no dot.
    void SetEnable(bool on);
    bool isLoop() const { return _isLoop; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "LoadingText"; }

private:
    orin::Routine Loop();
    void Show(std::string_view dots);

    bool _isLoop = false;
    orin::RoutineHandle m_loop;
};

}  // namespace vela
