#pragma once
// The author's checks of `vela-content lint`: what one cell cannot show and
// the game would only show at play time, if ever. The story graph (next ids,
// reachability, conditions without a second way out, choices and their
// costs, outcomes), the references between tables (picture codes, text
// codes, catalogue ids, sprites in the atlases), empty language columns and
// the id runs the collection screens count on. Runs once over a loaded
// ContentSet and the sprite names of the atlases; holds nothing afterwards.

#include <filesystem>
#include <initializer_list>
#include <span>
#include <string_view>
#include <string>
#include <unordered_set>
#include <vector>

#include "tools/vela-content/content_set.h"

namespace vela::tool {

struct LintFinding {
    std::string table;     // table file ("ChatData3", "LanguageKOR"), "Atlas" or "Screens"
    std::string id;        // record id, atlas name or constant name
    std::string message;

    // "table:id: message"
    std::string ToString() const;
};

// The sprite names of the atlases the game searches (the eight story
// atlases and the fallback UI atlas), read from their JSON and page headers.
struct AtlasSprites {
    std::unordered_set<std::string> names;
    std::vector<LintFinding> errors;   // an atlas that is missing or does not load
};
AtlasSprites LoadAtlasSprites(const std::filesystem::path& atlasDir);

// The UI texts the screens fetch by a built-in code, by constant name; each
// needs a Language record.
struct ScreenText {
    std::string_view constant;
    int code;
};
std::span<const ScreenText> ScreenTextCodes();

class ContentLint {
public:
    ContentLint(const ContentSet& content, const std::unordered_set<std::string>& spriteNames)
        : m_content(content), m_sprites(spriteNames) {}

    // Every finding, grouped by check, each group in table order.
    std::vector<LintFinding> Run();

private:
    void CheckIds();
    void CheckStoryGraph();
    void CheckNodeSlots();
    void CheckChoices();
    void CheckLines();
    void CheckCatalogues();
    void CheckSprites();
    void CheckScreenTexts();

    void Add(const std::string& table, int id, std::string message);
    void Add(const std::string& table, const std::string& id, std::string message);
    void RequireText(const std::string& table, int id, std::string_view field, int code);
    void RequirePicture(const std::string& table, int id, std::string_view field, int code);
    void RequireSprite(const std::string& table, const std::string& id, std::string_view what, std::string_view name);
    // Each id of a list field must name a record of `target` (one of `ids`).
    void RequireIds(const std::string& table, int id, std::string_view field, const UIntList& list,
                    const std::unordered_set<int>& ids, std::string_view target);

    // A field of a catalogue record that holds a text code (a Language record)
    // or a picture code (a SourceList entry).
    enum class Code { Text = 0, Picture = 1 };
    template <class T>
    struct CodeField {
        std::string_view name;
        int T::*member;
        Code code;
    };
    // The fields' codes of one record, checked in the order given.
    template <class T>
    void RequireCodes(const Sourced<T>& row, std::initializer_list<CodeField<T>> fields);

    const ContentSet& m_content;
    const std::unordered_set<std::string>& m_sprites;
    std::vector<LintFinding> m_findings;

    std::unordered_set<int> m_nodeIds, m_lineIds, m_textIds, m_pictureIds, m_achievementIds, m_historyIds,
        m_characterIds, m_routeIds, m_informationIds, m_eventIds, m_endIds, m_prologueIds;
};

// Loads `sourceDir`, the atlases of `atlasDir`, and lints them: sources that
// do not compile as "file:line:column: message", then the findings.
struct LintReport {
    std::vector<std::string> lines;
    bool ok() const { return lines.empty(); }
};
LintReport LintContentDirectory(const std::filesystem::path& sourceDir, const std::filesystem::path& atlasDir);

}  // namespace vela::tool
