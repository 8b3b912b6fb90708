// The cloud save's wire format on its own: the request key against an
// independent computation with the openssl program, the field order of the
// requests, and the strict reading of answers and of downloaded game data.

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/progress/api_config.h"
#include "game/progress/cloud_save_json.h"
#include "game/progress/encryption.h"
#include "game/progress/user_game_data_container.h"

namespace vela {
namespace {

// Runs a shell command and answers its standard output.
std::string Shell(const std::string& command) {
    std::string out;
    // A pipe that cannot be opened leaves the answer empty, and the command's exit status is not
    // looked at, so callers see a failure only through what was printed.
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// AES-256-CBC with the SHA-256 of `password` as key and a zero IV, Base64 on
// one line: the openssl program's own computation.
std::string OpensslEncrypt(const std::string& plain, const std::string& password) {
    // printf '%s' adds no newline, which would otherwise be hashed too. The -r form prints the
    // digest before the input's name, so cut keeps the hex digits alone. Password and plain text
    // stand between single quotes in the shell, so neither may contain one.
    const std::string digest = Shell("printf '%s' '" + password + "' | openssl dgst -sha256 -r | cut -d' ' -f1");
    // -K takes the key itself as hex digits, hence the digest made above. openssl pads the text to
    // whole 16-byte blocks by default.
    return Shell("printf '%s' '" + plain + "' | openssl enc -aes-256-cbc -K " + digest +
               " -iv 00000000000000000000000000000000 -base64 -A");
}

TEST(CloudSaveWire, TheRequestKeyMatchesTheOpensslProgramByteForByte) {
    if (Shell("command -v openssl").empty()) GTEST_SKIP() << "no openssl program on this machine";
    const std::string password = "h4rb0r";
    const std::string innerKey = "k8Jq2LmZ0pXr7TfW";
    const std::string serviceId = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const std::string keyText = OpensslEncrypt(innerKey, password);
    // The 16 characters of innerKey fill one block exactly, so padding adds a second: 32 bytes,
    // which Base64 writes as 11 groups of 4, 44 characters. An openssl call that printed nothing
    // also stops the test here.
    ASSERT_EQ(keyText.size(), 44u) << "32 bytes of cipher in Base64";
    EXPECT_EQ(Encryption::Encrypt(innerKey, password), keyText);
    EXPECT_EQ(Encryption::Decrypt(keyText, password), innerKey);

    ApiConfig config;
    config.baseUrl = "https://saves.example";
    config.gameServiceId = serviceId;
    config.keyText = keyText;
    config.password = password;
    // The password opens keyText to innerKey, and innerKey then encrypts the service id. The
    // expected side starts from innerKey directly, so a mistake in either step shows.
    EXPECT_EQ(UserGameDataContainer::RequestKey(config), OpensslEncrypt(serviceId, innerKey));

    // A password that does not open the key text gives no key at all.
    config.password = "h4rb0s";
    // RequestKey reports the failure as an empty string, while Decrypt below reports its own as
    // nullopt.
    EXPECT_EQ(UserGameDataContainer::RequestKey(config), "");
    EXPECT_EQ(Encryption::Decrypt("not base64!", password), std::nullopt);
}

TEST(CloudSaveWire, RequestsKeepTheFieldOrderAndTheAddressesEndInASlash) {
    // Email and Password are not set here, yet both requests must still carry the fields; the loop
    // below expects Email as an empty string.
    RequestSaveData save;
    save.GameServiceId = "id";
    save.AppUUID = "device";
    save.GameData = "{\"autoSavedData\":[1]}";
    save.Key = "key";
    save.KeyID = 11;
    save.deviceInfo = {"model", "name", "os"};
    RequestLoadData load;
    load.KeyID = 11;
    load.deviceInfo = save.deviceInfo;
    struct Case {
        std::string json;
        std::vector<std::string> order;
    };
    // The load request has the save request's fields in the same order, without GameData.
    const Case cases[] = {
        {CloudSaveJson::ToJson(save),
         {"GameServiceId", "AppUUID", "Email", "Password", "GameData", "Key", "KeyID", "DeviceInfo"}},
        {CloudSaveJson::ToJson(load), {"GameServiceId", "AppUUID", "Email", "Password", "Key", "KeyID", "DeviceInfo"}},
    };
    for (const Case& c : cases) {
        // ordered_json keeps the keys as they stand in the text. Plain nlohmann::json sorts them
        // by name, so a wrong order would go unseen.
        const nlohmann::ordered_json j = nlohmann::ordered_json::parse(c.json);
        std::vector<std::string> keys;
        for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, c.order) << c.json;
        EXPECT_EQ(j["KeyID"], 11);
        EXPECT_EQ(j["Email"], "");
        EXPECT_EQ(j["DeviceInfo"].dump(), R"({"DeviceModel":"model","DeviceType":"name","OSType":"os"})");
    }
    EXPECT_EQ(nlohmann::json::parse(cases[0].json)["GameData"], save.GameData) << "the container travels as a string";

    GameDataContainer data;
    // Both ends of the byte range must come out as plain numbers, and the two lists left unset
    // must be written as [] rather than dropped.
    data.autoSavedData = std::vector<std::uint8_t>{0, 127, 255};
    EXPECT_EQ(CloudSaveJson::ToJson(data), R"({"autoSavedData":[0,127,255],"chapterInitialData":[],"collectibleItemData":[]})");

    ApiConfig config;
    // With or without a slash at the end of the base, exactly one must stand between the host and
    // the path.
    for (const char* base : {"https://saves.example", "https://saves.example/"}) {
        config.baseUrl = base;
        EXPECT_EQ(config.Url(UserGameDataContainer::SAVE_API), "https://saves.example/v1/userGameData/save/");
        EXPECT_EQ(config.Url(UserGameDataContainer::LOAD_API), "https://saves.example/v1/userGameData/load/");
    }
}

TEST(CloudSaveWire, OnlyAResponseDataObjectWithAWholeNumberCodeIsAnAnswer) {
    struct Case {
        const char* body;
        bool ok;
        int code = 0;
    };
    // 99999999999 is a whole number but does not fit a 32-bit int. In the last row the raw string
    // ends only at the final )", so the body is a complete object followed by )garbage: text after
    // a valid answer spoils it.
    const Case cases[] = {
        {R"({"ResultCode":0,"Description":"","GameData":"{}"})", true, 0},
        {R"({"ResultCode":1,"Description":"EmptyGameData"})", true, 1},
        {R"({"ResultCode":0,"Description":null,"GameData":null,"Extra":{"a":[1,{"b":2}]}})", true, 0},
        {R"({"Description":"no code"})", false},
        {R"({"ResultCode":"0"})", false},
        {R"({"ResultCode":0.5})", false},
        {R"({"ResultCode":true})", false},
        {R"({"ResultCode":99999999999})", false},
        {R"({"ResultCode":0,"GameData":[1,2]})", false},
        {R"({"ResultCode":0,"Description":7})", false},
        {R"({"ResultCode":0,"ResultCode":1})", false},
        {R"([{"ResultCode":0}])", false},
        {"<html>502 Bad Gateway</html>", false},
        {"", false},
        {R"({"ResultCode":0})garbage)", false},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<ResponseData> r = CloudSaveJson::ParseResponseData(c.body, &error);
        EXPECT_EQ(r.has_value(), c.ok) << c.body;
        if (r) {
            EXPECT_EQ(r->ResultCode, c.code) << c.body;
        } else {
            // A refused body must also leave a reason in error, which starts empty in each round.
            EXPECT_FALSE(error.empty()) << c.body;
        }
    }
}

TEST(CloudSaveWire, DownloadedGameDataIsBytesWithinTheCapOrNothing) {
    struct Case {
        const char* text;
        bool ok;
    };
    // A list may be absent, as in the second row, but an object with none of the known lists is
    // refused.
    const Case cases[] = {
        {R"({"autoSavedData":[1,2,255],"chapterInitialData":[],"collectibleItemData":[0]})", true},
        {R"({"autoSavedData":[1]})", true},
        {R"({"autoSavedData":[256]})", false},
        {R"({"autoSavedData":[-1]})", false},
        {R"({"autoSavedData":[1.5]})", false},
        {R"({"autoSavedData":["1"]})", false},
        {R"({"autoSavedData":[[1]]})", false},
        {R"({"autoSavedData":{"0":1}})", false},
        {R"({"autoSavedData":[1],"autoSavedData":[2]})", false},
        {R"({"somethingElse":[1]})", false},
        {R"({"autoSavedData":[1,2,3,4,5]})", false},  // over the cap of 4
        {"[1,2]", false},
        {"not json", false},
    };
    for (const Case& c : cases) {
        std::string error;
        // With a cap of 4, the first row's lists of 3, 0 and 1 bytes pass and a single list of
        // five does not.
        const std::optional<GameDataContainer> data = CloudSaveJson::ParseGameDataContainer(c.text, 4, &error);
        EXPECT_EQ(data.has_value(), c.ok) << c.text << " " << error;
    }
    const auto data = CloudSaveJson::ParseGameDataContainer(
        R"({"autoSavedData":[1,2,255],"chapterInitialData":[],"collectibleItemData":[]})", 4);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data->autoSavedData, (std::vector<std::uint8_t>{1, 2, 255}));
    // A list sent as [] is present and empty, which is kept apart from one that was not sent.
    EXPECT_TRUE(data->collectibleItemData && data->collectibleItemData->empty());
}

}  // namespace
}  // namespace vela
