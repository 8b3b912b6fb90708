#pragma once
// Where the player's progress is kept: the save-file serializer of the save
// folder and the tamper-resistant preference store beside it. One per world,
// opened at start-up by DataManager::InitDefaultSaveFileSetting (or on first
// use with the defaults); read by the progress store, the options and the
// ticket cool-down. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/storage/file_system.h"
#include "engine/storage/save_file.h"
#include "engine/storage/secure_prefs.h"

namespace vela {

struct ProgressStorageSettings {
    std::string folder;                                // "": the platform's save folder
    std::string prefsSalt;                             // "": the build's salt
    orin::storage::FileSystem* fileSystem = nullptr;   // nullptr: the real one
    // A copy of the player's folder played on for a while (the developers'
    // test chapter): its progress is not the player's, so it never goes to
    // the server, and nothing downloaded is put into it.
    bool scratchCopy = false;
};

class ProgressStorage {
public:
    // The current world's storage, opened with the defaults if it is not yet.
    static ProgressStorage& Get();
    // The current world's storage if it has been opened; nullptr otherwise
    // (never opens it).
    static ProgressStorage* Find();
    // (Re)opens the current world's storage.
    static ProgressStorage& Open(const ProgressStorageSettings& settings);

    // The salt the build was configured with.
    static std::string BuildSalt();

    orin::storage::SaveFile& saves() { return *m_saves; }
    orin::storage::SecurePrefs& prefs() { return *m_prefs; }
    const std::string& folder() const { return m_folder; }
    // What it was opened with, the folder resolved (so it can be opened
    // again on the same files).
    const ProgressStorageSettings& settings() const { return m_settings; }
    // Counts the openings, so holders of values read from the storage can
    // tell that it was opened again on other files.
    std::uint64_t generation() const { return m_generation; }

    // Writes the preferences if they changed; a failure is reported. Inside
    // a PrefsCommitBatch the write waits for the batch's end (true until then).
    bool CommitPrefs();

private:
    friend class PrefsCommitBatch;
    void Reopen(const ProgressStorageSettings& settings);
    bool CommitPrefsNow();

    std::string m_folder;
    ProgressStorageSettings m_settings;
    std::uint64_t m_generation = 0;
    std::unique_ptr<orin::storage::SaveFile> m_saves;
    std::unique_ptr<orin::storage::SecurePrefs> m_prefs;
    int m_batchDepth = 0;
};

// A run of steps that each keep their preferences (the start-up's option
// set-ups) writes them once, at the batch's end, instead of once a step:
// each write waits for the disk. The steps run back to back on the main
// thread, so nothing can see the values between them. Batches nest.
class PrefsCommitBatch {
public:
    PrefsCommitBatch();
    ~PrefsCommitBatch();
    PrefsCommitBatch(const PrefsCommitBatch&) = delete;
    PrefsCommitBatch& operator=(const PrefsCommitBatch&) = delete;

private:
    ProgressStorage& m_storage;
};

}  // namespace vela
