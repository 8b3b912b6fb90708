/*
 * Opens the save-file serializer and the preference store as a pair on one folder and keeps them
 * for the current world. Get and Open both lead to Reopen, while Find only looks and leaves an
 * unopened storage alone. Preference writes pass through CommitPrefs, which PrefsCommitBatch holds
 * back by raising m_batchDepth on the shared storage.
 */
#include "game/progress/progress_storage.h"

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/progress/progress_alerts.h"

#ifndef VELA_PREFS_SALT
#error "VELA_PREFS_SALT is set by the build (game/progress/CMakeLists.txt)"
#endif

namespace vela {

ProgressStorage& ProgressStorage::Get() {
    ProgressStorage& storage = orin::World::Get().services().Get<ProgressStorage>();
    // An empty m_saves marks a storage that exists as a service but was not opened yet; Reopen
    // fills it, so saves() and prefs() can dereference.
    if (!storage.m_saves) storage.Reopen({});
    return storage;
}

ProgressStorage* ProgressStorage::Find() {
    orin::World* world = orin::World::Current();
    ProgressStorage* storage = world ? world->services().Find<ProgressStorage>() : nullptr;
    return storage && storage->m_saves ? storage : nullptr;
}

ProgressStorage& ProgressStorage::Open(const ProgressStorageSettings& settings) {
    ProgressStorage& storage = orin::World::Get().services().Get<ProgressStorage>();
    storage.Reopen(settings);
    return storage;
}

std::string ProgressStorage::BuildSalt() { return VELA_PREFS_SALT; }

void ProgressStorage::Reopen(const ProgressStorageSettings& settings) {
    // Preferences changed under the old settings are not dropped silently.
    if (m_prefs) CommitPrefsNow();
    m_folder = settings.folder.empty() ? orin::platform::Platform::Current().saveDir() : settings.folder;
    m_settings = settings;
    // The resolved folder replaces an empty one, so passing settings() to Open again lands on the
    // same files.
    m_settings.folder = m_folder;
    orin::storage::FileSystem& fs =
        settings.fileSystem ? *settings.fileSystem : orin::storage::FileSystem::Real();
    // This destroys the previous serializer, so a reference taken from saves() must not be kept
    // across Open; the same goes for prefs() below.
    m_saves = std::make_unique<orin::storage::SaveFile>(m_folder, fs);
    orin::storage::SecurePrefsSettings prefs;
    prefs.folder = m_folder;
    prefs.salt = settings.prefsSalt.empty() ? BuildSalt() : settings.prefsSalt;
    m_prefs = std::make_unique<orin::storage::SecurePrefs>(std::move(prefs), fs);
    if (m_prefs->keptDamagedAside()) ProgressAlerts::Get().Raise(ProgressAlerts::Alert::Recovered);
    // The first opening makes this 1, so 0 means not opened yet.
    ++m_generation;
}

bool ProgressStorage::CommitPrefs() {
    // True here means postponed, not written; a later failure shows up as the report and alert of
    // CommitPrefsNow.
    if (m_batchDepth > 0) return true;
    return CommitPrefsNow();
}

bool ProgressStorage::CommitPrefsNow() {
    if (!m_prefs->HasUncommittedChanges()) return true;
    orin::storage::Status committed = m_prefs->Commit();
    if (!committed.ok()) {
        orin::ReportError("preferences were not saved: " + committed.message());
        ProgressAlerts::Get().Raise(ProgressAlerts::Alert::NotSaved);
        return false;
    }
    return true;
}

PrefsCommitBatch::PrefsCommitBatch() : m_storage(ProgressStorage::Get()) { ++m_storage.m_batchDepth; }

PrefsCommitBatch::~PrefsCommitBatch() {
    // With two nested batches the depth goes 1, 2, 1, 0, and the write happens at the last step.
    if (--m_storage.m_batchDepth == 0) m_storage.CommitPrefsNow();
}

}  // namespace vela
