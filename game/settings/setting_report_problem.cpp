// The settings sheet's "Report a problem" entry.

#include "engine/core/report.h"
#include "engine/platform/platform.h"
#include "game/localisation/string_table.h"
#include "game/replay/bug_report.h"
#include "game/settings/setting_ui_component.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"
#include "game/util/format.h"

namespace vela {

// Writes the archive first, since both the message and the mail name its path. A failure is
// logged, and the player gets the failure text and no mail.
void SettingUIComponent::ReportProblem() {
    auto text = [](int code) { return std::string(StringTable::Get().Lang(code).content); };
    std::string error;
    const auto archive = replay::BugReport::WriteForGame(error);
    if (!archive) orin::ReportError("report a problem: " + error);
    // Without a box the message is skipped, but a saved report still goes on to the mail below.
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::OneButton);
    if (box) {
        // The button's action may run long after this method has returned, so it holds a reference
        // and checks it rather than keeping the bare pointer.
        orin::Ref<PopupMessage> boxRef(box);
        box->SetupElement(archive ? util::Format(text(TXT_REPORT_SAVED), archive->string()) : text(TXT_REPORT_FAILED),
                          text(BTN_CONFIRM), [boxRef] {
                              if (PopupMessage* b = boxRef.Get()) b->Dispose();
                          });
    }
    // From here on the archive is known to exist, so its path can be read for the mail body.
    if (!archive) return;
    // A mail cannot carry the file by itself: the body names it for the player.
    orin::platform::OpenURL(replay::BugReport::MailLink(replay::BugReport::SupportAddress(), text(TXT_REPORT_MAIL_SUBJECT),
                                                        util::Format(text(TXT_REPORT_MAIL_BODY), archive->string())));
}

}  // namespace vela
