#include "engine/resources/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace orin {
namespace {

using json = nlohmann::json;

// The same tree with the same value types: json's own == takes 1 and 1.0
// (and an unsigned and a signed 1) as equal.
::testing::AssertionResult SameDocument(const json& a, const json& b, const std::string& at = "") {
    if (a.type() != b.type()) {
        return ::testing::AssertionFailure() << at << ": " << a.type_name() << " vs " << b.type_name() << " ("
                                             << a.dump() << " vs " << b.dump() << ")";
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
        for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt) {
            if (it.key() != jt.key()) return ::testing::AssertionFailure() << at << ": key " << it.key() << " vs " << jt.key();
            if (auto r = SameDocument(*it, *jt, at + "/" + it.key()); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (auto r = SameDocument(a[i], b[i], at + "/" + std::to_string(i)); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    // Bit for bit for doubles (a -0.0 stays negative), by value otherwise.
    if (a.is_number_float()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        if (std::signbit(x) != std::signbit(y) || x != y) {
            return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
        }
        return ::testing::AssertionSuccess();
    }
    if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
    return ::testing::AssertionSuccess();
}

// Both readers agree: the same document, or both refuse with the same message.
void ExpectLikeTheLibrary(const std::string& text) {
    json ours;
    std::string error;
    const bool ok = ParseJsonText(text, ours, error);
    json theirs;
    std::string theirError;
    try {
        theirs = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        theirError = e.what();
    }
    json direct;
    const bool directly = ReadJsonDirectly(text, direct);
    if (theirError.empty()) {
        ASSERT_TRUE(ok) << text << ": refused with " << error;
        EXPECT_TRUE(SameDocument(ours, theirs)) << text;
        if (directly) {
            EXPECT_TRUE(SameDocument(direct, theirs)) << text;
        }
    } else {
        EXPECT_FALSE(directly) << text << ": read directly what the library refuses (" << theirError << ")";
        EXPECT_FALSE(ok) << text << ": accepted what the library refuses (" << theirError << ")";
        EXPECT_EQ(error, theirError) << text;
    }
}

TEST(JsonText, ReadsDocumentsAsTheLibraryDoes) {
    const char* const cases[] = {
        // Values of every kind, and the number types: unsigned, signed, double.
        R"({"name": "Cell", "active": true, "hidden": false, "none": null, "list": [1, -2, 3.5, -0, -0.0, 0, 1e3]})",
        R"([0, 18446744073709551615, -9223372036854775808, 9223372036854775807, 1E+2, 2.5e-3, 123456789.125])",
        R"([0.1, 0.30000000000000004, 5e-324, 1.7976931348623157e308, 4.9406564584124654e-324])",
        // Out of range: the library makes doubles of too large whole numbers
        // and takes an underflow as 0; an overflow is its error.
        R"([18446744073709551616, -9223372036854775809, 1e-400, 1e400, -1e400])",
        "[18446744073709551616]", "[1e-400]",
        // Layout: every kind of white space, empty containers, nesting.
        " \t\r\n{ \"a\" : [ ] , \"b\" : { } , \"c\" : [ [ [ ] ] ] } \n",
        "{}", "[]", "\"just a string\"", "42", "-7", "true", "null",
        // Keys: order, a key given twice (the last value stays), an empty key.
        R"({"b": 1, "a": 2, "b": 3, "": 4})",
        // Strings: escapes, UTF-8, a \u escape and a surrogate pair, a byte order mark.
        R"(["a\"b\\c\/d\be\ff\ng\rh\ti", "caf\u00e9", "\ud83d\ude00", "日本語 ✕ 😀"])",
        "\xEF\xBB\xBF{\"bom\": 1}",
        // Refused: truncated, trailing text, bad numbers, bad literals, bad
        // strings (control characters, broken UTF-8, bad escapes), comments.
        "", " ", "{", "[1, 2", R"({"a": 1,})", "[1,]", R"({"a" 1})", R"({a: 1})", "{} {}", "[1] x",
        "01", "-", "1.", ".5", "1e", "1e+", "+1", "-01", "0x10", "NaN", "Infinity", "tru", "nul", "falsey",
        "\"tab\there\"", "\"new\nline\"", "\"\x01\"", "\"unterminated", R"("\x")", R"("\u12")", R"("\ud83d")",
        "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\x80\"", "\"\xE2\x9C\"", "\"\xFF\"",
        "[1] // note", "/* c */ 1",
    };
    for (const char* text : cases) ExpectLikeTheLibrary(text);
    // The plain documents content is made of take the direct way.
    for (const char* text : {R"({"name": "Cell", "rect": {"sizeDelta": [0, 120.5]}, "children": [{"name": "A"}]})",
                             R"(["日本語 ✕", "a\"b\n", -3, 18446744073709551615, true, null])"}) {
        json direct;
        EXPECT_TRUE(ReadJsonDirectly(text, direct)) << text;
    }
    ExpectLikeTheLibrary(std::string("{\"a\": \"x\0y\"}", 12));
    ExpectLikeTheLibrary(std::string("[1,\0 2]", 7));
    // Very deep nesting is handed to the library, which does not recurse.
    ExpectLikeTheLibrary(std::string(3000, '[') + std::string(3000, ']'));
    ExpectLikeTheLibrary(std::string(3000, '[') + std::string(2999, ']'));
}

// Random texts made of JSON's own pieces, mostly well-formed: every one is
// read as the library reads it, or refused with its message.
TEST(JsonText, AgreesWithTheLibraryOnRandomTexts) {
    const std::vector<std::string> pieces = {
        "{", "}", "[", "]", ",", ":", " ", "\n", "\"k\"", "\"v\\n\"", "\"é\"", "\"\\u0041\"", "0", "-1", "2.5",
        "1e9", "18446744073709551616", "true", "false", "null", "\"", "\\", "-", ".", "e", "\xC3", "\x7F", "\t"};
    std::mt19937 rng(20261226);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 14);
    int accepted = 0;
    for (int n = 0; n < 2500; ++n) {
        std::string text;
        const int count = length(rng);
        for (int i = 0; i < count; ++i) text += pieces[pick(rng)];
        json ours;
        std::string error;
        if (ParseJsonText(text, ours, error)) ++accepted;
        ExpectLikeTheLibrary(text);
        if (HasFailure()) return;
    }
    EXPECT_GT(accepted, 100) << "the random texts should hold well-formed documents too";
}

}  // namespace
}  // namespace orin
