#pragma once
// The test bench: a panel of buttons that open what the game's popups,
// notices and fades look like, one press each, for checking them by eye on
// a new device or after a change to the UI kit. Lives on the template
// "Prefabs/TestBench/TestCode", which the front ends open over the title
// with --test-bench. Every button acts at once; the background task reports
// back in the status line through the main thread's queue.

#include <string>
#include <string_view>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
}

namespace vela {

class TestCode : public orin::Component {
public:
    static constexpr std::string_view PREFAB_PATH = "Prefabs/TestBench/TestCode";
    // The tag of the developer tools' canvases (the bench, the panel, the
    // time-scale strip), for the front ends that list what is on screen.
    static constexpr std::string_view TAG = "DeveloperCanvas";
    static constexpr std::string_view POPUP_TITLE = "title";
    static constexpr std::string_view POPUP_TEXT = "pupup content test!!!!";
    static constexpr int FADE_PRESET = 1;
    static constexpr float FADE_SECONDS = 1.0f;

    orin::Ref<UIExtension::Button> errorPopButton;
    orin::Ref<UIExtension::Button> okPopButton;
    orin::Ref<UIExtension::Button> yesNoPopButton;
    orin::Ref<UIExtension::Button> yesNoCusBtnPopButton;
    orin::Ref<UIExtension::Button> closePopButton;
    orin::Ref<UIExtension::Button> notiButton;
    orin::Ref<UIExtension::Button> fadeInButton;
    orin::Ref<UIExtension::Button> taskButton;
    // What the last press did.
    orin::Ref<orin::ui::Text> statusText;

    // Puts the bench over the screen (an object of its own made from the
    // template); nullptr (reported) when the template cannot be read.
    static TestCode* Open();

    void ErrorPop();
    void OkPop();
    void YesNoPop();
    void YesNoCusBtnPop();
    void ClosePop();
    void Noti();
    void FadeIn();
    // Sums numbers on a thread of its own and reports on the main thread.
    void Task();

    const std::string& status() const { return m_status; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "TestCode"; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SetStatus(std::string text);

    std::string m_status;
    std::thread m_task;
};

}  // namespace vela
