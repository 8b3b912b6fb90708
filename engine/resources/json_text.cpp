/*
 * Reads JSON text in up to two passes: a recursive reader walks the bytes once, and when it
 * returns false the library parses the same text again from the start. The reader's methods share
 * one cursor that moves forward; the one for each construct starts on its first character and, on
 * success, stops just past its last. A false travels up through the callers, so partial output is
 * never undone. The reader may therefore refuse valid JSON at the cost of a second parse, but must
 * not accept text the library refuses.
 */
#include "engine/resources/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace orin {
namespace {

using json = nlohmann::json;

// Nesting deeper than this goes to the library's parser, which keeps its own
// stack instead of recursing.
constexpr int kMaxDepth = 256;

// Reads one document; false (with `out` unspecified) for anything it leaves
// to nlohmann's parser: that parser then accepts or refuses the text itself.
class DirectReader {
public:
    // Borrows the text without copying it, so the text must outlive the reader. No terminating
    // zero is needed, since reads are bounded by `end`.
    DirectReader(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    // Reaching the end is part of success: for `1 2` the value 1 is read, the cursor stops at the
    // 2 and the result is false.
    bool Document(json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        return m_p == m_end;
    }

private:
    // Just the four characters JSON counts as white space. std::isspace would also take a form
    // feed or vertical tab, which the library refuses.
    void SkipSpace() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
    }

    // `depth` is the number of containers already open around this value. White space must have
    // been skipped by the caller.
    bool Value(json& out, int depth) {
        if (m_p == m_end) return false;
        switch (*m_p) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                // Set before the word is checked; on a mismatch the false return makes `out`
                // meaningless anyway.
                out = true;
                return Literal("true");
            case 'f':
                out = false;
                return Literal("false");
            case 'n':
                out = nullptr;
                return Literal("null");
            // Number() refuses whatever does not start with a minus or a digit, so stray
            // characters and a misplaced `]` or `}` end up there too.
            default:
                return Number(out);
        }
    }

    // The length is compared first so that the view never reaches past the end. What follows the
    // word is left to the caller: in `truex` the x is neither a comma, a closing bracket nor the
    // end, so it is refused there.
    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word) {
            return false;
        }
        m_p += word.size();
        return true;
    }

    bool Object(json& out, int depth) {
        // The outermost container has depth 1, so 256 nested levels are read here and the 257th is
        // refused, which bounds the recursion.
        if (depth > kMaxDepth) return false;
        ++m_p;
        out = json::object();
        auto& object = out.get_ref<json::object_t&>();
        SkipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            // Also reached after a comma, so `{"a":1,}` finds a brace where a key must start and
            // is refused.
            if (m_p == m_end || *m_p != '"') return false;
            std::string key;
            if (!String(key)) return false;
            SkipSpace();
            if (m_p == m_end || *m_p != ':') return false;
            ++m_p;
            SkipSpace();
            json value;
            if (!Value(value, depth)) return false;
            // A key given twice keeps its last value, as the library does.
            object.insert_or_assign(std::move(key), std::move(value));
            SkipSpace();
            if (m_p == m_end) return false;
            if (*m_p == ',') {
                ++m_p;
                SkipSpace();
                continue;
            }
            if (*m_p != '}') return false;
            ++m_p;
            return true;
        }
    }

    bool Array(json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++m_p;
        out = json::array();
        auto& array = out.get_ref<json::array_t&>();
        SkipSpace();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            // The element is added first and filled in place, which saves a move. Nested arrays
            // grow only their own storage, so the reference from back() stays valid during the
            // call.
            array.emplace_back();
            if (!Value(array.back(), depth)) return false;
            SkipSpace();
            if (m_p == m_end) return false;
            if (*m_p == ',') {
                ++m_p;
                SkipSpace();
                continue;
            }
            if (*m_p != ']') return false;
            ++m_p;
            return true;
        }
    }

    // A continuation byte of a UTF-8 sequence within [lo, hi].
    bool Continuation(std::size_t at, unsigned lo, unsigned hi) const {
        // `at` counts from the cursor: with two bytes left, offset 1 can be read and offset 2
        // gives false.
        if (static_cast<std::size_t>(m_end - m_p) <= at) return false;
        const auto c = static_cast<unsigned char>(m_p[at]);
        return c >= lo && c <= hi;
    }

    // Length of the well-formed UTF-8 sequence at m_p (RFC 3629), 0 if none.
    std::size_t Utf8Sequence() const {
        // The second byte has a narrower range after E0, ED, F0 and F4, which rules out overlong
        // forms, surrogates and values above U+10FFFF. For example, ED A0 80 would be the
        // surrogate U+D800; A0 is above 9F, so the result is 0.
        const auto c = static_cast<unsigned char>(*m_p);
        if (c >= 0xC2 && c <= 0xDF) return Continuation(1, 0x80, 0xBF) ? 2 : 0;
        if (c == 0xE0) return Continuation(1, 0xA0, 0xBF) && Continuation(2, 0x80, 0xBF) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            return Continuation(1, 0x80, 0xBF) && Continuation(2, 0x80, 0xBF) ? 3 : 0;
        }
        if (c == 0xED) return Continuation(1, 0x80, 0x9F) && Continuation(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xF0) {
            return Continuation(1, 0x90, 0xBF) && Continuation(2, 0x80, 0xBF) && Continuation(3, 0x80, 0xBF) ? 4 : 0;
        }
        if (c >= 0xF1 && c <= 0xF3) {
            return Continuation(1, 0x80, 0xBF) && Continuation(2, 0x80, 0xBF) && Continuation(3, 0x80, 0xBF) ? 4 : 0;
        }
        if (c == 0xF4) {
            return Continuation(1, 0x80, 0x8F) && Continuation(2, 0x80, 0xBF) && Continuation(3, 0x80, 0xBF) ? 4 : 0;
        }
        return 0;
    }

    // At the opening quote.
    bool String(std::string& out) {
        ++m_p;
        for (;;) {
            // Plain ASCII is gathered into a run and appended in one go; only a quote, a
            // backslash, a control character or a non-ASCII byte stops it.
            const char* run = m_p;
            while (m_p != m_end) {
                const auto c = static_cast<unsigned char>(*m_p);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++m_p;
            }
            out.append(run, m_p);
            if (m_p == m_end) return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const std::size_t n = Utf8Sequence();
                if (n == 0) return false;
                out.append(m_p, n);
                m_p += n;
                continue;
            }
            // An escape; \u (code points, surrogate pairs) is left to the library.
            if (m_end - m_p < 2) return false;
            char e = 0;
            switch (m_p[1]) {
                case '"': e = '"'; break;
                case '\\': e = '\\'; break;
                case '/': e = '/'; break;
                case 'b': e = '\b'; break;
                case 'f': e = '\f'; break;
                case 'n': e = '\n'; break;
                case 'r': e = '\r'; break;
                case 't': e = '\t'; break;
                default: return false;
            }
            out += e;
            // Both characters are consumed together, so an escaped quote is not taken for the end
            // of the string by the next run.
            m_p += 2;
        }
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?: a whole number is
    // unsigned, or signed when negative; any other a double.
    bool Number(json& out) {
        // The grammar is checked before any conversion because from_chars is looser: it would take
        // `inf` or `01`. Here `01` stops after the 0, and the caller refuses the leftover 1.
        const char* start = m_p;
        const char* p = m_p;
        const bool negative = p != m_end && *p == '-';
        if (negative) ++p;
        if (p == m_end || !Digit(*p)) return false;
        if (*p == '0') {
            ++p;
        } else {
            while (p != m_end && Digit(*p)) ++p;
        }
        bool whole = true;
        if (p != m_end && *p == '.') {
            whole = false;
            ++p;
            if (p == m_end || !Digit(*p)) return false;
            while (p != m_end && Digit(*p)) ++p;
        }
        if (p != m_end && (*p == 'e' || *p == 'E')) {
            whole = false;
            ++p;
            if (p != m_end && (*p == '+' || *p == '-')) ++p;
            if (p == m_end || !Digit(*p)) return false;
            while (p != m_end && Digit(*p)) ++p;
        }
        m_p = p;
        // `-0` comes this way too and becomes a signed 0.
        if (whole && negative) {
            std::int64_t v = 0;
            const auto r = std::from_chars(start, p, v);
            if (r.ec != std::errc() || r.ptr != p) return false;
            out = static_cast<json::number_integer_t>(v);
            return true;
        }
        if (whole) {
            std::uint64_t v = 0;
            const auto r = std::from_chars(start, p, v);
            // 18446744073709551616 is one more than 64 bits hold, so from_chars reports a range
            // error and the library decides what the number becomes.
            if (r.ec != std::errc() || r.ptr != p) return false;
            out = static_cast<json::number_unsigned_t>(v);
            return true;
        }
        double v = 0.0;
        const auto r = std::from_chars(start, p, v);
        // `1e999` fits the grammar but not a double, and is refused here.
        if (r.ec != std::errc() || r.ptr != p || !std::isfinite(v)) return false;
        out = static_cast<json::number_float_t>(v);
        return true;
    }

    // The next unread byte; equal to m_end once the text is used up.
    const char* m_p;
    const char* m_end;
};

}  // namespace

bool ReadJsonDirectly(std::string_view text, nlohmann::json& out) {
    return DirectReader(text.data(), text.data() + text.size()).Document(out);
}

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
    if (ReadJsonDirectly(text, out)) return true;
    try {
        // Starts again from the first byte and replaces whatever the reader left in `out`.
        out = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        // A parse error, or a number too large for a double (out_of_range).
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace orin
