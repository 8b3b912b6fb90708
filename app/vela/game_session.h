#pragma once
// One run of the game for a front end: the world, the game booted in it from
// the options' folders, and what a player does to it (taps, the back key,
// focus, quit). Owned by the front end for the whole run; the front end
// steps it frame by frame and reads the screen through UiSnapshot.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/vela/app_options.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace orin {
class GameObject;
}
namespace vela::replay {
class RecentReports;
class ReplayPlayer;
class ReplayRecorder;
struct ReplayEnd;
}  // namespace vela::replay

namespace vela::app {

class GameSession {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // Errors of the game go to `errorSink` (the terminal's stderr by default).
    explicit GameSession(AppOptions options, std::function<void(std::string_view)> errorSink = {});
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Folders, sound, the main scene; the boot runs in the frames that follow.
    // False with `error` when the save folder cannot be made (or, replaying,
    // the recorded start cannot be put into it).
    bool Boot(std::string& error);

    // Plays `player`'s record instead of keeping one: set before Boot; the
    // session then starts from the record's save files, options and seed.
    void SetReplay(replay::ReplayPlayer* player) { m_player = player; }
    // The record of this session; nullptr when none is kept.
    replay::ReplayRecorder* recorder() const { return m_recorder.get(); }
    // Ends the record as the session's end does (what is left written, its
    // files closed) and leaves the world as it is: for a program that exits
    // without tearing the world down. The session keeps no record after it.
    void CloseRecord();
    // Who draws the frames and at what size, for the record.
    void SetDisplay(const std::string& renderer, int width, int height);
    // The save folder the session runs on.
    const std::string& saveDir() const { return m_saveDir; }
    // Where the session came to: frame, chat log and save files.
    replay::ReplayEnd EndState() const;
    // The chat log's lines joined, hashed.
    std::string ChatLogHash() const;

    // One frame of `dt` seconds; afterwards the chat log seen so far is kept.
    void Step(double dt = kFrame);
    void Frames(int n);

    // A tap at a canvas point, pressed and released in the next frame.
    void TapAt(orin::Vec2 canvasPoint);
    // A tap at the middle of the object's rect; false when it has none.
    bool TapObject(const orin::GameObject& object);
    void BackKey();
    // Scrolls what lies under a canvas point, or the chat (a page at a time
    // when `pages`), as the window's wheel and keys do; kept in the record.
    // False when nothing there scrolls.
    bool ScrollAt(orin::Vec2 canvasPoint, float delta);
    void ScrollChat(float delta, bool pages);
    // The fast-forward key (Ctrl in the window) held or let go; kept in the
    // record. It runs the skip only while the chat is in front.
    void SetSkipKey(bool held);
    // The window's drawing area in pixels from the next frame on (it opened,
    // was resized or went full screen), for the game's screen size; kept in
    // the record.
    void SetScreenSize(int width, int height);
    // The developer key (a desktop's F12), pressed and released.
    void DeveloperKey();
    void Focus(bool hasFocus);
    // Asks the game to quit; the next frame saves and ends the run.
    void RequestQuit();
    // The game quit (a quit dispatched in the last frame).
    bool quit() const { return m_quit; }

    // Every chat row shown since the start, by its place in the log.
    const std::map<int, std::string>& chatLog() const { return m_chatLog; }
    // The rows in log order, as lines.
    std::vector<std::string> ChatLines() const;

    orin::World& world() { return m_world; }
    const AppOptions& options() const { return m_options; }

private:
    void ApplySpeedOnceReady();
    void RecordChatRows();
    void ApplySkipKey();
    bool StartRecord(std::string& error);
    void ApplyRecordedAction(int kind, orin::Vec2 point, float delta, bool pages);

    AppOptions m_options;
    std::shared_ptr<replay::RecentReports> m_reports;
    orin::World m_world;
    std::string m_saveDir;
    replay::ReplayPlayer* m_player = nullptr;
    bool m_skipKey = false;   // the fast-forward key is down
    bool m_skipHeld = false;  // ...and holds the chat's skip
    std::unique_ptr<replay::ReplayRecorder> m_recorder;  // after the world: it unhooks from it first
    std::map<int, std::string> m_chatLog;
    bool m_quit = false;
    bool m_speedApplied = false;
    std::string m_lang;
};

}  // namespace vela::app
