/*
 * Runs one game for a front end: it boots the game in its own world, turns a player's actions into
 * input, and advances it one Step at a time. Boot must come before the first Step, and it settles
 * whether the session replays a record or keeps one. Taps, keys, focus and quit are pushed to the
 * world's input and take effect when a frame runs, while scrolling and screen size act at once,
 * after the recorder has noted them. Chat rows gathered after each frame feed ChatLines,
 * ChatLogHash and EndState.
 */
#include "app/vela/game_session.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/vela/ui_snapshot.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/game_object.h"
#include "engine/platform/data_folders.h"
#include "engine/crypto/sha256.h"
#include "engine/platform/platform.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/boot/app_main.h"
#include "game/boot/game_startup.h"
#include "game/boot/loading_ui_component.h"
#include "game/boot/root_ui_component.h"
#include "game/core/game_config.h"
#include "game/core/version_info.h"
#include "game/debug/test_code.h"
#include "game/progress/data_manager.h"
#include "game/progress/progress_storage.h"
#include "game/replay/recent_reports.h"
#include "game/replay/replay_player.h"
#include "game/replay/replay_recorder.h"
#include "game/replay/starting_state.h"
#include "game/story/chat_ui_component.h"
#include "game/story/story_skip.h"

namespace vela::app {

GameSession::GameSession(AppOptions options, std::function<void(std::string_view)> errorSink)
    : m_options(std::move(options)), m_reports(std::make_shared<replay::RecentReports>()) {
    // Calling an empty std::function throws, so the stderr sink takes its place. A string_view
    // need not end in a null character, hence the explicit length in the format.
    if (!errorSink) {
        errorSink = [](std::string_view m) { std::fprintf(stderr, "vela: %.*s\n", static_cast<int>(m.size()), m.data()); };
    }
    // The last reports are kept for a bug report as well.
    m_world.SetErrorSink([this, reports = m_reports, sink = std::move(errorSink)](std::string_view m) {
        reports->Add(m);
        // In the record too, for a bug report written after the session.
        if (m_recorder && m_world.mainThread().IsMainThread()) m_recorder->NoteReport(m);
        // The caller's sink gets the report whatever thread it came from; only the recorder is
        // limited to the main thread.
        sink(m);
    });
    replay::RecentReports::Install(m_world, m_reports);
}

// Ends the record while all members are still alive. Left to member destruction, m_chatLog and
// m_lang, declared after m_recorder, would already be gone.
GameSession::~GameSession() { CloseRecord(); }

// A second call finds an empty pointer and does nothing, so an early close followed by the
// destructor works. Later steps test m_recorder and go on without it.
void GameSession::CloseRecord() {
    // The record first: it unhooks from the world, which reports no more to it.
    m_recorder.reset();
}

// The order matters: a replay's save files are restored, or a new record's starting files read,
// before the main scene loads, so the game has not yet changed them.
bool GameSession::Boot(std::string& error) {
    m_world.MakeCurrent();
    orin::platform::FolderOptions folders;
    folders.saveDir = m_options.saveDir;
    folders.dataDir = m_options.dataDir;
    folders.resourcesDir = m_options.resourcesDir;
    const orin::platform::DataFolders resolved = orin::platform::DataFolders::Resolve(folders);
    if (!resolved.EnsureSaveDir(&error)) return false;
    // The resolved folder, not the option, which may be empty. Restoring, recording and EndState
    // all work on this one path.
    m_saveDir = resolved.saveDir();
    GameStartup::Configure(m_world, resolved, m_options.configFile);
    // A player rules out a recorder: with one set, StartRecord is not reached even if the options
    // ask for a record.
    if (m_player) {
        // The recorded start: its save files and options, its seed and clock.
        if (!replay::StartingState::Restore(m_player->record().header, m_saveDir, ProgressStorage::BuildSalt(), error)) {
            return false;
        }
        m_player->Attach(m_world);
    } else if (m_options.record && GameConfig::Get().Bool("replayRecord", true)) {
        if (!StartRecord(error)) return false;
    }
    if (!m_options.lang.empty()) {
        // The language only stands in for the device's: a saved choice still wins.
        m_lang = m_options.lang;
        // The lambda owns a copy of the language, so the pointer it returns does not depend on
        // m_lang. Other names get null, as getenv answers for a variable that is not set.
        orin::platform::Platform::Current().SetEnvironment([lang = m_lang](const char* name) -> const char* {
            const std::string_view n(name);
            if (n == "LANG" || n == "LC_ALL" || n == "LC_MESSAGES" || n == "LANGUAGE") return lang.c_str();
            return nullptr;
        });
    }
    std::unique_ptr<orin::audio::IAudioBackend> backend;
    if (m_options.sound) backend = orin::audio::OpenAudioBackend();
    // Covers both sound switched off and a device that did not open, so the sound library gets a
    // backend either way.
    if (!backend) backend = std::make_unique<orin::audio::NullAudioBackend>();
    orin::audio::SoundLibrary::Install(m_world, std::move(backend), resolved.resourcesDir());
    GameStartup::LoadMainScene();
    if (m_options.testBench && !TestCode::Open()) {
        error = "the test bench cannot be opened";
        return false;
    }
    return true;
}

bool GameSession::StartRecord(std::string& error) {
    const GameConfig& config = GameConfig::Get();
    replay::RecorderSettings settings;
    settings.saveDir = m_saveDir;
    settings.dataDir = m_options.dataDir;
    // The lower bounds are applied before the cast, since a negative setting would wrap to a huge
    // size_t. A setting of -1 keeps 1 session, and a size limit of 1000 bytes is raised to 65536.
    settings.keepSessions = static_cast<std::size_t>(std::max<long long>(1, config.Int("replayKeepSessions", 4)));
    settings.maxSessionBytes =
        static_cast<std::size_t>(std::max<long long>(64 * 1024, config.Int("replayMaxSessionBytes", 8 * 1024 * 1024)));
    // Zero is allowed here, unlike in the two limits above; only negative values are raised.
    settings.maxAnswerBytes =
        static_cast<std::size_t>(std::max<long long>(0, config.Int("replayMaxAnswerBytes", 1024 * 1024)));
    replay::ReplayHeader header;
    header.gameVersion = std::string(VersionInfo::version);
    header.versionCode = VersionInfo::versionCode;
    header.deviceLang = m_options.lang;
    header.speed = m_options.speed;
    // Read before Begin and before the first frame, so the header holds the state the session
    // starts from.
    header.saves = replay::StartingState::ReadSaveFiles(m_saveDir);
    header.prefs = replay::StartingState::ReadPrefs(m_saveDir, ProgressStorage::BuildSalt());
    m_recorder = std::make_unique<replay::ReplayRecorder>(settings);
    if (!m_recorder->Begin(m_world, std::move(header), error)) {
        // The game plays on without a record.
        m_world.Report("replay record: " + error);
        m_recorder.reset();
        // Boot returns true in this case, so its caller must not find a message left in error.
        error.clear();
    }
    return true;
}

void GameSession::SetDisplay(const std::string& renderer, int width, int height) {
    if (m_recorder) m_recorder->SetDisplay(renderer, width, height);
}

// The recorder brackets the frame: BeforeFrame sees dt before anything moves, and AfterFrame runs
// once the quit flag, speed and chat rows are up to date. The rows are gathered before Finish, so
// the end state's hash includes those of the last frame.
void GameSession::Step(double dt) {
    m_world.MakeCurrent();
    if (m_recorder) m_recorder->BeforeFrame(dt);
    ApplySkipKey();
    m_world.Step(dt);
    // m_quit is never cleared, so the earlier value is what limits Finish to the frame in which
    // the quit arrives.
    const bool wasQuit = m_quit;
    for (const orin::AppEvent& e : m_world.input().AppEvents()) {
        if (e.kind == orin::AppEvent::Kind::Quit) m_quit = true;
    }
    ApplySpeedOnceReady();
    RecordChatRows();
    if (m_recorder) {
        // The quit's frame saved the game: the record ends with what it saved.
        if (m_quit && !wasQuit) m_recorder->Finish(EndState());
        m_recorder->AfterFrame();
    }
}

// The map iterates by index, so the order in which rows appeared does not matter. Rows 0 "Hi" and
// 1 "Yo" are joined as 0, tab, Hi, newline, 1, tab, Yo, newline; with the index included, a
// shifted row changes the hash.
std::string GameSession::ChatLogHash() const {
    std::string joined;
    for (const auto& [index, line] : m_chatLog) joined += std::to_string(index) + '\t' + line + '\n';
    return orin::crypto::ToHex(orin::crypto::Sha256Digest(orin::crypto::AsBytes(joined)));
}

// Serves both sides of a replay: the recorder stores this result at the quit, and the replay
// runner computes it again to compare. The save files are read from disk at the time of the call.
replay::ReplayEnd GameSession::EndState() const {
    replay::ReplayEnd end;
    end.frame = m_world.time().frameCount;
    end.chatLogHash = ChatLogHash();
    for (const replay::StartingFile& f : replay::StartingState::ReadSaveFiles(m_saveDir, 0)) {
        end.saves.emplace_back(f.name, f.sha256);
    }
    return end;
}

// Walks from the topmost object up through its parents until something takes the scroll. A
// positive delta shows what lies above.
bool GameSession::ScrollAt(orin::Vec2 canvasPoint, float delta) {
    // Noted before the search, so a scroll that moves nothing is in the record too.
    if (m_recorder) m_recorder->NoteScrollAt(canvasPoint.x, canvasPoint.y, delta);
    for (orin::GameObject* o = UiSnapshot::TopmostAt(m_world, canvasPoint); o; o = o->parent()) {
        if (auto* list = o->GetComponent<orin::ui::ListView>(); list && list->scrollRect()) {
            // A list the game holds still (under an overlay) takes no scrolling.
            if (!list->scrollRect()->vertical()) return false;
            list->SetScrollPosition(list->ScrollPosition() - delta);
            return true;
        }
        // The list is asked first, so an object with both components scrolls through its ListView.
        if (auto* scroll = o->GetComponent<orin::ui::ScrollRect>(); scroll && scroll->enabled() && scroll->content()) {
            if (!scroll->vertical()) continue;  // a sideways strip inside a taller view
            // Moving the content down shows what lies above; kept within the view.
            const orin::Rect content = scroll->contentBounds();
            const orin::Rect view = scroll->viewBounds();
            const float room = std::max(0.0f, content.height - view.height);
            const float above = (content.y + content.height) - (view.y + view.height);  // hidden above the view
            // With y pointing up, content 1000 high in a view of 400 has room 600. If 200 is
            // hidden above, the move stays between -200 and 400, so a delta of 300 moves the
            // content by -200 and its top meets the view's. Content shorter than the view has room
            // 0, which lines up the tops.
            const float move = std::clamp(-delta, -above, room - above);
            orin::Vec2 at = scroll->contentPosition();
            at.y += move;
            scroll->StopMovement();
            scroll->SetContentPosition(at);
            // Also true when the clamp left nothing to move, so a view at its end does not pass
            // the scroll on to an outer one.
            return true;
        }
    }
    return false;
}

// Only stores the key; ApplySkipKey acts on it in the next Step. Repeats are dropped, so the
// record holds changes only.
void GameSession::SetSkipKey(bool held) {
    if (held == m_skipKey) return;
    if (m_recorder) m_recorder->NoteSkipKey(held);
    m_skipKey = held;
}

// Runs before every world step, because the chat can lose or regain the front while the key stays
// down. m_skipHeld remembers what was last passed on, so StorySkip hears of changes only.
void GameSession::ApplySkipKey() {
    // Only over the chat in front: the key held over a window or another tab
    // fast-forwards nothing.
    ChatUIComponent* chat = m_skipKey ? UiSnapshot::ChatInFront(m_world) : nullptr;
    const bool held = m_skipKey && chat;
    if (held == m_skipHeld) return;
    m_skipHeld = held;
    if (chat) {
        StorySkip::Hold(*chat, true);
    } else {
        StorySkip::Get().SetHeld(false);
    }
}

void GameSession::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;  // a minimised window draws nothing
    if (m_recorder) m_recorder->NoteScreenSize(width, height);
    m_world.MakeCurrent();
    orin::platform::Platform::Current().SetScreenSize(width, height);
}

void GameSession::ScrollChat(float delta, bool pages) {
    // The delta is noted before it is scaled, so a replay works out the page from its own
    // viewport.
    if (m_recorder) m_recorder->NoteScrollChat(delta, pages);
    ChatUIComponent* chat = UiSnapshot::ChatInFront(m_world);
    orin::ui::ListView* list = chat ? chat->GetScroller() : nullptr;
    if (!list || !list->scrollRect() || !list->scrollRect()->vertical()) return;
    if (pages) {
        const auto* view = list->scrollRect()->viewport();
        // A page is 85 percent of the viewport, which keeps some rows in sight: at a height of
        // 800, a delta of 1 scrolls 680. Without a viewport the delta becomes 0.
        delta *= (view ? view->rect().height : 0.0f) * 0.85f;
    }
    list->SetScrollPosition(list->ScrollPosition() - delta);
}

// Stops early once the game has quit; zero or a negative count runs nothing.
void GameSession::Frames(int n) {
    for (int i = 0; i < n && !m_quit; ++i) Step(kFrame);
}

// Tried after every frame until the title accepts taps, then not again, so a speed the player
// picks later stands.
void GameSession::ApplySpeedOnceReady() {
    if (m_speedApplied || !m_options.speed) return;
    // The options are read from the preferences during the boot; the speed
    // is set once the title can be tapped, so the boot does not overwrite it.
    AppMain* app = AppMain::Ins();
    RootUIComponent* root = app ? app->rootUIComponent() : nullptr;
    LoadingUIComponent* title = root ? root->GetLoadingUIComponent() : nullptr;
    if (!title || !title->interactable()) return;
    DataManager::ChatAppearingSpeed(*m_options.speed);
    m_speedApplied = true;
}

// Rows are keyed by their place in the log: one seen again replaces its earlier text, and one no
// longer on screen stays.
void GameSession::RecordChatRows() {
    for (auto& [index, line] : UiSnapshot::ChatRows(m_world)) m_chatLog[index] = std::move(line);
}

std::vector<std::string> GameSession::ChatLines() const {
    std::vector<std::string> out;
    out.reserve(m_chatLog.size());
    for (const auto& [index, line] : m_chatLog) out.push_back(line);
    return out;
}

void GameSession::TapAt(orin::Vec2 canvasPoint) {
    m_world.input().PushPointerDown(canvasPoint);
    m_world.input().PushPointerUp(canvasPoint);
}

// The mean of the four corners is the middle even of a rotated rect: (0,0), (0,40), (100,40) and
// (100,0) sum to (200,80), giving (50,20).
bool GameSession::TapObject(const orin::GameObject& object) {
    auto* rect = object.GetComponent<orin::ui::RectTransform>();
    if (!rect) return false;
    const auto corners = rect->GetWorldCorners();
    orin::Vec2 mid{0.0f, 0.0f};
    for (const orin::Vec2& c : corners) mid = mid + c;
    TapAt(orin::Vec2{mid.x / 4.0f, mid.y / 4.0f});
    return true;
}

// Runs a whole frame itself, unlike TapAt. The release is only pushed, so it waits for the
// caller's next Step.
void GameSession::BackKey() {
    // Down in one frame and up in the next, as a key press arrives.
    m_world.input().PushBackKey(true);
    Step(kFrame);
    m_world.input().PushBackKey(false);
}

void GameSession::DeveloperKey() {
    m_world.input().PushDeveloperKey(true);
    Step(kFrame);
    m_world.input().PushDeveloperKey(false);
}

void GameSession::Focus(bool hasFocus) { m_world.input().PushFocus(hasFocus); }

// quit() turns true only after a Step has dispatched this event.
void GameSession::RequestQuit() { m_world.input().PushQuit(); }

}  // namespace vela::app
