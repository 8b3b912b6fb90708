#pragma once
// What the game-data service adapter tells whoever asked for an exchange
// (the cloud-save dialogue): the outcome of a save or a load, once, on the
// main thread.

#include "game/progress/cloud_save_records.h"

namespace vela {

class IDataServerCallbackListener {
public:
    virtual ~IDataServerCallbackListener() = default;
    virtual void OnSaveComplete(const ResponseData& response) = 0;
    virtual void OnLoadComplete(const ResponseData& response) = 0;
};

}  // namespace vela
