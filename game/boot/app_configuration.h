#pragma once
// The process-wide display settings the game asks of the platform: the frame
// rate it is tuned for, a portrait screen, and a screen that never dims while
// the game runs. Applied once by the core system's construction; the front
// ends read DisplaySettings and honour what their window system allows.

namespace vela {

enum class ScreenOrientation : int {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
};

// What the game asked for; one per world. A target frame rate of -1 means
// the platform's default.
struct DisplaySettings {
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    int targetFrameRate = -1;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    int sleepTimeout = kSystemSetting;

    static DisplaySettings& Get();
};

class AppConfiguration {
public:
    static constexpr int TARGET_FRAME_RATE = 60;

    // Frame rate 60, portrait, never sleep.
    void Init();
};

}  // namespace vela
