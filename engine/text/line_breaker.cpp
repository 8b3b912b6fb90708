#include "engine/text/line_breaker.h"

#include <unicode/ubrk.h>

#include "engine/core/report.h"

namespace orin::text {
namespace {

bool IsKana(char16_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

}  // namespace

LineBreaker::LineBreaker() = default;

LineBreaker::~LineBreaker() {
    for (Entry& e : m_iterators) {
        if (e.iterator) ubrk_close(e.iterator);
    }
}

std::string_view LineBreaker::LocaleFor(std::u16string_view paragraph, std::string_view locale) {
    if (!locale.empty()) {
        // Plain Japanese gets the strict rules too.
        if (locale == "ja" || locale == "ja-JP" || locale == "ja_JP") return "ja@lb=strict";
        return locale;
    }
    for (char16_t c : paragraph) {
        if (IsKana(c)) return "ja@lb=strict";
    }
    return "";
}

UBreakIterator* LineBreaker::IteratorFor(std::string_view locale) {
    for (const Entry& e : m_iterators) {
        if (e.locale == locale) return e.iterator;
    }
    const std::string name(locale);
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator = ubrk_open(UBRK_LINE, name.c_str(), nullptr, 0, &status);
    if (U_FAILURE(status)) {
        if (iterator) ubrk_close(iterator);
        iterator = nullptr;
        ReportOnce("line-breaker:" + name, "Text: no line-break rules for locale '" + name + "'; lines end only at breaks");
    }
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
        ubrk_setText(iterator, paragraph.data(), static_cast<std::int32_t>(size), &status);
        if (U_SUCCESS(status)) {
            for (std::int32_t at = ubrk_following(iterator, 0); at != UBRK_DONE; at = ubrk_next(iterator)) {
                out.push_back(static_cast<std::uint32_t>(at));
            }
        }
    }
    if (out.empty() || out.back() != size) out.push_back(size);
}

}  // namespace orin::text
