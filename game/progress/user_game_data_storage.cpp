/*
 * Leads the player through a cloud save or load with popup boxes. m_phase goes from Idle to Asking
 * while the question is open and to Exchanging once the player agrees; a finished save returns it
 * to Idle. A download that passes its checks waits in m_download under Confirming and is applied
 * when the player presses the button. The adapter receives this object, and the answers arrive in
 * OnSaveComplete and OnLoadComplete, which close the waiting box before showing a result.
 */
#include "game/progress/user_game_data_storage.h"

#include <utility>

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "game/localisation/string_table.h"
#include "game/progress/cloud_save_json.h"
#include "game/progress/data_manager.h"
#include "game/progress/game_service_sdk_adapter.h"
#include "game/progress/progress_storage.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"
#include "game/util/format.h"

namespace vela {

namespace {

std::string Text(int code) { return std::string(StringTable::Get().Lang(code).content); }

// What {0} of the failure texts shows: the reason of a refusal made here,
// otherwise the result code's name.
std::string ReasonOrName(const ResponseData& response) {
    // A refusalText of 0 means that the result was not refused on this side, so the code's name
    // has to serve.
    return response.refusalText != 0 ? Text(response.refusalText) : ResultCodeName(response.ResultCode);
}

void Report(std::string_view what, const ResponseData& response) {
    std::string line = std::string(what) + ": " + ResultCodeName(response.ResultCode);
    // The description can come from the server, so at most its first 200 characters go into the
    // report.
    if (!response.Description.empty()) line += " (" + response.Description.substr(0, 200) + ")";
    orin::ReportError(line);
}

}  // namespace

UserGameDataStorage& UserGameDataStorage::Get() { return orin::World::Get().services().Get<UserGameDataStorage>(); }

bool UserGameDataStorage::IsTransferId(std::string_view id) {
    if (id.empty() || id.size() > MAX_TRANSFER_ID_LENGTH) return false;
    for (char ch : id) {
        const auto c = static_cast<unsigned char>(ch);
        // Passes '!' (0x21) to '~' (0x7E). Spaces, control characters and the bytes of non-ASCII
        // UTF-8 characters, which are 0x80 and up, are refused.
        if (c <= 0x20 || c >= 0x7F) return false;
    }
    return true;
}

void UserGameDataStorage::Save() {
    UserGameDataStorage& storage = Get();
    // The order matters: the scratch-copy test opens a message box, and the short circuit keeps
    // that box away while an exchange is under way.
    if (storage.IsExchangeUnderWay() || storage.RefusedOnScratchCopy(TXT_SAVE_FAILED)) return;
    storage.AskSave();
}

void UserGameDataStorage::Load(std::function<void()> onComplete) {
    UserGameDataStorage& storage = Get();
    if (storage.IsExchangeUnderWay() || storage.RefusedOnScratchCopy(TXT_LOAD_FAILED)) return;
    // Set after both refusals, so a call that is turned away does not replace the callback of the
    // load already under way.
    storage.m_onComplete = std::move(onComplete);
    // With an empty id, AskLoad leaves the transfer-id line out of the question.
    storage.AskLoad({});
}

bool UserGameDataStorage::Load(std::function<void()> onComplete, std::string_view appUuid) {
    // False means just that the id is malformed. A busy or refused call returns true as well, so
    // true does not say that a load has begun.
    if (!IsTransferId(appUuid)) return false;
    UserGameDataStorage& storage = Get();
    if (storage.IsExchangeUnderWay() || storage.RefusedOnScratchCopy(TXT_LOAD_FAILED)) return true;
    storage.m_onComplete = std::move(onComplete);
    storage.AskLoad(std::string(appUuid));
    return true;
}

bool UserGameDataStorage::RefusedOnScratchCopy(int failedText) {
    // The test chapter's progress would take the player's place on the
    // server, and a download would land in a copy that is thrown away.
    if (!ProgressStorage::Get().settings().scratchCopy) return false;
    // The caller's failure text has a {0} placeholder, which takes the test-chapter reason here.
    ShowMessage(util::Format(Text(failedText), Text(TXT_TEST_CHAPTER_REASON)));
    return true;
}

// --- The boxes ---------------------------------------------------------------------

void UserGameDataStorage::Ask(std::string text, std::function<void()> onYes) {
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::TwoButton);
    // The phase has not been touched yet, so without a box the storage stays as it was and can be
    // asked again.
    if (!box) return;
    m_phase = Phase::Asking;
    // The buttons are pressed later, when the box may be gone, so the handlers keep a Ref and test
    // it before disposing.
    orin::Ref<PopupMessage> boxRef(box);
    box->SetupElement(
        text, Text(BTN_YES),
        [this, boxRef, onYes = std::move(onYes)] {
            // The waiting box opens before the question closes, so the
            // question's close finds the exchange under way.
            onYes();
            if (PopupMessage* b = boxRef.Get()) b->Dispose();
        },
        Text(BTN_NO),
        [boxRef] {
            if (PopupMessage* b = boxRef.Get()) b->Dispose();
        },
        [this] {
            // After a yes the phase is already Exchanging and must stay so; a question closed
            // without one is still Asking and goes back to Idle.
            if (m_phase == Phase::Asking) m_phase = Phase::Idle;
        });
}

void UserGameDataStorage::OpenWaiting() {
    CloseWaiting();
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::NoButton);
    // Set before the box is tested: the exchange goes ahead even if no waiting box could be made.
    m_phase = Phase::Exchanging;
    if (!box) return;
    box->SetupElement(Text(TXT_WAITING));
    // The box stands for an exchange that is still running, so the player must not be able to
    // dismiss it; CloseWaiting does that when the answer comes.
    box->SetClosableByBackKey(false);
    m_waitingPopup = box;
}

void UserGameDataStorage::CloseWaiting() {
    // A box that is gone or no longer active is just forgotten, not disposed a second time.
    if (PopupMessage* box = m_waitingPopup.Get(); box && box->gameObject()->activeInHierarchy()) box->Dispose();
    m_waitingPopup.Reset();
}

void UserGameDataStorage::ShowMessage(std::string text, std::function<void()> onOk, std::function<void()> onClose) {
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::OneButton);
    if (!box) {
        // With no box there will be no close event, so its work is done at once. For a finished
        // download this drops the data and returns to Idle; onOk does not run, so nothing is
        // applied without the player's press.
        if (onClose) onClose();
        return;
    }
    orin::Ref<PopupMessage> boxRef(box);
    box->SetupElement(
        text, Text(BTN_YES),
        [boxRef, onOk = std::move(onOk)] {
            // The button's work first, then the box closes (its close
            // callback then finds the work done).
            if (onOk) onOk();
            if (PopupMessage* b = boxRef.Get()) b->Dispose();
        },
        std::move(onClose));
}

// --- Save ----------------------------------------------------------------------------

void UserGameDataStorage::AskSave() {
    Ask(Text(TXT_SAVE_ASK), [this] {
        // Opening the waiting box moves the phase to Exchanging before the adapter is called, so
        // an answer finds the phase already set.
        OpenWaiting();
        // The local save runs whatever the upload then does.
        DataManager::TryToSaveUserGameData();
        GameServiceSDKAdapter::SaveGameDataToServer(*this);
    });
}

void UserGameDataStorage::OnSaveComplete(const ResponseData& response) {
    CloseWaiting();
    // Back to Idle before the result is shown; the message is information only and needs no close
    // callback.
    m_phase = Phase::Idle;
    if (response.succeeded()) {
        ShowMessage(Text(TXT_SAVE_DONE));
        return;
    }
    Report("the cloud save failed", response);
    ShowMessage(util::Format(Text(TXT_SAVE_FAILED), ReasonOrName(response)));
}

// --- Load ----------------------------------------------------------------------------

void UserGameDataStorage::AskLoad(std::string appUuid) {
    std::string question = Text(TXT_LOAD_ASK);
    if (!appUuid.empty()) question += "\n" + util::Format(Text(TXT_TRANSFER_ID_LINE), appUuid);
    // The question's text is complete before appUuid is moved into the handler, which keeps its
    // own copy until the player answers.
    Ask(std::move(question), [this, appUuid = std::move(appUuid)] {
        OpenWaiting();
        GameServiceSDKAdapter::LoadGameDataFromServer(*this, appUuid);
    });
}

// Takes two reasons: the first fills the {0} of the player's message, the second goes to the error
// report. Any held download is dropped. The waiting box is not closed here, so callers must have
// done that already.
void UserGameDataStorage::FailLoad(std::string reasonOrName, std::string_view logReason) {
    orin::ReportError("the cloud load failed: " + std::string(logReason));
    m_download = {};
    m_phase = Phase::Idle;
    ShowMessage(util::Format(Text(TXT_LOAD_FAILED), reasonOrName));
}

void UserGameDataStorage::OnLoadComplete(const ResponseData& response) {
    CloseWaiting();
    if (!response.succeeded()) {
        m_phase = Phase::Idle;
        Report("the cloud load failed", response);
        ShowMessage(util::Format(Text(TXT_LOAD_FAILED), ReasonOrName(response)));
        return;
    }
    std::string error;
    std::optional<GameDataContainer> data =
        CloudSaveJson::ParseGameDataContainer(response.GameData, MAX_SAVE_FILE_BYTES, &error);
    if (!data) {
        FailLoad(ResultCodeName(static_cast<int>(ResultCode::RESPONSE_ERROR)), error);
        return;
    }
    // Covers both a member that is absent and one that is present with no bytes.
    const auto empty = [](const auto& bytes) { return !bytes || bytes->empty(); };
    // Refused here when both files are missing; a download with just one of them goes on to the
    // DataManager's check.
    if (empty(data->autoSavedData) && empty(data->collectibleItemData)) {
        FailLoad(ResultCodeName(static_cast<int>(ResultCode::EmptyGameData)), "the download holds no save file");
        return;
    }
    // Checked before the player is asked, so a download that cannot be used ends in a failure
    // message instead of a confirmation. A missing autoSavedData selects the no-progress text,
    // otherwise the damaged text is shown.
    if (DataManager::CheckDownloadedSaveData(*data, &error) != DataManager::DownloadApplyResult::Applied) {
        FailLoad(Text(empty(data->autoSavedData) ? TXT_DOWNLOAD_NO_PROGRESS : TXT_DOWNLOAD_DAMAGED), error);
        return;
    }
    m_download = std::move(*data);
    // The download and the phase must be in place before ShowMessage: if no box can be made, it
    // runs the close callback immediately, and that drops the data only while the phase is
    // Confirming.
    m_phase = Phase::Confirming;
    ShowMessage(
        Text(TXT_LOAD_DONE), [this] { ConfirmDownload(); },
        [this] {
            // Closed without the button (the back key): nothing is written.
            if (m_phase != Phase::Confirming) return;
            m_download = {};
            m_phase = Phase::Idle;
        });
}

void UserGameDataStorage::ConfirmDownload() {
    // A second press finds Idle and does nothing, so one download is not applied twice.
    if (m_phase != Phase::Confirming) return;
    // Emptying the member and leaving Confirming before the work starts makes the box's close
    // callback, which runs afterwards, return without touching anything.
    const GameDataContainer download = std::exchange(m_download, {});
    m_phase = Phase::Idle;
    switch (DataManager::ApplyDownloadedSaveData(download)) {
        case DataManager::DownloadApplyResult::Applied:
            break;
        case DataManager::DownloadApplyResult::DamagedPayload:
            // The data passed the earlier check but was refused on applying; FailLoad reports it
            // and the load's callback is not run.
            FailLoad(Text(TXT_DOWNLOAD_DAMAGED), "the download was refused as it was put in place");
            return;
        case DataManager::DownloadApplyResult::WriteFailed:
            FailLoad(Text(TXT_DOWNLOAD_WRITE_FAILED), "the download could not be stored");
            return;
    }
    // Taken out of the member before the call, so it runs once and may itself start another load
    // with a new callback. A load that failed or was dismissed does not get here.
    std::function<void()> onComplete = std::exchange(m_onComplete, {});
    if (onComplete) onComplete();
}

}  // namespace vela
