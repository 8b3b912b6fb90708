#include <gtest/gtest.h>

#include "server/request_key.h"
#include "server/testing/wire_client.h"

namespace vela::server {
namespace {

// Made with the openssl command line, apart from any of our code:
//   inner key  = "Zq8fK2mLx9PwRt4vBn7cYh3J", password "abc123"
//   key text   = aes-256-cbc, key sha256("abc123"), IV 0, of the inner key
//   request key = aes-256-cbc, key sha256(inner key), IV 0, of the service id
constexpr const char* kServiceId = "0f5e2a4c-1b3d-4e6f-8a9b-0c1d2e3f4a5b";
constexpr const char* kKeyText = "axKW2P9k4K1Punf1zxOmYjuRBfGUu2EhfwQL4dE4D3s=";
constexpr const char* kPassword = "abc123";
constexpr const char* kRequestKey = "87O6H2O82KW7ZMMnpY/0+J8aWKIpZ/EL9vVNhmapWE4stNYnKC3QIP8DrttTu/Tz";

TEST(RequestKey, MatchesAKeyMadeWithOpenSslAlone) {
    EXPECT_EQ(DecryptText(kKeyText, kPassword), "Zq8fK2mLx9PwRt4vBn7cYh3J");
    EXPECT_EQ(DeriveRequestKey(kKeyText, kPassword, kServiceId), kRequestKey);
    EXPECT_EQ(testing::GameRequestKey({kServiceId, kKeyText, kPassword}), kRequestKey);
}

TEST(RequestKey, AWrongPasswordOrDamagedKeyTextGivesNoKey) {
    for (const char* password : {"abc124", "", "ABC123"}) {
        const auto key = DeriveRequestKey(kKeyText, password, kServiceId);
        // A wrong password fails the padding check, except by a rare chance,
        // and then still gives another key.
        EXPECT_TRUE(!key || *key != kRequestKey) << password;
    }
    EXPECT_FALSE(DeriveRequestKey("not base64!", kPassword, kServiceId));
    EXPECT_FALSE(DeriveRequestKey("", kPassword, kServiceId));
    EXPECT_FALSE(DeriveRequestKey("axKW2P9k4K1Punf1zxOmYg==", kPassword, kServiceId)) << "one block cut off";
}

TEST(RequestKey, FreshSecretsHaveTheGamesShapeAndWorkTogether) {
    const auto a = MakeServiceSecrets();
    const auto b = MakeServiceSecrets();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->gameServiceId.size(), 36u);
    EXPECT_EQ(a->gameServiceId[14], '4');
    EXPECT_EQ(a->keyText.size(), 44u);
    EXPECT_EQ(a->password.size(), 6u);
    EXPECT_NE(a->gameServiceId, b->gameServiceId);
    EXPECT_NE(a->keyText, b->keyText);
    const auto key = DeriveRequestKey(a->keyText, a->password, a->gameServiceId);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, testing::GameRequestKey({a->gameServiceId, a->keyText, a->password}));
}

TEST(RequestKey, SameKeyComparesWholeTexts) {
    EXPECT_TRUE(SameKey(kRequestKey, kRequestKey));
    EXPECT_FALSE(SameKey(kRequestKey, std::string(kRequestKey).substr(1)));
    EXPECT_FALSE(SameKey(kRequestKey, std::string(kRequestKey) + "="));
    std::string flipped = kRequestKey;
    flipped.back() = 'u';
    EXPECT_FALSE(SameKey(kRequestKey, flipped));
    EXPECT_TRUE(SameKey("", ""));
}

}  // namespace
}  // namespace vela::server
