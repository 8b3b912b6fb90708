#pragma once
// The game-data service as the game calls it: an upload of the two save
// files and their download, each through a fresh UserGameDataContainer,
// reporting to a listener once on the main thread. The listener must live as
// long as the world (the cloud-save dialogue does).
//
// An upload sends only save files that read back sound: a damaged file is
// never put over the only cloud copy, and a file that cannot be read is
// never sent as a missing one. Such an upload is refused here, as a result
// that names the reason, without a request.

#include <string>

#include "game/progress/i_data_server_callback_listener.h"

namespace vela {

class GameServiceSDKAdapter {
public:
    GameServiceSDKAdapter() = delete;

    // Nothing to start on this platform.
    static void Initialize() {}
    static void SaveGameDataToServer(IDataServerCallbackListener& listener);
    // `appUuid`: the device whose data is asked for; empty for this one.
    static void LoadGameDataFromServer(IDataServerCallbackListener& listener, std::string appUuid = {});
};

}  // namespace vela
