#pragma once
// Asks for a store rating when the player leaves chapter-end screens for
// chapters 3 and 5, and offers the unhappy player a prepared support mail
// instead. Static: the waiting callback and the settings live in the current
// world's services. The chapter-end screen calls RequestReview and goes on in
// the callback, which runs exactly once per call (at once, or from a button
// of the last message box shown).

#include <functional>
#include <string>
#include <string_view>

namespace vela {

class RequestReviewManager {
public:
    using Action = std::function<void()>;

    // Text codes of the four message boxes: main text, first and second button.
    struct Question {
        int mainText;
        int firstButton;
        int secondButton;
    };
    static constexpr Question FIRST_QUESTION{31, 32, 33};
    static constexpr Question FOLLOW_UP_QUESTION{28, 29, 30};
    static constexpr Question SECOND_RATING_QUESTION{31, 32, 33};
    static constexpr Question SUPPORT_MAIL_OFFER{34, 35, 36};

    // Where the buttons lead; the defaults are the game's own.
    struct Settings {
        std::string storeUrl;        // Define::GOOGLEPLAY_URL
        std::string supportAddress;  // the "supportAddress" setting, else Define::CM_ADRESS
        std::string productName = "Vela";
    };
    static Settings& settings();

    // `value` is a story node id (the next chapter's); asks the question
    // that belongs to its chapter and the stored review state, else calls
    // `callback` at once.
    static void RequestReview(int value, Action callback);

    // "mailto:" + address + "?subject=" + subject + "&body=" + body, subject
    // and body percent-encoded (blanks as %20) so the link is one clean
    // argument for the mail application.
    static std::string MakeMailLink(std::string_view address, std::string_view productName,
                                    std::string_view appVersion, std::string_view deviceModel,
                                    std::string_view deviceOs);
    // Form-encoding (blank -> "+", other reserved bytes -> %XX), then every
    // "+" -> "%20"; a "+" of the input was already %2B.
    static std::string EscapeURL(std::string_view text);

private:
    static void AskFirstQuestion();
    static void AskFollowUpQuestion();
    static void AskSecondRatingQuestion();
    static void OfferSupportMail();
    static void ShowQuestion(const Question& q, Action first, Action second);
    static void OpenStorePage();
    static void OpenSupportMail();
    static void Finish(bool done);
};

}  // namespace vela
