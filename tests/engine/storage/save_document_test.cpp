/*
 * Checks the body format of a save document without any file or frame around it. One test writes a
 * document, parses it and writes it again, expecting equal contents and equal bytes. Another
 * forges bodies through a small chained builder and expects the parser to refuse each with an
 * error text. The last covers erasing keys by exact name and by a part of the name.
 */
#include <gtest/gtest.h>

#include "engine/storage/save_document.h"
#include "engine/storage/wire.h"
#include "storage_test_support.h"

namespace orin::storage::test {
namespace {

// Builds bodies byte by byte, to forge what the writer never makes.
struct Body {
    // Must stay declared before the writer, which is constructed on it: members are initialised in
    // order of declaration.
    Bytes bytes;
    wire::Writer w{bytes};
    Body& U8(std::uint8_t v) { w.U8(v); return *this; }
    Body& U32(std::uint32_t v) { w.U32(v); return *this; }
    Body& I32(std::int32_t v) { w.I32(v); return *this; }
    Body& Str(std::string_view s) { w.Str(s); return *this; }
    // Writes the key and the type tag only. The caller appends the value, which lets a case leave
    // it out, cut it short or give it the wrong form.
    Body& Entry(std::string_view key, ValueType type) {
        Str(key);
        return U8(static_cast<std::uint8_t>(type));
    }
    // A record list header: shape, fields, count.
    Body& Records(std::string_view key, std::vector<std::pair<std::string, ValueType>> fields,
                  std::uint32_t count) {
        // The field count takes a single byte, while the record count after the field list takes
        // four.
        Entry(key, ValueType::RecordList).Str("SavedChatData").U8(static_cast<std::uint8_t>(fields.size()));
        for (const auto& [name, type] : fields) Str(name).U8(static_cast<std::uint8_t>(type));
        return U32(count);
    }
};

TEST(SaveDocument, EveryWrittenDocumentParsesBackEqualAndReserializesToTheSameBytes) {
    SaveDocument doc;
    doc.Set("i", -5);
    doc.Set("b", false);
    doc.Set("f", 3.5f);
    doc.Set("l", std::int64_t{-1});
    // The explicit length 2 keeps the leading zero byte; built from the literal alone, the string
    // would end before it and be empty.
    doc.Set("s", std::string("\0x", 2));
    doc.Set("", std::string("empty key"));
    doc.Set("list", std::vector<std::int32_t>{INT32_MIN, 0, INT32_MAX});
    doc.SetRecords("chat", ChatLog(3, 10));
    doc.SetRecords("none", std::vector<ChatEntry>{});
    const Bytes body = doc.Serialize();
    std::string error;
    const auto parsed = SaveDocument::Parse(body, &error);
    ASSERT_TRUE(parsed.has_value()) << error;
    EXPECT_EQ(*parsed, doc);
    // Equal bytes, beyond equal contents, show that the order of entries survives parsing.
    EXPECT_EQ(parsed->Serialize(), body);
    // The empty key and the empty record list count as entries like the others.
    EXPECT_EQ(parsed->size(), 9u);
}

TEST(SaveDocument, MalformedBodiesAreRejected) {
    using V = ValueType;
    struct Case {
        const char* name;
        Bytes body;
    };
    // The int list count 0x40000000 is chosen for its product: times 4 bytes it is 2^32, which
    // wraps to 0 in 32 bits, so a size check done in 32 bits would let it pass.
    const Case cases[] = {
        {"nothing", {}},
        {"count without entries", Body().U32(1).bytes},
        {"key longer than the body", Body().U32(1).U32(1000).bytes},
        {"type tag 0", Body().U32(1).Entry("k", V(0)).I32(1).bytes},
        {"type tag 8", Body().U32(1).Entry("k", V(8)).I32(1).bytes},
        {"int cut short", Body().U32(1).Entry("k", V::Int).U8(1).bytes},
        {"bool of 2", Body().U32(1).Entry("k", V::Bool).U8(2).bytes},
        {"string longer than the body", Body().U32(1).Entry("k", V::String).U32(50).U8('a').bytes},
        {"same key twice", Body().U32(2).Entry("k", V::Int).I32(1).Entry("k", V::Int).I32(2).bytes},
        {"bytes after the last entry", Body().U32(1).Entry("k", V::Int).I32(1).U8(0).bytes},
        {"int list count beyond the body", Body().U32(1).Entry("k", V::IntList).U32(0x40000000).I32(1).bytes},
        {"record list without fields", Body().U32(1).Records("k", {}, 0).bytes},
        {"record field of list type", Body().U32(1).Records("k", {{"id", V::IntList}}, 0).bytes},
        {"record field without a name", Body().U32(1).Records("k", {{"", V::Int}}, 0).bytes},
        {"record field named twice", Body().U32(1).Records("k", {{"id", V::Int}, {"id", V::Bool}}, 0).bytes},
        {"record count beyond the body", Body().U32(1).Records("k", {{"id", V::Int}}, 0xffffffffu).I32(1).bytes},
        {"record bool of 7", Body().U32(1).Records("k", {{"on", V::Bool}}, 1).U8(7).bytes},
        {"record string beyond the body", Body().U32(1).Records("k", {{"s", V::String}}, 1).U32(9).bytes},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(SaveDocument::Parse(c.body, &error).has_value()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // The smallest valid body, a count of zero. It keeps a parser that refuses everything from
    // passing this test.
    EXPECT_TRUE(SaveDocument::Parse(Body().U32(0).bytes).has_value());
}

TEST(SaveDocument, EraseContainingRemovesEveryKeyWithThePart) {
    SaveDocument doc;
    // Three keys contain the part: at the start, as the whole key and in the middle. "EventsData"
    // lacks the underscore and stays.
    for (const char* key : {"EventsData_1", "EventsData_", "xEventsData_9", "EventsData", "ChatID"}) {
        doc.Set(key, 1);
    }
    EXPECT_EQ(doc.EraseContaining("EventsData_"), 3u);
    // Keys come back sorted, not in the order they were set: ChatID was set last.
    EXPECT_EQ(doc.Keys(), (std::vector<std::string>{"ChatID", "EventsData"}));
    EXPECT_TRUE(doc.Erase("ChatID"));
    EXPECT_FALSE(doc.Erase("ChatID"));
}

}  // namespace
}  // namespace orin::storage::test
