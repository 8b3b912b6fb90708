#include "game/boot/loading_text.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/text.h"
#include "game/util/format.h"

namespace vela {

void LoadingText::Fields(orin::FieldMap& f) { f("loadingText", loadingText); }

void LoadingText::SetEnable(bool on) {
    _isLoop = on;
    if (m_loop) StopCoroutine(m_loop);
    m_loop = {};
    gameObject()->SetActive(on);
    Show("");
    // A label under a hidden screen cannot run its routine; it starts with the
    // next SetEnable(true) once the screen is shown.
    if (on && gameObject()->activeInHierarchy()) m_loop = StartCoroutine(Loop());
}

void LoadingText::Show(std::string_view dots) {
    if (orin::ui::Text* text = loadingText.Get()) text->SetText(util::Format(LoadingStatusString, dots));
}

orin::Routine LoadingText::Loop() {
    std::string dots;
    while (_isLoop) {
        Show(dots);
        dots += '.';
        if (dots.size() >= 4) dots = ".";
        co_await orin::WaitForSeconds(LoadingTextUpdateDelay);
    }
}

}  // namespace vela
