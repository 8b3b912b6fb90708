/*
 * Runs the test bench: Open makes it from its template, Awake connects each button to one action,
 * and each action calls the game's own popup, notice or fade code and then describes the press in
 * the status line. Task is the one action that leaves the main thread. It sums on a worker and
 * hands the result to the main thread's queue, so the status text is written there. The worker
 * thread is joined before it is replaced and before the bench is destroyed.
 */
#include "game/debug/test_code.h"

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/resources/field_map.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "game/services/notification_utility.h"
#include "game/ui/popup_manager.h"
#include "game/ui/transition_component.h"
#include "game/util/util.h"

namespace vela {

void TestCode::Fields(orin::FieldMap& f) {
    f("errorPopButton", errorPopButton);
    f("okPopButton", okPopButton);
    f("yesNoPopButton", yesNoPopButton);
    f("yesNoCusBtnPopButton", yesNoCusBtnPopButton);
    f("closePopButton", closePopButton);
    f("notiButton", notiButton);
    f("fadeInButton", fadeInButton);
    f("taskButton", taskButton);
    f("statusText", statusText);
}

TestCode* TestCode::Open() {
    orin::TemplateRef tpl = orin::Resources::Get().Load<orin::Template>(PREFAB_PATH);
    if (!tpl) {
        orin::ReportError(std::string(PREFAB_PATH) + ": the test bench cannot be opened");
        return nullptr;
    }
    orin::GameObject* object = tpl->Instantiate(nullptr);
    // Null as well when the new object carries no TestCode; only a template that fails to load is
    // reported.
    return object ? object->GetComponent<TestCode>() : nullptr;
}

void TestCode::Awake() {
    orin::Ref<TestCode> self(this);
    // Pairs each button with its method, so a new button needs one entry here besides its field
    // and its line in Fields. The listener copies the method pointer, as the table ends with this
    // call.
    const std::pair<orin::Ref<UIExtension::Button>*, void (TestCode::*)()> wiring[] = {
        {&errorPopButton, &TestCode::ErrorPop}, {&okPopButton, &TestCode::OkPop},
        {&yesNoPopButton, &TestCode::YesNoPop}, {&yesNoCusBtnPopButton, &TestCode::YesNoCusBtnPop},
        {&closePopButton, &TestCode::ClosePop}, {&notiButton, &TestCode::Noti},
        {&fadeInButton, &TestCode::FadeIn},     {&taskButton, &TestCode::Task},
    };
    for (const auto& [button, action] : wiring) {
        if (UIExtension::Button* b = button->Get()) {
            b->onClick.AddListener([self, action] {
                if (TestCode* bench = self.Get()) (bench->*action)();
            });
        }
    }
}

void TestCode::OnDestroy() {
    // Destroying a std::thread that is still joinable ends the program, so this waits for the sum
    // to finish.
    if (m_task.joinable()) m_task.join();
}

void TestCode::SetStatus(std::string text) {
    m_status = std::move(text);
    if (orin::ui::Text* line = statusText.Get()) line->SetText(m_status);
}

namespace {

// Each popup of the bench closes itself from its own buttons.
void ClosePopupById(int id) { PopupManager::Ins().ClosePopup(id); }

}  // namespace

void TestCode::ErrorPop() {
    PopupManager::Error("test");
    SetStatus("Error POP: \"test\" went to the error sink");
}

void TestCode::OkPop() {
    // The id returned here only goes into the status line; the popup passes its own id to the
    // callback when a button is pressed.
    const int id = PopupManager::Ins().Confirm_Close(POPUP_TITLE, POPUP_TEXT, ClosePopupById);
    SetStatus("Ok POP: popup " + std::to_string(id));
}

void TestCode::YesNoPop() {
    const int id = PopupManager::Ins().Confirm_Ok_Cancel(POPUP_TITLE, POPUP_TEXT, ClosePopupById, ClosePopupById,
                                                         "OK", "Cancel");
    SetStatus("YesNo POP: popup " + std::to_string(id));
}

void TestCode::YesNoCusBtnPop() {
    const int id = PopupManager::Ins().Confirm_Ok_Cancel(POPUP_TITLE, POPUP_TEXT, ClosePopupById, ClosePopupById,
                                                         "확인", "취소");
    SetStatus("YesNo CusBtn POP: popup " + std::to_string(id));
}

void TestCode::ClosePop() {
    // Popups have ids of their own, and -1 stands for the one opened last.
    PopupManager::Ins().ClosePopup(-1);
    SetStatus("Close POP: the last popup");
}

void TestCode::Noti() {
    if (NotificationUtility* banner = NotificationUtility::Ins()) {
        banner->Append(NotificationUtility::MessageType::AchievementUnlocked, 0);
        SetStatus("Noti: an achievement notice is queued");
    } else {
        SetStatus("Noti: the scene has no notice banner");
    }
}

void TestCode::FadeIn() {
    TransitionComponent::Get().FadeIn(FADE_PRESET, FADE_SECONDS);
    // The numbers are written out in the text, so they have to be changed together with
    // FADE_PRESET and FADE_SECONDS.
    SetStatus("Fade in: preset 1, 1.0 s");
}

void TestCode::Task() {
    // Assigning over a joinable std::thread would end the program, so a second press first waits
    // for the earlier sum.
    if (m_task.joinable()) m_task.join();
    SetStatus("task: running on a background thread");
    orin::Ref<TestCode> self(this);
    // Taken on the pressing thread, so that the worker and the queued report can each compare
    // their own thread with it.
    const std::thread::id mainThread = std::this_thread::get_id();
    m_task = std::thread([self, mainThread] {
        // The sum is 100000 * 100001 / 2 = 5000050000, more than 32 bits can hold.
        std::uint64_t sum = 0;
        for (std::uint64_t i = 1; i <= 100000; ++i) sum += i;
        const bool elsewhere = std::this_thread::get_id() != mainThread;
        util::Util::RunMainTreadTask([self, sum, elsewhere, mainThread] {
            // Joining the worker does not wait for this queued report, so the bench may be gone by
            // now and is looked up only here.
            TestCode* bench = self.Get();
            if (!bench) return;
            const bool onMain = std::this_thread::get_id() == mainThread;
            bench->SetStatus("task: " + std::to_string(sum) + (elsewhere ? " summed off" : " summed on") +
                             " the main thread, reported " + (onMain ? "on it" : "off it"));
        });
    });
}

}  // namespace vela
