// Laying out a chat line in a 900-unit bubble, against the floor of the
// same run: HarfBuzz shaping plus ICU line breaking of the same text with
// nothing else. Layout/* report x_floor (their time over the floor's);
// CacheHit/* is the layout cache answering a text it already has.

#include <benchmark/benchmark.h>
#include <unicode/ubrk.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/text/font_face.h"
#include "engine/text/text_engine.h"
#include "engine/text/utf16.h"

namespace {

using namespace orin::text;

struct Sample {
    const char* font;
    const char* locale;  // of the floor's break iterator, as the layouter picks it
    const char* text;
};

const Sample kKorean{"NotoSansKR-Medium", "",
                     "오늘은 날씨가 정말 좋아서 친구들과 함께 공원에 산책을 나갔습니다. 내일도 맑았으면 정말 좋겠네요, 그렇죠?"};
const Sample kEnglish{"NotoSansKR-Medium", "",
                      "The quick brown fox jumps over the lazy dog near the riverbank, then it runs home before the "
                      "rain starts falling again!!"};
const Sample kThai{"NotoSansThai-Bold", "", "วันนี้อากาศดีมากเราไปเดินเล่นที่สวนสาธารณะกันแล้วกลับบ้านกัน"};

// The world is a member, so it is already built when the constructor body asks for the current
// TextEngine. The engine pointer is borrowed. Fixture has to outlive every Floor and TextSettings
// made from it, since both keep pointers to its fonts.
struct Fixture {
    orin::World world;
    TextEngine* engine;
    Fixture() {
        engine = &TextEngine::Current();
        engine->fonts().LoadManifest(VELA_SOURCE_DIR "/assets/resources/Fonts/fonts.json");
    }
    TextSettings Settings(const Sample& s) {
        TextSettings settings;
        settings.font = &engine->fonts().GetFont(s.font);
        settings.fontSize = 40.0f;
        settings.extents = {900.0f, 1000.0f};
        return settings;
    }
};

// The floor: shape the whole line with the font's face and walk its breaks.
class Floor {
public:
    // The UTF-16 conversion happens once here, so Run() never pays for it. The HarfBuzz font is
    // borrowed from the face and the destructor leaves it alone; only the buffer and the break
    // iterator are owned.
    Floor(const Font& font, const Sample& s) : m_text(Utf8ToUtf16(s.text)), m_font(font.primary()->hbFont()) {
        m_buffer = hb_buffer_create();
        UErrorCode status = U_ZERO_ERROR;
        m_breaks = ubrk_open(UBRK_LINE, s.locale, nullptr, 0, &status);
    }
    ~Floor() {
        ubrk_close(m_breaks);
        hb_buffer_destroy(m_buffer);
    }
    // Returns the glyph count plus the sum of all break offsets, a value that depends on both
    // halves of the work, so the compiler cannot drop either one.
    std::int64_t Run() {
        // Shaping turned the buffer's characters into glyphs, so it must be emptied before text is
        // added again. Clearing also resets script, direction and language, which is why they are
        // guessed anew in each run, after the text is in.
        hb_buffer_clear_contents(m_buffer);
        hb_buffer_add_utf16(m_buffer, reinterpret_cast<const std::uint16_t*>(m_text.data()),
                            static_cast<int>(m_text.size()), 0, static_cast<int>(m_text.size()));
        hb_buffer_guess_segment_properties(m_buffer);
        hb_shape(m_font, m_buffer, nullptr, 0);
        std::int64_t sum = hb_buffer_get_length(m_buffer);
        UErrorCode status = U_ZERO_ERROR;
        ubrk_setText(m_breaks, m_text.data(), static_cast<std::int32_t>(m_text.size()), &status);
        // The walk starts at offset 0 and ends with UBRK_DONE after the end of the text:
        // boundaries at 4 and 9 add 0 + 4 + 9 = 13.
        for (std::int32_t at = ubrk_first(m_breaks); at != UBRK_DONE; at = ubrk_next(m_breaks)) sum += at;
        return sum;
    }
    // Nanoseconds per run: the best of a few timed batches.
    double Measure() {
        // Larger than any real timing, so the first batch always replaces it.
        double best = 1e30;
        for (int batch = 0; batch < 7; ++batch) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 200; ++i) benchmark::DoNotOptimize(Run());
            const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
            // Timing 200 runs together makes the cost of reading the clock negligible: a batch of
            // 1,000,000 ns counts as 5,000 ns a run. Taking the minimum discards batches slowed by
            // warm-up or by other processes.
            best = std::min(best, took.count() / 200.0);
        }
        return best;
    }

private:
    std::u16string m_text;
    hb_font_t* m_font;
    hb_buffer_t* m_buffer;
    UBreakIterator* m_breaks;
};

void BM_Floor(benchmark::State& state, const Sample& sample) {
    Fixture f;
    Floor floor(f.engine->fonts().GetFont(sample.font), sample);
    for (auto _ : state) benchmark::DoNotOptimize(floor.Run());
}

// The floor is measured in the same call, just before the timed loop, so both sides of the ratio
// see the same machine state. One TextLayout is reused for all builds.
void BM_Layout(benchmark::State& state, const Sample& sample) {
    Fixture f;
    const TextSettings settings = f.Settings(sample);
    Floor floor(*settings.font, sample);
    TextLayout layout;
    f.engine->layouter().Build(sample.text, settings, layout);  // faces resolved, lines known
    state.counters["lines"] = static_cast<double>(layout.lines.size());
    const double floorNs = floor.Measure();
    // The library's own timing is not available inside the function, and x_floor needs it here, so
    // the loop is timed a second time by hand.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        f.engine->layouter().Build(sample.text, settings, layout);
        benchmark::DoNotOptimize(layout.glyphs.data());
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    const double layoutNs = took.count() / static_cast<double>(state.iterations());
    state.counters["floor_ns"] = floorNs;
    // A build of 30,000 ns over a floor of 10,000 ns gives 3.
    state.counters["x_floor"] = layoutNs / floorNs;
}

void BM_CacheHit(benchmark::State& state, const Sample& sample) {
    Fixture f;
    const TextSettings settings = f.Settings(sample);
    auto& layouter = f.engine->layouter();
    // This first call fills the cache outside the timed loop. The loop must keep passing the same
    // text and settings, or it would time misses as well.
    layouter.Layout(sample.text, settings);
    for (auto _ : state) benchmark::DoNotOptimize(layouter.Layout(sample.text, settings));
}

BENCHMARK_CAPTURE(BM_Floor, Korean60, kKorean);
BENCHMARK_CAPTURE(BM_Floor, English120, kEnglish);
BENCHMARK_CAPTURE(BM_Floor, Thai60, kThai);
BENCHMARK_CAPTURE(BM_Layout, Korean60, kKorean);
BENCHMARK_CAPTURE(BM_Layout, English120, kEnglish);
BENCHMARK_CAPTURE(BM_Layout, Thai60, kThai);
BENCHMARK_CAPTURE(BM_CacheHit, Korean60, kKorean);
BENCHMARK_CAPTURE(BM_CacheHit, English120, kEnglish);
BENCHMARK_CAPTURE(BM_CacheHit, Thai60, kThai);

}  // namespace
