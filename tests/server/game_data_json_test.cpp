// The one-pass reader of game-data requests and the container check, held
// against what the game sends, against hostile text, and against a
// document-tree parser on many random variations of real requests.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "server/game_data_json.h"
#include "server/testing/wire_client.h"

namespace vela::server {
namespace {

using testing::Account;

const Account kAccount{"0f5e2a4c-1b3d-4e6f-8a9b-0c1d2e3f4a5b", "axKW2P9k4K1Punf1zxOmYjuRBfGUu2EhfwQL4dE4D3s=", "abc123"};

struct ContainerCase {
    const char* name;
    std::string text;
    const char* reason;  // nullptr: accepted; otherwise a part of the reason
};

TEST(GameDataContainerCheck, AcceptsContainersAndNamesWhatIsWrongWithOthers) {
    const ContainerCase cases[] = {
        {"as the game writes it", testing::ContainerJson({0, 1, 254, 255}, {7}), nullptr},
        {"fresh install", testing::ContainerJson({3, 4}, {}), nullptr},
        {"spaces and line breaks", " {\n \"autoSavedData\" : [ 1 , 2 ]\t,\r\n\"collectibleItemData\":[]} ", nullptr},
        {"members in another order", R"({"collectibleItemData":[9],"autoSavedData":[8]})", nullptr},
        {"some members left out", R"({"autoSavedData":[1]})", nullptr},
        {"no members", "{}", nullptr},
        {"escaped member name", R"({"auto\u0053avedData":[1]})", nullptr},
        {"256", R"({"autoSavedData":[256]})", "autoSavedData is not an array of numbers 0 to 255"},
        {"1000", R"({"autoSavedData":[1000]})", "not an array"},
        {"negative", R"({"autoSavedData":[-1]})", "not an array"},
        {"minus zero", R"({"autoSavedData":[-0]})", "not an array"},
        {"leading zero", R"({"autoSavedData":[01]})", "not an array"},
        {"fraction", R"({"autoSavedData":[1.0]})", "not an array"},
        {"exponent", R"({"autoSavedData":[1e2]})", "not an array"},
        {"string element", R"({"autoSavedData":["1"]})", "not an array"},
        {"nested array", R"({"autoSavedData":[[1]]})", "not an array"},
        {"null instead of array", R"({"autoSavedData":null})", "not an array"},
        {"trailing comma in array", R"({"autoSavedData":[1,]})", "not an array"},
        {"missing comma", R"({"autoSavedData":[1 2]})", "not an array"},
        {"unknown member", R"({"autoSavedData":[],"cheats":[]})", "unknown member"},
        {"member twice", R"({"autoSavedData":[1],"autoSavedData":[2]})", "appears twice"},
        {"trailing comma in object", R"({"autoSavedData":[1],})", "not valid JSON"},
        {"text after the object", R"({"autoSavedData":[1]} x)", "text after"},
        {"two objects", R"({}{})", "text after"},
        {"an array", "[1,2]", "not a JSON object"},
        {"empty", "", "not a JSON object"},
        {"unterminated", R"({"autoSavedData":[1,2)", "not an array"},
        {"a number", "12", "not a JSON object"},
    };
    for (const ContainerCase& c : cases) {
        // No value means accepted; otherwise the text says why not, and the row's part must occur
        // in it.
        const auto reason = CheckGameDataContainer(c.text);
        if (!c.reason) {
            EXPECT_FALSE(reason) << c.name << ": " << *reason;
        } else {
            ASSERT_TRUE(reason) << c.name;
            EXPECT_NE(reason->find(c.reason), std::string::npos) << c.name << ": " << *reason;
        }
    }
}

// The same verdict as a document tree gives, on random variations of a
// real container (one to three bytes replaced, dropped or doubled): the
// tree must read it as an object with known members only, each an array
// of unsigned integers up to 255 written without a sign, fraction or
// exponent.
bool TreeAccepts(const std::string& text) {
    // The false turns exceptions off, so text that isn't JSON gives a discarded value instead of
    // ending the test.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return false;
    for (const auto& [key, value] : json.items()) {
        if (key != "autoSavedData" && key != "chapterInitialData" && key != "collectibleItemData") return false;
        if (!value.is_array()) return false;
        // The library keeps the spelling apart by type: -0 is stored as signed and 1.0 or 1e2 as
        // floating point, so is_number_unsigned refuses them just as the reader does.
        for (const auto& e : value)
            if (!e.is_number_unsigned() || e.get<unsigned>() > 255) return false;
    }
    // The tree keeps one of two equal members; the game never writes two.
    std::size_t count = 0;
    // Counts the quoted names in the raw text to find repeats the tree has lost. For
    // {"autoSavedData":[1],"autoSavedData":[2]} the count is 2 but the tree has one member, so the
    // answer is false, matching the reader's "appears twice".
    for (const char* name : {"\"autoSavedData\"", "\"chapterInitialData\"", "\"collectibleItemData\""}) {
        const std::string n = name;
        for (std::size_t at = text.find(n); at != std::string::npos; at = text.find(n, at + 1)) ++count;
    }
    return count == json.size();
}

// Works on its own copy of the text, while the generator is passed by reference so that its state
// moves on and successive calls make different edits.
std::string Mutate(std::string text, std::mt19937& random) {
    // Mostly characters with a meaning in JSON, so that edits tend to hit the grammar: digits,
    // brackets, signs, the exponent, the backslash and the u of an escape.
    static constexpr char kAlphabet[] = "0123456789[]{},:\" -.e+aD\\u";
    const int edits = std::uniform_int_distribution<int>(1, 3)(random);
    // Deletions can use up a short text; without the check for empty, size() - 1 would wrap round
    // to a huge position.
    for (int i = 0; i < edits && !text.empty(); ++i) {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
        // The upper bound is inclusive and sizeof counts the closing zero byte: 26 characters give
        // a sizeof of 27, so the last index is 25, the u.
        const char c = kAlphabet[std::uniform_int_distribution<std::size_t>(0, sizeof kAlphabet - 2)(random)];
        switch (std::uniform_int_distribution<int>(0, 2)(random)) {
            case 0: text[at] = c; break;
            case 1: text.erase(at, 1); break;
            default: text.insert(at, 1, c); break;
        }
    }
    return text;
}

TEST(GameDataContainerCheck, AgreesWithADocumentTreeOnRandomVariations) {
    // A fixed seed repeats the same sequence on the next run, so a disagreement can be reproduced.
    std::mt19937 random(20240611);
    // The values sit where the number of digits or the limit changes, so one edit is enough to
    // cross a border: 250 can become 260, and 9 can become 09.
    const std::string base = testing::ContainerJson({0, 9, 10, 99, 100, 199, 200, 249, 250, 255}, {1, 25, 252});
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = Mutate(base, random);
        const bool ours = !CheckGameDataContainer(text);
        // Stops at the first disagreement and prints the text that caused it.
        ASSERT_EQ(ours, TreeAccepts(text)) << "text: " << text;
        accepted += ours;
    }
    // The variations reach both verdicts often enough to mean something.
    EXPECT_GT(accepted, 500);
    EXPECT_LT(accepted, 19500);
}

// Bytes are read four at a time where they can be: a fault or a space must
// be seen wherever it falls against those words.
TEST(GameDataContainerCheck, SeesEveryFaultWhereverItFalls) {
    // One, two and three digits are mixed so that the elements ahead of the tested one take up
    // varying numbers of bytes.
    const std::vector<std::string> good = {"0", "7", "10", "99", "100", "199", "200", "255"};
    struct Element {
        const char* text;
        bool accepted;
    };
    // The refused three-digit numbers go wrong at different digits: 300 at the first, 256 only at
    // the last. The empty text leaves nothing between two commas, or between a comma and a
    // bracket.
    const Element elements[] = {{"0", true},    {"9", true},     {"42", true},  {"255", true}, {" 1", true},
                                {"1 ", true},   {"256", false},  {"300", false}, {"999", false}, {"00", false},
                                {"01", false},  {"010", false},  {"-1", false},  {"1.5", false}, {"1e2", false},
                                {"1000", false}, {"", false},    {"a", false},   {"\"1\"", false}};
    for (std::size_t at = 0; at < 12; ++at) {
        for (const Element& e : elements) {
            std::string array = "[";
            for (std::size_t i = 0; i < 12; ++i) {
                if (i) array += ',';
                // Steps of 5 through 8 values reach all of them, and at shifts the start. With at
                // = 1 the array begins [7, and the tested element starts at byte 3; with at = 2 it
                // begins [10,255, and the element starts at byte 8.
                array += i == at ? std::string(e.text) : good[(i * 5 + at) % good.size()];
            }
            array += "]";
            const std::string text = "{\"autoSavedData\":" + array + "}";
            EXPECT_EQ(!CheckGameDataContainer(text), e.accepted) << text;
        }
    }
}

TEST(GameDataRequestParse, ReadsTheGamesRequestsWithEveryEscapeDecoded) {
    const std::string gameData = testing::ContainerJson({1, 2, 3}, {255});
    // The quotes and the backslash in the device id are escaped by dump(), so the parser must undo
    // that to return the same id.
    auto save = testing::SaveRequest(kAccount, "device-\"quoted\"/\\back", gameData);
    // A member the reader doesn't know must be skipped whole, through nested arrays, objects and
    // text outside ASCII, without upsetting the members after it.
    save["Unknown"] = {{"nested", {1, 2, {{"deep", "\u00e9\u6f22\xf0\x9f\x98\x80"}}}}};
    GameDataRequest request;
    ASSERT_FALSE(ParseGameDataRequest(save.dump(), RequestKind::Save, request));
    EXPECT_EQ(request.gameServiceId, kAccount.gameServiceId);
    EXPECT_EQ(request.appUuid, "device-\"quoted\"/\\back");
    EXPECT_EQ(request.gameData, gameData);
    EXPECT_EQ(request.key, testing::GameRequestKey(kAccount));
    EXPECT_EQ(request.keyId, 11);
    EXPECT_TRUE(request.email.empty());

    // \u escapes, a surrogate pair and the escaped solidus decode to UTF-8.
    const std::string escaped =
        R"({"GameServiceId":"a\u0062c","AppUUID":"\ud83d\ude00\/x","Email":"","Password":"",)"
        R"("Key":"k","KeyID":1.1e1,"DeviceInfo":{"DeviceModel":"\t"}})";
    GameDataRequest load;
    ASSERT_FALSE(ParseGameDataRequest(escaped, RequestKind::Load, load));
    EXPECT_EQ(load.gameServiceId, "abc");
    // The pair d83d, de00 stands for 0x10000 + (0x3d << 10) + 0x200 = 0x1F600, which takes four
    // bytes in UTF-8. Decoding each half by itself would give invalid text.
    EXPECT_EQ(load.appUuid, "\xf0\x9f\x98\x80/x");
    // Written as 1.1e1 in the text: KeyID takes any JSON number, unlike the container's elements,
    // where an exponent is refused.
    EXPECT_EQ(load.keyId, 11);

    // A load may carry a GameData member of any kind: it is not read.
    auto withData = testing::LoadRequest(kAccount, "d");
    // An array, where a save insists on a string, as the mistyped requests further down show.
    withData["GameData"] = {1, 2};
    EXPECT_FALSE(ParseGameDataRequest(withData.dump(), RequestKind::Load, load));
}

// Strings are scanned eight bytes at a time: a byte that ends the plain run
// must be found at every position of a word, and every kind of such byte.
TEST(GameDataRequestParse, FindsEveryStringStopAtEveryPosition) {
    // Puts the bytes between the quotes just as they are, with no escaping, so a case can hold
    // text that isn't valid JSON. There is no GameData, which a load doesn't need.
    const auto bodyWithKey = [](const std::string& keyJson) {
        return R"({"GameServiceId":"s","AppUUID":"d","Email":"","Password":"","Key":")" + keyJson +
               R"(","KeyID":11,"DeviceInfo":{}})";
    };
    // The plain bytes around the stop always add up to 19, more than two words of eight, so the
    // stop passes through every place in a word and across a word border.
    for (std::size_t at = 0; at < 19; ++at) {
        const std::string before(at, 'k');
        const std::string after(19 - at, 'q');
        struct Case {
            // A std::string because one case is a zero byte, at which a C string would end.
            std::string raw;      // the bytes at `at` in the JSON text
            const char* decoded;  // nullptr: refused
        };
        // The first row has no stop at all and shows that the surroundings pass. 0x7f and the
        // space are plain bytes, while those below 0x20 must be escaped. 0x80 and 0xff can't begin
        // a UTF-8 character, and 0xc3 needs a continuation byte but is followed by a q. The bare
        // quote ends the string early and leaves stray text behind.
        const Case cases[] = {
            {"", ""},
            {"\\\"", "\""},
            {"\\\\", "\\"},
            {"\\n", "\n"},
            {"\xc3\xa9", "\xc3\xa9"},
            {"\x7f", "\x7f"},
            {"\x20", " "},
            {"\"", nullptr},
            {"\\x", nullptr},
            {std::string(1, '\0'), nullptr},
            {"\x01", nullptr},
            {"\x1f", nullptr},
            {"\x80", nullptr},
            {"\xff", nullptr},
            {"\xc3", nullptr},
        };
        for (const Case& c : cases) {
            GameDataRequest request;
            const auto error = ParseGameDataRequest(bodyWithKey(before + c.raw + after), RequestKind::Load, request);
            if (c.decoded) {
                ASSERT_FALSE(error) << "at " << at << ": " << *error;
                // Compares the whole key, so a byte lost or doubled next to the stop shows up as
                // well.
                EXPECT_EQ(request.key, before + c.decoded + after) << "at " << at;
            } else {
                EXPECT_TRUE(error) << "at " << at << " a refused byte passed: " << request.key;
            }
        }
    }
}

TEST(GameDataRequestParse, RefusesMalformedOrMistypedRequests) {
    const std::string good = testing::SaveRequest(kAccount, "d", "{}").dump();
    // Changes the first occurrence only. The text looked for must match what dump() writes
    // exactly: if it isn't found, replace throws std::out_of_range, so a stale pattern can't pass
    // unnoticed as an unchanged body.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* name;
        std::string body;
        const char* reason;
    };
    // "cut short" expects only "not", as the message depends on where the middle of the text
    // falls. "DeviceInfo an array" leaves its bracket open, so the wrong type must be reported
    // before the end is reached. The 100000 nested brackets are well-formed JSON but still
    // refused: following such depth by recursion could exhaust the stack. c0 af is a two-byte
    // spelling of the slash, and ed a0 80 encodes a surrogate; UTF-8 allows neither.
    const Case cases[] = {
        {"empty body", "", "not a JSON object"},
        {"null", "null", "not a JSON object"},
        {"array", "[]", "not a JSON object"},
        {"cut short", good.substr(0, good.size() / 2), "not"},
        {"text after", good + "{}", "text after"},
        {"service id a number", replaced("\"GameServiceId\":\"" + kAccount.gameServiceId + "\"", "\"GameServiceId\":7"),
         "GameServiceId is not a string"},
        {"KeyID a string", replaced("\"KeyID\":11", "\"KeyID\":\"11\""), "KeyID is not a number"},
        {"KeyID true", replaced("\"KeyID\":11", "\"KeyID\":true"), "KeyID is not a number"},
        {"KeyID 011", replaced("\"KeyID\":11", "\"KeyID\":011"), "not valid JSON"},
        {"GameData an object", replaced("\"GameData\":\"{}\"", "\"GameData\":{}"), "GameData is not a string"},
        {"DeviceInfo an array", replaced("\"DeviceInfo\":{", "\"DeviceInfo\":[{") , "DeviceInfo is not an object"},
        {"DeviceModel a number", replaced("\"DeviceModel\":\"Test Phone 3\"", "\"DeviceModel\":3"),
         "DeviceInfo.DeviceModel is not a string"},
        {"member twice", replaced("\"Email\":\"\"", "\"Email\":\"\",\"Email\":\"\""), "Email appears twice"},
        {"GameData missing", replaced("\"GameData\":\"{}\",", ""), "GameData is missing"},
        {"KeyID missing", replaced("\"KeyID\":11,", ""), "KeyID is missing"},
        {"DeviceInfo missing", replaced(",\"DeviceInfo\":{\"DeviceModel\":\"Test Phone 3\",\"DeviceType\":\"test-device\","
                                        "\"OSType\":\"TestOS 14\"}", ""), "DeviceInfo is missing"},
        {"control character in a string", replaced("\"AppUUID\":\"d\"", "\"AppUUID\":\"d\n\""), "not a valid JSON string"},
        {"invalid UTF-8", replaced("\"AppUUID\":\"d\"", "\"AppUUID\":\"d\xff\""), "not a valid JSON string"},
        {"overlong UTF-8", replaced("\"AppUUID\":\"d\"", "\"AppUUID\":\"\xc0\xaf\""), "not a valid JSON string"},
        {"encoded surrogate", replaced("\"AppUUID\":\"d\"", "\"AppUUID\":\"\xed\xa0\x80\""), "not a valid JSON string"},
        {"lone low surrogate", replaced("\"AppUUID\":\"d\"", "\"AppUUID\":\"\\udc00\""), "not a valid JSON string"},
        {"high surrogate alone", replaced("\"AppUUID\":\"d\"", "\"AppUUID\":\"\\ud800x\""), "not a valid JSON string"},
        {"unknown escape", replaced("\"AppUUID\":\"d\"", "\"AppUUID\":\"\\q\""), "not a valid JSON string"},
        {"deep unknown member", replaced("{", "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + ","),
         "not valid JSON"},
        {"bare word", replaced("\"KeyID\":11", "\"KeyID\":11,\"x\":nul"), "not valid JSON"},
    };
    for (const Case& c : cases) {
        GameDataRequest request;
        // Read as a save, since only then is a missing or mistyped GameData an error.
        const auto reason = ParseGameDataRequest(c.body, RequestKind::Save, request);
        ASSERT_TRUE(reason) << c.name;
        EXPECT_NE(reason->find(c.reason), std::string::npos) << c.name << ": " << *reason;
    }
}

// Whatever the reader accepts, a document tree reads the same members from;
// whatever the tree refuses, the reader refuses too.
TEST(GameDataRequestParse, AgreesWithADocumentTreeOnRandomVariations) {
    std::mt19937 random(77);
    // The device id ends in a two-byte character, so an edit can also split it and produce invalid
    // UTF-8.
    const std::string base = testing::SaveRequest(kAccount, "dev\u00e9", testing::ContainerJson({1, 2}, {3})).dump();
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = Mutate(base, random);
        GameDataRequest request;
        const bool ours = !ParseGameDataRequest(text, RequestKind::Save, request);
        const auto tree = nlohmann::json::parse(text, nullptr, false);
        // What the tree can't parse isn't JSON, and then the reader has to refuse it too.
        if (tree.is_discarded()) {
            ASSERT_FALSE(ours) << "accepted what is not JSON: " << text;
            continue;
        }
        // The reverse isn't demanded: the reader also turns down valid JSON, for instance when an
        // edit has misspelled a required name.
        if (!ours) continue;
        ++accepted;
        ASSERT_EQ(tree.value("GameServiceId", ""), request.gameServiceId) << text;
        ASSERT_EQ(tree.value("AppUUID", ""), request.appUuid) << text;
        ASSERT_EQ(tree.value("GameData", ""), request.gameData) << text;
        ASSERT_EQ(tree.value("Key", ""), request.key) << text;
        // An edit can turn 11 into another number such as 1.1, so the values are compared as
        // doubles rather than with a constant.
        ASSERT_EQ(tree["KeyID"].get<double>(), request.keyId) << text;
    }
    // Without this floor a reader that refused everything would pass, since the comparisons run
    // only on accepted texts.
    EXPECT_GT(accepted, 1000);
}

TEST(ResponseData, ReadsBackAsWritten) {
    // The text adds a line break, a tab, a quote, a backslash, two control characters and a
    // two-byte character to a container. The writer must escape all but the last, or the parse on
    // the next line throws or gives back other text.
    const std::string gameData = testing::ContainerJson({0, 255}, {}) + "\n\t\"\\\x01\x1f\xc3\xa9";
    const auto json = nlohmann::json::parse(WriteResponseData(-4, "a \"quoted\" \\ text", gameData));
    EXPECT_EQ(json["ResultCode"], -4);
    EXPECT_EQ(json["Description"], "a \"quoted\" \\ text");
    EXPECT_EQ(json["GameData"], gameData);
    // Members in the order of ResponseData.
    const std::string text = WriteResponseData(0, "SUCCESS", "");
    // Compared as text because the parsed tree sorts its members by name and so can't show their
    // order.
    EXPECT_EQ(text, R"({"ResultCode":0,"Description":"SUCCESS","GameData":""})");
}

TEST(AppUuid, TakesPrintableAsciiUpTo128Characters) {
    // The accepted lengths are tried at both ends: 1 and 128 pass, 0 and 129 don't.
    EXPECT_TRUE(IsAcceptableAppUuid("a"));
    EXPECT_TRUE(IsAcceptableAppUuid(std::string(128, 'x')));
    EXPECT_TRUE(IsAcceptableAppUuid("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
    // The space and the tilde are the first and last printable ASCII characters. The tab lies
    // below that range, 0x7f directly above it, and the two bytes of the accented letter further
    // up.
    EXPECT_TRUE(IsAcceptableAppUuid("with space ~"));
    EXPECT_FALSE(IsAcceptableAppUuid(""));
    EXPECT_FALSE(IsAcceptableAppUuid(std::string(129, 'x')));
    EXPECT_FALSE(IsAcceptableAppUuid("tab\there"));
    EXPECT_FALSE(IsAcceptableAppUuid("\x7f"));
    EXPECT_FALSE(IsAcceptableAppUuid("caf\xc3\xa9"));
}

}  // namespace
}  // namespace vela::server
