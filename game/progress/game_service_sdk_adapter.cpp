/*
 * Carries the save data to the game-data server and back, and answers through the caller's
 * listener. An upload first asks DataManager for the data; a refusal there ends it with a locally
 * built result, otherwise the data goes out as JSON through a new container. A download makes no
 * such check. Neither call returns an outcome, so the listener has to outlive the pending answer.
 */
#include "game/progress/game_service_sdk_adapter.h"

#include "engine/core/main_thread.h"
#include "game/progress/cloud_save_json.h"
#include "game/progress/data_manager.h"
#include "game/progress/user_game_data_container.h"
#include "game/progress/user_game_data_storage.h"

namespace vela {

void GameServiceSDKAdapter::SaveGameDataToServer(IDataServerCallbackListener& listener) {
    IDataServerCallbackListener* to = &listener;
    const DataManager::UploadSaveData upload = DataManager::ReadUploadSaveData();
    if (upload.refusal != DataManager::UploadRefusal::None) {
        // A refusal that matches none of the three tested reasons gets the not-saved text.
        const int text = upload.refusal == DataManager::UploadRefusal::Damaged
                             ? UserGameDataStorage::TXT_UPLOAD_DAMAGED
                         : upload.refusal == DataManager::UploadRefusal::Unreadable
                             ? UserGameDataStorage::TXT_UPLOAD_UNREADABLE
                         : upload.refusal == DataManager::UploadRefusal::ScratchCopy
                             ? UserGameDataStorage::TXT_TEST_CHAPTER_REASON
                             : UserGameDataStorage::TXT_UPLOAD_NOT_SAVED;
        // Built here and then moved into the posted task, which runs after this function's
        // variables are gone.
        ResponseData refusal = ResponseData::CreateRefusal(ResultCode::INTERNAL_ERROR, text, upload.reason);
        // Like an answer: in a later frame, never inside the caller's call.
        orin::MainThread::PostToCurrent([to, refusal = std::move(refusal)] { to->OnSaveComplete(refusal); });
        return;
    }
    UserGameDataContainer::Create()->Save(CloudSaveJson::ToJson(upload.data),
                                          [to](const ResponseData& response) { to->OnSaveComplete(response); });
}

void GameServiceSDKAdapter::LoadGameDataFromServer(IDataServerCallbackListener& listener, std::string appUuid) {
    IDataServerCallbackListener* to = &listener;
    std::shared_ptr<UserGameDataContainer> container = UserGameDataContainer::Create();
    // An empty id is not passed on, so the container keeps what Create gave it.
    if (!appUuid.empty()) container->SetAppUUID(std::move(appUuid));
    container->Load([to](const ResponseData& response) { to->OnLoadComplete(response); });
}

}  // namespace vela
