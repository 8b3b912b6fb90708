#pragma once
// One run of the game for a front end: the world, the game booted in it from
// the options' folders, and what a player does to it (taps, the back key,
// focus, quit). Owned by the front end for the whole run; the front end
// steps it frame by frame and reads the screen through UiSnapshot.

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
    // False with `error` when the save folder cannot be made.
    bool Boot(std::string& error);

    // One frame of `dt` seconds; afterwards the chat log seen so far is kept.
    void Step(double dt = kFrame);
    void Frames(int n);

    // A tap at a canvas point, pressed and released in the next frame.
    void TapAt(orin::Vec2 canvasPoint);
    // A tap at the middle of the object's rect; false when it has none.
    bool TapObject(const orin::GameObject& object);
    void BackKey();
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

    AppOptions m_options;
    orin::World m_world;
    std::map<int, std::string> m_chatLog;
    bool m_quit = false;
    bool m_speedApplied = false;
    std::string m_lang;
};

}  // namespace vela::app
