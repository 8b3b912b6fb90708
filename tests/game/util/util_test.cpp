// The game's small helpers: ad error classes, main-thread hand-over from a
// service thread, label cutting, and the white-space trim of content keys.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "game/util/obscured_value.h"
#include "game/util/text.h"
#include "game/util/util.h"

namespace vela::util {
namespace {

TEST(UtilCheckNoFill, OnlyPlainAndMediatedNoFill) {
    // The list leaves out just 3 and 9 between its neighbours, and adds a negative and a large
    // code, so a range check in place of the exact codes would fail.
    for (int code : {0, 1, 2, 4, 8, 10, -1, 99}) EXPECT_FALSE(Util::CheckNoFill(code)) << code;
    EXPECT_TRUE(Util::CheckNoFill(3));
    EXPECT_TRUE(Util::CheckNoFill(9));
    EXPECT_TRUE(Util::CheckNoFill(AdRequestErrorCode::ERROR_CODE_MEDIATION_NO_FILL));
    EXPECT_FALSE(Util::CheckNoFill(AdRequestErrorCode::ERROR_CODE_NETWORK_ERROR));
}

TEST(UtilRunMainTreadTask, ServiceThreadCallbacksRunInTheNextFrameOnTheMainThread) {
    orin::World world;
    const std::thread::id mainId = std::this_thread::get_id();
    std::vector<int> seen;
    // Atomic because the check is written to catch a callback on the service thread, which would
    // set it from there.
    std::atomic<bool> ranOnOtherThread{false};
    std::thread service([&] {
        Util::RunMainTreadTask([&] {
            if (std::this_thread::get_id() != mainId) ranOnOtherThread = true;
            seen.push_back(1);
        });
        // The second form takes the argument along with the action and hands it over when the
        // action runs, here 42.
        Util::RunMainTreadTask([&](int v) { seen.push_back(v); }, 42);
    });
    // Joining first means both actions are queued before the check, so an empty list shows that
    // they wait for a frame and not that the thread was late.
    service.join();
    EXPECT_TRUE(seen.empty()) << "nothing runs before a frame";
    world.Step(1.0 / 60);
    // One frame runs both actions, in the order they were queued.
    EXPECT_EQ(seen, (std::vector<int>{1, 42}));
    EXPECT_FALSE(ranOnOtherThread);
}

TEST(UtilRunMainTreadTask, WithoutAWorldTheActionIsDropped) {
    bool ran = false;
    // No World is created in this test, so there is no frame to run the action in; the false
    // return is how the caller learns of it.
    EXPECT_FALSE(Util::RunMainTreadTask([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(UtilText, CheckStrInTextAndStringRemoveSplitText) {
    EXPECT_TRUE(Util::CheckStrInText("40 Tickets (ad)", "(ad)"));
    EXPECT_FALSE(Util::CheckStrInText("40 Tickets", "("));
    EXPECT_FALSE(Util::CheckStrInText(std::nullopt, "("));

    // The text is cut before the first separator, so "a(b(c" gives "a". A separator at the very
    // start cuts nothing, as the label would otherwise come out empty.
    EXPECT_EQ(Util::StringRemoveSplitText("40 Tickets(x2)", '('), "40 Tickets");
    EXPECT_EQ(Util::StringRemoveSplitText("40 Tickets", '('), "40 Tickets");
    EXPECT_EQ(Util::StringRemoveSplitText("(x2) first", '('), "(x2) first");
    EXPECT_EQ(Util::StringRemoveSplitText("a(b(c", '('), "a");
    EXPECT_EQ(Util::StringRemoveSplitText("", '('), "");
}

TEST(UtilText, TrimWhiteSpaceRemovesAsciiAndUnicodeBlanksOnly) {
    struct Case {
        std::string_view in, out;
    };
    // Blanks go only from the two ends, so those inside "K E Y" stay. The trim has to match whole
    // UTF-8 sequences: the Hangul syllable is three bytes long, and taking single bytes off its
    // end would break it.
    const Case cases[] = {
        {"  KEY \t\r\n", "KEY"},
        {"\xC2\xA0KEY\xE3\x80\x80", "KEY"},          // no-break space, ideographic space
        {"\xE2\x80\x82K E Y\xE2\x80\xAF", "K E Y"},  // en space, narrow no-break space
        {"키 ", "키"},                                // a Hangul syllable is not trimmed
        {"\xE2\x80\x8B" "KEY", "\xE2\x80\x8B" "KEY"},   // zero-width space is not white space
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TrimWhiteSpace(c.in), c.out) << c.in;
}

TEST(ObscuredValue, ReadsBackWhatWasSetButDoesNotHoldItPlain) {
    ObscuredInt amount(40);
    EXPECT_EQ(amount.Get(), 40);
    amount = -7;
    EXPECT_EQ(static_cast<int>(amount), -7);
    ObscuredFloat speed(0.6f);
    // Compared exactly and not within a tolerance, since storing a value must not change it.
    EXPECT_EQ(speed.Get(), 0.6f);

    // The plain bytes of 123456 do not appear in the object's memory.
    ObscuredInt secret(123456);
    const int plain = 123456;
    const auto* raw = reinterpret_cast<const unsigned char*>(&secret);
    bool found = false;
    // Looks at each byte offset, not only aligned ones, and the bound keeps the last four-byte
    // compare inside the object.
    for (std::size_t i = 0; i + sizeof plain <= sizeof secret; ++i) {
        if (std::memcmp(raw + i, &plain, sizeof plain) == 0) found = true;
    }
    EXPECT_FALSE(found);

    ObscuredString key("USER_TICKET_DEFAULT_AMOUNT");
    EXPECT_EQ(key.Get(), "USER_TICKET_DEFAULT_AMOUNT");
    EXPECT_EQ(ObscuredString("").Get(), "");
}

}  // namespace
}  // namespace vela::util
