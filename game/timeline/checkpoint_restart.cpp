/*
 * Turns a chosen restart point into a DataManager::Restart, asks the player and carries it out.
 * Confirm keeps the request in the yes button's callback, which hands it to Run. Run checks that
 * the chapter can be read before it touches the running game, then locks the screen, stops chat
 * and music, saves, and starts the fade whose callback asks for the chapter change. The save comes
 * before the fade, so a failed one returns with no chapter change under way.
 */
#include "game/timeline/checkpoint_restart.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/report.h"
#include "engine/net/net_settings.h"
#include "game/content/table.h"
#include "game/content/table_load.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/story/game_ui_component.h"
#include "game/story/story_host.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"
#include "game/ui/transition_component.h"
#include "game/util/format.h"

namespace vela {

DataManager::Restart CheckpointRestart::FromCheckpoint(const Checkpoint& c) {
    DataManager::Restart r;
    r.id = c.resetID;
    r.stats = {{c.char1, c.stat1}, {c.char2, c.stat2}, {c.char3, c.stat3}, {c.char4, c.stat4},
               {c.char5, c.stat5}, {c.char6, c.stat6}, {c.char7, c.stat7}, {c.char8, c.stat8}};
    for (const auto id : c.events) r.events.push_back(static_cast<int>(id));
    for (const auto id : c.charaterDisable) r.lockCharacters.push_back(static_cast<int>(id));
    for (const auto id : c.historyDisable) r.disableHistories.push_back(static_cast<int>(id));
    return r;
}

DataManager::Restart CheckpointRestart::ToNode(int id) {
    DataManager::Restart r;
    r.id = id;
    return r;
}

bool CheckpointRestart::CanLoadChapterOf(int id) {
    // Integer division takes the chapter from the node id; an id below CHAPTER_DIGIT_VAR gives
    // chapter 0 and is refused.
    const int chapter = id / Define::CHAPTER_DIGIT_VAR;
    if (id <= 0 || chapter <= 0) return false;
    const Table& table = Table::Get();
    // This one id stands for the whole chapter: found in both the node and the line table, it
    // counts as loaded and the file checks are skipped.
    const int first = chapter * Define::CHAPTER_DIGIT_VAR + 100;
    if (table.ChatData.ContainsKey(first) && table.ChatLanguage.ContainsKey(first)) return true;
    const std::string nodes = util::Format("ChatData{0}", chapter);
    const std::string lines = util::Format("Chat{0}KOR", chapter);
    if (!TableLoad::HasLoader(nodes) || !TableLoad::HasLoader(lines)) return false;
    // A loader exists for every chapter number the game knows; the files
    // must be in the installed data folder as well.
    const std::string& root = orin::net::Settings().fileRoot;
    if (root.empty()) return false;
    std::error_code ec;
    for (const std::string& name : {nodes, lines}) {
        // With the error code passed in, a file system error counts as a missing file and does not
        // throw.
        if (!std::filesystem::is_regular_file(std::filesystem::path(root) / (name + ".bytes"), ec)) return false;
    }
    return true;
}

bool CheckpointRestart::Run(const DataManager::Restart& restart) {
    if (!CanLoadChapterOf(restart.id)) {
        // Restarting into a chapter the game cannot read would leave the
        // player on an empty screen with the old progress gone.
        orin::ReportError(util::Format("checkpoint restart: the chapter of node {0} cannot be loaded", restart.id));
        return false;
    }
    StoryHost& host = StoryHost::Get();
    // Confirm refuses while the screen is not interactable, so from here on no second question can
    // open over the running restart.
    if (IGameScreen* screen = host.gameScreen.Get()) screen->SetInteractable(false);
    if (GameUIComponent* game = GameUIComponent::Get()) game->StopChat();
    SoundManager::Music_Stop(1.0f);
    if (!DataManager::RestartFromCheckpoint(restart)) {
        // No chapter change follows a failed save, so input has to be given back here.
        if (IGameScreen* screen = host.gameScreen.Get()) screen->SetInteractable(true);
        return false;
    }
    TransitionComponent::Get().FadeOut(FADE_PRESET, FADE_TIME, [] {
        if (IChapterChange* change = StoryHost::Get().chapterChange.Get()) {
            // The node is read from DataManager when the callback runs; `restart` is only a
            // reference and may be gone by then, so it is not captured.
            change->ResetChatDataPoc(DataManager::Id());
        } else {
            orin::ReportError("checkpoint restart: no chapter change is linked");
        }
    });
    return true;
}

void CheckpointRestart::Confirm(std::string_view question, DataManager::Restart restart) {
    if (IGameScreen* screen = StoryHost::Get().gameScreen.Get(); screen && !screen->interactable()) return;
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::TwoButton);
    if (!box) return;
    const StringTable& strings = StringTable::Get();
    // The callbacks hold this Ref and not the raw pointer, so each press looks the box up again
    // and does nothing when it is gone.
    orin::Ref<PopupMessage> boxRef(box);
    box->SetupElement(
        question, strings.Lang(Define::BTN_TXT_YES).content,
        [boxRef, restart = std::move(restart)] {
            // Only while the question is still up.
            PopupMessage* b = boxRef.Get();
            if (!b || !b->gameObject()->activeSelf()) return;
            b->Dispose();
            Run(restart);
        },
        strings.Lang(Define::BTN_TXT_NO).content,
        [boxRef] {
            if (PopupMessage* b = boxRef.Get()) b->Dispose();
        });
}

}  // namespace vela
