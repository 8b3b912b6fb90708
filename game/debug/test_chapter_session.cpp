/*
 * Moves the progress store onto a temporary copy of the save folder and back again. Enter
 * remembers the real settings, copies the files and reopens the store on the copy; Leave reopens
 * the real settings, carries the options over and deletes the copy. The session is a service of
 * the world, and its hook in the Input phase calls Leave when the application quits. The active
 * flag is set only once the store is on the copy, and everything else depends on it.
 */
#include "game/debug/test_chapter_session.h"

#include <stdlib.h>

#include <system_error>
#include <vector>

#include "engine/core/report.h"
#include "game/progress/data_manager.h"
#include "game/progress/option_setting.h"

namespace vela {

TestChapterSession::TestChapterSession(orin::World& world) : m_world(world) {
    m_hook = world.AddPhaseHook(orin::FramePhase::Input, [this] { AfterAppEvents(); });
}

TestChapterSession::~TestChapterSession() {
    // The hook's callback holds a bare `this`, so it must be gone before the session is.
    m_world.RemovePhaseHook(m_hook);
    std::error_code ec;
    if (!m_scratch.empty()) std::filesystem::remove_all(m_scratch, ec);
}

TestChapterSession& TestChapterSession::Get() {
    orin::World& world = orin::World::Get();
    if (TestChapterSession* session = world.services().Find<TestChapterSession>()) return *session;
    return world.services().Emplace<TestChapterSession>(world);
}

// Only looks the session up and never makes one, so asking costs nothing in a world that has not
// used the test chapter.
TestChapterSession* TestChapterSession::Active() {
    orin::World* world = orin::World::Current();
    TestChapterSession* session = world ? world->services().Find<TestChapterSession>() : nullptr;
    return session && session->m_active ? session : nullptr;
}

bool TestChapterSession::Enter(std::string& error) {
    if (m_active) return true;
    ProgressStorage& storage = ProgressStorage::Get();
    // Options changed since the last save point belong to the real folder
    // and come along in the copy.
    storage.CommitPrefs();
    // Kept apart from the settings changed below, as Leave needs the untouched ones to find its
    // way back.
    m_real = storage.settings();

    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
        error = "no temporary folder for the test chapter: " + ec.message();
        return false;
    }
    std::string pattern = (temp / "vela-test-chapter-XXXXXX").string();
    // mkdtemp makes the folder and writes its final name over the X's in place, so the pattern has
    // to be a writable string and holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        error = "the test chapter's scratch folder cannot be made in " + temp.string();
        return false;
    }
    const std::filesystem::path scratch = pattern;
    // Only the folder's own files: the store keeps no subfolders.
    for (const auto& entry : std::filesystem::directory_iterator(m_real.folder, ec)) {
        // Failing to tell an entry's type only skips that entry, while a failed copy is passed on
        // to `ec` and ends the whole attempt: a partly filled folder must not be opened.
        std::error_code fileError;
        if (!entry.is_regular_file(fileError)) continue;
        std::filesystem::copy_file(entry.path(), scratch / entry.path().filename(), fileError);
        if (fileError) {
            ec = fileError;
            break;
        }
    }
    if (ec) {
        error = "the save folder cannot be copied for the test chapter: " + ec.message();
        // The message is built first, because this call overwrites `ec`.
        std::filesystem::remove_all(scratch, ec);
        return false;
    }
    m_scratch = scratch;
    ProgressStorageSettings settings = m_real;
    settings.folder = m_scratch.string();
    settings.scratchCopy = true;
    ProgressStorage::Open(settings);
    m_active = true;
    return true;
}

void TestChapterSession::Leave() {
    if (!m_active) return;
    m_active = false;
    // The options the developer changed meanwhile (a language picked on the
    // settings sheet) are the player's and go along; the rest of the
    // preferences (tickets, counts) stays in the scratch folder with it.
    const OptionSetting::StoredOptions options = OptionSetting::Get().Stored();
    ProgressStorage::Open(m_real);
    OptionSetting::Get().Store(options);
    ProgressStorage::Get().CommitPrefs();
    // The progress in memory is still the test chapter's until it is reloaded, and the next save
    // would write it to the real folder.
    DataManager::LoadGameDataFromAutoSavedGameData();
    std::error_code ec;
    std::filesystem::remove_all(m_scratch, ec);
    // A folder that cannot be deleted is only reported, since the real store is already open
    // again.
    if (ec) orin::ReportError("the test chapter's scratch folder stays: " + m_scratch.string() + ": " + ec.message());
    m_scratch.clear();
}

void TestChapterSession::AfterAppEvents() {
    if (!m_active) return;
    for (const orin::AppEvent& e : m_world.input().AppEvents()) {
        if (e.kind == orin::AppEvent::Kind::Quit) {
            Leave();
            return;
        }
    }
}

}  // namespace vela
