/*
 * Lists the offsets, in UTF-16 units, at which a line of a paragraph may end. LocaleFor picks the
 * locale string, and Breaks takes such a string, runs the ICU iterator kept for it and, where the
 * string asks for whole words, filters the result. Iterators are opened on first use and closed
 * with the LineBreaker. Without a working iterator the end of the paragraph is the one break left.
 */
#include "engine/text/line_breaker.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "engine/core/report.h"
#include "engine/text/text_libraries.h"

namespace orin::text {
namespace {

bool IsKana(char16_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

bool IsHangul(char16_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF);
}

// Breaks looks for "lw=keepall" in the locale to decide on the word filter, so the two must agree.
constexpr std::string_view kKorean = "ko@lw=keepall";

// Whether a line may end after `c` in Korean text: after a space, and
// after the marks that end a piece of a compound (dashes, the zero-width
// space).
bool EndsAKoreanWord(UChar32 c) {
    switch (static_cast<ULineBreak>(Icu().u_getIntPropertyValue(c, UCHAR_LINE_BREAK))) {
        case U_LB_SPACE:
        case U_LB_ZWSPACE:
        case U_LB_BREAK_AFTER:
        case U_LB_HYPHEN:
        case U_LB_BREAK_BOTH:
            return true;
        default:
            return false;
    }
}

// Korean is set word by word: of the breaks ICU allows, only those at the
// end of a word stay (the layout still breaks a word longer than the line).
void KeepWordsWhole(std::u16string_view paragraph, std::vector<std::uint32_t>& breaks) {
    const auto size = static_cast<std::int32_t>(paragraph.size());
    const char16_t* text = paragraph.data();
    std::size_t kept = 0;
    for (const std::uint32_t at : breaks) {
        const auto i = static_cast<std::int32_t>(at);
        bool keep = i >= size;
        if (!keep && i > 0) {
            UChar32 before = 0;
            std::int32_t back = i;
            // Steps back a whole code point, so a surrogate pair is classified as one character.
            U16_PREV(text, 0, back, before);
            keep = EndsAKoreanWord(before);
        }
        if (keep) breaks[kept++] = at;
    }
    breaks.resize(kept);
}

}  // namespace

LineBreaker::LineBreaker() = default;

LineBreaker::~LineBreaker() {
    for (Entry& e : m_iterators) {
        if (e.iterator) Icu().ubrk_close(e.iterator);
    }
}

// A given locale wins over the text. Otherwise a single kana settles on Japanese, even after
// Hangul, so Korean is known only once the whole paragraph is scanned. The view may be the
// caller's own `locale`.
std::string_view LineBreaker::LocaleFor(std::u16string_view paragraph, std::string_view locale) {
    if (!locale.empty()) {
        // Plain Japanese gets the strict rules too, plain Korean its word rules.
        if (locale == "ja" || locale == "ja-JP" || locale == "ja_JP") return "ja@lb=strict";
        if (locale == "ko" || locale == "ko-KR" || locale == "ko_KR") return kKorean;
        return locale;
    }
    bool hangul = false;
    for (char16_t c : paragraph) {
        if (IsKana(c)) return "ja@lb=strict";
        hangul = hangul || IsHangul(c);
    }
    return hangul ? kKorean : "";
}

UBreakIterator* LineBreaker::IteratorFor(std::string_view locale) {
    for (const Entry& e : m_iterators) {
        if (e.locale == locale) return e.iterator;
    }
    const std::string name(locale);
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator = Icu().ubrk_open(UBRK_LINE, name.c_str(), nullptr, 0, &status);
    if (U_FAILURE(status)) {
        if (iterator) Icu().ubrk_close(iterator);
        iterator = nullptr;
        ReportOnce("line-breaker:" + name, "Text: no line-break rules for locale '" + name + "'; lines end only at breaks");
    }
    // A failed open is stored as null, so the locale is not tried again.
    m_iterators.push_back({name, iterator});
    return iterator;
}

void LineBreaker::Breaks(std::u16string_view paragraph, std::string_view locale, std::vector<std::uint32_t>& out) {
    out.clear();
    const auto size = static_cast<std::uint32_t>(paragraph.size());
    if (size == 0) return;
    UBreakIterator* iterator = IteratorFor(locale);
    if (iterator) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU refers to the text without copying it, so it is set anew on each call before the
        // iterator moves.
        Icu().ubrk_setText(iterator, paragraph.data(), static_cast<std::int32_t>(size), &status);
        if (U_SUCCESS(status)) {
            for (std::int32_t at = Icu().ubrk_following(iterator, 0); at != UBRK_DONE; at = Icu().ubrk_next(iterator)) {
                out.push_back(static_cast<std::uint32_t>(at));
            }
        }
    }
    if (locale.find("lw=keepall") != std::string_view::npos) KeepWordsWhole(paragraph, out);
    // A paragraph that is not empty ends with its own size as the last break, whatever ICU or the
    // filter left.
    if (out.empty() || out.back() != size) out.push_back(size);
}

}  // namespace orin::text
