#pragma once
// The cloud save's dialogue with the player: the question, the waiting box
// while the exchange runs, and the result, for an upload of the two save
// files and for their download (which writes only when the player confirms
// the success box). One per world, made on first use; the settings sheet
// starts it. Main thread only; answers come through the game-data service
// adapter in later frames.
//
// One exchange at a time: from the question to the result box (for a load,
// until its success box is answered) Save and Load start nothing, and the
// waiting box does not close on the back key. A download is checked whole
// before its success box shows: the game data must be the container's JSON
// with both arrays of bytes, the progress file sound and each file its own.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "game/progress/game_data_container.h"
#include "game/progress/i_data_server_callback_listener.h"
#include "game/ui/popup_message.h"

namespace vela {

class UserGameDataStorage : public IDataServerCallbackListener {
public:
    // String-table codes of the dialogue.
    static constexpr int TXT_WAITING = 27;
    static constexpr int TXT_SAVE_ASK = 39;
    static constexpr int TXT_SAVE_DONE = 40;
    static constexpr int TXT_SAVE_FAILED = 41;  // {0}: the result code's name, or a refusal's reason
    static constexpr int TXT_LOAD_ASK = 42;
    static constexpr int TXT_LOAD_DONE = 43;
    static constexpr int TXT_LOAD_FAILED = 45;  // {0} likewise
    static constexpr int BTN_YES = 22;
    static constexpr int BTN_NO = 23;
    // "Transfer ID: {0}", under the load question for another device.
    static constexpr int TXT_TRANSFER_ID_LINE = 9181;
    // The reasons of refusals made on this device.
    static constexpr int TXT_UPLOAD_DAMAGED = 9184;
    static constexpr int TXT_UPLOAD_UNREADABLE = 9185;
    static constexpr int TXT_UPLOAD_NOT_SAVED = 9186;
    static constexpr int TXT_DOWNLOAD_DAMAGED = 9187;
    static constexpr int TXT_DOWNLOAD_NO_PROGRESS = 9188;
    static constexpr int TXT_DOWNLOAD_WRITE_FAILED = 9189;
    static constexpr int TXT_SETTINGS_INVALID = 9190;
    // The store is on the test chapter's scratch copy: neither way is open.
    static constexpr int TXT_TEST_CHAPTER_REASON = 9341;

    // A downloaded save file longer than this is refused (the server takes
    // at most 8 MiB of request, about 2 MiB of save files).
    static constexpr std::size_t MAX_SAVE_FILE_BYTES = 4u * 1024u * 1024u;
    // A transfer id (the device id the requests carry) is at most this long.
    static constexpr std::size_t MAX_TRANSFER_ID_LENGTH = 128;

    enum class Phase : int {
        Idle = 0,
        Asking = 1,      // the question is open
        Exchanging = 2,  // the waiting box is open
        Confirming = 3,  // a load's success box is open
    };

    static UserGameDataStorage& Get();

    // The upload dialogue; nothing while an exchange is under way. On the
    // test chapter's scratch copy (ProgressStorageSettings::scratchCopy)
    // this and both Loads only say why they cannot run.
    static void Save();
    // The download dialogue for this device's data; `onComplete` runs once,
    // after the downloaded files are in place. Nothing while an exchange is
    // under way.
    static void Load(std::function<void()> onComplete);
    // The same for another device's data (a move to a new phone), by its
    // transfer id. False, and nothing opens, when `appUuid` is not one.
    static bool Load(std::function<void()> onComplete, std::string_view appUuid);

    // Non-empty, at most MAX_TRANSFER_ID_LENGTH characters, each a visible
    // ASCII character (no blanks or control characters).
    static bool IsTransferId(std::string_view id);

    Phase phase() const { return m_phase; }
    bool IsExchangeUnderWay() const { return m_phase != Phase::Idle; }

    void OnSaveComplete(const ResponseData& response) override;
    void OnLoadComplete(const ResponseData& response) override;

private:
    void AskSave();
    void AskLoad(std::string appUuid);
    // The question: yes runs `onYes`, no (or the back key) closes it.
    void Ask(std::string text, std::function<void()> onYes);
    void OpenWaiting();
    void CloseWaiting();
    // A one-button box; `onOk` runs when its button is pressed, `onClose`
    // whenever it closes.
    void ShowMessage(std::string text, std::function<void()> onOk = {}, std::function<void()> onClose = {});
    void FailLoad(std::string reasonOrName, std::string_view logReason);
    // True, after saying so with `failedText`, when the store is on a scratch copy.
    bool RefusedOnScratchCopy(int failedText);
    void ConfirmDownload();

    std::function<void()> m_onComplete;
    orin::Ref<PopupMessage> m_waitingPopup;
    Phase m_phase = Phase::Idle;
    GameDataContainer m_download;
};

}  // namespace vela
