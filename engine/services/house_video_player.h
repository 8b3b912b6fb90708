#pragma once
// The full-screen player of the house video: what the desktop ads provider
// puts over the game while its rewarded video runs, as a phone's ads
// service opens a screen of its own. A top canvas (above every game
// canvas, taking every tap) with the clip's layers, a line that counts down
// to the reward, a progress bar and a close button that unlocks only when
// the clip has played to its end. It plays the clip's sound and silences
// one sound category (the game's music) while it runs.
//
// The back key belongs to it while it is on screen: before the end it
// leaves the video early (no reward), after the end it closes like the
// button. Either way `onFinished` runs once, on the main thread, with
// whether the clip was watched to its end, and the player takes itself
// down. The clip's time runs on the world's unscaled clock.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/services/house_video_clip.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace orin {
class SpriteAtlas;
}

namespace orin::services {

class HouseVideoPlayer : public Component {
public:
    // Above the game's canvases and their transitions.
    static constexpr int kSortingOrder = 30000;

    struct Setup {
        std::shared_ptr<const HouseVideoClip> clip;
        std::shared_ptr<const SpriteAtlas> atlas;
        // The text of a string-table code in the player's language.
        std::function<std::string(int code)> text;
        std::string fontName;
        // Silenced while the video plays ("" for none).
        std::string muteCategory;
        std::function<void(bool fullyWatched)> onFinished;
    };

    // Builds the player in `world` and starts the clip.
    static HouseVideoPlayer* Open(World& world, Setup setup);
    // The player on screen in the current world, if any.
    static HouseVideoPlayer* Find();

    double time() const { return m_time; }
    double duration() const { return m_setup.clip ? m_setup.clip->duration : 0.0; }
    bool watchedToEnd() const { return m_ended; }
    bool closeUnlocked() const { return m_ended; }
    // The line above the video ("Reward in 12 s").
    std::string statusText() const;
    orin::ui::Button* closeButton() const { return m_close.Get(); }

    // The close button and the back key: leaves the video (rewarded only
    // after its end).
    void Close();
    // Takes the player down without telling anyone (the ad was destroyed).
    void Dismiss();

    std::string_view TypeName() const override { return "HouseVideoPlayer"; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    void Apply();
    void Finish(bool tell, bool destroy);
    void OnInputPhase();

    Setup m_setup;
    double m_time = 0.0;
    bool m_ended = false;
    bool m_finished = false;
    float m_mutedVolume = -1.0f;
    World::HookId m_inputHook = 0;
    struct LayerView {
        Ref<orin::ui::Image> image;
        Ref<orin::ui::Text> text;
        Ref<orin::ui::RectTransform> rect;
        std::string shownSprite;
    };
    std::vector<LayerView> m_layers;
    Ref<orin::ui::Text> m_status;
    Ref<orin::ui::Image> m_bar;
    Ref<orin::ui::Button> m_close;
    Ref<orin::ui::Image> m_closeImage;
    int m_lastStatusSecond = -1;
};

}  // namespace orin::services
