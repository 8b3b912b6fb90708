/*
 * Writes the cloud save records as JSON and reads the server's answers back through event
 * handlers. Walk drives a handler over the text, and the handler fills its own data member and
 * tracks its place with a depth counter. StrictSax refuses every event, so ContainerSax and
 * ResponseSax accept only what they override. The first refusal stops the parse and its reason
 * reaches the caller, while the partly filled data is dropped. On the writing side, byte arrays
 * are appended directly to the string and the other records go through an ordered JSON object.
 */
#include "game/progress/cloud_save_json.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace vela {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Writes the bytes 7 and 255 as "[7,255]". An absent file and an empty one both come out as "[]",
// so the difference between them is lost on the wire.
void AppendBytes(std::string& out, const std::optional<std::vector<std::uint8_t>>& bytes) {
    out += '[';
    if (bytes) {
        char digits[4];
        for (std::size_t i = 0; i < bytes->size(); ++i) {
            if (i) out += ',';
            // A byte has at most three digits, so the four-character buffer can't be too small and
            // the error code needs no check.
            const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, (*bytes)[i]);
            out.append(digits, end);
        }
    }
    out += ']';
}

OrderedJson DeviceInfoJson(const DeviceInfo& info) {
    OrderedJson j = OrderedJson::object();
    j["DeviceModel"] = info.DeviceModel;
    j["DeviceType"] = info.DeviceType;
    j["OSType"] = info.OSType;
    return j;
}

// Text from the platform may hold bytes that are not UTF-8; they are sent as
// U+FFFD instead of failing the request.
std::string Dump(const OrderedJson& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A SAX walk that refuses by default: each reader overrides what it takes.
struct StrictSax : nlohmann::json_sax<Json> {
    // Holds the reason for the refusal; empty means that no handler has refused anything.
    std::string error;

    // Keeps the first reason given. The false it returns is what tells the parser to stop, so a
    // handler can refuse with a single return statement.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
    bool null() override { return Fail("unexpected null"); }
    bool boolean(bool) override { return Fail("unexpected true or false"); }
    bool number_integer(number_integer_t) override { return Fail("unexpected number"); }
    bool number_unsigned(number_unsigned_t) override { return Fail("unexpected number"); }
    bool number_float(number_float_t, const string_t&) override { return Fail("unexpected number"); }
    bool string(string_t&) override { return Fail("unexpected string"); }
    bool binary(binary_t&) override { return Fail("unexpected binary value"); }
    bool start_object(std::size_t) override { return Fail("unexpected object"); }
    bool key(string_t&) override { return Fail("unexpected member"); }
    bool end_object() override { return Fail("unexpected end of object"); }
    bool start_array(std::size_t) override { return Fail("unexpected array"); }
    bool end_array() override { return Fail("unexpected end of array"); }
    // Called for malformed text, not for a refusal by a handler. It reports the position and
    // leaves out the library's own message.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        return Fail("not JSON (at byte " + std::to_string(position) + ")");
    }
};

// Accepts one object whose members are byte arrays. The order of events is key, start_array,
// numbers, end_array; key picks the destination, and the numbers are appended there as they
// arrive. Events without an override here, such as strings and booleans, fall through to the
// refusals of StrictSax.
struct ContainerSax : StrictSax {
    explicit ContainerSax(std::size_t cap) : maxBytes(cap) {}

    std::size_t maxBytes;
    GameDataContainer data;
    // 0 outside the object, 1 inside it, 2 inside one of its arrays.
    int depth = 0;
    // Points into data at the array being filled, and is null before the first key and after each
    // array ends.
    std::optional<std::vector<std::uint8_t>>* current = nullptr;
    std::string currentName;

    bool start_object(std::size_t) override {
        if (depth != 0) return Fail("unexpected object in " + currentName);
        depth = 1;
        return true;
    }
    bool key(string_t& name) override {
        std::optional<std::vector<std::uint8_t>>* slot = nullptr;
        if (name == "autoSavedData") slot = &data.autoSavedData;
        if (name == "chapterInitialData") slot = &data.chapterInitialData;
        if (name == "collectibleItemData") slot = &data.collectibleItemData;
        // The name comes from the received text, so only its first 40 characters are quoted to
        // keep the message short.
        if (!slot) return Fail("unknown member \"" + name.substr(0, 40) + "\"");
        // An earlier empty array counts too, because start_array engages the optional before any
        // number arrives.
        if (slot->has_value()) return Fail("\"" + name + "\" given twice");
        current = slot;
        currentName = name;
        return true;
    }
    bool start_array(std::size_t) override {
        // Refuses an array at the top level, where no key has been seen, and an array nested in
        // another, where the depth is already 2.
        if (depth != 1 || !current) return Fail("unexpected array");
        depth = 2;
        // Makes the file present even if the array turns out to be empty, which sets "[]" apart
        // from a missing member.
        current->emplace();
        return true;
    }
    bool end_array() override {
        depth = 1;
        current = nullptr;
        return true;
    }
    bool end_object() override {
        depth = 0;
        return true;
    }
    // Checks the place, the range and then the room left. The size is tested before appending, so
    // with a cap of 3 the fourth number is refused and the vector never grows past the cap.
    bool Byte(std::uint64_t value) {
        if (depth != 2) return Fail("\"" + currentName + "\" is not an array");
        if (value > 255) return Fail("\"" + currentName + "\" holds " + std::to_string(value) + ", not a byte");
        if ((*current)->size() >= maxBytes) {
            return Fail("\"" + currentName + "\" is longer than " + std::to_string(maxBytes) + " bytes");
        }
        (*current)->push_back(static_cast<std::uint8_t>(value));
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override { return Byte(value); }
    // The parser sends numbers written with a minus sign here, so this is normally a refusal. The
    // text "-0" also arrives here with the value 0 and is taken as a byte.
    bool number_integer(number_integer_t value) override {
        if (value < 0) return Fail("\"" + currentName + "\" holds " + std::to_string(value) + ", not a byte");
        return Byte(static_cast<std::uint64_t>(value));
    }
    // Covers fractions and exponents, and also whole numbers too large for 64 bits, which the
    // parser delivers as floating point. A value of 1.0 is refused as well.
    bool number_float(number_float_t, const string_t& text) override {
        return Fail("\"" + currentName + "\" holds " + text.substr(0, 20) + ", not a byte");
    }
};

// Reads the answer as a small state machine. key sets member to say which value is expected, and
// the value's handler checks the type, stores it and sets member back to 0. For an unknown member
// the state stays at 4 until its whole value, however deeply nested, has passed.
struct ResponseSax : StrictSax {
    ResponseData data;
    // Record which keys have appeared. haveCode also lets ParseResponseData tell a missing result
    // code from one that equals the field's initial value.
    bool haveCode = false, haveDescription = false, haveGameData = false;
    // Counts open objects and arrays, with 1 being the answer's own level; only skipped values
    // take it higher.
    int depth = 0;
    // The member whose value comes next: 0 none, 1 ResultCode, 2 Description,
    // 3 GameData, 4 one the protocol does not name (skipped whole).
    int member = 0;
    int skipDepth = 0;  // depth of the skipped member's value

    bool Skipping() const { return member == 4; }
    // A scalar at the top of the object ends its member.
    bool ScalarDone() {
        // Inside a skipped container the depth is above 1, so a scalar there doesn't end the skip.
        // For {"x":[1,2],"ResultCode":0}, the numbers 1 and 2 arrive at depth 2, and only the
        // closing bracket returns the depth to 1 and clears member.
        if (Skipping() && depth == 1) member = 0;
        return true;
    }

    bool start_object(std::size_t) override {
        if (depth == 0) {
            depth = 1;
            return true;
        }
        // A container is never valid for a known member, so {"ResultCode":{}} is refused with the
        // message that "ResultCode" is not a whole number.
        if (!Skipping()) return Fail(MemberName() + " is not a " + MemberType());
        ++depth;
        return true;
    }
    bool end_object() override {
        --depth;
        if (Skipping() && depth == 1) member = 0;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth == 0) return Fail("the answer is an array, not an object");
        if (!Skipping()) return Fail(MemberName() + " is not a " + MemberType());
        ++depth;
        return true;
    }
    bool end_array() override {
        --depth;
        if (Skipping() && depth == 1) member = 0;
        return true;
    }
    bool key(string_t& name) override {
        // Keys inside a skipped value are passed over before the names are compared, so a nested
        // "ResultCode" is neither stored nor counted as a repeat.
        if (Skipping() && depth > 1) return true;
        // The flag is set at the key and not at the value, so a "Description" given first as null
        // and then as text is still refused as repeated. Unknown members return earlier and may
        // repeat.
        bool* seen = nullptr;
        if (name == "ResultCode") {
            member = 1;
            seen = &haveCode;
        } else if (name == "Description") {
            member = 2;
            seen = &haveDescription;
        } else if (name == "GameData") {
            member = 3;
            seen = &haveGameData;
        } else {
            member = 4;
            return true;
        }
        if (*seen) return Fail("\"" + name + "\" given twice");
        *seen = true;
        return true;
    }
    std::string MemberName() const {
        switch (member) {
            case 1: return "\"ResultCode\"";
            case 2: return "\"Description\"";
            case 3: return "\"GameData\"";
            default: return "the answer";
        }
    }
    std::string MemberType() const { return member == 1 ? "whole number" : member == 0 ? "JSON object" : "string"; }
    // A bare scalar such as 5 is a complete JSON text, so the scalar handlers can be called before
    // any object has opened.
    bool Top() {
        if (depth == 0) return Fail("the answer is not a JSON object");
        return true;
    }

    // Checks the range before narrowing to int, so an oversized code is refused and not wrapped
    // into a different one.
    bool Code(std::int64_t value) {
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            return Fail("\"ResultCode\" " + std::to_string(value) + " is out of range");
        }
        data.ResultCode = static_cast<int>(value);
        member = 0;
        return true;
    }
    bool number_integer(number_integer_t value) override {
        if (!Top()) return false;
        if (Skipping()) return ScalarDone();
        if (member != 1) return Fail(MemberName() + " is not a " + MemberType());
        return Code(value);
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (!Top()) return false;
        if (Skipping()) return ScalarDone();
        if (member != 1) return Fail(MemberName() + " is not a " + MemberType());
        // Has to come before the cast to a signed type: 18446744073709551615 would turn into -1
        // there and pass the range check in Code.
        if (value > static_cast<number_unsigned_t>(std::numeric_limits<int>::max())) {
            return Fail("\"ResultCode\" " + std::to_string(value) + " is out of range");
        }
        return Code(static_cast<std::int64_t>(value));
    }
    bool number_float(number_float_t, const string_t& text) override {
        if (!Top()) return false;
        if (Skipping()) return ScalarDone();
        // A code written as 1.0 is refused too, since the parser delivers it as floating point.
        if (member == 1) return Fail("\"ResultCode\" " + text.substr(0, 20) + " is not a whole number");
        return Fail(MemberName() + " is not a " + MemberType());
    }
    bool string(string_t& value) override {
        if (!Top()) return false;
        if (Skipping()) return ScalarDone();
        if (member == 2) {
            data.Description = std::move(value);
        } else if (member == 3) {
            data.GameData = std::move(value);
        } else {
            return Fail(MemberName() + " is not a " + MemberType());
        }
        member = 0;
        return true;
    }
    bool boolean(bool) override {
        if (!Top()) return false;
        if (Skipping()) return ScalarDone();
        return Fail(MemberName() + " is not a " + MemberType());
    }
    bool null() override {
        if (!Top()) return false;
        if (Skipping()) return ScalarDone();
        // A server that has no text to give may write null for it.
        if (member == 2 || member == 3) {
            member = 0;
            return true;
        }
        return Fail(MemberName() + " is not a " + MemberType());
    }
};

// Runs the parser over the whole text. The last argument makes it strict, so anything but
// whitespace after the first value is an error. On failure sax.error is never left empty, which
// the callers rely on when they build their messages.
template <class Sax>
bool Walk(std::string_view text, Sax& sax) {
    const bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
    if (!ok && sax.error.empty()) sax.error = "not JSON";
    return ok;
}

}  // namespace

// Appends to one string without building a JSON node per byte. The result is plain ASCII made of
// fixed names and digits, so it needs no escaping or UTF-8 handling.
std::string CloudSaveJson::ToJson(const GameDataContainer& data) {
    std::string out;
    const std::size_t bytes = (data.autoSavedData ? data.autoSavedData->size() : 0) +
                              (data.collectibleItemData ? data.collectibleItemData->size() : 0);
    // Each byte takes at most three digits and a comma, hence 4 per byte. The fixed names and
    // brackets come to 69 characters, so 80 covers them and the string doesn't have to grow.
    out.reserve(80 + 4 * bytes);
    out += "{\"autoSavedData\":";
    AppendBytes(out, data.autoSavedData);
    // Always empty on the wire: the chapter's first state is not a save file.
    out += ",\"chapterInitialData\":[],\"collectibleItemData\":";
    AppendBytes(out, data.collectibleItemData);
    out += '}';
    return out;
}

// Writes only these three fields; the refusalText that CreateRefusal sets is not part of the text.
std::string CloudSaveJson::ToJson(const ResponseData& r) {
    OrderedJson j = OrderedJson::object();
    j["ResultCode"] = r.ResultCode;
    j["Description"] = r.Description;
    j["GameData"] = r.GameData;
    return Dump(j);
}

// The order of the assignments is the order of the members in the output, because the ordered JSON
// type keeps insertion order. Moving a line changes the wire text.
std::string CloudSaveJson::ToJson(const RequestSaveData& r) {
    OrderedJson j = OrderedJson::object();
    j["GameServiceId"] = r.GameServiceId;
    j["AppUUID"] = r.AppUUID;
    j["Email"] = r.Email;
    j["Password"] = r.Password;
    j["GameData"] = r.GameData;
    j["Key"] = r.Key;
    j["KeyID"] = r.KeyID;
    j["DeviceInfo"] = DeviceInfoJson(r.deviceInfo);
    return Dump(j);
}

// Has the same members as the save request, in the same order, but without "GameData".
std::string CloudSaveJson::ToJson(const RequestLoadData& r) {
    OrderedJson j = OrderedJson::object();
    j["GameServiceId"] = r.GameServiceId;
    j["AppUUID"] = r.AppUUID;
    j["Email"] = r.Email;
    j["Password"] = r.Password;
    j["Key"] = r.Key;
    j["KeyID"] = r.KeyID;
    j["DeviceInfo"] = DeviceInfoJson(r.deviceInfo);
    return Dump(j);
}

std::optional<GameDataContainer> CloudSaveJson::ParseGameDataContainer(std::string_view text,
                                                                       std::size_t maxBytesPerFile,
                                                                       std::string* error) {
    ContainerSax sax(maxBytesPerFile);
    if (!Walk(text, sax)) {
        // The error text is written only on failure, so a caller's string keeps its old content
        // after a success.
        if (error) *error = "the game data is refused: " + sax.error;
        return std::nullopt;
    }
    // The data belongs to the local handler, so without the explicit move the byte arrays would be
    // copied on return.
    return std::move(sax.data);
}

std::optional<ResponseData> CloudSaveJson::ParseResponseData(std::string_view text, std::string* error) {
    ResponseSax sax;
    if (!Walk(text, sax)) {
        if (error) *error = "the answer is refused: " + sax.error;
        return std::nullopt;
    }
    // Valid JSON such as {} gets through the walk, so the one required member is checked
    // afterwards. "Description" and "GameData" may be missing and then keep their initial values.
    if (!sax.haveCode) {
        if (error) *error = "the answer is refused: it has no \"ResultCode\"";
        return std::nullopt;
    }
    return std::move(sax.data);
}

}  // namespace vela
