#pragma once
// Line-break opportunities by the Unicode rules (ICU): Thai and the other
// scripts without spaces by dictionary, Japanese with the strict rules so
// small kana and the long-vowel mark never start a line, Korean word by
// word (at spaces and after dashes, never inside a word; a word longer
// than the line is still broken by the layout), U+00A0 never
// breaks. One break iterator per locale, made on first use and reused.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct UBreakIterator UBreakIterator;

namespace orin::text {

class LineBreaker {
public:
    LineBreaker();
    ~LineBreaker();
    LineBreaker(const LineBreaker&) = delete;
    LineBreaker& operator=(const LineBreaker&) = delete;

    // The locale for a paragraph: `locale` when given, else Japanese rules
    // for text with kana, Korean rules for text with Hangul and the root
    // rules otherwise.
    static std::string_view LocaleFor(std::u16string_view paragraph, std::string_view locale);

    // Offsets (1..size, ascending, the end included) after which a line may
    // end. Without a usable iterator only the end is given.
    void Breaks(std::u16string_view paragraph, std::string_view locale, std::vector<std::uint32_t>& out);

private:
    UBreakIterator* IteratorFor(std::string_view locale);

    struct Entry {
        std::string locale;
        UBreakIterator* iterator;
    };
    std::vector<Entry> m_iterators;
};

}  // namespace orin::text
