/*
 * Reads request bodies and game-data containers by moving one cursor forward over the caller's
 * text, and builds the JSON answers. The reader's parsing methods step over what they accept and
 * give false at a fault, leaving the cursor where it stopped, so a caller must give up rather than
 * try another reading. ParseGameDataRequest decodes the outer object into a GameDataRequest and
 * notes the members it met in a bit mask. The decoded gameData is itself JSON text, which
 * CheckGameDataContainer walks with a second reader. No state outlives a call.
 */
#include "server/game_data_json.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace vela::server {

namespace {

// Unknown members may nest this deep; deeper is refused rather than
// followed, so no input can exhaust the stack.
constexpr int kMaxSkipDepth = 32;

// Bytes that end a plain run inside a JSON string: the quote, the escape
// character, control characters and the start of a multi-byte sequence.
constexpr std::array<bool, 256> kStringStop = [] {
    // 0x7F is left out of the table because JSON allows it unescaped. Index with an unsigned char:
    // a plain char may be negative for bytes of 0x80 and up.
    std::array<bool, 256> stop{};
    for (int c = 0; c < 0x20; ++c) stop[static_cast<std::size_t>(c)] = true;
    for (int c = 0x80; c < 0x100; ++c) stop[static_cast<std::size_t>(c)] = true;
    stop['"'] = true;
    stop['\\'] = true;
    return stop;
}();

// True when one of the eight bytes of `word` is in kStringStop. Each test
// flags a byte's top bit: below 0x20 and equal to a value by the usual
// "has a zero byte" trick (exact about whether any byte matches), 0x80 and
// up by its own top bit.
constexpr bool HasStringStop(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    // A byte below 0x20 borrows and gains a top bit: 0x1F - 0x20 gives 0xFF, while 0x41 - 0x20
    // gives 0x21. The borrow can wrongly flag the next byte up, but only when a real match lies
    // below it, so the yes-or-no answer stays right.
    const std::uint64_t control = (word - kOnes * 0x20) & ~word;
    const std::uint64_t isQuote = (quote - kOnes) & ~quote;
    const std::uint64_t isBackslash = (backslash - kOnes) & ~backslash;
    return ((control | isQuote | isBackslash | word) & kHigh) != 0;
}

// Expects a code point up to 0x10FFFF that is not a surrogate; Escape sees to both before it
// calls. Each range puts the high bits in the lead byte and six bits in each byte after it: 0xE9
// becomes C3 A9, 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A cursor over text it does not own, so the text must outlive the reader. Space is skipped in
// front of a token and not after it, which is why the end of the input is tested with AtEnd.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    void SkipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
    }
    // The '\0' at the end of the text looks the same as a real zero byte, which does no harm
    // because no JSON token starts with one: callers refuse both.
    char Peek() {
        SkipSpace();
        return m_p < m_end ? *m_p : '\0';
    }
    // Even when the character does not match, the cursor has moved past the space in front of it.
    bool Consume(char c) {
        SkipSpace();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    bool AtEnd() {
        SkipSpace();
        return m_p == m_end;
    }

    // A string at the cursor, decoded into `out` when given.
    bool String(std::string* out) {
        if (!Consume('"')) return false;
        if (out) out->clear();
        // Each round copies one plain run, then deals with the single byte that stopped it: the
        // closing quote, an escape or a multi-byte sequence. On failure `out` may hold the part
        // decoded so far.
        for (;;) {
            const char* run = m_p;
            // Eight bytes at a time while none of them ends the run: a
            // save's game data is one string of about 180 KB.
            while (m_end - m_p >= 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, m_p, 8);
                // The test tells that a stop byte is among the eight, not where, so the byte loop
                // below finds its place. That loop also handles the last seven bytes or fewer.
                if (HasStringStop(word)) break;
                m_p += 8;
            }
            while (m_p < m_end && !kStringStop[static_cast<unsigned char>(*m_p)]) ++m_p;
            if (out) out->append(run, static_cast<std::size_t>(m_p - run));
            if (m_p == m_end) return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!Escape(out)) return false;
                continue;
            }
            if (!Utf8Sequence(out)) return false;
        }
    }

    // A number at the cursor in JSON's grammar.
    bool Number(double* value) {
        // The grammar is walked by hand because from_chars also takes forms JSON forbids, such as
        // "inf" or "1.". Nothing is converted until the whole number has been accepted.
        SkipSpace();
        const char* start = m_p;
        if (m_p < m_end && *m_p == '-') ++m_p;
        if (m_p == m_end) return false;
        // A leading zero stands alone. For "01" the cursor stops at the '1', and the caller
        // refuses it because it expects a comma or a closing bracket there.
        if (*m_p == '0') {
            ++m_p;
        } else if (*m_p >= '1' && *m_p <= '9') {
            while (m_p < m_end && IsDigit(*m_p)) ++m_p;
        } else {
            return false;
        }
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (m_p == m_end || !IsDigit(*m_p)) return false;
            while (m_p < m_end && IsDigit(*m_p)) ++m_p;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
            if (m_p == m_end || !IsDigit(*m_p)) return false;
            while (m_p < m_end && IsDigit(*m_p)) ++m_p;
        }
        if (value) {
            // from_chars leaves its target unchanged on a range error, so the zero has to be set
            // explicitly. The end must equal m_p, so that both readings agree on where the number
            // stops.
            const auto [end, error] = std::from_chars(start, m_p, *value);
            // Out of range (1e999) is a number JSON allows but no KeyID.
            if (error == std::errc::result_out_of_range) *value = 0;
            else if (error != std::errc() || end != m_p) return false;
        }
        return true;
    }

    // Any value, checked and thrown away.
    bool SkipValue(int depth) {
        // Callers start at depth 1. Thirty-two nested arrays pass when the innermost is empty, but
        // a number inside that innermost one would be at depth 33 and is refused.
        if (depth > kMaxSkipDepth) return false;
        switch (Peek()) {
            case '"': return String(nullptr);
            case '{': {
                ++m_p;
                // The empty object is settled before the loop, since the loop demands a member
                // after the brace and after each comma. That is how a trailing comma, as in
                // {"a":1,}, gets refused.
                if (Consume('}')) return true;
                do {
                    if (Peek() != '"' || !String(nullptr) || !Consume(':') || !SkipValue(depth + 1)) return false;
                } while (Consume(','));
                return Consume('}');
            }
            case '[': {
                ++m_p;
                if (Consume(']')) return true;
                do {
                    if (!SkipValue(depth + 1)) return false;
                } while (Consume(','));
                return Consume(']');
            }
            case 't': return Word("true");
            case 'f': return Word("false");
            case 'n': return Word("null");
            // Anything that starts no other value lands here, the end of the text included, and
            // Number refuses it unless it begins with a digit or a minus sign.
            default: return Number(nullptr);
        }
    }

    // An array of integers 0 to 255 in plain digits ("7", never "07", "7.0"
    // or "7e0"), the way the game writes its bytes.
    bool ByteArray() {
        if (!Consume('[')) return false;
        if (Consume(']')) return true;
        for (;;) {
            // Tried again before each element, so one odd element costs a single pass through the
            // general path and the fast path then resumes. It may consume nothing; either way the
            // cursor is left at the start of an element.
            FastBytes();
            SkipSpace();
            if (m_p == m_end) return false;
            if (*m_p == '0') {
                ++m_p;
            } else if (*m_p >= '1' && *m_p <= '9') {
                unsigned value = static_cast<unsigned>(*m_p++ - '0');
                // A fourth digit is refused before it is added, so value cannot exceed 999 here
                // and the check against 255 sees the true number.
                for (int digits = 1; m_p < m_end && IsDigit(*m_p); ++digits) {
                    if (digits == 3) return false;
                    value = value * 10 + static_cast<unsigned>(*m_p++ - '0');
                }
                if (value > 255) return false;
            } else {
                return false;
            }
            if (m_p < m_end && IsDigit(*m_p)) return false;  // "01"
            // The game writes "1,2,3": the comma right after the number is
            // the common case, and worth skipping the general path for.
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            // Reached when space or the closing bracket follows the number. After a comma the loop
            // requires another number, so "[1,]" fails, and "7.0" fails because '.' is neither a
            // comma nor a bracket.
            if (Consume(',')) continue;
            return Consume(']');
        }
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Takes "n," elements four bytes at a time, as long as they are plain
    // bytes of one to three digits followed by a comma; stops in front of
    // anything else (the last element, a space, a fault) for ByteArray's
    // general path, which decides about it. A wrong digit count is where a
    // byte-at-a-time reader spends its time: here no branch depends on it.
    void FastBytes() {
        constexpr std::uint32_t kOnes = 0x01010101u;
        constexpr std::uint32_t kHigh = 0x80808080u;
        while (m_end - m_p >= 4) {
            std::uint32_t word = 0;
            // The arithmetic below needs the first character in the lowest byte, as a
            // little-endian machine loads it. Take "12,3" as the example for the steps that
            // follow.
            std::memcpy(&word, m_p, 4);
            const std::uint32_t x = word ^ (kOnes * ',');
            // The lowest flagged byte is the first comma (higher flags may
            // be false, the lowest never is).
            const std::uint32_t commas = (x - kOnes) & ~x & kHigh;
            if (commas == 0) return;
            // The comma of "12,3" is the third byte, so its flag is bit 23, and 23 >> 3 gives a
            // length of 2. No comma in four bytes means the last element or a fault, and length 0
            // means an empty element; both are left to ByteArray.
            const unsigned length = static_cast<unsigned>(std::countr_zero(commas)) >> 3;
            if (length == 0) return;
            // Length is at most 3 here, so the shift stays within 24 bits. The mask drops the
            // comma and whatever follows it.
            const std::uint32_t keep = (1u << (8 * length)) - 1;
            // Digits become 0 to 9; anything else has its top bit set by
            // itself or by adding 0x76 (no carry leaves a digit byte).
            const std::uint32_t digits = (word ^ (kOnes * '0')) & keep;
            // Nine plus 0x76 is 0x7F and stays unflagged; ':' turns into 10, and 10 plus 0x76 is
            // 0x80, which is flagged.
            if (((digits + kOnes * 0x76) | digits) & kHigh & keep) return;
            if (length > 1 && (digits & 0xFF) == 0) return;  // "01": the general path refuses it
            // Shifts the digits so the units land in the third byte, with zeros in front for
            // missing places. "12" is 0x0201 and becomes 0x020100, which reads as 0 * 100 + 1 * 10
            // + 2.
            const std::uint32_t aligned = digits << (8 * (3 - length));
            const std::uint32_t value = (aligned & 0xFF) * 100 + ((aligned >> 8) & 0xFF) * 10 + ((aligned >> 16) & 0xFF);
            if (value > 255) return;
            // Steps over the digits and their comma together, so ByteArray must still find another
            // element after this.
            m_p += length + 1;
        }
    }

    // Skips no space itself; SkipValue has done so through Peek. Letters left over, as in "truex",
    // are refused by the caller's next token check.
    bool Word(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    // Reads exactly four hex digits of either case, the highest first. On a bad digit the cursor
    // has already moved.
    bool Hex4(std::uint32_t& value) {
        if (m_end - m_p < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            value <<= 4;
            if (c >= '0' && c <= '9') value |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') value |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') value |= static_cast<std::uint32_t>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    // At a backslash.
    bool Escape(std::string* out) {
        ++m_p;
        if (m_p == m_end) return false;
        const char c = *m_p++;
        char plain = 0;
        switch (c) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!Hex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low half alone
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') return false;
                    m_p += 2;
                    if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                if (out) AppendUtf8(*out, cp);
                return true;
            }
            default: return false;
        }
        if (out) *out += plain;
        return true;
    }

    // At a byte of 0x80 or more: one well-formed UTF-8 sequence (no
    // overlong forms, no surrogates, nothing past U+10FFFF).
    bool Utf8Sequence(std::string* out) {
        const auto* s = reinterpret_cast<const unsigned char*>(m_p);
        const auto left = static_cast<std::size_t>(m_end - m_p);
        std::size_t length = 0;
        std::uint32_t cp = 0;
        // The lead byte sets the length and its share of the bits. 0xC0 and 0xC1 could only begin
        // overlong forms, and 0x80 to 0xBF cannot begin a sequence, so they fall through to the
        // refusal.
        if (s[0] >= 0xC2 && s[0] <= 0xDF) {
            length = 2;
            cp = s[0] & 0x1Fu;
        } else if (s[0] >= 0xE0 && s[0] <= 0xEF) {
            length = 3;
            cp = s[0] & 0x0Fu;
        } else if (s[0] >= 0xF0 && s[0] <= 0xF4) {
            length = 4;
            cp = s[0] & 0x07u;
        } else {
            return false;
        }
        // Must come before the loop, which reads up to s[length - 1].
        if (left < length) return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((s[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i] & 0x3Fu);
        }
        // Longer forms can still hide a bad value behind a valid lead byte: E0 80 80 decodes to 0,
        // and F4 90 80 80 to 0x110000. Two-byte forms need no such test, as 0xC2 already starts at
        // 0x80.
        if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (out) out->append(m_p, length);
        m_p += length;
        return true;
    }

    // Stays at or below m_end; a read through it needs a check against m_end first.
    const char* m_p;
    const char* m_end;
};

// One bit for each known member, so that repeats and gaps show up in a single mask.
enum Member : unsigned {
    kGameServiceId = 1u << 0,
    kAppUuid = 1u << 1,
    kEmail = 1u << 2,
    kPassword = 1u << 3,
    kGameData = 1u << 4,
    kKey = 1u << 5,
    kKeyId = 1u << 6,
    kDeviceInfo = 1u << 7,
};

struct StringMember {
    std::string_view name;
    Member bit;
    std::string GameDataRequest::*field;
};

// The order here decides which member is named when several are missing.
constexpr StringMember kStringMembers[] = {
    {"GameServiceId", kGameServiceId, &GameDataRequest::gameServiceId},
    {"AppUUID", kAppUuid, &GameDataRequest::appUuid},
    {"Email", kEmail, &GameDataRequest::email},
    {"Password", kPassword, &GameDataRequest::password},
    {"GameData", kGameData, &GameDataRequest::gameData},
    {"Key", kKey, &GameDataRequest::key},
};

// Checks shape alone: the values are dropped and absent members are accepted, so {} passes. Its
// `seen` mask numbers the three names by position and has nothing to do with Member.
std::optional<std::string> ParseDeviceInfo(JsonReader& r) {
    if (!r.Consume('{')) return "DeviceInfo is not an object";
    if (r.Consume('}')) return std::nullopt;
    unsigned seen = 0;
    std::string name;
    do {
        if (r.Peek() != '"' || !r.String(&name) || !r.Consume(':')) return "DeviceInfo is not valid JSON";
        static constexpr std::string_view kNames[] = {"DeviceModel", "DeviceType", "OSType"};
        bool known = false;
        for (unsigned i = 0; i < 3; ++i) {
            if (name != kNames[i]) continue;
            known = true;
            if (seen & (1u << i)) return "DeviceInfo." + name + " appears twice";
            seen |= 1u << i;
            if (r.Peek() != '"' || !r.String(nullptr)) return "DeviceInfo." + name + " is not a string";
        }
        if (!known && !r.SkipValue(1)) return "DeviceInfo is not valid JSON";
    } while (r.Consume(','));
    if (!r.Consume('}')) return "DeviceInfo is not valid JSON";
    return std::nullopt;
}

}  // namespace

// Fills `out` as it goes, so after a refusal it may be partly written and should not be used.
std::optional<std::string> ParseGameDataRequest(std::string_view body, RequestKind kind, GameDataRequest& out) {
    JsonReader r(body);
    if (!r.Consume('{')) return "the body is not a JSON object";
    unsigned seen = 0;
    std::string name;
    if (!r.Consume('}')) {
        do {
            if (r.Peek() != '"' || !r.String(&name) || !r.Consume(':')) return "the body is not valid JSON";
            unsigned bit = 0;
            bool handled = false;
            for (const StringMember& m : kStringMembers) {
                if (name != m.name) continue;
                bit = m.bit;
                // Leaving `handled` false sends the value to SkipValue below, so a load checks its
                // syntax without copying the text.
                if (m.bit == kGameData && kind == RequestKind::Load) break;  // a load has none: skipped
                handled = true;
                if (seen & bit) return name + " appears twice";
                if (r.Peek() != '"') return name + " is not a string";
                // Decodes straight into the request's field, which spares a second copy of a large
                // save.
                if (!r.String(&(out.*m.field))) return name + " is not a valid JSON string";
            }
            if (name == "KeyID") {
                bit = kKeyId;
                handled = true;
                if (seen & bit) return name + " appears twice";
                // Looking at the first character first lets the reason tell a wrong type from a
                // malformed number.
                const char next = r.Peek();
                if (next != '-' && (next < '0' || next > '9')) return "KeyID is not a number";
                if (!r.Number(&out.keyId)) return "KeyID is not a valid JSON number";
            } else if (name == "DeviceInfo") {
                bit = kDeviceInfo;
                handled = true;
                if (seen & bit) return name + " appears twice";
                if (auto why = ParseDeviceInfo(r)) return why;
            }
            if (!handled && !r.SkipValue(1)) return "the body is not valid JSON";
            if (handled) seen |= bit;
        } while (r.Consume(','));
        if (!r.Consume('}')) return "the body is not valid JSON";
    }
    if (!r.AtEnd()) return "the body has text after its JSON object";

    unsigned required = kGameServiceId | kAppUuid | kEmail | kPassword | kKey | kKeyId | kDeviceInfo;
    if (kind == RequestKind::Save) required |= kGameData;
    if ((seen & required) != required) {
        for (const StringMember& m : kStringMembers)
            if ((required & m.bit) && !(seen & m.bit)) return std::string(m.name) + " is missing";
        // Only KeyID and DeviceInfo lie outside the table, so one of them is missing here; KeyID
        // is named when both are.
        return (seen & kKeyId) ? "DeviceInfo is missing" : "KeyID is missing";
    }
    return std::nullopt;
}

std::optional<std::string> CheckGameDataContainer(std::string_view text) {
    static constexpr std::string_view kNames[] = {"autoSavedData", "chapterInitialData", "collectibleItemData"};
    JsonReader r(text);
    if (!r.Consume('{')) return "GameData is not a JSON object";
    if (!r.Consume('}')) {
        unsigned seen = 0;
        std::string name;
        do {
            if (r.Peek() != '"' || !r.String(&name) || !r.Consume(':')) return "GameData is not valid JSON";
            // The position found doubles as the member's bit in `seen`; 3 means no match. Unlike
            // the outer request, the container takes no unknown members, though {} passes.
            unsigned index = 0;
            while (index < 3 && name != kNames[index]) ++index;
            if (index == 3) return "GameData has an unknown member";
            if (seen & (1u << index)) return "GameData." + name + " appears twice";
            seen |= 1u << index;
            if (!r.ByteArray()) return "GameData." + name + " is not an array of numbers 0 to 255";
        } while (r.Consume(','));
        if (!r.Consume('}')) return "GameData is not valid JSON";
    }
    if (!r.AtEnd()) return "GameData has text after its JSON object";
    return std::nullopt;
}

bool IsAcceptableAppUuid(std::string_view appUuid) {
    if (appUuid.empty() || appUuid.size() > 128) return false;
    // Bytes of 0x80 and up fail either way: a signed char makes them negative and below 0x20, an
    // unsigned one puts them above 0x7e.
    for (const char c : appUuid)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// Bytes of 0x80 and up are copied unchanged, so the result is valid JSON only if the text is valid
// UTF-8.
void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20) ++p;
        out.append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        const auto c = static_cast<unsigned char>(*p++);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    out += '"';
}

std::string WriteResponseData(int resultCode, std::string_view description, std::string_view gameData) {
    std::string out;
    // An estimate to avoid regrowth: 64 for the fixed text and a sixteenth of the game data for
    // escapes. The string still grows if that is too little.
    out.reserve(64 + description.size() + gameData.size() + gameData.size() / 16);
    out += "{\"ResultCode\":";
    out += std::to_string(resultCode);
    out += ",\"Description\":";
    AppendJsonString(out, description);
    out += ",\"GameData\":";
    AppendJsonString(out, gameData);
    out += '}';
    return out;
}

}  // namespace vela::server
