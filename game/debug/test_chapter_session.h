#pragma once
// The scratch save folder the test chapter runs on. The test chapter reaches
// a real ending, which raises the clear count, resets the events and saves,
// so played on the player's folder it would overwrite their progress. Enter
// copies the save folder's files (both save files with their backups, the
// preferences and their key) into a fresh folder of its own and opens the
// progress store there; every way out of the chapter (a jump elsewhere, the
// end list's restarts, a return to the title, quitting) calls Leave, which
// opens the real folder again with the options set meanwhile (the language
// picked on the settings sheet), reloads the in-memory progress from it and
// deletes the scratch folder. The real folder is never written meanwhile,
// and the cloud save refuses to send or fetch anything while the scratch
// folder is open. Per world; main thread only.

#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "game/progress/progress_storage.h"

namespace vela {

class TestChapterSession {
public:
    explicit TestChapterSession(orin::World& world);
    ~TestChapterSession();
    TestChapterSession(const TestChapterSession&) = delete;
    TestChapterSession& operator=(const TestChapterSession&) = delete;

    // The current world's session, made on first use.
    static TestChapterSession& Get();
    // The session when the test chapter runs on its scratch folder, else nullptr.
    static TestChapterSession* Active();

    // Opens the scratch folder (nothing happens when it is open already).
    // False with `error` when the folder cannot be made or filled: the store
    // is then still on the real folder.
    bool Enter(std::string& error);
    // Back on the real folder, with the progress reloaded from it; nothing
    // when the session is not active.
    void Leave();

    bool active() const { return m_active; }
    const std::filesystem::path& scratchFolder() const { return m_scratch; }
    const std::string& realFolder() const { return m_real.folder; }

private:
    // After the frame's application events: a quit has saved into the
    // scratch folder by then, and the run ends on the real one.
    void AfterAppEvents();

    orin::World& m_world;
    orin::World::HookId m_hook = 0;
    bool m_active = false;
    ProgressStorageSettings m_real;
    std::filesystem::path m_scratch;
};

}  // namespace vela
