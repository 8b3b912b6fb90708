/*
 * Turns a replay record into text and reads it back. A record is the Preamble line followed by
 * chunks numbered from 0; their bodies carry the output of HeaderLines, then EventLine, then
 * EndLines. Parse checks a chunk's number, length and hash before it hands the lines to
 * LineReader, which fills the record and stops at the first bad line. The record reaches the
 * result only when all of it has been read; otherwise the result has an error and no record.
 * Writer and reader share the words and field counts of each line, so a change to one needs the
 * same change in the other.
 */
#include "game/replay/replay_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/crypto/base64.h"
#include "engine/crypto/sha256.h"

namespace vela::replay {
namespace {

using orin::Input;
using orin::WallClock;
using orin::storage::SecurePrefs;
using Queued = Input::Queued;

// Preamble writes kVersion while a new header starts from its own default; raising only one of
// them would make the two disagree.
static_assert(ReplayHeader{}.formatVersion == ReplayFormat::kVersion, "a record made now is of the newest form");

// The largest window side a record may name, in pixels.
constexpr int kMaxScreenSide = 65536;

// Hashes the bytes first, so the result is 64 digits whatever the input's length. The reader
// compares it as text with fields that IsHex has held to lower case.
std::string Hex(std::string_view bytes) { return orin::crypto::ToHex(orin::crypto::Sha256Digest(orin::crypto::AsBytes(bytes))); }

// Shortest forms that read back to the same value.
std::string FloatText(float v) {
    // Nine significant digits are enough to get any float back bit for bit: 0.5f is written "0.5"
    // and 0.1f "0.100000001".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// A double needs 17 significant digits for the same promise, so a frame length replays as exactly
// the value that was measured.
std::string DoubleText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Splits at single blanks: "a  b" gives "a", an empty field and "b", while a blank at the very end
// adds no field and an empty line gives none. The views point into the caller's line and are good
// only as long as its bytes are.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t end = line.find(' ', i);
        out.push_back(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
    return out;
}

// The whole field has to be the number: "12x", a leading plus and a value too large for T all
// fail, and so does a minus sign when T is unsigned. After a failure `out` may already be changed
// ("12x" leaves 12), so callers must give the line up.
template <class T>
bool Integer(std::string_view s, T& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size();
}

bool Real(std::string_view s, double& out) {
    if (s.empty() || s.size() > 40) return false;
    // strtod needs a terminated string and a view has no NUL of its own, hence the copy.
    const std::string text(s);
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The end pointer refuses trailing characters; isfinite refuses "nan", "inf" and numbers that
    // overflow to infinity.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Uses strtof rather than narrowing the result of Real, so the text is rounded once, straight to
// the nearest float.
bool Single(std::string_view s, float& out) {
    if (s.empty() || s.size() > 40) return false;
    const std::string text(s);
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Counts the bytes that do not continue a UTF-8 character (those not of the form 10xxxxxx), so the
// two bytes of "é" count as 1.
std::size_t CodePoints(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

// Only lower-case digits pass, since hashes are later compared as plain text and an upper-case one
// would never match.
bool IsHex(std::string_view s, std::size_t size) {
    if (s.size() != size) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// ---- the network's events ----------------------------------------------------

constexpr std::string_view kResultNames[] = {"under-way", "success", "connection", "protocol", "data"};

// "-" for no text; a text that is "-" itself is escaped.
std::string OptionalText(std::string_view text) {
    if (text.empty()) return "-";
    // Escape leaves a dash alone, and NetLine tests the raw field for "-" before it unescapes.
    // Written as %2D, the dash comes back as text instead of as "no error".
    if (text == "-") return "%2D";
    return ReplayFormat::Escape(text);
}

std::string NetEventLine(const ReplayEvent& e) {
    const ReplayEvent::NetAnswer& a = e.net;
    std::string out = std::to_string(e.frame) + ' ';
    if (e.kind == ReplayEvent::Kind::NetSent) {
        // The channel holds the method and the address joined by a blank, and only the first blank
        // divides them: "GET a b" gives the method GET and the address "a b", written as a%20b.
        // Without a blank the whole channel is the method.
        const std::size_t blank = e.channel.find(' ');
        const std::string_view method = std::string_view(e.channel).substr(0, blank);
        const std::string_view address =
            blank == std::string::npos ? std::string_view{} : std::string_view(e.channel).substr(blank + 1);
        return out + "net-send " + std::to_string(a.number) + ' ' + std::string(method) + ' ' +
               ReplayFormat::Escape(address) + '\n';
    }
    // The result number is an index into kResultNames, so the order of the names is part of the
    // format. A number outside 0 to 4 is written as "connection".
    const std::size_t result = a.result >= 0 && a.result < 5 ? static_cast<std::size_t>(a.result) : 2;
    out += "net-answer " + std::to_string(a.number) + ' ' + std::string(kResultNames[result]) + ' ' +
           std::to_string(a.code) + ' ' + OptionalText(a.error) + ' ' + std::to_string(a.size) + ' ' + a.sha256 + ' ';
    // The "=" tells a body that was kept from one that was not: a kept empty body is "=", none is
    // "-". The length and hash before it are written in both cases.
    out += a.body ? "=" + orin::crypto::Base64Encode(orin::crypto::AsBytes(*a.body)) : std::string("-");
    return out + '\n';
}

std::string PrefLine(const StartingPref& p) {
    std::string out = "pref " + ReplayFormat::Escape(p.key) + ' ';
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // One letter per stored type lets the reader restore the same alternative of the
            // variant; HeaderLine must know the same letters. An option "volume" at 0.5f is
            // written "pref volume f 0.5".
            if constexpr (std::is_same_v<T, std::int32_t>) out += "i " + std::to_string(v);
            else if constexpr (std::is_same_v<T, std::int64_t>) out += "l " + std::to_string(v);
            else if constexpr (std::is_same_v<T, float>) out += "f " + FloatText(v);
            else if constexpr (std::is_same_v<T, bool>) out += std::string("b ") + (v ? "1" : "0");
            else out += "s " + ReplayFormat::Escape(v);
        },
        p.value);
    return out + '\n';
}

// Reads the lines of one piece of the record; `base` is the piece's offset.
class LineReader {
public:
    // Keeps references to Parse's two locals, so the record may be moved out only after the last
    // call of Line.
    LineReader(ParseResult& result, ReplayRecord& record) : m_result(result), m_record(record) {}

    // Takes one line without its line feed, and the line's offset in the whole record. The offset
    // is stored first, so that a failure anywhere below points at the start of this line.
    bool Line(std::string_view line, std::size_t at) {
        m_at = at;
        if (!m_begun) return HeaderLine(line);
        return EventLine(line);
    }
    bool begun() const { return m_begun; }

    // Returns false so that callers can end with `return Fail(...)` or `Integer(...) ||
    // Fail(...)`.
    bool Fail(std::string why) {
        m_result.offset = m_at;
        m_result.error = std::move(why);
        return false;
    }

private:
    // Header lines may come in any order as long as "begin" is last. A known word with the wrong
    // number of fields matches no branch and ends as an unknown line. "save" and "pref" lines may
    // repeat and add up.
    bool HeaderLine(std::string_view line) {
        const auto f = Fields(line);
        const std::string_view what = f.empty() ? std::string_view{} : f[0];
        ReplayHeader& h = m_record.header;
        if (what == "begin" && f.size() == 1) {
            // Only the game and content lines are compulsory; the other fields keep their defaults
            // when their lines are absent.
            if (h.gameVersion.empty() || h.contentHash.empty()) return Fail("the header lacks its game or content line");
            m_begun = true;
            return true;
        }
        if (what == "game" && f.size() == 3) {
            h.gameVersion = std::string(f[1]);
            return Integer(f[2], h.versionCode) || Fail("the version code is not a number");
        }
        if (what == "content" && f.size() == 2) {
            if (!IsHex(f[1], 64)) return Fail("the content hash is not a SHA-256");
            h.contentHash = std::string(f[1]);
            return true;
        }
        if (what == "lang" && f.size() == 2) {
            if (f[1] == "-") return true;
            auto lang = ReplayFormat::Unescape(f[1]);
            if (!lang) return Fail("a bad escape in the language");
            h.deviceLang = *lang;
            return true;
        }
        if (what == "speed" && f.size() == 2) {
            // A dash leaves the speed unset, which is not the same as a speed of 0.
            if (f[1] == "-") return true;
            float s = 0.0f;
            if (!Single(f[1], s)) return Fail("the speed is not a number");
            h.speed = s;
            return true;
        }
        if (what == "renderer" && f.size() == 4) {
            auto name = ReplayFormat::Unescape(f[1]);
            if (!name || !Integer(f[2], h.width) || !Integer(f[3], h.height)) return Fail("a bad renderer line");
            h.renderer = *name;
            return true;
        }
        if (what == "seed" && f.size() == 2) return Integer(f[1], h.seed) || Fail("the seed is not a number");
        // The fields are name, size, hash and copy. When the copy is "-" the bytes stay unset, but
        // the size and hash are still kept, so the file can be identified without its contents.
        if (what == "save" && f.size() == 5) {
            StartingFile file;
            auto name = ReplayFormat::Unescape(f[1]);
            if (!name || name->empty()) return Fail("a bad save file name");
            file.name = *name;
            if (!Integer(f[2], file.size)) return Fail("the save file size is not a number");
            if (!IsHex(f[3], 64)) return Fail("the save file hash is not a SHA-256");
            file.sha256 = std::string(f[3]);
            if (f[4] != "-") {
                auto bytes = orin::crypto::Base64Decode(f[4]);
                if (!bytes) return Fail("the copy of " + file.name + " is not Base64");
                std::string copy(bytes->begin(), bytes->end());
                // The chunk's hash only shows that the line is as it was written. This check ties
                // the copy to the size and hash stated beside it, so later code can rely on the
                // three agreeing.
                if (copy.size() != file.size || Hex(copy) != file.sha256) {
                    return Fail("the copy of " + file.name + " does not match its size and hash");
                }
                file.bytes = std::move(copy);
            }
            h.saves.push_back(std::move(file));
            return true;
        }
        if (what == "pref" && f.size() == 4) {
            StartingPref p;
            auto key = ReplayFormat::Unescape(f[1]);
            if (!key) return Fail("a bad escape in an option's key");
            p.key = *key;
            const std::string_view type = f[2], v = f[3];
            // Stays false for a type letter that no branch knows, so such a line is refused as a
            // bad value.
            bool ok = false;
            if (type == "i") {
                // The local's type picks the variant's alternative and also sets the range:
                // 3000000000 is refused under "i" but reads under "l".
                std::int32_t n = 0;
                ok = Integer(v, n);
                p.value = n;
            } else if (type == "l") {
                std::int64_t n = 0;
                ok = Integer(v, n);
                p.value = n;
            } else if (type == "f") {
                float n = 0.0f;
                ok = Single(v, n);
                p.value = n;
            } else if (type == "b") {
                // Just "0" and "1" are accepted; without this test anything but "1" would pass as
                // false.
                ok = v == "0" || v == "1";
                p.value = v == "1";
            } else if (type == "s") {
                auto text = ReplayFormat::Unescape(v);
                ok = text.has_value();
                if (ok) p.value = *text;
            }
            if (!ok) return Fail("a bad value for the option " + p.key);
            h.prefs.push_back(std::move(p));
            return true;
        }
        return Fail("an unknown header line");
    }

    // Reads "FRAME KIND ..." and adds one event, or fills in the record's end. The number of
    // fields is tested along with the kind, so a known kind with a missing or extra field is
    // reported as an unknown event.
    bool EventLine(std::string_view line) {
        const auto f = Fields(line);
        if (f.size() < 2) return Fail("an event line needs a frame and a kind");
        ReplayEvent e;
        if (!Integer(f[0], e.frame)) return Fail("the frame is not a number");
        // Several events may share a frame, but the numbers may not fall: 10, 10, 12 reads, and an
        // 11 after that fails. LastFrame relies on this order.
        if (e.frame < m_lastFrame) return Fail("the frames go back");
        // Once the end is set only "saved" lines may follow, which also rules out a second "end".
        if (m_record.end && f[1] != "saved") return Fail("an event after the end");
        m_lastFrame = e.frame;
        const std::string_view kind = f[1];
        const std::size_t n = f.size();
        // Moves `e` into the record, so a branch must fill it completely before this call and not
        // touch it afterwards.
        auto push = [&] {
            m_record.events.push_back(std::move(e));
            return true;
        };
        if (kind == "dt" && n == 3) {
            e.kind = ReplayEvent::Kind::FrameLength;
            // Zero is a valid length; negative ones are refused here, and infinite or NaN ones
            // already by Real.
            if (!Real(f[2], e.seconds) || e.seconds < 0.0) return Fail("a bad frame length");
            return push();
        }
        if ((kind == "down" || kind == "move" || kind == "up") && n == 5) {
            e.kind = ReplayEvent::Kind::Input;
            e.input.kind = Queued::Kind::Pointer;
            e.input.pointer.kind = kind == "down" ? orin::PointerEvent::Kind::Down
                                   : kind == "move" ? orin::PointerEvent::Kind::Move
                                                    : orin::PointerEvent::Kind::Up;
            if (!Single(f[2], e.input.pointer.position.x) || !Single(f[3], e.input.pointer.position.y) ||
                !Integer(f[4], e.input.pointer.pointerId)) {
                return Fail("a bad pointer event");
            }
            return push();
        }
        if ((kind == "back" || kind == "developer") && n == 3 && (f[2] == "down" || f[2] == "up")) {
            e.kind = ReplayEvent::Kind::Input;
            e.input.kind = kind == "back" ? Queued::Kind::Back : Queued::Kind::Developer;
            e.input.keyDown = f[2] == "down";
            return push();
        }
        if (kind == "typed" && n == 3) {
            std::size_t count = 0;
            // The count sizes the string built below, so its upper limit also bounds the memory
            // one line can ask for.
            if (!Integer(f[2], count) || count == 0 || count > 4096) return Fail("a bad typed length");
            e.kind = ReplayEvent::Kind::Input;
            e.input.kind = Queued::Kind::Text;
            // The typed characters are not in the record, only how many there were. Replay gets
            // that many zeros instead: "typed 3" becomes "000".
            e.input.text = {orin::TextEvent::Kind::Text, std::string(count, '0')};
            return push();
        }
        if (kind == "key" && n == 3 && (f[2] == "backspace" || f[2] == "enter")) {
            e.kind = ReplayEvent::Kind::Input;
            e.input.kind = Queued::Kind::Text;
            // The text stays empty for these keys; the kind alone says which one was pressed.
            e.input.text = {f[2] == "enter" ? orin::TextEvent::Kind::Enter : orin::TextEvent::Kind::Backspace, {}};
            return push();
        }
        if ((kind == "focus" || kind == "pause") && n == 3 && (f[2] == "0" || f[2] == "1")) {
            e.kind = ReplayEvent::Kind::Input;
            e.input.kind = Queued::Kind::App;
            e.input.app = {kind == "focus" ? orin::AppEvent::Kind::Focus : orin::AppEvent::Kind::Pause, f[2] == "1"};
            return push();
        }
        if (kind == "quit" && n == 2) {
            e.kind = ReplayEvent::Kind::Input;
            e.input.kind = Queued::Kind::App;
            // A quit line has no value field, so the event gets true whatever it held when it was
            // recorded.
            e.input.app = {orin::AppEvent::Kind::Quit, true};
            return push();
        }
        if (kind == "clock" && n == 4 && (f[2] == "utc" || f[2] == "local")) {
            e.kind = ReplayEvent::Kind::Clock;
            e.reading = f[2] == "utc" ? WallClock::Reading::Utc : WallClock::Reading::Local;
            if (!Integer(f[3], e.clock)) return Fail("a bad clock reading");
            return push();
        }
        if (kind == "done" && n == 3) {
            auto channel = ReplayFormat::Unescape(f[2]);
            if (!channel || channel->empty()) return Fail("a bad completion channel");
            e.kind = ReplayEvent::Kind::Completion;
            e.channel = *channel;
            return push();
        }
        if (kind == "scroll" && n == 5) {
            e.kind = ReplayEvent::Kind::ScrollAt;
            // A scroll keeps its place in the pointer position of `input` although the event is
            // not of kind Input. EventLine and the comparison below read it from the same fields.
            if (!Single(f[2], e.input.pointer.position.x) || !Single(f[3], e.input.pointer.position.y) ||
                !Single(f[4], e.delta)) {
                return Fail("a bad scroll");
            }
            return push();
        }
        if (kind == "scroll-chat" && n == 4 && (f[3] == "0" || f[3] == "1")) {
            e.kind = ReplayEvent::Kind::ScrollChat;
            e.pages = f[3] == "1";
            if (!Single(f[2], e.delta)) return Fail("a bad chat scroll");
            return push();
        }
        if (kind == "skip-key" && n == 3 && (f[2] == "0" || f[2] == "1")) {
            e.kind = ReplayEvent::Kind::SkipKey;
            e.pages = f[2] == "1";
            return push();
        }
        if (kind == "report" && n == 3) {
            auto text = ReplayFormat::Unescape(f[2]);
            if (!text) return Fail("a bad escape in a report");
            e.kind = ReplayEvent::Kind::Report;
            // `channel` serves several kinds: a completion's name, a report's text, and the method
            // and address of a request.
            e.channel = *text;
            return push();
        }
        if (kind == "reached" && n == 2) {
            e.kind = ReplayEvent::Kind::Reached;
            return push();
        }
        if (kind == "cut" && n == 2) {
            e.kind = ReplayEvent::Kind::Cut;
            return push();
        }
        if (kind == "screen" && n == 4) {
            e.kind = ReplayEvent::Kind::ScreenSize;
            // Both sides must be from 1 to kMaxScreenSide, so code that uses the size meets no
            // zero or negative side.
            if (!Integer(f[2], e.width) || !Integer(f[3], e.height) || e.width <= 0 || e.height <= 0 ||
                e.width > kMaxScreenSide || e.height > kMaxScreenSide) {
                return Fail("a bad screen size");
            }
            return push();
        }
        if (kind == "end" && n == 3) {
            if (!IsHex(f[2], 64)) return Fail("the chat log hash is not a SHA-256");
            // The end is kept beside the events, not among them, so walking the events never meets
            // it.
            m_record.end = ReplayEnd{e.frame, std::string(f[2]), {}};
            return true;
        }
        if (kind == "saved" && n == 4) {
            if (!m_record.end) return Fail("a saved file before the end");
            auto name = ReplayFormat::Unescape(f[2]);
            if (!name || !IsHex(f[3], 64)) return Fail("a bad saved file line");
            // Each line adds one name and hash to the end. The line's own frame is checked for
            // order but not kept.
            m_record.end->saves.emplace_back(*name, std::string(f[3]));
            return true;
        }
        if (kind == "net-send" || kind == "net-answer") return NetLine(e, f);
        return Fail("an unknown event \"" + std::string(kind) + "\"");
    }

    // Takes the event begun by EventLine, with its frame already read, and completes it for either
    // direction. Request numbers start at 1, and a 0 is refused.
    bool NetLine(ReplayEvent& e, const std::vector<std::string_view>& f) {
        ReplayEvent::NetAnswer& a = e.net;
        if (f.size() < 3 || !Integer(f[2], a.number) || a.number == 0) return Fail("a bad request number");
        if (f[1] == "net-send") {
            if (f.size() != 5 || (f[3] != "GET" && f[3] != "POST")) return Fail("a bad request line");
            auto address = ReplayFormat::Unescape(f[4]);
            if (!address || address->empty()) return Fail("a bad escape in a request's address");
            e.kind = ReplayEvent::Kind::NetSent;
            // Joined with one blank, the form that NetEventLine splits again.
            e.channel = std::string(f[3]) + ' ' + *address;
            m_record.events.push_back(std::move(e));
            return true;
        }
        // The nine fields are the frame, the kind, the request number, the result, the status, the
        // error, the body's length, its hash and the body.
        if (f.size() != 9) return Fail("a bad answer line");
        e.kind = ReplayEvent::Kind::NetAnswer;
        const auto result = std::find(std::begin(kResultNames), std::end(kResultNames), f[3]);
        // The first name, "under-way", is in the table only to keep the positions right; an answer
        // has to name a finished result. "protocol", for example, gives 3.
        if (result == std::end(kResultNames) || result == std::begin(kResultNames)) return Fail("a bad answer result");
        a.result = static_cast<int>(result - std::begin(kResultNames));
        if (!Integer(f[4], a.code)) return Fail("a bad answer status");
        if (f[5] != "-") {
            auto error = ReplayFormat::Unescape(f[5]);
            if (!error) return Fail("a bad escape in an answer's error");
            a.error = *error;
        }
        if (!Integer(f[6], a.size) || !IsHex(f[7], 64)) return Fail("a bad answer body length or hash");
        a.sha256 = std::string(f[7]);
        if (f[8] != "-") {
            // The mark is checked and then cut off, leaving plain Base64 for the decoder.
            if (f[8].empty() || f[8][0] != '=') return Fail("a bad answer body");
            auto bytes = orin::crypto::Base64Decode(f[8].substr(1));
            if (!bytes) return Fail("an answer body that is not Base64");
            std::string body(bytes->begin(), bytes->end());
            // The same rule as for the save files: a kept body has to agree with the length and
            // hash in its own line.
            if (body.size() != a.size || Hex(body) != a.sha256) return Fail("an answer body that does not match its length and hash");
            a.body = std::move(body);
        }
        m_record.events.push_back(std::move(e));
        return true;
    }

    ParseResult& m_result;
    ReplayRecord& m_record;
    std::size_t m_at = 0;
    // Set by "begin" and never cleared, so one reader has to serve all chunks of a record: those
    // after the first carry no header.
    bool m_begun = false;
    std::uint64_t m_lastFrame = 0;
};

}  // namespace

std::uint64_t ReplayRecord::LastFrame() const {
    // Taking the last event is enough because frames never fall within a parsed record. With no
    // events the search starts from 0, and the end's frame counts when it is later.
    std::uint64_t last = events.empty() ? 0 : events.back().frame;
    if (end && end->frame > last) last = end->frame;
    return last;
}

// Compares only the fields that the kind uses, so leftovers in the others do not make two inputs
// differ. Positions are compared exactly, which works for a record read back because FloatText
// loses nothing.
bool operator==(const Queued& a, const Queued& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Queued::Kind::Pointer:
            return a.pointer.kind == b.pointer.kind && a.pointer.position.x == b.pointer.position.x &&
                   a.pointer.position.y == b.pointer.position.y && a.pointer.pointerId == b.pointer.pointerId;
        case Queued::Kind::Back:
        case Queued::Kind::Developer: return a.keyDown == b.keyDown;
        case Queued::Kind::App: return a.app.kind == b.app.kind && a.app.value == b.app.value;
        case Queued::Kind::Text: return a.text.kind == b.text.kind && a.text.text == b.text.text;
    }
    return false;
}

// Follows the same rule: frame and kind first, then just the fields that kind carries. A new kind
// needs a case here, or its events would never compare equal.
bool operator==(const ReplayEvent& a, const ReplayEvent& b) {
    if (a.frame != b.frame || a.kind != b.kind) return false;
    switch (a.kind) {
        case ReplayEvent::Kind::FrameLength: return a.seconds == b.seconds;
        case ReplayEvent::Kind::Input: return a.input == b.input;
        case ReplayEvent::Kind::Clock: return a.reading == b.reading && a.clock == b.clock;
        case ReplayEvent::Kind::Completion: return a.channel == b.channel;
        case ReplayEvent::Kind::Cut:
        // These two carry nothing beyond the frame and kind compared above.
        case ReplayEvent::Kind::Reached: return true;
        case ReplayEvent::Kind::Report: return a.channel == b.channel;
        case ReplayEvent::Kind::ScrollAt:
            return a.delta == b.delta && a.input.pointer.position.x == b.input.pointer.position.x &&
                   a.input.pointer.position.y == b.input.pointer.position.y;
        case ReplayEvent::Kind::ScrollChat: return a.delta == b.delta && a.pages == b.pages;
        case ReplayEvent::Kind::SkipKey: return a.pages == b.pages;
        case ReplayEvent::Kind::NetSent: return a.net.number == b.net.number && a.channel == b.channel;
        case ReplayEvent::Kind::NetAnswer: return a.net == b.net;
        case ReplayEvent::Kind::ScreenSize: return a.width == b.width && a.height == b.height;
    }
    return false;
}

// Escapes what would break a line into wrong fields or lines: blanks, control characters and the
// percent sign itself. "a b%" becomes "a%20b%25". Bytes of 0x80 and above pass through, so UTF-8
// text stays readable.
std::string ReplayFormat::Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass the `<= ' '` test below;
        // the cast prevents that.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == '%' || c == 0x7f) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Undoes Escape and also accepts lower-case digits. A percent sign without two hex digits after it
// gives nullopt, so damaged text is refused rather than passed on.
std::optional<std::string> ReplayFormat::Unescape(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two more characters must follow: in "%41" the last index is 2 and the size 3, which
        // passes, while "%4" fails.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = digit(text[i + 1]), lo = digit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
    }
    return out;
}

std::string ReplayFormat::Preamble() { return std::string(kMagic) + ' ' + std::to_string(kVersion) + '\n'; }

// Writes the lines in one fixed order, although the reader asks only that "begin" comes last.
// Chunk 0 has to hold this whole text, since Parse refuses a header that runs on into the next
// chunk.
std::string ReplayFormat::HeaderLines(const ReplayHeader& h) {
    std::string out;
    out += "game " + Escape(h.gameVersion) + ' ' + std::to_string(h.versionCode) + '\n';
    out += "content " + h.contentHash + '\n';
    out += "lang " + (h.deviceLang.empty() ? std::string("-") : Escape(h.deviceLang)) + '\n';
    out += "speed " + (h.speed ? FloatText(*h.speed) : std::string("-")) + '\n';
    out += "renderer " + Escape(h.renderer.empty() ? "none" : h.renderer) + ' ' + std::to_string(h.width) + ' ' +
           std::to_string(h.height) + '\n';
    out += "seed " + std::to_string(h.seed) + '\n';
    for (const StartingFile& f : h.saves) {
        out += "save " + Escape(f.name) + ' ' + std::to_string(f.size) + ' ' + f.sha256 + ' ' +
               (f.bytes ? orin::crypto::Base64Encode(orin::crypto::AsBytes(*f.bytes)) : std::string("-")) + '\n';
    }
    for (const StartingPref& p : h.prefs) out += PrefLine(p);
    out += "begin\n";
    return out;
}

// Kinds with a payload of their own return from the first switch; Input leaves it and is written
// by the second, according to what was queued. The line feed is part of the result, so lines can
// be joined directly into a chunk's body.
std::string ReplayFormat::EventLine(const ReplayEvent& e) {
    std::string out = std::to_string(e.frame) + ' ';
    switch (e.kind) {
        case ReplayEvent::Kind::FrameLength: return out + "dt " + DoubleText(e.seconds) + '\n';
        case ReplayEvent::Kind::Clock:
            return out + "clock " + (e.reading == WallClock::Reading::Utc ? "utc " : "local ") + std::to_string(e.clock) + '\n';
        case ReplayEvent::Kind::Completion: return out + "done " + Escape(e.channel) + '\n';
        case ReplayEvent::Kind::Cut: return out + "cut\n";
        case ReplayEvent::Kind::Reached: return out + "reached\n";
        case ReplayEvent::Kind::Report: return out + "report " + Escape(e.channel) + '\n';
        case ReplayEvent::Kind::ScrollAt:
            return out + "scroll " + FloatText(e.input.pointer.position.x) + ' ' + FloatText(e.input.pointer.position.y) +
                   ' ' + FloatText(e.delta) + '\n';
        case ReplayEvent::Kind::ScrollChat: return out + "scroll-chat " + FloatText(e.delta) + (e.pages ? " 1\n" : " 0\n");
        case ReplayEvent::Kind::SkipKey: return out + (e.pages ? "skip-key 1\n" : "skip-key 0\n");
        case ReplayEvent::Kind::NetSent:
        case ReplayEvent::Kind::NetAnswer: return NetEventLine(e);
        case ReplayEvent::Kind::ScreenSize:
            return out + "screen " + std::to_string(e.width) + ' ' + std::to_string(e.height) + '\n';
        case ReplayEvent::Kind::Input: break;
    }
    const Queued& q = e.input;
    switch (q.kind) {
        case Queued::Kind::Pointer: {
            const char* k = q.pointer.kind == orin::PointerEvent::Kind::Down ? "down "
                            : q.pointer.kind == orin::PointerEvent::Kind::Move ? "move "
                                                                              : "up ";
            return out + k + FloatText(q.pointer.position.x) + ' ' + FloatText(q.pointer.position.y) + ' ' +
                   std::to_string(q.pointer.pointerId) + '\n';
        }
        case Queued::Kind::Back: return out + (q.keyDown ? "back down\n" : "back up\n");
        case Queued::Kind::Developer: return out + (q.keyDown ? "developer down\n" : "developer up\n");
        case Queued::Kind::Text:
            // Only the number of characters is written, never the text, so what the player types
            // stays out of the record. Typing "né" gives "typed 2".
            if (q.text.kind == orin::TextEvent::Kind::Text) return out + "typed " + std::to_string(CodePoints(q.text.text)) + '\n';
            return out + (q.text.kind == orin::TextEvent::Kind::Enter ? "key enter\n" : "key backspace\n");
        case Queued::Kind::App:
            if (q.app.kind == orin::AppEvent::Kind::Quit) return out + "quit\n";
            return out + (q.app.kind == orin::AppEvent::Kind::Focus ? "focus " : "pause ") + (q.app.value ? "1\n" : "0\n");
    }
    return out;
}

// The "end" line must come before the "saved" lines, because the reader refuses a saved file while
// no end is known. All of them carry the end's frame, which satisfies the rule that frames never
// fall.
std::string ReplayFormat::EndLines(const ReplayEnd& end) {
    std::string out = std::to_string(end.frame) + " end " + end.chatLogHash + '\n';
    for (const auto& [name, sha] : end.saves) out += std::to_string(end.frame) + " saved " + Escape(name) + ' ' + sha + '\n';
    return out;
}

// The length and hash cover the body alone, not this line. The body "5 cut" with its line feed is
// 6 bytes, so as chunk 3 it starts "#chunk 3 6 " and the hash. The body must end with a line feed,
// or Parse refuses the chunk.
std::string ReplayFormat::Chunk(std::size_t index, std::string_view body) {
    return "#chunk " + std::to_string(index) + ' ' + std::to_string(body.size()) + ' ' + Hex(body) + '\n' + std::string(body);
}

ParseResult ReplayFormat::Parse(std::string_view bytes) {
    ParseResult result;
    ReplayRecord record;
    // The blank belongs to the test, so a longer word that merely begins with the magic is not
    // accepted.
    const std::string magic = std::string(kMagic) + ' ';
    if (bytes.substr(0, magic.size()) != magic) {
        result.error = "not a replay record (it does not start with \"" + std::string(kMagic) + "\")";
        return result;
    }
    const std::size_t eol = bytes.find('\n');
    int version = 0;
    if (eol == std::string_view::npos || !Integer(bytes.substr(magic.size(), eol - magic.size()), version)) {
        result.offset = magic.size();
        result.error = "the format version does not read";
        return result;
    }
    // Checked before any chunk is read, so a record from a newer game is reported as such and not
    // as damaged.
    if (version < kOldestVersion || version > kVersion) {
        result.offset = magic.size();
        result.error = "the record has format version " + std::to_string(version) + "; this game reads versions " +
                       std::to_string(kOldestVersion) + " to " + std::to_string(kVersion);
        return result;
    }
    record.header.formatVersion = version;
    LineReader reader(result, record);
    std::size_t at = eol + 1;
    std::size_t expected = 0;
    // A record cut exactly between two chunks still reads: it has the events up to there, and no
    // end if that line was in the lost part.
    while (at < bytes.size()) {
        const std::size_t chunkAt = at;
        const std::size_t lineEnd = bytes.find('\n', at);
        if (lineEnd == std::string_view::npos) {
            result.offset = chunkAt;
            result.error = "the record is cut short inside the line of chunk " + std::to_string(expected);
            return result;
        }
        const auto f = Fields(bytes.substr(at, lineEnd - at));
        std::size_t index = 0, length = 0;
        // Index and length are unsigned, so a minus sign makes them fail to read.
        if (f.size() != 4 || f[0] != "#chunk" || !Integer(f[1], index) || !Integer(f[2], length) || !IsHex(f[3], 64)) {
            result.offset = chunkAt;
            result.error = "a chunk line was expected here";
            return result;
        }
        // Catches a chunk that is missing, repeated or out of place, which its own hash cannot
        // show.
        if (index != expected) {
            result.offset = chunkAt;
            result.error = "chunk " + std::to_string(index) + " where chunk " + std::to_string(expected) + " belongs";
            return result;
        }
        const std::size_t bodyAt = lineEnd + 1;
        // Compared by subtraction because bodyAt + length could wrap for a huge length. In a
        // record of 1000 bytes whose body starts at 900, a length of 200 fails with 100 remaining.
        if (length > bytes.size() - bodyAt) {
            result.offset = chunkAt;
            result.error = "the record is cut short: chunk " + std::to_string(index) + " holds " +
                           std::to_string(length) + " bytes, " + std::to_string(bytes.size() - bodyAt) + " remain";
            return result;
        }
        const std::string_view body = bytes.substr(bodyAt, length);
        // Comes before any line is read, so damaged bytes are reported as damage and not as some
        // odd syntax error.
        if (Hex(body) != f[3]) {
            result.offset = chunkAt;
            result.error = "chunk " + std::to_string(index) + " is damaged (its checksum fails)";
            return result;
        }
        // No line may run over into the next chunk. The loop below depends on it too: every search
        // for a line feed is sure to find one.
        if (!body.empty() && body.back() != '\n') {
            result.offset = bodyAt + length;
            result.error = "chunk " + std::to_string(index) + " does not end with a whole line";
            return result;
        }
        std::size_t lineAt = 0;
        while (lineAt < body.size()) {
            const std::size_t end = body.find('\n', lineAt);
            // The reader has already filled in the error and the offset, counted from the start of
            // the record, so the result goes back as it is.
            if (!reader.Line(body.substr(lineAt, end - lineAt), bodyAt + lineAt)) return result;
            lineAt = end + 1;
        }
        // Without this check a header missing its "begin" would swallow the lines of later chunks
        // as header lines.
        if (index == 0 && !reader.begun()) {
            result.offset = bodyAt + length;
            result.error = "the header does not end in \"begin\"";
            return result;
        }
        at = bodyAt + length;
        ++expected;
    }
    // Reached when the preamble is valid but nothing follows it.
    if (expected == 0) {
        result.offset = at;
        result.error = "the record has no header";
        return result;
    }
    // The only place that sets the record, so a caller that finds one knows every chunk and line
    // was accepted.
    result.record = std::move(record);
    return result;
}

}  // namespace vela::replay
