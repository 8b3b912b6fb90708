/*
 * Links the content loader to the rest of the game: load requests go out through TableLoad's named
 * loaders, and the records they register are read back through the lookups here. A request stores
 * one callback, gives the loader a route to DoCompleteLoadTable(), and only then invokes the
 * loaders. Story nodes pass through IndexChatData(), which notes music and background changes per
 * chapter for GetBgm() and GetBgImage() to search. Those two indexes live in the manager; the
 * other lookups read the current world's Table on each call.
 */
#include "game/content/data_base_manager.h"

#include <cstdint>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "game/content/table.h"
#include "game/content/table_load.h"
#include "game/content/tag_vocabulary.h"
#include "game/content/chapter_id.h"
#include "game/util/format.h"

namespace vela {
namespace {

using util::Format;

// Where the world's instance is found without walking the scene each time.
struct DataBaseManagerSlot {
    orin::Ref<DataBaseManager> instance;
};

// A chapter counts as loaded when the node with this offset is present, so ChapterDataLoad()
// probes one id instead of scanning the tables.
constexpr int kChapterFirstNode = 100;

}  // namespace

// Tries the slot, then a scene search, then creation. The slot is refilled whenever its Ref no
// longer yields a manager.
DataBaseManager* DataBaseManager::Ins() {
    orin::World& world = orin::World::Get();
    DataBaseManagerSlot& slot = world.services().Get<DataBaseManagerSlot>();
    if (DataBaseManager* found = slot.instance.Get()) return found;
    DataBaseManager* found = world.FindObjectOfType<DataBaseManager>(true);
    if (!found) {
        orin::GameObject* object = world.CreateObject("DataBaseManager");
        // Added before the manager, so that Init() finds this loader on the object instead of
        // adding another.
        object->AddComponent<TableLoad>();
        found = object->AddComponent<DataBaseManager>();
    }
    slot.instance = found;
    found->Init();
    return found;
}

void DataBaseManager::Awake() {
    DataBaseManagerSlot& slot = world().services().Get<DataBaseManagerSlot>();
    // An instance already in the slot stays; a second manager waking up does not displace it.
    if (!slot.instance) slot.instance = this;
    Init();
}

void DataBaseManager::Init() {
    // Once a loader is held, further calls do nothing, so Ins(), Awake() and the load methods can
    // each call this in any order.
    if (m_tableLoad) return;
    TableLoad* load = GetComponent<TableLoad>();
    if (!load && gameObject()) load = gameObject()->AddComponent<TableLoad>();
    m_tableLoad = load;
}

TableLoad* DataBaseManager::tableLoad() const { return m_tableLoad.Get(); }

// The loader may finish after the manager is gone, so the route holds a Ref and looks it up when
// called, not a raw pointer.
std::function<void()> DataBaseManager::CompletionRoute() {
    return [self = orin::Ref<DataBaseManager>(this)] {
        if (DataBaseManager* manager = self.Get()) manager->DoCompleteLoadTable();
    };
}

void DataBaseManager::CommDBLoad(std::string_view /*languageCode*/, std::function<void()> callback) {
    Init();
    TableLoad* load = tableLoad();
    ORIN_ASSERT(load != nullptr, "DataBaseManager::CommDBLoad(): no TableLoad on the object");
    // There is room for one waiting callback: a new request replaces one that has not fired yet.
    m_callBack = std::move(callback);
    load->SetCallBack(CompletionRoute());
    for (std::string_view name : TableLoad::CommonLoaderNames()) load->Invoke(std::string(name), 0.0);
}

bool DataBaseManager::ChapterDataLoad(int chapter, std::string_view /*language*/, std::function<void()> callback) {
    Init();
    // Computed in 64 bits because a large chapter number could overflow int. A key outside the int
    // range skips the loaded check and goes on to the loader names. Chapter 3 gives 3 *
    // CHAPTER_DIGIT_VAR + 100.
    const std::int64_t key = static_cast<std::int64_t>(chapter) * CHAPTER_DIGIT_VAR + kChapterFirstNode;
    const Table& table = Table::Get();
    if (key >= std::numeric_limits<int>::min() && key <= std::numeric_limits<int>::max()) {
        const int id = static_cast<int>(key);
        // Both tables must hold the first node; nodes without their lines still lead to a load.
        if (table.ChatData.ContainsKey(id) && table.ChatLanguage.ContainsKey(id)) {
            // Called directly, leaving m_callBack alone, so a load already under way keeps its own
            // callback.
            if (callback) callback();
            return true;
        }
    }
    // Checked before the callback is taken: a refused request must not leave
    // its callback waiting for a later, unrelated load.
    const std::string nodeLoader = Format("ChatData{0}", chapter);
    // The lines come from the KOR table whatever language is asked for: chapter 3 needs the
    // loaders "ChatData3" and "Chat3KOR".
    const std::string lineLoader = Format("Chat{0}{1}", chapter, "KOR");
    if (!TableLoad::HasLoader(nodeLoader)) {
        orin::ReportError(Format("ChatData{0} is not found", chapter));
        return false;
    }
    if (!TableLoad::HasLoader(lineLoader)) {
        orin::ReportError(Format("Chat{0}{1} is not found", chapter, "KOR"));
        return false;
    }
    TableLoad* load = tableLoad();
    ORIN_ASSERT(load != nullptr, "DataBaseManager::ChapterDataLoad(): no TableLoad on the object");
    m_callBack = std::move(callback);
    load->SetCallBack(CompletionRoute());
    load->Invoke(nodeLoader, 0.0);
    load->Invoke(lineLoader, 0.0);
    return true;
}

// The exchange leaves m_callBack empty, so a further completion with no new request does nothing.
void DataBaseManager::DoCompleteLoadTable() {
    // Taken out before the call: a callback that starts the next load sets a
    // new one, which must survive.
    std::function<void()> callback = std::exchange(m_callBack, nullptr);
    if (callback) callback();
}

bool DataBaseManager::AddChatData(const ChatData& node) {
    // A refused duplicate returns before indexing, so the indexes follow the record that was kept.
    if (!Table::Get().ChatData.TryAdd(node)) return false;
    IndexChatData(node);
    return true;
}

void DataBaseManager::IndexChatData(const ChatData& node) {
    // Only slots 1 and 2 are looked at, and only their parameter: a Stop of
    // the music records its (normally empty) value too.
    const int bgm = static_cast<int>(Parameter::BGM);
    const int background = static_cast<int>(Parameter::Background);
    // Slot 1 wins when both slots set the music. Music and background are tested separately, so a
    // node with BGM in slot 1 and Background in slot 2 enters both indexes.
    if (node.param1 == bgm) {
        AddToIndex(_chatDataByChapterBgm, node.num, node.value1);
    } else if (node.param2 == bgm) {
        AddToIndex(_chatDataByChapterBgm, node.num, node.value2);
    }
    if (node.param1 == background) {
        AddToIndex(_chatDataByChapterBgImage, node.num, node.value1);
    } else if (node.param2 == background) {
        AddToIndex(_chatDataByChapterBgImage, node.num, node.value2);
    }
}

void DataBaseManager::AddToIndex(ChapterIndexes& indexes, int nodeId, std::string_view value) {
    PositionIndex& index = indexes[nodeId / CHAPTER_DIGIT_VAR];
    // Stores the position the new entry is about to take. An id already present is skipped, so
    // registering a chapter again after its tables were cleared adds no second entry and keeps the
    // first value.
    if (!index.ids.Insert(nodeId, static_cast<std::uint32_t>(index.entries.size()))) return;
    // The values outlive the chapter's buffers (the indexes are never emptied).
    index.entries.emplace_back(nodeId, std::string(value));
}

// Walks the chapter's entries and remembers the last one passed. With entries at 105 and 130,
// asking for 120 gives the value of 105, 130 gives its own, and 101 gives an empty string.
std::string DataBaseManager::FindInIndex(const ChapterIndexes& indexes, int nodeId) {
    auto it = indexes.find(nodeId / CHAPTER_DIGIT_VAR);
    if (it == indexes.end()) return {};
    const std::string* candidate = nullptr;
    for (const auto& [id, value] : it->second.entries) {
        if (id == nodeId) return value;
        // Stopping here relies on nodes being registered in rising id order within a chapter.
        if (id > nodeId) break;
        candidate = &value;
    }
    return candidate ? *candidate : std::string();
}

std::string DataBaseManager::GetBgm(int nodeId) const { return FindInIndex(_chatDataByChapterBgm, nodeId); }

std::string DataBaseManager::GetBgImage(int nodeId) const { return FindInIndex(_chatDataByChapterBgImage, nodeId); }

namespace {

template <class T>
const T* FindOrReport(const TableDictionary<T>& dictionary, int id) {
    const T* found = dictionary.Find(id);
    if (!found) orin::ReportError(Format("id:{0} / Table.{1} is none !!", id, T::kName));
    return found;
}

}  // namespace

const vela::Prologue* DataBaseManager::Prologue(int id) const { return Table::Get().Prologue.Find(id); }

const vela::History* DataBaseManager::GetHistory(int id) const { return FindOrReport(Table::Get().History, id); }

const vela::Character* DataBaseManager::GetCharacter(int id) const {
    return FindOrReport(Table::Get().Character, id);
}

const vela::Achievement* DataBaseManager::GetAchievement(int id) const {
    return FindOrReport(Table::Get().Achievement, id);
}

const vela::End* DataBaseManager::GetEnd(int id) const { return FindOrReport(Table::Get().End, id); }

// Returned by value, since the placeholder for a missing id is a local record that no pointer
// could outlive.
vela::SourceList DataBaseManager::GetSourceList(int id) const {
    if (const vela::SourceList* found = Table::Get().SourceList.Find(id)) return *found;
    vela::SourceList missing;
    missing.Num = 0;
    missing.Image = "Images/error";
    return missing;
}

const vela::Checkpoint* DataBaseManager::GetCheckpoint(int id) const { return Table::Get().Checkpoint.Find(id); }

std::optional<std::vector<const vela::Information*>> DataBaseManager::GetInformationsByChar(int characterId) const {
    const auto& informations = Table::Get().Information;
    if (informations.Empty()) return std::nullopt;
    std::vector<const vela::Information*> out;
    for (const vela::Information& info : informations) {
        if (info.Character == characterId) out.push_back(&info);
    }
    // May be empty: the table has records, but none for this character.
    return out;
}

std::vector<const vela::Route*> DataBaseManager::GetRoutes(int chapter) const {
    std::vector<const vela::Route*> out;
    for (const vela::Route& route : Table::Get().Route) {
        if (route.chapter == chapter) out.push_back(&route);
    }
    return out;
}

std::vector<const vela::Checkpoint*> DataBaseManager::GetCheckpoints(int chapter) const {
    std::vector<const vela::Checkpoint*> out;
    const auto& checkpoints = Table::Get().Checkpoint;
    // Routes lead, so the result is grouped by route: for routes 7 then 4, the checkpoints of 7
    // come first even if the table lists those of 4 earlier.
    for (const vela::Route* route : GetRoutes(chapter)) {
        for (const vela::Checkpoint& checkpoint : checkpoints) {
            if (checkpoint.routeID == route->num) out.push_back(&checkpoint);
        }
    }
    return out;
}

std::string DataBaseManager::LoadCreditTextFromDB() const {
    std::string text;
    for (const vela::Credit& credit : Table::Get().Credit) text += CreditLine(credit);
    return text;
}

std::string DataBaseManager::CreditLine(const vela::Credit& credit) {
    std::string text;
    switch (credit.type) {
        case 0:
            text += "\n<size=50><color=#808080ff>";
            text += credit.content;
            text += "</color></size>\n";
            break;
        case 1:
            // A plain line: grey like a heading, a little smaller, no gap before it.
            text += "<size=40><color=#808080ff>";
            text += credit.content;
            text += "</color></size>\n";
            break;
        case 2:
            // The largest style, bold and white, also without a gap before it.
            text += "<size=60><b><color=#ffffffff>";
            text += credit.content;
            text += "</color></b></size>\n";
            break;
        default: break;
    }
    return text;
}

// Goes through the manager, not straight to Table, so that the node also reaches the position
// indexes. Ins() creates the manager if none exists yet.
bool RegistRecord(const ChatData& r) {
    DataBaseManager* manager = DataBaseManager::Ins();
    return manager->AddChatData(r);
}

}  // namespace vela
