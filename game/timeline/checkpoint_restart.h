#pragma once
// A restart of the story from a point of the route map, after the player's
// confirmation: from a checkpoint of the chapter list (the checkpoint's
// affinities, events and locks applied) or from a checkpoint cell of the
// story map (a plain reset at the cell's node). Both check first that the
// chapter of the node can be loaded, then stop the story, write the whole
// restart in one save point, fade out and hand over to the chapter change.
// Stateless; the confirmation boxes call it on the main thread.

#include <string>
#include <string_view>

#include "game/content/content_records.h"
#include "game/progress/data_manager.h"

namespace vela {

class CheckpointRestart {
public:
    static constexpr float FADE_TIME = 1.0f;
    static constexpr int FADE_PRESET = 0;

    // What a checkpoint of the chapter list applies.
    static DataManager::Restart FromCheckpoint(const Checkpoint& checkpoint);
    // What a checkpoint cell applies: the node, affinities and events reset.
    static DataManager::Restart ToNode(int id);

    // Whether the chapter of node `id` has its node and line tables: loaded
    // already, or both files in the installed data folder.
    static bool CanLoadChapterOf(int id);

    // The restart itself; false (reported, nothing changed) when the chapter
    // cannot be loaded or the save point fails.
    static bool Run(const DataManager::Restart& restart);

    // The two-button question, then Run on yes; nothing while the game
    // screen takes no input.
    static void Confirm(std::string_view question, DataManager::Restart restart);
};

}  // namespace vela
