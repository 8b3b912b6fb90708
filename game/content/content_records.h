#pragma once
// Every record type of the content tables, with its fields in storage order.
// Records are plain data owned by the registry (Table); strings and lists are
// views into the table file's buffer, which the registry keeps for as long
// as the records. Consumers hold references and never change them.
//
// Each type lists its fields once in Fields(); kName is its record type name
// ("Table.<kName>" in messages); kReportDuplicate says whether a repeated id
// is a content error (plain insertion) or the quiet first-one-wins rule.

#include <cstdint>
#include <string_view>
#include <tuple>

#include "game/content/b_reader.h"
#include "game/content/packed_list.h"
#include "game/content/record_schema.h"

namespace vela {

struct Achievement final : Record<Achievement> {
    static constexpr std::string_view kName = "Achievement";
    static constexpr bool kReportDuplicate = true;

    int num = 0;
    int imageCode = 0;           // picture code of the information panel; 0 = none
    int informationCode = 0;     // text code of the name
    int exclusiveThumbnail = 0;  // picture code of the list cell
    int discriptionCode = 0;     // text code of the description
    int HintCode = 0;            // text code of the hint

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &Achievement::num},
                          Field{"imageCode", &Achievement::imageCode},
                          Field{"informationCode", &Achievement::informationCode},
                          Field{"exclusiveThumbnail", &Achievement::exclusiveThumbnail},
                          Field{"discriptionCode", &Achievement::discriptionCode},
                          Field{"HintCode", &Achievement::HintCode}};
    }
};

struct Character final : Record<Character> {
    static constexpr std::string_view kName = "Character";
    static constexpr bool kReportDuplicate = true;

    int num = 0;                 // also the index in the progress store's character list
    int type = 0;                // 0 main, 1 sub with affinity, 2 sub without, 3 not listed
    int nameCode = 0;
    int notiTextID = 0;          // name used in affinity-change notices
    int profileImageCode = 0;
    int wallpaperImageCode = 0;
    int infoTextID = 0;

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &Character::num},
                          Field{"type", &Character::type},
                          Field{"nameCode", &Character::nameCode},
                          Field{"notiTextID", &Character::notiTextID},
                          Field{"profileImageCode", &Character::profileImageCode},
                          Field{"wallpaperImageCode", &Character::wallpaperImageCode},
                          Field{"infoTextID", &Character::infoTextID}};
    }
};

// One story node (ChatData1 ... ChatData16 files). Its id is chapter *
// CHAPTER_DIGIT_VAR + node number; 0 means no node.
struct ChatData final : Record<ChatData> {
    static constexpr std::string_view kName = "ChatData";
    static constexpr bool kReportDuplicate = false;

    int num = 0;
    int position = 0;            // 0 centre, 1 left, 2 right
    int type = 0;                // NodeType
    int thumbnail = 0;           // picture code of the speaker's face; 0 = none
    int nameCode = 0;            // text code of the speaker's name; 0 = none
    bool selectIndexRandom = false;
    UIntList nextIndices;
    int command1 = 0;
    int param1 = 0;
    std::string_view value1;
    int command2 = 0;
    int param2 = 0;
    std::string_view value2;
    int command3 = 0;
    int param3 = 0;
    std::string_view value3;
    int command4 = 0;
    int param4 = 0;
    std::string_view value4;
    float delay = 0.0f;          // seconds, divided by the player's chat speed

    int Num() const { return num; }

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &ChatData::num},
                          Field{"position", &ChatData::position},
                          Field{"type", &ChatData::type},
                          Field{"thumbnail", &ChatData::thumbnail},
                          Field{"nameCode", &ChatData::nameCode},
                          Field{"selectIndexRandom", &ChatData::selectIndexRandom},
                          Field{"nextIndices", &ChatData::nextIndices},
                          Field{"command1", &ChatData::command1},
                          Field{"param1", &ChatData::param1},
                          Field{"value1", &ChatData::value1},
                          Field{"command2", &ChatData::command2},
                          Field{"param2", &ChatData::param2},
                          Field{"value2", &ChatData::value2},
                          Field{"command3", &ChatData::command3},
                          Field{"param3", &ChatData::param3},
                          Field{"value3", &ChatData::value3},
                          Field{"command4", &ChatData::command4},
                          Field{"param4", &ChatData::param4},
                          Field{"value4", &ChatData::value4},
                          Field{"delay", &ChatData::delay}};
    }
};

// The layout shared by the UI-text and story-line records: a code, a working
// column, then one column per language.
struct TextColumns {
    int num = 0;
    std::string_view content;    // working column; lookups fill it, never read it
    std::string_view kor, eng, cnt, jpn, tha, esp, rus, ger, fre, tur, prt, idn, vnm, cns;

    template <class T>
    static constexpr auto ColumnFields() {
        return std::tuple{Field{"num", &T::num}, Field{"content", &T::content}, Field{"kor", &T::kor},
                          Field{"eng", &T::eng}, Field{"cnt", &T::cnt},         Field{"jpn", &T::jpn},
                          Field{"tha", &T::tha}, Field{"esp", &T::esp},         Field{"rus", &T::rus},
                          Field{"ger", &T::ger}, Field{"fre", &T::fre},         Field{"tur", &T::tur},
                          Field{"prt", &T::prt}, Field{"idn", &T::idn},         Field{"vnm", &T::vnm},
                          Field{"cns", &T::cns}};
    }
};

// One story line in every language (Chat1KOR ... Chat16KOR, Chat1ENG ...
// Chat7ENG files); its id is the id of its node.
struct ChatLanguage final : Record<ChatLanguage>, TextColumns {
    static constexpr std::string_view kName = "ChatLanguage";
    static constexpr bool kReportDuplicate = false;

    int Num() const { return num; }
    static constexpr auto Fields() { return ColumnFields<ChatLanguage>(); }
};

// One UI text in every language (LanguageKOR and LanguageENG files).
struct Language final : Record<Language>, TextColumns {
    static constexpr std::string_view kName = "Language";
    static constexpr bool kReportDuplicate = true;

    static constexpr auto Fields() { return ColumnFields<Language>(); }
};

struct Checkpoint final : Record<Checkpoint> {
    static constexpr std::string_view kName = "Checkpoint";
    static constexpr bool kReportDuplicate = true;

    int num = 0;
    int routeID = 0;
    int resetID = 0;             // node the story restarts at
    int titleID = 0;
    // Character id and affinity set on restart, stored pair by pair.
    int char1 = 0, stat1 = 0, char2 = 0, stat2 = 0, char3 = 0, stat3 = 0, char4 = 0, stat4 = 0;
    int char5 = 0, stat5 = 0, char6 = 0, stat6 = 0, char7 = 0, stat7 = 0, char8 = 0, stat8 = 0;
    UIntList events;             // event ids set on restart
    UIntList charaterDisable;    // character ids locked again
    UIntList historyDisable;     // history ids disabled

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &Checkpoint::num},         Field{"routeID", &Checkpoint::routeID},
                          Field{"resetID", &Checkpoint::resetID}, Field{"titleID", &Checkpoint::titleID},
                          Field{"char1", &Checkpoint::char1},     Field{"stat1", &Checkpoint::stat1},
                          Field{"char2", &Checkpoint::char2},     Field{"stat2", &Checkpoint::stat2},
                          Field{"char3", &Checkpoint::char3},     Field{"stat3", &Checkpoint::stat3},
                          Field{"char4", &Checkpoint::char4},     Field{"stat4", &Checkpoint::stat4},
                          Field{"char5", &Checkpoint::char5},     Field{"stat5", &Checkpoint::stat5},
                          Field{"char6", &Checkpoint::char6},     Field{"stat6", &Checkpoint::stat6},
                          Field{"char7", &Checkpoint::char7},     Field{"stat7", &Checkpoint::stat7},
                          Field{"char8", &Checkpoint::char8},     Field{"stat8", &Checkpoint::stat8},
                          Field{"events", &Checkpoint::events},
                          Field{"charaterDisable", &Checkpoint::charaterDisable},
                          Field{"historyDisable", &Checkpoint::historyDisable}};
    }
};

struct Credit final : Record<Credit> {
    static constexpr std::string_view kName = "Credit";
    static constexpr bool kReportDuplicate = true;

    int num = 0;                 // file order is display order
    int type = 0;                // 0 section heading, 1 plain line, 2 large heading
    std::string_view content;    // not translated

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &Credit::num}, Field{"type", &Credit::type}, Field{"content", &Credit::content}};
    }
};

// A death, dream or ending outcome.
struct End final : Record<End> {
    static constexpr std::string_view kName = "End";
    static constexpr bool kReportDuplicate = true;

    int num = 0;                 // also the text code of the death title
    int subtitleCode = 0;
    int imageCode = 0;
    int resetID = 0;             // node the progress is moved to
    std::string_view bgm;        // music name; may be empty

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &End::num}, Field{"subtitleCode", &End::subtitleCode},
                          Field{"imageCode", &End::imageCode}, Field{"resetID", &End::resetID},
                          Field{"bgm", &End::bgm}};
    }
};

struct Events final : Record<Events> {
    static constexpr std::string_view kName = "Events";
    static constexpr bool kReportDuplicate = true;

    int num = 0;
    int informationCode = 0;     // shown by the debug tools only

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &Events::num}, Field{"informationCode", &Events::informationCode}};
    }
};

// One encyclopedia entry.
struct History final : Record<History> {
    static constexpr std::string_view kName = "History";
    static constexpr bool kReportDuplicate = true;

    int num = 0;                 // also the text code of the description panel's title
    int imageCode = 0;
    int informationCode = 0;
    int titleCode = 0;
    int hintCode = 0;

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &History::num}, Field{"imageCode", &History::imageCode},
                          Field{"informationCode", &History::informationCode},
                          Field{"titleCode", &History::titleCode}, Field{"hintCode", &History::hintCode}};
    }
};

// One character note.
struct Information final : Record<Information> {
    static constexpr std::string_view kName = "Information";
    static constexpr bool kReportDuplicate = true;

    int num = 0;
    int content = 0;             // text code of the note
    int Character = 0;           // the character it belongs to
    int type = 0;                // 0 note with an icon, other values text only
    int iconCode = 0;

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &Information::num}, Field{"content", &Information::content},
                          Field{"Character", &Information::Character}, Field{"type", &Information::type},
                          Field{"iconCode", &Information::iconCode}};
    }
};

struct Notification final : Record<Notification> {
    static constexpr std::string_view kName = "Notification";
    static constexpr bool kReportDuplicate = true;

    int num = 0;
    int iconCode = 0;
    IntList contentCodes;

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &Notification::num}, Field{"iconCode", &Notification::iconCode},
                          Field{"contentCodes", &Notification::contentCodes}};
    }
};

// One row of content parameters; the built-in PR_CONSTANTS mirror it.
struct PR final : Record<PR> {
    static constexpr std::string_view kName = "PR";
    static constexpr bool kReportDuplicate = true;

    int Num = 0;
    std::string_view Type;
    std::string_view Key;
    std::string_view Value;
    std::string_view Comment;

    static constexpr auto Fields() {
        return std::tuple{Field{"Num", &PR::Num}, Field{"Type", &PR::Type}, Field{"Key", &PR::Key},
                          Field{"Value", &PR::Value}, Field{"Comment", &PR::Comment}};
    }
};

struct Prologue final : Record<Prologue> {
    static constexpr std::string_view kName = "Prologue";
    static constexpr bool kReportDuplicate = true;

    int num = 0;
    int titleCode = 0;
    int subtitleCode = 0;
    int imageCode = 0;
    std::string_view bgm;        // may be empty

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &Prologue::num}, Field{"titleCode", &Prologue::titleCode},
                          Field{"subtitleCode", &Prologue::subtitleCode}, Field{"imageCode", &Prologue::imageCode},
                          Field{"bgm", &Prologue::bgm}};
    }
};

struct Route final : Record<Route> {
    static constexpr std::string_view kName = "Route";
    static constexpr bool kReportDuplicate = true;

    int num = 0;
    int chapter = 0;
    int imageID = 0;
    int titleID = 0;

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &Route::num}, Field{"chapter", &Route::chapter},
                          Field{"imageID", &Route::imageID}, Field{"titleID", &Route::titleID}};
    }
};

struct SettingValue final : Record<SettingValue> {
    static constexpr std::string_view kName = "SettingValue";
    static constexpr bool kReportDuplicate = true;

    int num = 0;
    std::string_view key;        // surrounding blanks are trimmed by the consumer
    int intValue = 0;
    float floatValue = 0.0f;
    std::string_view stringValue;

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &SettingValue::num}, Field{"key", &SettingValue::key},
                          Field{"intValue", &SettingValue::intValue}, Field{"floatValue", &SettingValue::floatValue},
                          Field{"stringValue", &SettingValue::stringValue}};
    }
};

struct SourceList final : Record<SourceList> {
    static constexpr std::string_view kName = "SourceList";
    static constexpr bool kReportDuplicate = true;

    int Num = 0;                 // picture code
    std::string_view Image;      // sprite name or path

    static constexpr auto Fields() {
        return std::tuple{Field{"Num", &SourceList::Num}, Field{"Image", &SourceList::Image}};
    }
};

// Names of the tag vocabulary as the content tool lists them; no file loader
// reads it and registering it does nothing.
struct Tag final : Record<Tag> {
    static constexpr std::string_view kName = "Tag";
    static constexpr bool kReportDuplicate = false;

    int Num = 0;
    std::string_view Type;
    std::string_view NodeType;
    std::string_view Command;
    std::string_view Parameter;

    static constexpr auto Fields() {
        return std::tuple{Field{"Num", &Tag::Num}, Field{"Type", &Tag::Type}, Field{"NodeType", &Tag::NodeType},
                          Field{"Command", &Tag::Command}, Field{"Parameter", &Tag::Parameter}};
    }
};

// One chapter box of the route map.
struct Timeline final : Record<Timeline> {
    static constexpr std::string_view kName = "Timeline";
    static constexpr bool kReportDuplicate = true;

    int num = 0;                 // file order is display order
    int chapter = 0;
    int titleID = 0;
    int imageID = 0;
    int type = 0;                // 0 left box, 1 right box, 2 end box

    static constexpr auto Fields() {
        return std::tuple{Field{"num", &Timeline::num}, Field{"chapter", &Timeline::chapter},
                          Field{"titleID", &Timeline::titleID}, Field{"imageID", &Timeline::imageID},
                          Field{"type", &Timeline::type}};
    }
};

// Registration of each kind (Regist): plain insertion into its dictionary,
// first-one-wins for story lines, AddChatData for story nodes, nothing for
// Tag. Answers false when the id was already present and nothing was added.
bool RegistRecord(const Achievement& r);
bool RegistRecord(const Character& r);
bool RegistRecord(const ChatData& r);
bool RegistRecord(const ChatLanguage& r);
bool RegistRecord(const Checkpoint& r);
bool RegistRecord(const Credit& r);
bool RegistRecord(const End& r);
bool RegistRecord(const Events& r);
bool RegistRecord(const History& r);
bool RegistRecord(const Information& r);
bool RegistRecord(const Language& r);
bool RegistRecord(const Notification& r);
bool RegistRecord(const PR& r);
bool RegistRecord(const Prologue& r);
bool RegistRecord(const Route& r);
bool RegistRecord(const SettingValue& r);
bool RegistRecord(const SourceList& r);
bool RegistRecord(const Tag& r);
bool RegistRecord(const Timeline& r);

}  // namespace vela
