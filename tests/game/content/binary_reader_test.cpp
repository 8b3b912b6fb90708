// The field encodings of the table files and the reader's refusal to read
// outside its buffer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/content/binary_reader.h"
#include "game/content/binary_writer.h"

namespace vela {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pins down the bytes of the table format and what the reader does with broken ones. The string
// and list tests write with BinaryWriter and read the same bytes back, while the others feed
// hand-made bytes, so that a mistake shared by writer and reader can't hide. The reader works on
// the caller's buffer, so the bytes are kept in named variables that outlive it. A failed read
// returns false, records an error and leaves the position at the start of the field.
struct LengthCase {
    std::size_t length;
    Bytes prefix;
};

TEST(BinaryStrings, SevenBitLengthPrefixes) {
    // The lengths sit on both sides of each step in prefix size: 127 and 128, 16383 and 16384.
    // Each byte holds seven bits, lowest first, and its top bit says that another follows: 200 is
    // 0x48 + 1 * 128, written as 0xC8, 0x01.
    const LengthCase cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {200, {0xC8, 0x01}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
    };
    for (const LengthCase& c : cases) {
        const std::string text(c.length, 'a');
        BinaryWriter writer;
        writer.WriteString(text);
        // A reference to the writer's own buffer, which the reader and the string it returns point
        // into, so nothing more may be written while they are in use.
        const Bytes& bytes = writer.bytes();
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix) << c.length;

        BinaryReader reader(bytes);
        std::string_view read;
        ASSERT_TRUE(reader.ReadString(read)) << c.length;
        EXPECT_EQ(read, text);
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(read.data()), bytes.data() + c.prefix.size())
            << "a view into the buffer, not a copy";
        // Prefix and text together use up the whole buffer, so the reader would stand right at the
        // next field.
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(BinaryStrings, Utf8BytesAreCountedNotCharacters) {
    BinaryWriter writer;
    writer.WriteString("안녕");   // 2 characters, 6 bytes
    EXPECT_EQ(writer.bytes().front(), 6);
}

TEST(BinaryFields, LittleEndianIntsFloatsAndBools) {
    // Two ints, a float and two bools, 14 bytes in all. The float's bytes 00 00 C0 3F are
    // 0x3FC00000 read from the low end, which is 1.5.
    const Bytes bytes = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x02};
    BinaryReader reader(bytes);
    std::int32_t i = 0, minusOne = 0;
    float f = 0;
    // Each bool starts as the opposite of what is expected, so a read that reported success
    // without storing a value would be caught.
    bool no = true, yes = false;
    ASSERT_TRUE(reader.ReadInt32(i));
    ASSERT_TRUE(reader.ReadInt32(minusOne));
    ASSERT_TRUE(reader.ReadSingle(f));
    ASSERT_TRUE(reader.ReadBoolean(no));
    ASSERT_TRUE(reader.ReadBoolean(yes));
    EXPECT_EQ(i, 0x12345678);
    EXPECT_EQ(minusOne, -1);
    EXPECT_EQ(f, 1.5f);
    EXPECT_FALSE(no);
    EXPECT_TRUE(yes) << "any byte other than 0 is true";
    EXPECT_TRUE(reader.AtEnd());
}

TEST(BinaryFields, ListsAreACountThenElements) {
    BinaryWriter writer;
    // The second value is the largest for 32 bits and would come back as -1 if the elements were
    // treated as signed.
    const std::uint32_t values[] = {10000200, 4294967295u};
    writer.WriteList(std::span<const std::uint32_t>(values));
    EXPECT_EQ(writer.bytes(), (Bytes{2, 0, 0, 0, 0x48, 0x97, 0x98, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    BinaryReader reader(writer.bytes());
    UIntList list;
    ASSERT_TRUE(reader.ReadUIntList(list));
    EXPECT_EQ(list.ToVector(), (std::vector<std::uint32_t>{10000200, 4294967295u}));

    // A count of 0 is a valid list and not an error: the four count bytes are consumed and nothing
    // follows.
    const Bytes zeroCount{0, 0, 0, 0};
    BinaryReader empty(zeroCount);
    IntList none;
    ASSERT_TRUE(empty.ReadIntList(none));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(empty.AtEnd());
}

// One broken field: its bytes, the read method to try on it and the error expected.
struct BadCase {
    const char* what;
    Bytes bytes;
    int field;   // 0 int, 1 string, 2 list, 3 float, 4 bool
    ReadErrorKind kind;
};

TEST(BinaryFields, BadBytesFailWithoutReadingOutsideTheBuffer) {
    // The fifth byte of a length may add only four bits, so 0x1F there is a bad length, while 0x0F
    // gives a valid 4294967295 that fails for lack of text. A count of 2^30 needs 2^32 bytes,
    // which wraps to 0 in 32 bits and would then seem to fit.
    const BadCase cases[] = {
        {"int with 3 bytes", {1, 2, 3}, 0, ReadErrorKind::PastEnd},
        {"float with 0 bytes", {}, 3, ReadErrorKind::PastEnd},
        {"bool with 0 bytes", {}, 4, ReadErrorKind::PastEnd},
        {"string length 5, 2 bytes of text", {5, 'a', 'b'}, 1, ReadErrorKind::StringTooLong},
        {"string length 128 cut after its first byte", {0x80}, 1, ReadErrorKind::PastEnd},
        {"string length of 6 bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 1, ReadErrorKind::BadStringLength},
        {"string length above 32 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, 1, ReadErrorKind::BadStringLength},
        {"string length 2^32-1", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'}, 1, ReadErrorKind::StringTooLong},
        {"list count -1", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, 2, ReadErrorKind::NegativeCount},
        {"list count 3, 2 elements", {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, 2, ReadErrorKind::CountTooLarge},
        {"list count 2^30 (4 * count overflows 32 bits)", {0, 0, 0, 0x40, 1, 2, 3, 4}, 2, ReadErrorKind::CountTooLarge},
        {"list count cut short", {3, 0}, 2, ReadErrorKind::PastEnd},
    };
    for (const BadCase& c : cases) {
        // A prefix int so the failing field does not start at 0.
        Bytes bytes = {9, 0, 0, 0};
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        BinaryReader reader(bytes);
        std::int32_t prefix = 0;
        ASSERT_TRUE(reader.ReadInt32(prefix));
        bool ok = true;
        std::int32_t i;
        float f;
        bool b;
        std::string_view s;
        IntList l;
        switch (c.field) {
            case 0: ok = reader.ReadInt32(i); break;
            case 1: ok = reader.ReadString(s); break;
            case 2: ok = reader.ReadIntList(l); break;
            case 3: ok = reader.ReadSingle(f); break;
            default: ok = reader.ReadBoolean(b); break;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(reader.Failed()) << c.what;
        EXPECT_EQ(reader.Error().kind, c.kind) << c.what;
        // Offset 4 is where the field begins, just after the prefix int. It holds even for strings
        // and lists, where the length or count was read before the failure showed.
        EXPECT_EQ(reader.Error().offset, 4u) << c.what;
        EXPECT_EQ(reader.Position(), 4u) << c.what << ": the position stays where the field began";
    }
}

TEST(BinaryFields, ErrorDescriptionsNameFieldOffsetAndSizes) {
    // The first list claims 3 elements, 12 bytes, with 4 left after its count. The second count,
    // 0xFFFFFFFE, is -2 as a signed int. The last has 2 of the 4 bytes an int needs.
    const Bytes shortList{3, 0, 0, 0, 1, 0, 0, 0}, negativeList{0xFE, 0xFF, 0xFF, 0xFF}, cutInt{1, 2};
    BinaryReader reader(shortList);
    IntList l;
    ASSERT_FALSE(reader.ReadIntList(l));
    EXPECT_EQ(DescribeReadError(reader.Error(), "contentCodes"),
              "contentCodes at offset 0 counts 3 elements, but only 4 bytes are left");

    BinaryReader negative(negativeList);
    ASSERT_FALSE(negative.ReadIntList(l));
    EXPECT_EQ(DescribeReadError(negative.Error(), "events"), "events at offset 0 has a negative count -2");

    BinaryReader shortInt(cutInt);
    std::int32_t i;
    ASSERT_FALSE(shortInt.ReadInt32(i));
    EXPECT_EQ(DescribeReadError(shortInt.Error(), "num"),
              "runs past the end of the file (num at offset 0 needs 4 bytes, 2 left)");
}

}  // namespace
}  // namespace vela
