/*
 * Cross-checks a set of content tables against itself and against the sprite atlases, and turns
 * what does not fit into "table:id: message" lines. LintContentDirectory is the way in: it loads
 * the tables, collects the sprite names, and hands both to ContentLint and then to LintTimeline,
 * joining all their lines in one report. ContentLint::Run first builds one id set per kind of
 * record, which the check methods then look codes up in through the small Require helpers, so the
 * sets must be filled before a check runs. Findings gather in m_findings and a bad record does not
 * stop the run, so one pass shows the problems of the whole folder.
 */
#include "tools/vela-content/content_lint.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "engine/resources/sprite_atlas.h"
#include "engine/resources/texture.h"
#include "game/content/command_value.h"
#include "game/content/sprite_name.h"
#include "game/content/tag_vocabulary.h"
#include "game/core/define.h"
#include "game/boot/sprite_atlas.h"
#include "game/util/format.h"
#include "tools/vela-content/content_sources.h"
#include "tools/vela-content/timeline_lint.h"

namespace vela::tool {
namespace {

namespace fs = std::filesystem;
using util::Format;

// Node and line ids carry their chapter: id / kChapterDigit is the chapter number, and chapter c
// begins at node c * kChapterDigit + kFirstNodeNumber.
constexpr int kChapterDigit = Define::CHAPTER_DIGIT_VAR;
constexpr int kFirstNodeNumber = 100;
// First ids of the achievement and history runs; CheckIds expects the ids to follow on from here
// without a gap.
constexpr int kAchievementRunStart = Define::ACHIEVEMENT_INI_EMPTY_TABLE;
constexpr int kHistoryRunStart = Define::HISTORY_INI;
// Loaded by LoadAtlasSprites after the atlases of AtlasNameList, so its sprites count as present
// too.
constexpr std::string_view kFallbackAtlas = "UI";

// Indexed by the numeric value of the node type, so the order must follow the enum. The names
// serve messages only; a wrong order would mislabel findings but not change which ones are made.
constexpr std::array<std::string_view, 15> kNodeTypeNames = {
    "Blank",  "NormalDialog",     "Monolog",         "Animation",            "Select",
    "SystemMessage", "Image",     "Artifact",        "Stat",                 "Image_ForcePopup",
    "Blank_Playsound", "NormalDialog_Focused", "SystemMessage2", "Select3", "Select4"};
constexpr std::array<std::string_view, 19> kCommandNames = {
    "None", "Contains", "Unlock", "Show", "Set", "Play", "Stop", "Add", "Sub", "Is",
    "Bigger", "BiggerOrEqual", "Less", "LessOrEqual", "Transite", "SnapToTop", "Insert", "Disable", "Param"};
constexpr std::array<std::string_view, 21> kParameterNames = {
    "None", "Event", "Achievement", "History", "End", "Dream", "Death", "Route", "BGM", "EFM", "Character",
    "CharToChar", "Prologue", "Dream2", "PushAlram", "AchievementHint", "HistoryHint", "CharacterInfo",
    "Background", "FadeIn", "FadeOut"};

// A value outside the table gives "?", so a message can still be built for a record whose type is
// itself wrong. For example, a node of type 99 is reported by CheckNodeSlots and goes on to
// CheckLines, which asks for its name again.
std::string_view NameOf(std::span<const std::string_view> names, int value) {
    return value >= 0 && static_cast<std::size_t>(value) < names.size() ? names[static_cast<std::size_t>(value)]
                                                                         : std::string_view("?");
}
std::string_view TypeName(int type) { return NameOf(kNodeTypeNames, type); }
std::string_view CommandName(int command) { return NameOf(kCommandNames, command); }
std::string_view ParameterName(int parameter) { return NameOf(kParameterNames, parameter); }

// The records hold these fields as plain ints, which may match no enumerator, so the enumerator is
// turned into an int for the comparison and not the other way round.
bool Is(int value, NodeType t) { return value == static_cast<int>(t); }
bool Is(int value, Command c) { return value == static_cast<int>(c); }
bool Is(int value, Parameter p) { return value == static_cast<int>(p); }

// Options of a choice node type; 0 for the other types.
int OptionCount(int type) {
    if (Is(type, NodeType::Select)) return 2;
    if (Is(type, NodeType::Select3)) return 3;
    if (Is(type, NodeType::Select4)) return 4;
    // Callers also use 0 as the test for a node that is not a choice.
    return 0;
}
// Next ids a choice must list: a two-option choice has a pair per option
// (chosen by its slot pair's conditions), the others one per option.
int ChoiceNextIdCount(int type) { return Is(type, NodeType::Select) ? 4 : OptionCount(type); }

// Node types whose cell or overlay shows the node's line; the silent ones
// (blank, blank with sound, empty line) never read one.
bool NeedsLine(int type) {
    // Written as a list of exceptions: any type not named here, even an unknown number, counts as
    // needing a line.
    return !(Is(type, NodeType::Blank) || Is(type, NodeType::Blank_Playsound) || Is(type, NodeType::Stat));
}

bool IsComparison(int command) {
    // A range test, which holds only while the comparison commands stay next to each other in the
    // enum, from Is to LessOrEqual.
    return command >= static_cast<int>(Command::Is) && command <= static_cast<int>(Command::LessOrEqual);
}

// Whether a slot's condition can answer false, which is when the walk takes
// the node's second next id. A value the handler cannot read fails always.
bool ConditionCanFail(int command, int parameter, std::string_view value) {
    if (Is(command, Command::Contains)) {
        if (!CommandValue::Number(value)) return true;
        // Only these parameters are looked up and so can be missing. With any other parameter a
        // readable Contains is taken as one that cannot fail, and no second next id is asked for.
        return Is(parameter, Parameter::Event) || Is(parameter, Parameter::Achievement) ||
               Is(parameter, Parameter::History) || Is(parameter, Parameter::Route) ||
               Is(parameter, Parameter::Character);
    }
    // Comparisons read their value as two numbers, where Contains reads one; an unreadable pair
    // counts as failing whatever the parameter is.
    if (IsComparison(command)) {
        if (!CommandValue::Pair(value)) return true;
        return Is(parameter, Parameter::Character) || Is(parameter, Parameter::CharToChar);
    }
    // The other commands are actions, not conditions, so they never send the walk to the second
    // next id.
    return false;
}

// One of a node's four command, parameter and value triples. The value is a view and must not
// outlive the record it was taken from.
struct Slot {
    int command;
    int parameter;
    std::string_view value;
};
// Index i holds slot i + 1. The order matters to CheckStoryGraph, which treats indices 0 and 1 as
// one pair and 2 and 3 as the other.
std::array<Slot, 4> SlotsOf(const ChatData& n) {
    return {Slot{n.command1, n.param1, n.value1}, Slot{n.command2, n.param2, n.value2},
            Slot{n.command3, n.param3, n.value3}, Slot{n.command4, n.param4, n.value4}};
}

// Ties a column's name in messages to its member in TextColumns. The pointer to member works on
// story lines and UI texts alike, which lets one loop check both.
struct LanguageColumn {
    std::string_view name;
    std::string_view TextColumns::*member;
};
constexpr std::array<LanguageColumn, 14> kLanguageColumns = {{
    {"kor", &TextColumns::kor}, {"eng", &TextColumns::eng}, {"cnt", &TextColumns::cnt}, {"jpn", &TextColumns::jpn},
    {"tha", &TextColumns::tha}, {"esp", &TextColumns::esp}, {"rus", &TextColumns::rus}, {"ger", &TextColumns::ger},
    {"fre", &TextColumns::fre}, {"tur", &TextColumns::tur}, {"prt", &TextColumns::prt}, {"idn", &TextColumns::idn},
    {"vnm", &TextColumns::vnm}, {"cns", &TextColumns::cns}}};

// Returns a view into the same characters, without a copy. Text made only of blanks, tabs and line
// ends comes back empty, which is how the checks recognise an empty cell.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// Keeps empty pieces, since callers compare the number of pieces with the number of options:
// "a//b" gives "a", "" and "b", and text without a separator gives one piece. The pieces are views
// into s and live no longer than its characters.
std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        // After a trailing separator start equals s.size(), which substr accepts, so "1,2," ends
        // with an empty third piece and does not pass for two.
        start = at + 1;
    }
}

// Reads the key through NUM() because the field is not spelled alike in all records (SourceList
// has Num, the others here num). Repeated ids merge in the set, so CheckIds has to look for
// repeats in the rows themselves.
template <class T>
std::unordered_set<int> IdsOf(const std::vector<Sourced<T>>& rows) {
    std::unordered_set<int> ids;
    for (const Sourced<T>& r : rows) ids.insert(r.record.NUM());
    return ids;
}

}  // namespace

// Pairs each code with the spelling of its constant, so a finding can name the constant to look
// for. The array is static, which keeps the returned span valid after the call. Its length is
// written out: when adding an entry raise it too, because a length above the number of entries
// would leave blank ones at the end.
std::span<const ScreenText> ScreenTextCodes() {
    static constexpr std::array<ScreenText, 30> kCodes = {{
        {"TAP_TO_CONTINUE", Define::TAP_TO_CONTINUE},
        {"TURN_ON_MUSIC", Define::TURN_ON_MUSIC},
        {"ACHIEVEMENT", Define::ACHIEVEMENT},
        {"ALBUM", Define::ALBUM},
        {"CHARACTER", Define::CHARACTER},
        {"TIME_LINE", Define::TIME_LINE},
        {"SET_TITLE", Define::SET_TITLE},
        {"FAVOR", Define::FAVOR},
        {"MAX", Define::MAX},
        {"PRE_HISTORY", Define::PRE_HISTORY},
        {"SETTING", Define::SETTING},
        {"BGM_MUSIC", Define::BGM_MUSIC},
        {"EFFECT_SOUND", Define::EFFECT_SOUND},
        {"GAME_SPEED", Define::GAME_SPEED},
        {"LANGUAGE", Define::LANGUAGE},
        {"CREDIT", Define::CREDIT},
        {"ARE_U_SET_TITLE", Define::ARE_U_SET_TITLE},
        {"ALBUM_UNLOCK_TXT", Define::ALBUM_UNLOCK_TXT},
        {"BTN_TXT_YES", Define::BTN_TXT_YES},
        {"BTN_TXT_NO", Define::BTN_TXT_NO},
        {"TXT_DATA_LODING", Define::TXT_DATA_LODING},
        {"SAVE_GAME_DATA", Define::SAVE_GAME_DATA},
        {"LOAD_GAME_DATA", Define::LOAD_GAME_DATA},
        {"GOTO_CHECK_POINT", Define::GOTO_CHECK_POINT},
        {"ENDING_CREDIT_UI_MAIN_TXT", Define::ENDING_CREDIT_UI_MAIN_TXT},
        {"ACHIEVEMENT_UNLOCK_TXT", Define::ACHIEVEMENT_UNLOCK_TXT},
        {"RESTART_TXT", Define::RESTART_TXT},
        {"CHECK_POINT_POP_TITLE", Define::CHECK_POINT_POP_TITLE},
        {"TAP_TO_DESCRIPTION", Define::TAP_TO_DESCRIPTION},
        {"STORE", Define::STORE},
    }};
    return kCodes;
}

// The id is text and not a number because findings about screens carry a constant's name, as in
// "Screens:STORE: ...", while those about records carry their number.
std::string LintFinding::ToString() const { return Format("{0}:{1}: {2}", table, id, message); }

// An atlas counts only when its description, its page image and the parse of both succeed. One
// that fails is noted and the rest still load, but its sprites are then absent from the set, so a
// single broken atlas can bring many missing sprite findings after it.
AtlasSprites LoadAtlasSprites(const fs::path& atlasDir) {
    AtlasSprites out;
    std::vector<std::string_view> atlases(SpriteAtlas::AtlasNameList.begin(), SpriteAtlas::AtlasNameList.end());
    atlases.push_back(kFallbackAtlas);
    for (std::string_view atlas : atlases) {
        const fs::path json = atlasDir / (std::string(atlas) + ".json");
        const std::optional<std::string> text = ReadWholeFile(json);
        if (!text) {
            out.errors.push_back({"Atlas", std::string(atlas), Format("cannot read {0}", json.string())});
            continue;
        }
        // Shared by the three steps below. Each runs only if the one before gave a result, so a
        // null loaded covers a failure in any of them, and the text is that of the step that
        // stopped the chain.
        std::string error;
        const std::string page = orin::SpriteAtlas::PageName(*text, json.string(), error);
        std::shared_ptr<orin::Texture> texture;
        if (!page.empty()) texture = orin::Texture::OpenPng(atlasDir / page, error);
        std::shared_ptr<orin::SpriteAtlas> loaded;
        if (texture) loaded = orin::SpriteAtlas::Parse(*text, json.string(), std::string(atlas), texture, error);
        if (!loaded) {
            out.errors.push_back({"Atlas", std::string(atlas), Format("does not load: {0}", error)});
            continue;
        }
        // All atlases pour into one set: a sprite counts as present whichever atlas holds it.
        for (std::string& name : loaded->SpriteNames()) out.names.insert(std::move(name));
    }
    return out;
}

// For findings about a numbered record; the overload below takes ids that are already text, such
// as atlas names and screen constants.
void ContentLint::Add(const std::string& table, int id, std::string message) {
    m_findings.push_back({table, std::to_string(id), std::move(message)});
}
void ContentLint::Add(const std::string& table, const std::string& id, std::string message) {
    m_findings.push_back({table, id, std::move(message)});
}

// Code 0 gets no special treatment here. Where 0 stands for "none", the caller must test for it
// first, as CheckNodeSlots does with nameCode.
void ContentLint::RequireText(const std::string& table, int id, std::string_view field, int code) {
    if (!m_textIds.count(code)) Add(table, id, Format("{0} {1} has no Language record", field, code));
}
void ContentLint::RequirePicture(const std::string& table, int id, std::string_view field, int code) {
    if (!m_pictureIds.count(code)) Add(table, id, Format("{0} {1} has no SourceList entry", field, code));
}
// The look-up uses the shortened name, because that is the form compared with the names in the
// atlases. The message gives both, so the author can find the cell by what is written in it and
// the picture by what was searched for.
void ContentLint::RequireSprite(const std::string& table, const std::string& id, std::string_view what,
                                std::string_view name) {
    const std::string_view shortName = ShortSpriteName(name);
    if (!m_sprites.count(std::string(shortName))) {
        Add(table, id, Format("{0} \"{1}\" has no sprite \"{2}\" in the atlases", what, name, shortName));
    }
}

// Gives one finding per missing entry, so a list with two bad ids yields two lines. An empty list
// passes.
void ContentLint::RequireIds(const std::string& table, int id, std::string_view field, const UIntList& list,
                             const std::unordered_set<int>& ids, std::string_view target) {
    for (std::uint32_t e : list) {
        if (!ids.count(static_cast<int>(e))) Add(table, id, Format("{0} {1} has no {2} record", field, e, target));
    }
}

// Lets a catalogue check be written as a table of field name, member and kind of code. The member
// is read through a pointer, so the name in the message is typed by hand beside it and must be
// kept in step with it.
template <class T>
void ContentLint::RequireCodes(const Sourced<T>& row, std::initializer_list<CodeField<T>> fields) {
    for (const CodeField<T>& f : fields) {
        const int code = row.record.*(f.member);
        if (f.code == Code::Picture) RequirePicture(row.table, row.record.num, f.name, code);
        else RequireText(row.table, row.record.num, f.name, code);
    }
}

// Rebuilds all id sets before the first check, since the checks ask them about other tables: a
// node, for instance, is compared with events, routes and characters. The order of the calls is
// the order of the findings in the report.
std::vector<LintFinding> ContentLint::Run() {
    m_findings.clear();
    m_nodeIds = IdsOf(m_content.nodes);
    m_lineIds = IdsOf(m_content.lines);
    m_textIds = IdsOf(m_content.texts);
    m_pictureIds = IdsOf(m_content.sourceLists);
    m_achievementIds = IdsOf(m_content.achievements);
    m_historyIds = IdsOf(m_content.histories);
    m_characterIds = IdsOf(m_content.characters);
    m_routeIds = IdsOf(m_content.routes);
    m_informationIds = IdsOf(m_content.informations);
    m_eventIds = IdsOf(m_content.events);
    m_endIds = IdsOf(m_content.ends);
    m_prologueIds = IdsOf(m_content.prologues);

    CheckIds();
    CheckStoryGraph();
    CheckNodeSlots();
    CheckChoices();
    CheckLines();
    CheckCatalogues();
    CheckSprites();
    CheckScreenTexts();
    // Moving empties the member into the result without a copy. What remains in it is unspecified,
    // which the clear at the top makes harmless if Run is called again.
    return std::move(m_findings);
}

// Repeated ids, nodes and lines filed in
// another chapter's table, and the id runs the collection screens count:
// their cell k shows id start + k, so a gap hides the last entries.
void ContentLint::CheckIds() {
    // The compiler refuses a repeat within one file; this finds an id that
    // two chapter files give (the game keeps whichever it read first); every
    // other kind comes from one file.
    auto repeats = [this](const auto& rows) {
        // Maps an id to the table that gave it first. emplace leaves an existing entry alone, so a
        // third copy is also reported against the first table and not the second.
        std::map<int, std::string> seen;
        for (const auto& r : rows) {
            const auto [it, added] = seen.emplace(r.record.NUM(), r.table);
            if (!added) Add(r.table, r.record.NUM(), Format("the id is given twice (also in {0})", it->second));
        }
    };
    repeats(m_content.nodes);
    repeats(m_content.lines);

    for (const auto& n : m_content.nodes) {
        // Integer division drops the number within the chapter and leaves the chapter, from which
        // the table's expected name is built.
        const std::string expected = "ChatData" + std::to_string(n.record.num / kChapterDigit);
        if (n.table != expected) Add(n.table, n.record.num, Format("the id belongs in {0}", expected));
    }
    for (const auto& l : m_content.lines) {
        const std::string expected = Format("Chat{0}KOR", l.record.num / kChapterDigit);
        if (l.table != expected) Add(l.table, l.record.num, Format("the id belongs in {0}", expected));
    }

    // With n rows the ids have to be start to start + n - 1. Characters 0, 1 and 3 give last = 2,
    // so 3 is reported: the finding falls on the id pushed past the end, not on the gap at 2.
    // Distinct ids that all lie in the range must fill it, so no separate search for gaps is
    // needed.
    auto run = [this](const auto& rows, int start, std::string_view what) {
        if (rows.empty()) return;
        const int last = start + static_cast<int>(rows.size()) - 1;
        for (const auto& r : rows) {
            const int id = r.record.NUM();
            if (id < start || id > last) {
                Add(r.table, id, Format("outside the {0} run {1}..{2} (ids follow each other from {1})", what, start, last));
            }
        }
    };
    run(m_content.achievements, kAchievementRunStart, "achievement");
    run(m_content.histories, kHistoryRunStart, "history");
    // A character's id is its index in the progress store's character list.
    run(m_content.characters, 0, "character");
}

// Next ids that name no node, and nodes the walk cannot reach from their
// chapter's first node along the next ids it can actually take.
void ContentLint::CheckStoryGraph() {
    // Keeps the first row of a repeated id, the same one the game keeps. Being ordered, the map
    // also makes the findings come out by id.
    std::map<int, const Sourced<ChatData>*> byId;
    for (const auto& n : m_content.nodes) byId.emplace(n.record.num, &n);

    for (const auto& [id, n] : byId) {
        for (std::uint32_t next : n->record.nextIndices) {
            const int x = static_cast<int>(next);
            // A next id of 0 means that there is none, so it is not looked up here; CheckChoices
            // reports it where an option needs a target.
            if (x != 0 && !byId.count(x)) Add(n->table, id, Format("next id {0} names no node", next));
        }
    }

    // The ids the walk can go on to from a node.
    auto takenNext = [](const ChatData& n) {
        std::vector<int> out;
        const std::size_t count = n.nextIndices.size();
        // An index past the end of the list or an entry of 0 adds nothing, so the cases below need
        // not check how many ids the node lists.
        auto take = [&](std::size_t i) {
            if (i < count && n.nextIndices[i] != 0) out.push_back(static_cast<int>(n.nextIndices[i]));
        };
        const std::array<Slot, 4> slots = SlotsOf(n);
        auto canFail = [&](std::size_t a, std::size_t b) {
            return ConditionCanFail(slots[a].command, slots[a].parameter, slots[a].value) ||
                   ConditionCanFail(slots[b].command, slots[b].parameter, slots[b].value);
        };
        // A two-option choice uses next ids 0 and 1 for its first option and 2 and 3 for its
        // second, the odd ones only when a condition of that option's slot pair can fail. With ids
        // 110, 120, 130, 140 and only slot 2 able to fail, the walk can take 110, 120 and 130, and
        // 140 does not count as reached.
        if (Is(n.type, NodeType::Select)) {
            take(0);
            if (canFail(0, 1)) take(1);
            take(2);
            if (canFail(2, 3)) take(3);
        } else if (OptionCount(n.type) > 0) {
            // Choices of three or four options have one id per option, and conditions play no part
            // in the route.
            for (std::size_t i = 0; i < static_cast<std::size_t>(OptionCount(n.type)); ++i) take(i);
        } else if (n.selectIndexRandom) {
            // Any listed id may be drawn, so all of them count as reachable.
            for (std::size_t i = 0; i < count; ++i) take(i);
        } else {
            // Elsewhere the four slots act together: a possible failure in any one of them opens
            // the second next id. With ids 110 and 120 and no slot that can fail, 120 is not taken
            // and may be reported as unreachable.
            take(0);
            if (canFail(0, 1) || canFail(2, 3)) take(1);
        }
        return out;
    };

    for (int chapter : m_content.chapters) {
        const int start = chapter * kChapterDigit + kFirstNodeNumber;
        const std::string table = "ChatData" + std::to_string(chapter);
        if (!byId.count(start)) {
            Add(table, start, "the chapter has no first node");
            // Without a starting point each node of the chapter would be reported as unreachable,
            // so the one finding stands for them all.
            continue;
        }
        // Nodes already visited. Since the insert below refuses a second visit, loops in the story
        // end the search instead of running forever.
        std::set<int> seen;
        std::vector<int> todo{start};
        while (!todo.empty()) {
            const int x = todo.back();
            todo.pop_back();
            auto it = byId.find(x);
            // Skips ids that name no node (reported above), nodes of other chapters and nodes
            // already seen. Paths are not followed across chapters, so a node that can only be
            // reached by leaving the chapter and coming back is reported.
            if (it == byId.end() || x / kChapterDigit != chapter || !seen.insert(x).second) continue;
            for (int y : takenNext(it->second->record)) todo.push_back(y);
        }
        for (const auto& [id, n] : byId) {
            if (id / kChapterDigit == chapter && !seen.count(id)) {
                Add(n->table, id, Format("no path reaches the node from {0}", start));
            }
        }
    }
}

// Each slot: known command and parameter, values the handler can read, ids
// that name records, conditions with a way out, outcomes that end the walk.
void ContentLint::CheckNodeSlots() {
    for (const auto& row : m_content.nodes) {
        const ChatData& n = row.record;
        const std::string& t = row.table;
        const int id = n.num;
        // Reported without leaving the node: its slots are still checked, and it is treated as not
        // being a choice because OptionCount gives 0.
        if (n.type < 0 || n.type > static_cast<int>(NodeType::Select4)) {
            Add(t, id, Format("unknown node type {0}", n.type));
        }
        if (n.position < 0 || n.position > 2) Add(t, id, Format("position {0} is not 0, 1 or 2", n.position));
        // 0 means no thumbnail, and likewise no name below; only other values have to exist.
        if (n.thumbnail != 0) RequirePicture(t, id, "thumbnail", n.thumbnail);
        if (n.nameCode != 0) RequireText(t, id, "nameCode", n.nameCode);

        const bool choice = OptionCount(n.type) > 0;
        const std::array<Slot, 4> slots = SlotsOf(n);
        // Gathered over the four slots and judged after the loop, because next ids belong to the
        // node and not to a single slot.
        bool anyCanFail = false;
        bool endsWalk = false;
        bool interlude = false;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Slot& s = slots[i];
            const std::string slot = Format("slot {0}", i + 1);
            if (s.command < 0 || s.command > static_cast<int>(Command::Param)) {
                Add(t, id, Format("{0}: unknown command {1}", slot, s.command));
                // A slot that names no known command or parameter cannot be judged further, and it
                // leaves the three flags as they are.
                continue;
            }
            if (s.parameter < 0 || s.parameter > static_cast<int>(Parameter::FadeOut)) {
                Add(t, id, Format("{0}: unknown parameter {1}", slot, s.parameter));
                continue;
            }
            // A choice's slot 1 value is its cost list (checked with the choices).
            if (choice && i == 0 && Is(s.command, Command::None)) continue;
            // Comes before the value is checked, so a condition with an unreadable value counts as
            // one that can fail as well as being reported for the value.
            if (ConditionCanFail(s.command, s.parameter, s.value)) anyCanFail = true;

            // Opens the messages about this slot, for example "slot 2: Contains Route".
            const std::string what = Format("{0}: {1} {2}", slot, CommandName(s.command), ParameterName(s.parameter));
            // Both readings are tried up front; each branch below uses the one its command takes,
            // and a failed reading matters only there.
            const std::optional<int> number = CommandValue::Number(s.value);
            const auto pair = CommandValue::Pair(s.value);
            auto requireIn = [&](const std::unordered_set<int>& ids, std::string_view table, int value) {
                if (!ids.count(value)) Add(t, id, Format("{0}: {1} has no {2} record", what, value, table));
            };
            // Reports an unreadable value and returns whether there is a number. The value must be
            // taken from number only after this has returned true.
            auto requireNumber = [&]() {
                if (!number) Add(t, id, Format("{0}: \"{1}\" is not a number", what, s.value));
                return number.has_value();
            };
            const int cmd = s.command, par = s.parameter;

            if (Is(cmd, Command::Contains)) {
                // A number is required with any parameter, even one that has no table to look it
                // up in, since ConditionCanFail treats an unreadable Contains as always failing.
                if (!requireNumber()) continue;
                if (Is(par, Parameter::Event)) requireIn(m_eventIds, "Events", *number);
                if (Is(par, Parameter::Achievement)) requireIn(m_achievementIds, "Achievement", *number);
                if (Is(par, Parameter::History)) requireIn(m_historyIds, "History", *number);
                if (Is(par, Parameter::Route)) requireIn(m_routeIds, "Route", *number);
                if (Is(par, Parameter::Character)) requireIn(m_characterIds, "Character", *number);
            } else if (IsComparison(cmd) || ((Is(cmd, Command::Set) || Is(cmd, Command::Add) || Is(cmd, Command::Sub)) &&
                                             Is(par, Parameter::Character))) {
                // False only for a comparison with some other parameter, which has nothing to look
                // up; Set, Add and Sub come here only with Character.
                const bool compares = Is(par, Parameter::Character) || Is(par, Parameter::CharToChar);
                if (!compares) continue;
                if (!pair) {
                    Add(t, id, Format("{0}: \"{1}\" is not a pair of numbers", what, s.value));
                    continue;
                }
                // The first number is a character in both forms. The second is another character
                // only for CharToChar; with Character it is an amount and is not looked up, so the
                // pair 3 and 50 needs character 3 but no record 50.
                requireIn(m_characterIds, "Character", pair->first);
                if (Is(par, Parameter::CharToChar)) requireIn(m_characterIds, "Character", pair->second);
            } else if (Is(cmd, Command::Unlock) || Is(cmd, Command::Disable)) {
                // Unlock takes more parameters than Disable: the two hints, which use the ids of
                // the achievement or history they belong to, and CharacterInfo.
                const bool unlock = Is(cmd, Command::Unlock);
                const std::unordered_set<int>* ids = nullptr;
                std::string_view table;
                if (Is(par, Parameter::Achievement) || (unlock && Is(par, Parameter::AchievementHint))) {
                    ids = &m_achievementIds, table = "Achievement";
                } else if (Is(par, Parameter::History) || (unlock && Is(par, Parameter::HistoryHint))) {
                    ids = &m_historyIds, table = "History";
                } else if (Is(par, Parameter::Character)) {
                    ids = &m_characterIds, table = "Character";
                } else if (unlock && Is(par, Parameter::CharacterInfo)) {
                    ids = &m_informationIds, table = "Information";
                }
                // ids stays null for a parameter with no table here; the value is then not checked
                // at all, not even for being a number.
                if (ids && requireNumber()) requireIn(*ids, table, *number);
            } else if (Is(cmd, Command::Show)) {
                if (Is(par, Parameter::End) || Is(par, Parameter::Dream) || Is(par, Parameter::Death) ||
                    Is(par, Parameter::Dream2)) {
                    // Set before the number is checked, so an outcome with a bad value still takes
                    // part in the next id rules after the loop. Dream2 is kept apart because the
                    // story goes on after it.
                    if (Is(par, Parameter::Dream2)) interlude = true;
                    else endsWalk = true;
                    if (!requireNumber()) continue;
                    if (!m_endIds.count(*number)) Add(t, id, Format("{0}: outcome {1} has no End record", what, *number));
                    // The death screen's title is the text of the outcome id.
                    if (Is(par, Parameter::Death)) RequireText(t, id, "death title", *number);
                } else if (Is(par, Parameter::PushAlram)) {
                    if (requireNumber()) RequireText(t, id, Format("{0}: notice", what), *number);
                } else if (Is(par, Parameter::Prologue)) {
                    if (requireNumber()) requireIn(m_prologueIds, "Prologue", *number);
                }
            } else if (Is(cmd, Command::Set) && Is(par, Parameter::Route)) {
                if (requireNumber()) requireIn(m_routeIds, "Route", *number);
            } else if ((Is(cmd, Command::Set) || Is(cmd, Command::Add) || Is(cmd, Command::Sub)) &&
                       Is(par, Parameter::Event)) {
                // Without a number the event is the node's own id.
                requireIn(m_eventIds, "Events", number.value_or(id));
            } else if (Is(cmd, Command::Set) && Is(par, Parameter::Background)) {
                if (Trimmed(s.value).empty()) Add(t, id, Format("{0}: no picture name", what));
                else RequireSprite(t, std::to_string(id), Format("{0}: background", what), s.value);
            } else if (Is(cmd, Command::Play) && (Is(par, Parameter::BGM) || Is(par, Parameter::EFM))) {
                // Checks only that a name is given, not that a sound goes by it.
                if (Trimmed(s.value).empty()) Add(t, id, Format("{0}: no sound name", what));
            } else if (Is(cmd, Command::Insert)) {
                if (i != 0) Add(t, id, Format("{0}: only slot 1 carries the character a line shows", what));
                else if (requireNumber()) requireIn(m_characterIds, "Character", *number);
            } else if (Is(cmd, Command::Param)) {
                // The slot and the node type both have to fit; the picture code is looked up only
                // when they do.
                if (i != 0 || !Is(n.type, NodeType::NormalDialog_Focused)) {
                    Add(t, id, Format("{0}: only slot 1 of a focused line carries a profile picture", what));
                } else if (requireNumber()) {
                    RequirePicture(t, id, Format("{0}: profile picture", what), *number);
                }
            } else if (Is(cmd, Command::Transite) && (Is(par, Parameter::FadeIn) || Is(par, Parameter::FadeOut))) {
                // The answer is ignored because nothing is looked up: the value only has to be
                // readable.
                requireNumber();
            }
        }

        // A failed condition takes the second next id, so a node listing just 110 would have
        // nowhere to go. Choices are left out because CheckChoices demands their exact count, and
        // random nodes because they draw from the whole list.
        if (!choice && !n.selectIndexRandom && anyCanFail && n.nextIndices.size() < 2) {
            Add(t, id, "a condition can fail but the node lists fewer than two next ids");
        }
        // Looks for an id other than 0 and not at the length of the list, so a list holding only 0
        // counts as having no next node.
        bool hasNext = false;
        for (std::uint32_t x : n.nextIndices) hasNext = hasNext || x != 0;
        if (endsWalk && hasNext) {
            Add(t, id, "an outcome node must end the walk (no next id), or the next node replaces the reset node");
        }
        // A node that also shows a final outcome is left to the rule above; otherwise the two
        // rules would ask for opposite things.
        if (interlude && !endsWalk && !hasNext) {
            Add(t, id, "a dream interlude needs a next id to go on with when the player returns");
        }
    }
}

// Choices: the option texts in every column against the type, the cost list
// against the options, and the next ids each option leads to.
void ContentLint::CheckChoices() {
    std::map<int, const ChatLanguage*> lines;
    for (const auto& l : m_content.lines) lines.emplace(l.record.num, &l.record);
    for (const auto& row : m_content.nodes) {
        const ChatData& n = row.record;
        const int options = OptionCount(n.type);
        if (options == 0) continue;
        const std::string& t = row.table;
        const std::string_view type = TypeName(n.type);

        // A choice without a line is skipped here, since CheckLines reports it as missing.
        if (auto it = lines.find(n.num); it != lines.end()) {
            for (const LanguageColumn& c : kLanguageColumns) {
                const std::string_view text = it->second->*(c.member);
                if (Trimmed(text).empty()) continue;  // reported as an empty column
                // The line of a choice holds its option texts with "/" between them: "Yes/No"
                // gives 2 and suits a two-option choice, while "Yes/No/" gives 3 and is reported.
                // An option text can therefore not contain a slash itself.
                const std::size_t found = Split(text, '/').size();
                if (found != static_cast<std::size_t>(options)) {
                    Add(t, n.num, Format("{0} has {1} options in column {2}, needs {3}", type, found, c.name, options));
                }
            }
        }

        // The cell keeps only the pieces that read as ints, so a bad piece
        // shifts every later option's cost.
        const std::vector<std::string_view> costs = Split(n.value1, ',');
        // Goes false only for a piece that is not a number. A number out of range has its own
        // finding and leaves this alone, so "0,9" on a two-option choice gives one finding, about
        // cost type 9.
        bool readable = true;
        for (std::string_view piece : costs) {
            const std::optional<int> cost = CommandValue::Number(piece);
            if (!cost) {
                readable = false;
            } else if (*cost < static_cast<int>(TICKET_COST::FREE) || *cost > static_cast<int>(TICKET_COST::DELUXE)) {
                Add(t, n.num, Format("cost type {0} is not a cost type (0 to 4)", *cost));
            }
        }
        // Both tests are needed: "0,x,2" has the right number of pieces for three options but one
        // that cannot be read, and "0,1" reads well but is one short.
        if (!readable || costs.size() != static_cast<std::size_t>(options)) {
            Add(t, n.num, Format("cost list \"{0}\" does not give one cost type for each of the {1} options", n.value1,
                                 options));
        }

        const int wanted = ChoiceNextIdCount(n.type);
        if (n.nextIndices.size() != static_cast<std::size_t>(wanted)) {
            Add(t, n.num, Format("{0} lists {1} next ids, needs {2}", type, n.nextIndices.size(), wanted));
        }
        for (std::uint32_t next : n.nextIndices) {
            const int x = static_cast<int>(next);
            if (x == 0) Add(t, n.num, Format("{0}: an option leads to no node (next id 0)", type));
            else if (x / kChapterDigit != n.num / kChapterDigit) {
                Add(t, n.num, Format("{0}: next id {1} lies in another chapter; a choice leads within its chapter", type, x));
            }
        }
    }
}

// Story lines: every node that shows a line has one, and no line or UI text
// is empty in a language column (the player would see nothing).
void ContentLint::CheckLines() {
    for (const auto& row : m_content.nodes) {
        const ChatData& n = row.record;
        // Asks for a line with the node's own id in any chapter's table; a line filed in the wrong
        // table is reported by CheckIds instead.
        if (NeedsLine(n.type) && !m_lineIds.count(n.num)) {
            Add(row.table, n.num, Format("a {0} node needs a story line in Chat{1}KOR", TypeName(n.type),
                                         n.num / kChapterDigit));
        }
    }
    // Generic over the row type, because lines and UI texts share their language columns. Each
    // empty column gives its own finding, so a row with no text at all gives one per language.
    auto columns = [this](const auto& rows) {
        for (const auto& r : rows) {
            for (const LanguageColumn& c : kLanguageColumns) {
                if (Trimmed(r.record.*(c.member)).empty()) Add(r.table, r.record.num, Format("empty in column {0}", c.name));
            }
        }
    };
    columns(m_content.lines);
    columns(m_content.texts);
}

// Picture and text codes of the catalogues, outcomes and checkpoints.
void ContentLint::CheckCatalogues() {
    for (const auto& r : m_content.achievements) {
        const Achievement& a = r.record;
        // Only this picture may be left out with 0. The codes below are looked up as they are, so
        // a 0 in one of them is reported unless a record has that id.
        if (a.imageCode != 0) RequirePicture(r.table, a.num, "imageCode", a.imageCode);
        RequireCodes(r, {{"exclusiveThumbnail", &Achievement::exclusiveThumbnail, Code::Picture},
                         {"informationCode", &Achievement::informationCode, Code::Text},
                         {"discriptionCode", &Achievement::discriptionCode, Code::Text},
                         {"HintCode", &Achievement::HintCode, Code::Text}});
    }
    for (const auto& r : m_content.characters) {
        const Character& c = r.record;
        if (c.type < 0 || c.type > 3) Add(r.table, c.num, Format("type {0} is not 0 to 3", c.type));
        RequireCodes(r, {{"nameCode", &Character::nameCode, Code::Text},
                         {"notiTextID", &Character::notiTextID, Code::Text},
                         {"infoTextID", &Character::infoTextID, Code::Text},
                         {"profileImageCode", &Character::profileImageCode, Code::Picture},
                         {"wallpaperImageCode", &Character::wallpaperImageCode, Code::Picture}});
    }
    for (const auto& r : m_content.checkpoints) {
        const Checkpoint& c = r.record;
        // A checkpoint sends the player back to this node, so it has to be an existing node and
        // not just a well-formed number.
        if (!m_nodeIds.count(c.resetID)) Add(r.table, c.num, Format("resetID {0} names no node", c.resetID));
        if (!m_routeIds.count(c.routeID)) Add(r.table, c.num, Format("routeID {0} has no Route record", c.routeID));
        RequireText(r.table, c.num, "titleID", c.titleID);
        RequireIds(r.table, c.num, "event", c.events, m_eventIds, "Events");
        RequireIds(r.table, c.num, "charaterDisable", c.charaterDisable, m_characterIds, "Character");
        RequireIds(r.table, c.num, "historyDisable", c.historyDisable, m_historyIds, "History");
    }
    for (const auto& r : m_content.ends) {
        if (!m_nodeIds.count(r.record.resetID)) {
            Add(r.table, r.record.num, Format("resetID {0} names no node", r.record.resetID));
        }
        RequireCodes(r, {{"subtitleCode", &End::subtitleCode, Code::Text}, {"imageCode", &End::imageCode, Code::Picture}});
    }
    for (const auto& r : m_content.events) RequireCodes(r, {{"informationCode", &Events::informationCode, Code::Text}});
    for (const auto& r : m_content.histories) {
        // A history entry's own id doubles as the text code of its title, so num is passed as a
        // code field like the others.
        RequireCodes(r, {{"title (the id)", &History::num, Code::Text},
                         {"informationCode", &History::informationCode, Code::Text},
                         {"titleCode", &History::titleCode, Code::Text},
                         {"hintCode", &History::hintCode, Code::Text},
                         {"imageCode", &History::imageCode, Code::Picture}});
    }
    for (const auto& r : m_content.informations) {
        const Information& i = r.record;
        RequireText(r.table, i.num, "content", i.content);
        if (!m_characterIds.count(i.Character)) Add(r.table, i.num, Format("Character {0} has no Character record", i.Character));
        // Only notes of type 0 show their icon.
        if (i.type == 0) RequirePicture(r.table, i.num, "iconCode", i.iconCode);
    }
    for (const auto& r : m_content.notifications) {
        RequirePicture(r.table, r.record.num, "iconCode", r.record.iconCode);
        // Each code in the list is checked by itself, so several missing texts give several
        // findings.
        for (std::int32_t code : r.record.contentCodes) RequireText(r.table, r.record.num, "contentCodes", code);
    }
    for (const auto& r : m_content.prologues) {
        RequireCodes(r, {{"titleCode", &Prologue::titleCode, Code::Text},
                         {"subtitleCode", &Prologue::subtitleCode, Code::Text},
                         {"imageCode", &Prologue::imageCode, Code::Picture}});
    }
    for (const auto& r : m_content.routes) {
        RequireCodes(r, {{"titleID", &Route::titleID, Code::Text}, {"imageID", &Route::imageID, Code::Picture}});
    }
    for (const auto& r : m_content.timelines) {
        const Timeline& b = r.record;
        RequireCodes(r, {{"titleID", &Timeline::titleID, Code::Text}, {"imageID", &Timeline::imageID, Code::Picture}});
        if (b.type < 0 || b.type > 2) Add(r.table, b.num, Format("type {0} is not 0, 1 or 2", b.type));
    }
}

// Sprites: every SourceList picture, the pictures and first animation frames
// that story lines name, and the lock and default pictures of the screens.
void ContentLint::CheckSprites() {
    for (const auto& r : m_content.sourceLists) {
        RequireSprite(r.table, std::to_string(r.record.Num), "picture", r.record.Image);
    }
    std::map<int, const Sourced<ChatLanguage>*> lines;
    for (const auto& l : m_content.lines) lines.emplace(l.record.num, &l);
    for (const auto& row : m_content.nodes) {
        const ChatData& n = row.record;
        // For these types, and for animations, the story line holds the name of a sprite and not
        // words to show.
        const bool picture = Is(n.type, NodeType::Image) || Is(n.type, NodeType::Image_ForcePopup) ||
                             Is(n.type, NodeType::Artifact);
        const bool animation = Is(n.type, NodeType::Animation);
        if (!picture && !animation) continue;
        auto it = lines.find(n.num);
        if (it == lines.end()) continue;  // reported as a missing line
        // A set, because the columns often name the same picture: one name repeated in all
        // languages is looked up once, and a missing sprite gives one finding per distinct name.
        std::set<std::string> names;
        for (const LanguageColumn& c : kLanguageColumns) {
            const std::string_view name = Trimmed(it->second->record.*(c.member));
            if (!name.empty()) names.insert(std::string(name));
        }
        for (const std::string& name : names) {
            // Frames are named by a numbered suffix, so an animation "rain" is looked up as
            // "rain_000". Only this first frame is checked; a gap later in the sequence is not
            // noticed here.
            if (picture) RequireSprite(row.table, std::to_string(n.num), "picture", name);
            else RequireSprite(row.table, std::to_string(n.num), Format("animation \"{0}\": first frame", name), name + "_000");
        }
    }
    // Pictures the screens name in code and not in a table. Each is paired with its constant,
    // which takes the place of the record id in a finding.
    const std::array<std::pair<std::string_view, std::string_view>, 7> screens = {{
        {"ACHIVE_LOCK_IMG", Define::ACHIVE_LOCK_IMG},
        {"ARTIFACTS_LOCK_IMG", Define::ARTIFACTS_LOCK_IMG},
        {"DEFAULT_LOCK_IMG", Define::DEFAULT_LOCK_IMG},
        {"ENDING_LOCK_IMG", Define::ENDING_LOCK_IMG},
        {"THUMBNAIL_DEFAULT", Define::THUMBNAIL_DEFAULT},
        {"THUMBNAIL_UNKNOWN", Define::THUMBNAIL_UNKNOWN},
        {"DEFAULT_BG_IMG", Define::DEFAULT_BG_IMG},
    }};
    for (const auto& [constant, name] : screens) RequireSprite("Screens", std::string(constant), "picture", name);
}

// The codes come from constants in the code, so "Screens" stands in for the table and the
// constant's name for the id.
void ContentLint::CheckScreenTexts() {
    for (const ScreenText& t : ScreenTextCodes()) {
        if (!m_textIds.count(t.code)) Add("Screens", std::string(t.constant), Format("text code {0} has no Language record", t.code));
    }
}

// The lines come in the order the steps run: loading, atlases, cross-checks, route map. Trouble
// while loading does not stop the later steps; they work on what was loaded, so one file that
// fails can bring further findings about ids it would have given. Pass atlasDir without a trailing
// separator, because the resources folder is found with parent_path: "res/atlas" gives "res", but
// "res/atlas/" gives "res/atlas".
LintReport LintContentDirectory(const fs::path& sourceDir, const fs::path& atlasDir) {
    LintReport report;
    ContentSet content = ContentSet::Load(sourceDir, report.lines);
    AtlasSprites sprites = LoadAtlasSprites(atlasDir);
    for (const LintFinding& f : sprites.errors) report.lines.push_back(f.ToString());
    ContentLint lint(content, sprites.names);
    for (const LintFinding& f : lint.Run()) report.lines.push_back(f.ToString());
    // The route map's files sit in the resources folder beside the atlases.
    for (const LintFinding& f : LintTimeline(content, sprites.names, atlasDir.parent_path())) {
        report.lines.push_back(f.ToString());
    }
    return report;
}

}  // namespace vela::tool
