/*
 * Checks the text format of replay records in both directions: a header and events are written as
 * lines, packed into numbered pieces with checksums, and parsed back. The sample builders supply
 * values that are hard to carry as text, and Sample joins the pieces in the order the parser
 * expects, first the version line, then the header, then the events. Parsing gives either a whole
 * record or an error with the byte offset where reading stopped, and the tests hold it to both.
 * Hand-made and altered records cover damage, malformed lines and the older format version.
 */
#include "game/replay/replay_format.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/crypto/sha256.h"

namespace vela::replay {
namespace {

using Queued = orin::Input::Queued;

// Fills only the fields an input event uses; the rest keep their defaults, which matters because
// the round trip compares whole events.
ReplayEvent Input(std::uint64_t frame, Queued q) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = ReplayEvent::Kind::Input;
    e.input = std::move(q);
    return e;
}

Queued Pointer(orin::PointerEvent::Kind kind, float x, float y, int id = 0) {
    // Queued is filled by position: kind, pointer, flag, app event, text event. Back and Developer
    // use the flag, and the members a kind does not use stay empty.
    Queued q{Queued::Kind::Pointer, {}, false, {}, {}};
    q.pointer.kind = kind;
    q.pointer.position = {x, y};
    q.pointer.pointerId = id;
    return q;
}

Queued App(orin::AppEvent::Kind kind, bool value) { return {Queued::Kind::App, {}, false, {kind, value}, {}}; }

// Gives the digest as 64 hex digits, the form in which saves and network answers carry their
// hashes.
std::string Sha(std::string_view bytes) {
    return orin::crypto::ToHex(orin::crypto::Sha256Digest(orin::crypto::AsBytes(bytes)));
}

// The values are picked to be awkward as text, so that a field written with too few digits or
// without its escape fails the round trip.
ReplayHeader SampleHeader() {
    ReplayHeader h;
    h.gameVersion = "1.0.21";
    h.versionCode = 92;
    h.contentHash = std::string(64, 'a');
    h.deviceLang = "ko KR";  // a blank that must survive the escape
    h.speed = 1.25f;
    h.renderer = "offscreen-software";
    h.width = 540;
    h.height = 960;
    // The largest 64-bit value: reading it through a signed integer or a double would not give it
    // back.
    h.seed = 18446744073709551615ull;
    // The length is given because the text has a NUL at its second byte; without it the string
    // would end after "a".
    const std::string bytes("a\0b\nc%", 6);  // NUL, a line break and the escape sign
    h.saves.push_back(StartingFile{"AutoSavedGameData.bytes", bytes.size(), Sha(bytes), bytes});
    // This save has a size and a hash but no bytes, so the format must keep "not stored" apart
    // from "stored and empty".
    h.saves.push_back(StartingFile{"CollectableItemData.bytes", 900000, std::string(64, 'b'), std::nullopt});
    // Each entry has another value type, and the casts pick it. The type must come back as well as
    // the value, and the 64-bit number does not fit into 32 bits.
    h.prefs = {{"BackgroundVolume", 0.3f},
               {"ClearCount", std::int32_t{-4}},
               {"RecordUnixTimestamp", std::int64_t{1767000000123}},
               {"GameReviewCheck", true},
               {"Odd key%", std::string("two words\nand a line")}};
    return h;
}

// Frames must not go down from one event to the next, since Parse refuses that, and the last must
// stay 90 for the LastFrame checks. Typed text is left out because it reads back as zeros and
// would not compare equal.
std::vector<ReplayEvent> SampleEvents() {
    std::vector<ReplayEvent> out;
    ReplayEvent dt;
    dt.frame = 1;
    dt.kind = ReplayEvent::Kind::FrameLength;
    // 1/60 has no exact binary form, so the line must carry enough digits to give back the very
    // same double.
    dt.seconds = 1.0 / 60.0;
    out.push_back(dt);
    ReplayEvent clock;
    clock.frame = 3;
    clock.kind = ReplayEvent::Kind::Clock;
    clock.reading = orin::WallClock::Reading::Local;
    clock.clock = -86401;
    out.push_back(clock);
    out.push_back(Input(40, Pointer(orin::PointerEvent::Kind::Down, 540.123456f, 960.5f)));
    // A tiny value, a negative one and a pointer other than 0, so neither small fractions, nor
    // signs, nor the pointer number may be dropped.
    out.push_back(Input(40, Pointer(orin::PointerEvent::Kind::Move, 1.0e-7f, -3.5f, 7)));
    out.push_back(Input(41, Pointer(orin::PointerEvent::Kind::Up, 540.123456f, 960.5f)));
    out.push_back(Input(50, {Queued::Kind::Back, {}, true, {}, {}}));
    out.push_back(Input(51, {Queued::Kind::Back, {}, false, {}, {}}));
    out.push_back(Input(52, {Queued::Kind::Developer, {}, true, {}, {}}));
    out.push_back(Input(53, {Queued::Kind::Developer, {}, false, {}, {}}));
    out.push_back(Input(60, {Queued::Kind::Text, {}, false, {}, {orin::TextEvent::Kind::Enter, {}}}));
    out.push_back(Input(60, {Queued::Kind::Text, {}, false, {}, {orin::TextEvent::Kind::Backspace, {}}}));
    out.push_back(Input(70, App(orin::AppEvent::Kind::Focus, false)));
    out.push_back(Input(71, App(orin::AppEvent::Kind::Pause, true)));
    ReplayEvent done;
    done.frame = 71;
    done.kind = ReplayEvent::Kind::Completion;
    done.channel = "thread:house ads";
    out.push_back(done);
    ReplayEvent scroll;
    scroll.frame = 72;
    scroll.kind = ReplayEvent::Kind::ScrollAt;
    // A scroll at a point borrows the pointer position for its place and keeps its distance in
    // delta.
    scroll.input.pointer.position = {300.0f, 1200.25f};
    scroll.delta = -160.0f;
    out.push_back(scroll);
    ReplayEvent page;
    page.frame = 72;
    page.kind = ReplayEvent::Kind::ScrollChat;
    page.delta = 1.0f;
    page.pages = true;
    out.push_back(page);
    ReplayEvent skip;
    skip.frame = 73;
    skip.kind = ReplayEvent::Kind::SkipKey;
    // The skip key has no flag of its own and uses pages; the two events carry it once as true and
    // once as false.
    skip.pages = true;
    out.push_back(skip);
    skip.frame = 75;
    skip.pages = false;
    out.push_back(skip);
    // A request over the network and its answer: one kept whole (bytes
    // a line must not break on), one over the record's limit (its hash only)
    // and a failure with its library's words.
    ReplayEvent sent;
    sent.frame = 76;
    sent.kind = ReplayEvent::Kind::NetSent;
    sent.net.number = 1;
    // The method and the address share the channel field, and the blank inside the path must not
    // be taken for the end of the address.
    sent.channel = "GET https://127.0.0.1:8443/Promotion List/GameLink.json";
    out.push_back(sent);
    sent.net.number = 2;
    sent.channel = "POST https://127.0.0.1:8443/userGameData/save";
    out.push_back(sent);
    ReplayEvent answer;
    answer.frame = 78;
    answer.kind = ReplayEvent::Kind::NetAnswer;
    answer.net.number = 1;
    answer.net.result = 1;
    answer.net.code = 200;
    // Twelve characters of JSON, a line break, a NUL, a blank and a percent sign make 16 bytes.
    // The length is spelled out because of the NUL.
    const std::string body("{\"datas\":[]}\n\0 %", 16);
    answer.net.size = body.size();
    answer.net.sha256 = Sha(body);
    answer.net.body = body;
    out.push_back(answer);
    answer.net.number = 2;
    // Without a body the size and hash still describe the whole answer, so the record shows what
    // came even though it cannot give it back.
    answer.net.body.reset();
    answer.net.size = 5000000;
    answer.net.sha256 = std::string(64, 'e');
    out.push_back(answer);
    // Answers 3 and 4 have no request before them and still read: the parser does not pair answers
    // with requests.
    answer.net.number = 3;
    answer.net.result = 2;
    answer.net.code = 0;
    answer.net.error = "Failed to connect to 127.0.0.1 port 8443";
    answer.net.size = 0;
    answer.net.sha256 = Sha("");
    // An empty string here means a body that was kept and has no bytes, unlike the reset body of
    // answer 2.
    answer.net.body = std::string();
    out.push_back(answer);
    answer.net.number = 4;
    // A bare "-" in a line stands where there is no error text, so an error that really is "-"
    // must come back as itself and not as empty.
    answer.net.error = "-";
    out.push_back(answer);
    ReplayEvent screen;
    screen.frame = 79;
    screen.kind = ReplayEvent::Kind::ScreenSize;
    screen.width = 900;
    screen.height = 1600;
    out.push_back(screen);
    ReplayEvent ended = done;
    ended.frame = 79;
    ended.channel = "sound-end:3";
    out.push_back(ended);
    ReplayEvent longer = dt;
    longer.frame = 80;
    longer.seconds = 0.0173459;
    out.push_back(longer);
    out.push_back(Input(90, App(orin::AppEvent::Kind::Quit, true)));
    return out;
}

// A record as the recorder writes it: the header piece, then events in two pieces.
std::string Sample(const ReplayHeader& h, const std::vector<ReplayEvent>& events, const ReplayEnd* end) {
    std::string a, b;
    // The first half goes into piece 1 and the rest into piece 2. With a single event the half is
    // 0, so piece 1 is empty and must still be accepted.
    for (std::size_t i = 0; i < events.size(); ++i) (i < events.size() / 2 ? a : b) += ReplayFormat::EventLine(events[i]);
    if (end) b += ReplayFormat::EndLines(*end);
    return ReplayFormat::Preamble() + ReplayFormat::Chunk(0, ReplayFormat::HeaderLines(h)) + ReplayFormat::Chunk(1, a) +
           ReplayFormat::Chunk(2, b);
}

TEST(ReplayFormat, EverythingWrittenReadsBackTheSame) {
    const ReplayHeader h = SampleHeader();
    const std::vector<ReplayEvent> events = SampleEvents();
    const ReplayEnd end{90, std::string(64, 'c'), {{"AutoSavedGameData.bytes", std::string(64, 'd')}}};

    const ParseResult parsed = ReplayFormat::Parse(Sample(h, events, &end));
    ASSERT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
    EXPECT_EQ(parsed.record->header, h);
    EXPECT_EQ(parsed.record->events, events);
    ASSERT_TRUE(parsed.record->end);
    EXPECT_EQ(*parsed.record->end, end);
    EXPECT_EQ(parsed.record->LastFrame(), 90u);
}

// What a player types may be a cloud save's transfer code: only its length
// is kept, and it replays as that many zeros.
TEST(ReplayFormat, TypedTextKeepsOnlyItsLength) {
    const ReplayEvent typed = Input(12, {Queued::Kind::Text, {}, false, {}, {orin::TextEvent::Kind::Text, "K7Q-한글"}});
    const std::string line = ReplayFormat::EventLine(typed);
    // The length counts characters and not bytes: four ASCII characters and two Korean ones make
    // 6, though they take 10 bytes in UTF-8.
    EXPECT_EQ(line, "12 typed 6\n");
    const ParseResult parsed = ReplayFormat::Parse(Sample(SampleHeader(), {typed}, nullptr));
    ASSERT_TRUE(parsed.record) << parsed.error;
    ASSERT_EQ(parsed.record->events.size(), 1u);
    EXPECT_EQ(parsed.record->events[0].input.text.text, "000000");
}

// A record the game was killed during stops after a whole piece: it reads,
// without an end.
TEST(ReplayFormat, ARecordWithoutItsEndReads) {
    const ParseResult parsed = ReplayFormat::Parse(Sample(SampleHeader(), SampleEvents(), nullptr));
    ASSERT_TRUE(parsed.record) << parsed.error;
    EXPECT_FALSE(parsed.record->end);
    // With no end to name a last frame, the result comes from the events, whose last one is the
    // quit at frame 90.
    EXPECT_EQ(parsed.record->LastFrame(), 90u);
}

TEST(ReplayFormat, DamagedOrCutRecordsAreRefusedWithTheirOffset) {
    const ReplayEnd end{90, std::string(64, 'c'), {}};
    const std::string good = Sample(SampleHeader(), SampleEvents(), &end);
    const std::size_t chunk1 = good.find("#chunk 1 ");
    const std::size_t chunk2 = good.find("#chunk 2 ");
    // The first byte after the chunk line, where the lines covered by piece 2 begin.
    const std::size_t body2 = good.find('\n', chunk2) + 1;
    ASSERT_NE(chunk1, std::string::npos);
    ASSERT_NE(chunk2, std::string::npos);

    // A piece rebuilt around one changed line keeps a good checksum, so the
    // line itself is what is refused.
    auto withLine = [&](const std::string& line) {
        std::string body = line;
        // The bytes before piece 2 stay as they were, so chunk2 is still the right offset in the
        // new record. The lines passed in begin at frame 95, later than anything in piece 1, so
        // the frame order does not fail first.
        return good.substr(0, chunk2) + ReplayFormat::Chunk(2, body);
    };

    // A line of a rebuilt last piece: its place counts from that piece's body.
    auto inBody = [chunk2](std::size_t extra) {
        // The extra is the length of the good lines before the bad one: "95 focus 1" and its line
        // break take 11 bytes, so the second line starts at 11.
        return [chunk2, extra](const std::string& made) { return made.find('\n', chunk2) + 1 + extra; };
    };
    auto at = [](std::size_t offset) { return [offset](const std::string&) { return offset; }; };
    struct Case {
        const char* what;
        std::function<std::string()> make;
        std::function<std::size_t(const std::string&)> offset;
        const char* error;
    };
    // A cut or a bad checksum is reported at the start of the piece, a bad line at the start of
    // that line, and a bad version at its number, 12 bytes in after "vela-replay ". With piece 1
    // left out, piece 2 stands at chunk1, so the error is expected there.
    const std::vector<Case> cases = {
        {"cut inside a piece", [&] { return good.substr(0, body2 + 10); }, at(chunk2), "cut short"},
        {"cut inside a piece's line", [&] { return good.substr(0, chunk2 + 5); }, at(chunk2), "cut short"},
        {"a byte changed", [&] { std::string d = good; d[body2 + 3] ^= 0x20; return d; }, at(chunk2), "damaged"},
        {"a piece left out", [&] { return good.substr(0, chunk1) + good.substr(chunk2); }, at(chunk1), "where chunk 1 belongs"},
        {"not a record", [] { return std::string("PK\3\4 an archive"); }, at(0), "not a replay record"},
        {"a newer format", [&] { return "vela-replay 3\n" + good.substr(good.find('\n') + 1); }, at(12), "format version 3"},
        {"frames going back", [&] { return withLine("95 focus 1\n12 focus 0\n"); }, inBody(11), "the frames go back"},
        {"an unknown event", [&] { return withLine("95 jump 3\n"); }, inBody(0), "unknown event"},
        {"a bad number", [&] { return withLine("95 down 1x 2 0\n"); }, inBody(0), "bad pointer"},
        // The network's lines: a kept body that is not the one its hash
        // names, one that is not Base64, a request with no number, a
        // result the format does not know, a line short of a field.
        {"an answer body not its hash",
         [&] { return withLine("95 net-answer 1 success 200 - 2 " + Sha("ok") + " =" + "bm8=" + "\n"); }, inBody(0),
         "does not match"},
        {"an answer body not Base64",
         [&] { return withLine("95 focus 1\n96 net-answer 1 success 200 - 2 " + Sha("ok") + " =*\n"); }, inBody(11),
         "not Base64"},
        {"a request without its number", [&] { return withLine("95 net-send 0 GET https://x/y\n"); }, inBody(0),
         "bad request number"},
        {"a request of another method", [&] { return withLine("95 net-send 1 PUT https://x/y\n"); }, inBody(0),
         "bad request line"},
        {"an unknown answer result",
         [&] { return withLine("95 net-answer 1 maybe 200 - 0 " + Sha("") + " =\n"); }, inBody(0), "bad answer result"},
        {"an answer short of a field", [&] { return withLine("95 net-answer 1 success 200 - 0 " + Sha("") + "\n"); },
         inBody(0), "bad answer line"},
        {"no format", [&] { return "vela-replay 0\n" + good.substr(good.find('\n') + 1); }, at(12), "format version 0"},
        {"an empty screen", [&] { return withLine("95 screen 540 0\n"); }, inBody(0), "bad screen size"},
        {"a screen beyond any window", [&] { return withLine("95 screen 99999999 960\n"); }, inBody(0), "bad screen size"},
        {"a screen without its height", [&] { return withLine("95 screen 540\n"); }, inBody(0), "unknown event"},
        {"garbage between pieces", [&] { return good.substr(0, chunk2) + "junk\n" + good.substr(chunk2); }, at(chunk2), "chunk line"},
    };
    for (const Case& c : cases) {
        const std::string made = c.make();
        const ParseResult r = ReplayFormat::Parse(made);
        // A refused record gives nothing at all, even when the pieces before the bad one were
        // good.
        EXPECT_FALSE(r.record) << c.what;
        EXPECT_EQ(r.offset, c.offset(made)) << c.what << ": " << r.error;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }
}

// Records written before the network's events came in still read, and
// their events are what they were.
TEST(ReplayFormat, ARecordOfTheFirstFormatVersionStillReads) {
    std::vector<ReplayEvent> events = SampleEvents();
    // These events came after version 1. A sound's end is an ordinary completion, so only the
    // prefix of its channel tells it from those that stay.
    std::erase_if(events, [](const ReplayEvent& e) {
        return e.kind == ReplayEvent::Kind::NetSent || e.kind == ReplayEvent::Kind::NetAnswer ||
               e.kind == ReplayEvent::Kind::ScreenSize || e.channel.starts_with("sound-end:");
    });
    std::string record = Sample(SampleHeader(), events, nullptr);
    ASSERT_EQ(record.rfind("vela-replay 2\n", 0), 0u);
    // The 13 characters of "vela-replay 2" are swapped and the line break stays. The pieces need
    // no new checksums, because the version line lies outside them.
    record.replace(0, 13, "vela-replay 1");
    const ParseResult parsed = ReplayFormat::Parse(record);
    ASSERT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
    ReplayHeader header = SampleHeader();
    // Parse puts the version it read into the header, so the expected header must say 1 as well.
    header.formatVersion = 1;
    EXPECT_EQ(parsed.record->header, header);
    EXPECT_EQ(parsed.record->events, events);
    const ParseResult older = ReplayFormat::Parse("vela-replay 0" + record.substr(13));
    EXPECT_FALSE(older.record);
    EXPECT_NE(older.error.find("format version 0"), std::string::npos) << older.error;
}

// A record of the first version, as the game wrote it then (no window
// sizes, no sounds' ends): it still reads, and says which version it is.
TEST(ReplayFormat, ARecordOfTheFirstVersionStillReads) {
    // The lines are written out by hand, so a change in how headers and events are written now
    // cannot alter this old record along with it.
    const std::string header =
        "game 1.0.21 92\ncontent " + std::string(64, 'a') + "\nlang en_US.UTF-8\nspeed 4\nrenderer offscreen-software 540 960\n"
        "seed 77\npref BackgroundVolume f 0.5\nbegin\n";
    const std::string events = "1 dt 0.016666666666666666\n40 down 540 960 0\n41 up 540 960 0\n41 done audio\n90 quit\n";
    const std::string v1 = "vela-replay 1\n" + ReplayFormat::Chunk(0, header) + ReplayFormat::Chunk(1, events);
    const ParseResult parsed = ReplayFormat::Parse(v1);
    ASSERT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
    EXPECT_EQ(parsed.record->header.formatVersion, 1);
    EXPECT_EQ(parsed.record->header.seed, 77u);
    ASSERT_EQ(parsed.record->events.size(), 5u);
    EXPECT_EQ(parsed.record->events[3].channel, "audio");
    EXPECT_EQ(parsed.record->LastFrame(), 90u);
    // A record made now is of the newest version.
    const ParseResult now = ReplayFormat::Parse(Sample(SampleHeader(), SampleEvents(), nullptr));
    ASSERT_TRUE(now.record) << now.error;
    EXPECT_EQ(now.record->header.formatVersion, ReplayFormat::kVersion);
    EXPECT_EQ(ReplayFormat::Preamble(), "vela-replay " + std::to_string(ReplayFormat::kVersion) + "\n");
}

TEST(ReplayFormat, EscapesRoundTripEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    const std::string escaped = ReplayFormat::Escape(all);
    // Blanks part the fields and line breaks part the lines, so neither may be left in an escaped
    // text.
    EXPECT_EQ(escaped.find(' '), std::string::npos);
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(ReplayFormat::Unescape(escaped), all);
    // Two of these end before both hex digits are there, and two have a letter that is no hex
    // digit. One bad escape refuses the whole text, even after good characters as in "ab%z1".
    for (const char* bad : {"%", "%4", "%G0", "ab%z1"}) EXPECT_FALSE(ReplayFormat::Unescape(bad)) << bad;
}

}  // namespace
}  // namespace vela::replay
