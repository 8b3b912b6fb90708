#pragma once
// The faults the power-loss sweeps switch on in the file system: a volume
// without hard links, and syncs taken away to prove a sweep's check can fail.

#include "engine/storage/testing/power_loss_file_system.h"

namespace orin::storage::test {

struct Faults {
    bool linksUnsupported = false;
    bool fileSyncIgnored = false;
    bool folderSyncIgnored = false;
};

inline void ApplyFaults(testing::PowerLossFileSystem& fs, const Faults& faults) {
    fs.SetLinksUnsupported(faults.linksUnsupported);
    fs.SetFileSyncIgnored(faults.fileSyncIgnored);
    fs.SetFolderSyncIgnored(faults.folderSyncIgnored);
}

}  // namespace orin::storage::test
