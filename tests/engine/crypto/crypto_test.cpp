/*
 * Checks hashing, keyed hashing, AES-256 in CBC mode, Base64 and random bytes against known
 * answers and by round trips. FromHex turns hex text into keys and messages, and ToHex turns
 * results back into text for comparison. Malformed cipher text or Base64 is answered with an empty
 * optional, while a key or IV of the wrong size is a programmer error that raises an assertion.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/assert.h"
#include "engine/crypto/aes_cbc.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/hmac_sha256.h"
#include "engine/crypto/secure_random.h"
#include "engine/crypto/sha256.h"

namespace orin::crypto {
namespace {

// Expects lower-case hex and does not check its input. "0b" becomes 0 << 4 | 11, the single byte
// 11.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    auto nibble = [](char c) {
        return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    };
    // Comparing i + 1 with the size avoids the unsigned wrap that size() - 1 would have on an
    // empty text, and it leaves an odd last digit unread.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    }
    return out;
}

Bytes Repeat(std::uint8_t byte, std::size_t n) { return Bytes(n, byte); }

// FIPS 180-2 examples and the NIST one-million-'a' message.
TEST(Sha256, KnownAnswers) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Only the first 20 characters go into a failure message, which keeps the
        // million-character case readable.
        EXPECT_EQ(ToHex(Sha256Digest(AsBytes(c.message))), c.digest) << c.message.substr(0, 20);
    }
}

TEST(Sha256, PiecesHashLikeTheWholeAndTheHasherRestartsAfterFinal) {
    const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    // One hasher serves all the splits, so each pass after the first gives the right digest only
    // if Final left it in its starting state.
    Sha256 hasher;
    // The message is 56 bytes long, so split 0 makes the first piece empty and split 56 the
    // second. With the one padding byte and the 8-byte length it needs 65 bytes, so the padding
    // spills into a second 64-byte block.
    for (std::size_t split : {0u, 1u, 7u, 55u, 56u}) {
        hasher.Update(AsBytes(std::string_view(message).substr(0, split)));
        hasher.Update(AsBytes(std::string_view(message).substr(split)));
        EXPECT_EQ(ToHex(hasher.Final()),
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1")
            << "split at " << split;
    }
}

// RFC 4231, test cases 1-4, 6 and 7 (case 5 is a truncated MAC).
TEST(HmacSha256, Rfc4231KnownAnswers) {
    struct Case {
        Bytes key;
        std::string data;
        const char* mac;
    };
    // HMAC-SHA-256 fills a short key with zeros up to the 64-byte block and first hashes a longer
    // one, so the 20-byte and 131-byte keys take different paths.
    const Case cases[] = {
        {Repeat(0x0b, 20), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {Bytes{'J', 'e', 'f', 'e'}, "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {Repeat(0xaa, 20), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {Repeat(0xaa, 131), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {Repeat(0xaa, 131),
         "This is a test using a larger than block-size key and a larger than block-size data. "
         "The key needs to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToHex(HmacSha256(c.key, AsBytes(c.data))), c.mac) << c.data.substr(0, 20);
    }
}

TEST(HmacSha256, EmptyKeyAndMessageWorkAndConstantTimeEqualComparesBytes) {
    // Python's hmac.new(b"", b"", sha256).
    EXPECT_EQ(ToHex(HmacSha256({}, {})),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
    const Bytes a = {1, 2, 3};
    EXPECT_TRUE(ConstantTimeEqual(a, Bytes{1, 2, 3}));
    EXPECT_FALSE(ConstantTimeEqual(a, Bytes{1, 2, 4}));
    // A matching prefix is not enough: views of different lengths are unequal.
    EXPECT_FALSE(ConstantTimeEqual(a, Bytes{1, 2}));
    EXPECT_TRUE(ConstantTimeEqual({}, {}));
}

// 64 hex digits give the 32 bytes that AES-256 needs, and the 32 digits of the IV give one 16-byte
// block.
const Bytes kNistKey = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes kNistIv = FromHex("000102030405060708090a0b0c0d0e0f");

// NIST SP 800-38A F.2.5 (CBC-AES256.Encrypt); the last block is the PKCS#7
// padding block, from `openssl enc -aes-256-cbc` with the same key and IV.
TEST(Aes256Cbc, KnownAnswers) {
    struct Case {
        Bytes plain;
        const char* cipher;
    };
    // PKCS#7 adds between 1 and 16 bytes, so the cipher text is longer than the plain text in each
    // case. The 64-byte message becomes 80 bytes, "Hello" is filled with eleven bytes of value 11,
    // and the empty message becomes one block of sixteen bytes of value 16.
    const Case cases[] = {
        {FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                 "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"),
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"
         "3f461796d6b0d6b2e0c2a72b4d80e644"},
        {Bytes{'H', 'e', 'l', 'l', 'o'}, "b0a5133e7c5a1f6fe134ca7635fd1b1d"},
        {Bytes{}, "7e9248e5d829ca7593f0c549db2f5b8c"},
    };
    for (const Case& c : cases) {
        const Bytes cipher = Aes256CbcEncrypt(kNistKey, kNistIv, c.plain);
        EXPECT_EQ(ToHex(cipher), c.cipher);
        const auto plain = Aes256CbcDecrypt(kNistKey, kNistIv, cipher);
        ASSERT_TRUE(plain.has_value()) << c.cipher;
        EXPECT_EQ(*plain, c.plain);
    }
}

TEST(Aes256Cbc, BadCipherTextsAnswerNothing) {
    // The 13-byte text is padded with three bytes of value 3 to a single block. CBC carries no
    // authentication tag, so a wrong key shows only through padding that does not fit. Random
    // bytes end in fitting padding about once in 256 times, so changing the key, IV or text here
    // could make a case below decrypt to something.
    const Bytes good = Aes256CbcEncrypt(kNistKey, kNistIv, AsBytes("some progress"));
    Bytes flippedLast = good;
    flippedLast.back() ^= 0x01;  // changes the padding byte
    Bytes otherKey = kNistKey;
    // One flipped bit leaves the key at its valid length, so the size assertion is not what
    // refuses this case.
    otherKey[0] ^= 0x80;
    struct Case {
        const char* name;
        Bytes key;
        Bytes cipher;
    };
    const Case cases[] = {
        {"empty", kNistKey, {}},
        {"not whole blocks", kNistKey, Bytes(good.begin(), good.end() - 1)},
        {"padding broken", kNistKey, flippedLast},
        {"wrong key", otherKey, good},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Aes256CbcDecrypt(c.key, kNistIv, c.cipher).has_value()) << c.name;
    }
}

TEST(Aes256Cbc, KeyAndIvSizesAreCheckedAsProgrammerErrors) {
    // Has to be alive during the calls below, which rely on a failed check arriving as an
    // AssertionError that can be caught.
    ScopedThrowingAsserts throwing;
    const Bytes shortKey(16, 0);
    try {
        (void)Aes256CbcEncrypt(shortKey, kNistIv, AsBytes("x"));
        FAIL() << "a 16-byte key was accepted";
    } catch (const AssertionError& e) {
        EXPECT_STREQ(e.what(), "Aes256CbcEncrypt(): the key must be 32 bytes");
    }
    // The key has its full 32 bytes and the cipher text is one whole block, so the 8-byte IV is
    // the only wrong size.
    EXPECT_THROW((void)Aes256CbcDecrypt(kNistKey, Bytes(8, 0), Bytes(16, 0)), AssertionError);
}

// The cloud-save cipher: key = SHA-256 of the password, IV of zero bytes,
// Base64 text out; it must come back from its own text.
TEST(Aes256Cbc, PasswordCipherRoundTripsThroughBase64) {
    // A SHA-256 digest is 32 bytes long, so it fits as an AES-256 key without trimming or filling.
    const Digest key = Sha256Digest(AsBytes("pa55wd"));
    const Bytes iv(kAesBlockSize, 0);
    // The tail holds multi-byte UTF-8 characters, so the round trip also covers bytes above 0x7f.
    const std::string plain = "{\"autoSavedData\":[1,2,3]} \xed\x95\x9c\xea\xb8\x80";
    const std::string text = Base64Encode(Aes256CbcEncrypt(key, iv, AsBytes(plain)));
    const auto cipher = Base64Decode(text);
    ASSERT_TRUE(cipher.has_value());
    const auto back = Aes256CbcDecrypt(key, iv, *cipher);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(ToText(*back), plain);
}

// RFC 4648 section 10; the decoded lengths check that padding is taken off
// (EVP_DecodeBlock alone returns whole groups of three).
TEST(Base64, Rfc4648KnownAnswersBothWays) {
    // The lengths 0 to 6 cover each remainder modulo three twice or more: one left-over byte ends
    // in "==", two end in "=", and none needs no padding.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},       {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, text] : cases) {
        EXPECT_EQ(Base64Encode(AsBytes(plain)), text);
        const auto decoded = Base64Decode(text);
        ASSERT_TRUE(decoded.has_value()) << text;
        EXPECT_EQ(ToText(*decoded), plain) << text;
    }
}

TEST(Base64, LongInputsRoundTripAcrossChunks) {
    Bytes data(200000);
    // The second term breaks the 256-byte period of i * 7. Byte 256 would otherwise equal byte 0,
    // but it becomes 1793 mod 256 = 1, so a shifted or repeated piece does not compare equal by
    // accident.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    // 200000, 199999 and 199998 leave remainders 2, 1 and 0 modulo three, so each padding form is
    // met on a long input. 49152 is a multiple of three and encodes to exactly 65536 characters.
    for (std::size_t n : {data.size(), data.size() - 1, data.size() - 2, std::size_t{49152}}) {
        const ByteView part(data.data(), n);
        const std::string text = Base64Encode(part);
        // Each started group of three bytes takes four characters: 200000 bytes make 66667 groups
        // and 266668 characters.
        ASSERT_EQ(text.size(), (n + 2) / 3 * 4);
        const auto back = Base64Decode(text);
        ASSERT_TRUE(back.has_value()) << n;
        EXPECT_TRUE(std::equal(back->begin(), back->end(), part.begin(), part.end())) << n;
    }
}

TEST(Base64, MalformedTextsAnswerNothing) {
    // "Z===", " Zm9" and "Z=g=" are four characters long, so a length check alone would let them
    // through.
    const char* cases[] = {
        "Zg=",       // not a multiple of four
        "Zg",        // unpadded
        "Z===",      // three padding characters
        "====",
        "Zg==Zm8=",  // padding in the middle
        "Zm9v\n",    // white space
        " Zm9",
        "Zm9*",      // outside the alphabet
        "Zm-_",      // URL-safe alphabet is not this one
        "Z=g=",
    };
    for (const char* text : cases) EXPECT_FALSE(Base64Decode(text).has_value()) << '"' << text << '"';
}

TEST(SecureRandom, FillsBuffersAndTwoDrawsDiffer) {
    std::vector<std::uint8_t> a(32, 0), b(32, 0);
    ASSERT_TRUE(SecureRandomBytes(a));
    ASSERT_TRUE(SecureRandomBytes(b));
    // Two independent 32-byte draws are equal with probability 2^-256, so a failure here means a
    // real fault rather than bad luck.
    EXPECT_NE(a, b);
    EXPECT_NE(a, std::vector<std::uint8_t>(32, 0));

    // A draw larger than the kernel hands out at once is filled to its end.
    std::vector<std::uint8_t> large(1 << 20, 0);
    ASSERT_TRUE(SecureRandomBytes(large));
    // The buffer began as zeros, so a fill that stopped early would leave its last 64 bytes zero.
    EXPECT_NE(std::vector<std::uint8_t>(large.end() - 64, large.end()), std::vector<std::uint8_t>(64, 0));
}

}  // namespace
}  // namespace orin::crypto
