/*
 * Decides at a chapter change whether to ask the player for a store rating, and runs a short chain
 * of two-button message boxes. RequestReview stores the caller's callback in the world's
 * ReviewState and picks a question from the chapter and the saved review state. The button actions
 * lead to another question or to Finish, which saves the new state and releases the callback. Each
 * path that ends the chain must release it, since the caller goes on from there.
 */
#include "game/services/request_review_manager.h"

#include <utility>

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/core/define.h"
#include "game/core/game_config.h"
#include "game/core/version_info.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"

namespace vela {

namespace {

struct ReviewState {
    // The mail goes where the problem reports go: the game settings' support
    // address, else the built-in one.
    RequestReviewManager::Settings settings{std::string(Define::GOOGLEPLAY_URL),
                                            GameConfig::Get().String("supportAddress", Define::CM_ADRESS)};
    RequestReviewManager::Action m_CallBack;
};

ReviewState& State() { return orin::World::Current()->services().Get<ReviewState>(); }

std::string Text(int code) { return std::string(StringTable::Get().Lang(code).content); }

}  // namespace

RequestReviewManager::Settings& RequestReviewManager::settings() { return State().settings; }

void RequestReviewManager::RequestReview(int value, Action callback) {
    State().m_CallBack = std::move(callback);
    // Integer division drops the node's part of the id; with a divisor of 1000, for example, 3012
    // would give 3.
    const int chapter = value / Define::CHAPTER_DIGIT_VAR;
    const DataManager::GameReview review = DataManager::GetGameReviewCheck();
    if (review == DataManager::GameReview::None && chapter == Define::REQUEST_STEP1) {
        AskFirstQuestion();
    } else if (review == DataManager::GameReview::More && chapter == Define::REQUEST_STEP2) {
        AskFollowUpQuestion();
    } else {
        // The slot is emptied before the callback runs, so a callback that calls RequestReview
        // again does not have its new entry wiped. The explicit reset is needed because a
        // moved-from std::function has no guaranteed content.
        Action pending = std::move(State().m_CallBack);
        State().m_CallBack = {};
        if (pending) pending();
    }
}

// The first button ends the matter as Done. The second saves More, the state that lets the
// follow-up question appear at the later chapter.
void RequestReviewManager::AskFirstQuestion() {
    ShowQuestion(
        FIRST_QUESTION,
        [] {
            OpenStorePage();
            Finish(true);
        },
        [] { Finish(false); });
}

// Neither answer finishes here: both open a further box, and the callback keeps waiting in
// State().
void RequestReviewManager::AskFollowUpQuestion() {
    ShowQuestion(FOLLOW_UP_QUESTION, [] { AskSecondRatingQuestion(); }, [] { OfferSupportMail(); });
}

// Both answers save Done, so declining this time also ends the asking.
void RequestReviewManager::AskSecondRatingQuestion() {
    ShowQuestion(
        SECOND_RATING_QUESTION,
        [] {
            OpenStorePage();
            Finish(true);
        },
        [] { Finish(true); });
}

void RequestReviewManager::OfferSupportMail() {
    ShowQuestion(
        SUPPORT_MAIL_OFFER,
        [] {
            OpenSupportMail();
            Finish(true);
        },
        [] { Finish(true); });
}

void RequestReviewManager::ShowQuestion(const Question& q, Action first, Action second) {
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::TwoButton);
    if (!box) {
        // Without a box the player cannot answer: go on as if nothing was
        // asked, so the chapter change is never lost.
        Action pending = std::move(State().m_CallBack);
        State().m_CallBack = {};
        // The saved review state is left alone, so a later request for the same chapter can ask
        // again.
        if (pending) pending();
        return;
    }
    orin::Ref<PopupMessage> ref(box);
    // Each button closes its own box before it acts.
    auto closing = [ref](Action then) {
        return [ref, then = std::move(then)] {
            if (PopupMessage* shown = ref.Get()) shown->Dispose();
            then();
        };
    };
    box->SetupElement(Text(q.mainText), Text(q.firstButton), closing(std::move(first)), Text(q.secondButton),
                      closing(std::move(second)));
}

void RequestReviewManager::OpenStorePage() { orin::platform::Platform::Current().OpenURL(settings().storeUrl); }

void RequestReviewManager::OpenSupportMail() {
    orin::platform::Platform& platform = orin::platform::Platform::Current();
    platform.OpenURL(MakeMailLink(settings().supportAddress, settings().productName, VersionInfo::version,
                                  platform.deviceModel(), platform.operatingSystem()));
}

void RequestReviewManager::Finish(bool done) {
    // Saved before the callback runs, so whatever the callback starts already sees the new state.
    DataManager::SetGameReviewCheck(done ? DataManager::GameReview::Done : DataManager::GameReview::More);
    Action pending = std::move(State().m_CallBack);
    State().m_CallBack = {};
    if (pending) pending();
}

std::string RequestReviewManager::EscapeURL(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The worst case is three output characters for each input byte, so the string never has to
    // grow in the loop.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Where char is signed, bytes above 127 would be negative and give a negative index into
        // kHex. As unsigned, the UTF-8 bytes C3 A9 become %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '*';
        if (plain) {
            out += ch;
        } else if (c == ' ') {
            out += "%20";
        } else {
            out += '%';
            // High half first, then low: an opening bracket is 0x28 and becomes %28.
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string RequestReviewManager::MakeMailLink(std::string_view address, std::string_view productName,
                                               std::string_view appVersion, std::string_view deviceModel,
                                               std::string_view deviceOs) {
    // The closing blank is encoded too: for the product name Vela the subject ends in
    // %28Vela%29%20. Line breaks in the body become %0A.
    const std::string subject = "Requirements for improvement (" + std::string(productName) + ") ";
    std::string body = "Please write here \n\n\n\n________\nApp : ";
    body += productName;
    body += "(";
    body += appVersion;
    body += ")\n\nDevice Model : ";
    body += deviceModel;
    body += "\n\nDevice OS : ";
    body += deviceOs;
    body += "\n\n________";
    return "mailto:" + std::string(address) + "?subject=" + EscapeURL(subject) + "&body=" + EscapeURL(body);
}

}  // namespace vela
