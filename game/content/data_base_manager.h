#pragma once
// The one entry point to the content tables for the rest of the game: starts
// the loads (the common tables at start-up, a chapter's node and line tables
// when it is entered), keeps the two story-position indexes built as nodes
// are registered (music and chat background in force at a node), and answers
// lookups by id, reporting missing content to the error sink.
// One per world, on the same object as the loader (TableLoad); Ins() finds it
// and creates both when the scene has none. Completion callbacks run on the
// main thread from the loader's routine.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/content/content_records.h"
#include "game/content/table_dictionary.h"
#include "game/content/table_load.h"

namespace vela {

class Table;

class DataBaseManager final : public orin::Component {
public:
    // The scene's instance; made, with its loader, on a new object when none exists.
    static DataBaseManager* Ins();

    // Takes the loader of the same object if none is set.
    void Init();
    TableLoad* tableLoad() const;

    // Loading.
    // The common tables; `callback` fires once when the loader's queue has
    // drained. Every language is in LanguageKOR, which is read whatever the code.
    void CommDBLoad(std::string_view languageCode, std::function<void()> callback);
    // Makes sure a chapter's node and line tables are loaded. A chapter
    // already present calls back at once; a chapter without table files is
    // reported ("ChatData{0} is not found") and answers false with no callback.
    bool ChapterDataLoad(int chapter, std::string_view language, std::function<void()> callback);
    // Registration of a story node (ChatData::Regist): a known id is ignored
    // (false); a new one is added and entered in the position indexes.
    bool AddChatData(const ChatData& node);
    // Enters a node just added to Table.ChatData in the position indexes
    // (the loader adds nodes in place, then calls this).
    void IndexChatData(const ChatData& node);
    // Calls the waiting completion callback once.
    void DoCompleteLoadTable();

    // Story-position indexes: the music / background set by the last node
    // at or before `nodeId` within its chapter; "" when none.
    std::string GetBgm(int nodeId) const;
    std::string GetBgImage(int nodeId) const;

    // Lookups by id. Missing ids answer nullptr; those marked report
    // "id:{0} / Table.X is none !!".
    const vela::Prologue* Prologue(int id) const;
    const vela::History* GetHistory(int id) const;          // reports
    const vela::Character* GetCharacter(int id) const;      // reports
    const vela::Achievement* GetAchievement(int id) const;  // reports
    const vela::End* GetEnd(int id) const;                  // reports
    // A missing picture code gives a record with Num 0 and Image "Images/error".
    vela::SourceList GetSourceList(int id) const;
    const vela::Checkpoint* GetCheckpoint(int id) const;

    // Lists, in table (file) order.
    // None (not an empty list) when the Information table is empty.
    std::optional<std::vector<const vela::Information*>> GetInformationsByChar(int characterId) const;
    std::vector<const vela::Route*> GetRoutes(int chapter) const;
    // For each route of the chapter in order, its checkpoints in table order.
    std::vector<const vela::Checkpoint*> GetCheckpoints(int chapter) const;
    // The credits as one rich text, by each record's type.
    std::string LoadCreditTextFromDB() const;
    // One record's part of it (empty for a type the credits do not show).
    static std::string CreditLine(const vela::Credit& credit);

    std::string_view TypeName() const override { return "DataBaseManager"; }

protected:
    void Awake() override;

private:
    // Node id -> value, in registration order, per chapter.
    struct PositionIndex {
        std::vector<std::pair<int, std::string>> entries;
        IdIndex ids;
    };
    using ChapterIndexes = std::unordered_map<int, PositionIndex>;

    static void AddToIndex(ChapterIndexes& indexes, int nodeId, std::string_view value);
    static std::string FindInIndex(const ChapterIndexes& indexes, int nodeId);
    std::function<void()> CompletionRoute();

    std::function<void()> m_callBack;
    orin::Ref<TableLoad> m_tableLoad;
    ChapterIndexes _chatDataByChapterBgm;
    ChapterIndexes _chatDataByChapterBgImage;
};

}  // namespace vela
