/*
 * Drives the review questions from the request to the stored answer and the opened link. A test
 * stores a review state, calls RequestReview with the id of the next chapter, presses the buttons
 * of the boxes as they come up, and then compares the state, the callback count and the launched
 * URLs. The boxes are reached through the popup utility's current popup, one question at a time. A
 * frame is stepped after each request and each press, before the outcome is read.
 */
#include <string>
#include <vector>

#include "game/core/game_config.h"
#include "game/services/request_review_manager.h"
#include "game/ui/button.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"
#include "tests/game/outcomes/outcomes_fixture.h"

namespace vela::outcomes_test {
namespace {

using Review = DataManager::GameReview;

class RequestReviewTest : public OutcomesFixture {
protected:
    // The shown question's main text, or "" when no box is open.
    std::string QuestionText() {
        PopupMessage* box = PopupMessageUtility::Get().currentPopup();
        // A popup that exists but is inactive in the hierarchy counts as no box, and so does one
        // without a main text.
        if (!box || !box->gameObject()->activeInHierarchy() || !box->mainText) return "";
        return box->mainText->text();
    }
    // Presses button 0 or 1 of the open box; false when there is none.
    bool Answer(int button) {
        PopupMessage* box = PopupMessageUtility::Get().currentPopup();
        if (!box || !box->gameObject()->activeInHierarchy()) return false;
        // An index the box does not have throws from at(); false is returned for a missing box or
        // an empty button slot.
        auto* b = box->buttons.at(static_cast<std::size_t>(button)).Get();
        if (!b) return false;
        // Fires the click event directly instead of tapping, so the button's position on screen
        // plays no part. The step after it lets a following question appear before the caller
        // looks.
        b->onClick.Invoke();
        Step();
        return true;
    }
};

// Each path of the questions: the chapter left for, the state before, the
// answers given, the questions seen (main text codes), the state after and
// whether the store page or the mail opened.
struct ReviewCase {
    const char* name;
    // The leading digit is the chapter: 30000100 leaves for chapter 3.
    int nextId;
    Review before;
    // Button indexes in the order pressed, one for each entry of questions.
    std::vector<int> answers;
    std::vector<int> questions;
    Review after;
    bool store;
    bool mail;
};

// In the case "chapter 5, unhappy, mail" the state starts as More and question 28 comes up. Button
// 1 leads to question 34, whose button 0 opens the mail, and the state ends as Done. Button 0 on
// question 28 would have led to question 31 instead.
TEST_F(RequestReviewTest, EveryPathAsksItsQuestionsAndStoresTheAnswer) {
    const std::vector<ReviewCase> cases = {
        {"chapter 3, rate now", 30000100, Review::None, {0}, {31}, Review::Done, true, false},
        {"chapter 3, later", 30000100, Review::None, {1}, {31}, Review::More, false, false},
        {"chapter 4, nothing asked", 40000100, Review::None, {}, {}, Review::None, false, false},
        {"chapter 3 after a later: nothing", 30000100, Review::More, {}, {}, Review::More, false, false},
        {"chapter 5 with None: nothing", 50000100, Review::None, {}, {}, Review::None, false, false},
        {"chapter 5, happy, rate", 50000100, Review::More, {0, 0}, {28, 31}, Review::Done, true, false},
        {"chapter 5, happy, no rating", 50000100, Review::More, {0, 1}, {28, 31}, Review::Done, false, false},
        {"chapter 5, unhappy, mail", 50000100, Review::More, {1, 0}, {28, 34}, Review::Done, false, true},
        {"chapter 5, unhappy, no mail", 50000100, Review::More, {1, 1}, {28, 34}, Review::Done, false, false},
        {"chapter 5 when done: nothing", 50000100, Review::Done, {}, {}, Review::Done, false, false},
    };
    for (const ReviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the URLs and the stored state of the case before must be
        // replaced first.
        launched.clear();
        DataManager::SetGameReviewCheck(c.before);
        int calls = 0;
        // The counter is new for each case. It must end at exactly 1, also where nothing is asked.
        RequestReviewManager::RequestReview(c.nextId, [&calls] { ++calls; });
        Step();
        std::vector<int> seen;
        for (const int answer : c.answers) {
            EXPECT_EQ(calls, 0) << "the callback waits for the last answer";
            // Read before the press, since the press closes the box.
            const std::string shown = QuestionText();
            // Turns the shown text back into its code through the language table, so the check
            // does not depend on the wording. A text that matches none of the three adds nothing
            // to seen, and the comparison after the loop then fails.
            for (const int code : {31, 28, 34}) {
                if (!shown.empty() && shown == Lang(code)) {
                    seen.push_back(code);
                    break;
                }
            }
            // If no box is open, this ends the whole test, not just the current case.
            ASSERT_TRUE(Answer(answer));
        }
        EXPECT_EQ(seen, c.questions);
        // For a case without answers the loop above never runs, so this is the check that no
        // question was opened.
        EXPECT_EQ(QuestionText(), "") << "every button closes its box";
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(DataManager::GetGameReviewCheck(), c.after);
        bool store = false, mail = false;
        for (const std::string& url : launched) {
            store = store || url == RequestReviewManager::settings().storeUrl;
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            mail = mail || url.rfind("mailto:", 0) == 0;
        }
        EXPECT_EQ(store, c.store);
        EXPECT_EQ(mail, c.mail);
    }
    EXPECT_EQ(JoinedErrors(), "");
}

TEST_F(RequestReviewTest, MailLinkEncodesPlusAndBlanksAndOpens) {
    // Brackets, colons, line feeds, the plus and blanks are percent-encoded, while the @ of the
    // address stays as it is: "(Vela)" becomes "%28Vela%29" and "S21+" becomes "S21%2B".
    const std::string link = RequestReviewManager::MakeMailLink("help@example.org", "Vela", "1.0.21", "SM-G991B Galaxy S21+",
                                                                "Debian 12 x86_64");
    EXPECT_EQ(link,
              "mailto:help@example.org?subject=Requirements%20for%20improvement%20%28Vela%29%20"
              "&body=Please%20write%20here%20%0A%0A%0A%0A________%0AApp%20%3A%20Vela%281.0.21%29%0A%0A"
              "Device%20Model%20%3A%20SM-G991B%20Galaxy%20S21%2B%0A%0ADevice%20OS%20%3A%20Debian%2012%20x86_64"
              "%0A%0A________");
    EXPECT_EQ(link.find(' '), std::string::npos);
    EXPECT_EQ(link.find('+'), std::string::npos) << "a plus of the model is %2B, a blank %20";

    // The whole offer path reaches the launcher with the device's model.
    orin::platform::DeviceInfo device;
    // Set before the request, so that the values are there when the link is built.
    device.deviceModel = "Pixel 7 Pro+";
    device.operatingSystem = "Android 14";
    orin::platform::Platform::Current().SetDeviceInfo(device);
    // More together with chapter 5 is the combination that asks question 28; answers 1 and then 0
    // lead through question 34 to the mail.
    DataManager::SetGameReviewCheck(Review::More);
    RequestReviewManager::RequestReview(50000100, [] {});
    Step();
    ASSERT_TRUE(Answer(1));
    ASSERT_TRUE(Answer(0));
    ASSERT_EQ(launched.size(), 1u) << JoinedErrors();
    EXPECT_EQ(launched[0].rfind("mailto:" + RequestReviewManager::settings().supportAddress + "?subject=", 0), 0u);
    EXPECT_NE(launched[0].find("Device%20Model%20%3A%20Pixel%207%20Pro%2B"), std::string::npos) << launched[0];
    EXPECT_NE(launched[0].find("Android%2014"), std::string::npos);
}

// The note goes where the game's settings send the problem reports.
TEST_F(RequestReviewTest, TheMailGoesToTheConfiguredSupportAddress) {
    // Replaces the whole configuration, not just the address, and does so before the request that
    // has to use it.
    GameConfig::Get() = GameConfig::Parse(R"({"supportAddress": "help@studio.example"})", {});
    DataManager::SetGameReviewCheck(Review::More);
    RequestReviewManager::RequestReview(50000100, [] {});
    Step();
    ASSERT_TRUE(Answer(1));
    ASSERT_TRUE(Answer(0));
    ASSERT_EQ(launched.size(), 1u) << JoinedErrors();
    EXPECT_EQ(launched[0].rfind("mailto:help@studio.example?subject=", 0), 0u) << launched[0];
}

}  // namespace
}  // namespace vela::outcomes_test
