/*
 * Plays a parsed house video clip over the game and reports back once, saying whether it ran to
 * its end. Open builds the canvas tree, draws the clip's first moment and silences the chosen
 * sound category; from then on Update advances m_time and Apply redraws everything from that time.
 * Close, Dismiss, the back key and destruction from outside all meet in Finish, where m_finished
 * keeps the sound restore, the hook removal and the callback from running twice. Widgets are held
 * as Refs and looked up again at each use, so one that is gone is skipped.
 */
#include "engine/services/house_video_player.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound_library.h"
#include "engine/core/game_object.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace orin::services {
namespace {

// The world service through which Find reaches the player. A later Open overwrites the entry, so
// Find then gives the newer player.
struct PlayerSlot {
    Ref<HouseVideoPlayer> player;
};

constexpr Vec2 kStage{1080.0f, 1920.0f};
constexpr float kChromeY = 1920.0f - 96.0f;
constexpr Color kChromeBack{0.0f, 0.0f, 0.0f, 0.55f};
// Tint of the close sprite until the clip ends; Apply then swaps it for full white.
constexpr Color kLocked{1.0f, 1.0f, 1.0f, 0.3f};

// Replaces the first "{0}" only, so "Reward in {0} s" with "12" gives "Reward in 12 s". A text
// without the mark comes back unchanged.
std::string Replace0(std::string text, const std::string& value) {
    if (const std::size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

ui::RectTransform* Child(const char* name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos,
                         Vec2 size) {
    ui::RectTransform* rt = ui::RectTransform::Create(name, parent);
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

}  // namespace

// setup.clip must not be null, since Build, Apply and Finish dereference it unchecked. The atlas,
// the text function and onFinished may be empty.
HouseVideoPlayer* HouseVideoPlayer::Open(World& world, Setup setup) {
    ui::RectTransform* root = ui::RectTransform::Create("HouseVideoPlayer", nullptr);
    auto* canvas = root->gameObject()->AddComponent<ui::Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    auto* player = root->gameObject()->AddComponent<HouseVideoPlayer>();
    player->m_setup = std::move(setup);
    player->Build();
    player->Apply();
    world.services().Get<PlayerSlot>().player = player;
    // The hook and the button listener capture a Ref, not the raw pointer, so a call that arrives
    // after the player is gone does nothing.
    Ref<HouseVideoPlayer> self(player);
    player->m_inputHook = world.AddPhaseHook(FramePhase::Input, [self] {
        if (HouseVideoPlayer* p = self.Get()) p->OnInputPhase();
    });
    if (audio::SoundLibrary* sounds = audio::SoundLibrary::Find()) {
        const std::string& mute = player->m_setup.muteCategory;
        if (!mute.empty()) {
            // The old volume is kept for Finish to put back. When the lookup gives nothing,
            // m_mutedVolume stays at -1 and Finish leaves the volumes alone.
            if (const auto volume = sounds->CategoryVolume(mute)) {
                player->m_mutedVolume = *volume;
                sounds->SetCategoryVolume(mute, 0.0f);
            }
        }
        if (!player->m_setup.clip->sound.empty()) sounds->PlayEffect(player->m_setup.clip->sound);
    }
    return player;
}

HouseVideoPlayer* HouseVideoPlayer::Find() {
    World* world = World::Current();
    if (!world) return nullptr;
    HouseVideoPlayer* p = world->services().Get<PlayerSlot>().player.Get();
    return p && !p->IsDestroyed() ? p : nullptr;
}

void HouseVideoPlayer::Build() {
    GameObject* root = gameObject();
    const HouseVideoClip& clip = *m_setup.clip;
    // Gives null without an atlas or a name, which lets a clip leave out its close or bar sprite.
    auto sprite = [this](const std::string& name) -> SpriteRef {
        return m_setup.atlas && !name.empty() ? m_setup.atlas->GetSprite(name) : nullptr;
    };

    // The backdrop takes every tap, so nothing under the video is pressed.
    ui::RectTransform* back = Child("Backdrop", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* backImage = back->gameObject()->AddComponent<ui::Image>();
    backImage->SetColor(clip.background);

    // The stage: the clip's 1080 x 1920 space, centred.
    ui::RectTransform* stage = Child("Stage", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kStage);
    for (const HouseVideoLayer& layer : clip.layers) {
        LayerView view;
        const std::string name = layer.name.empty() ? std::string("Layer") : layer.name;
        // Anchoring to the stage's bottom left with a centred pivot makes the anchored position
        // equal the clip's own coordinates: a key at (540, 960) puts the layer's centre in the
        // middle of the stage.
        ui::RectTransform* rt = Child(name.c_str(), stage->gameObject(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, layer.size);
        view.rect = rt;
        if (layer.IsText()) {
            auto* text = rt->gameObject()->AddComponent<ui::Text>();
            if (!m_setup.fontName.empty()) text->SetFont(m_setup.fontName);
            text->SetFontSize(layer.fontSize);
            text->SetAlignment(text::TextAnchor::MiddleCenter);
            text->SetColor(layer.color);
            text->SetRaycastTarget(false);
            text->SetText(m_setup.text ? m_setup.text(layer.textCode) : std::string());
            view.text = text;
        } else {
            auto* image = rt->gameObject()->AddComponent<ui::Image>();
            image->SetColor(layer.color);
            image->SetRaycastTarget(false);
            // A picture layer must have at least one frame by now, because front() on an empty
            // list is undefined.
            image->SetSprite(sprite(layer.frames.front()));
            view.shownSprite = layer.frames.front();
            view.image = image;
        }
        // One view is added per clip layer, in clip order; Apply relies on this to pair views,
        // states and layers by index.
        m_layers.push_back(std::move(view));
    }

    // The chrome: the reward line at the top left, the close button at the
    // top right, the progress bar along the bottom.
    ui::RectTransform* pill = Child("Status", root, {0, 1}, {0, 1}, {0, 0.5f}, {40, -96}, {876, 88});
    auto* pillImage = pill->gameObject()->AddComponent<ui::Image>();
    pillImage->SetColor(kChromeBack);
    pillImage->SetRaycastTarget(false);
    ui::RectTransform* status = Child("Text", pill->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-48, 0});
    auto* statusText = status->gameObject()->AddComponent<ui::Text>();
    if (!m_setup.fontName.empty()) statusText->SetFont(m_setup.fontName);
    statusText->SetFontSize(32.0f);
    statusText->SetAlignment(text::TextAnchor::MiddleLeft);
    statusText->SetHorizontalOverflow(text::HorizontalWrapMode::Overflow);
    statusText->SetRaycastTarget(false);
    m_status = statusText;

    ui::RectTransform* close = Child("CloseButton", root, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-96, -96}, {112, 112});
    auto* closeImage = close->gameObject()->AddComponent<ui::Image>();
    closeImage->SetSprite(sprite(clip.closeSprite));
    // Without a sprite the button is a plain dark square, and Apply never retints it.
    if (!closeImage->sprite()) closeImage->SetColor(kChromeBack);
    auto* closeButton = close->gameObject()->AddComponent<ui::Button>();
    closeButton->SetTargetGraphic(closeImage);
    // Locked until Update reaches the clip's end. The back key calls Close directly, so this lock
    // does not hold it back.
    closeButton->SetInteractable(false);
    Ref<HouseVideoPlayer> self(this);
    closeButton->onClick.AddListener([self] {
        if (HouseVideoPlayer* p = self.Get()) p->Close();
    });
    m_close = closeButton;
    m_closeImage = closeImage;

    ui::RectTransform* track = Child("Progress", root, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 12});
    auto* trackImage = track->gameObject()->AddComponent<ui::Image>();
    trackImage->SetColor({1.0f, 1.0f, 1.0f, 0.25f});
    trackImage->SetRaycastTarget(false);
    ui::RectTransform* bar = Child("Bar", track->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* barImage = bar->gameObject()->AddComponent<ui::Image>();
    barImage->SetSprite(sprite(clip.barSprite));
    barImage->SetType(ui::Image::Type::Filled);
    barImage->SetFillMethod(ui::Image::FillMethod::Horizontal);
    barImage->SetFillAmount(0.0f);
    barImage->SetColor({1.0f, 0.78f, 0.25f, 1.0f});
    barImage->SetRaycastTarget(false);
    m_bar = barImage;
}

std::string HouseVideoPlayer::statusText() const {
    const ui::Text* t = m_status.Get();
    return t ? t->text() : std::string();
}

// Draws the state for m_time without advancing it, so Open can call it before the first Update.
void HouseVideoPlayer::Apply() {
    const HouseVideoClip& clip = *m_setup.clip;
    const std::vector<HouseVideoLayerState> states = clip.Evaluate(m_time);
    for (std::size_t i = 0; i < m_layers.size() && i < states.size(); ++i) {
        LayerView& view = m_layers[i];
        const HouseVideoLayerState& s = states[i];
        ui::RectTransform* rt = view.rect.Get();
        if (!rt) continue;
        if (rt->gameObject()->activeSelf() != s.visible) rt->gameObject()->SetActive(s.visible);
        // A hidden layer keeps its old pose; the pass that shows it again also sets the new one.
        if (!s.visible) continue;
        rt->SetAnchoredPosition(s.pos);
        rt->SetLocalScale({s.scale, s.scale, 1.0f});
        rt->SetLocalEulerZ(s.rotation);
        // Each pass starts from the clip's colour, not the widget's current one, so fades do not
        // pile up: a layer alpha of 0.8 at key alpha 0.5 draws at 0.4.
        const Color base = clip.layers[i].color;
        if (ui::Image* image = view.image.Get()) {
            image->SetColor({base.r, base.g, base.b, base.a * s.alpha});
            // Comparing names limits the atlas lookup to the moments when the frame really
            // changes.
            if (!s.sprite.empty() && s.sprite != view.shownSprite) {
                view.shownSprite = std::string(s.sprite);
                image->SetSprite(m_setup.atlas ? m_setup.atlas->GetSprite(s.sprite) : nullptr);
            }
        }
        if (ui::Text* text = view.text.Get()) text->SetColor({base.r, base.g, base.b, base.a * s.alpha});
    }
    if (ui::Image* bar = m_bar.Get()) {
        // At 5 s of a 20 s clip the bar is a quarter full. The 0.001 floor avoids dividing by zero
        // for a clip without length.
        bar->SetFillAmount(static_cast<float>(std::clamp(m_time / std::max(clip.duration, 0.001), 0.0, 1.0)));
    }
    // The line changes once a second, not every frame.
    const int left = m_ended ? -1 : static_cast<int>(std::ceil(clip.duration - m_time));
    if (left != m_lastStatusSecond || !m_status.Get() || m_status->text().empty()) {
        m_lastStatusSecond = left;
        if (ui::Text* status = m_status.Get()) {
            const int code = clip.TextCode(m_ended ? "rewardEarned" : "rewardIn");
            std::string line = code >= 0 && m_setup.text ? m_setup.text(code) : std::string();
            // With no code, no text function or an empty translation, the line falls back to a
            // tick or the bare number.
            if (line.empty()) line = m_ended ? "✓" : "{0}";
            status->SetText(Replace0(line, std::to_string(std::max(left, 0))));
        }
    }
    if (ui::Image* closeImage = m_closeImage.Get(); closeImage && closeImage->sprite()) {
        closeImage->SetColor(m_ended ? Color::White() : kLocked);
    }
}

void HouseVideoPlayer::Update() {
    if (m_finished) return;
    if (!m_ended) {
        m_time += static_cast<double>(world().time().unscaledDeltaTime);
        // The time is pinned to the duration, so a long last frame cannot overshoot: 19.99 + 0.03
        // becomes 20, not 20.02. The Apply below then draws the end state in the same frame.
        if (m_time >= m_setup.clip->duration) {
            m_time = m_setup.clip->duration;
            m_ended = true;
            if (ui::Button* close = m_close.Get()) close->SetInteractable(true);
        }
    }
    Apply();
}

void HouseVideoPlayer::OnInputPhase() {
    if (m_finished) return;
    Input& input = world().input();
    // The release is read before the key is consumed. Consuming runs on every input phase, not
    // just on a release, to keep the key from the game below.
    const bool released = input.GetBackKeyUp();
    input.ConsumeBackKey();
    if (released) Close();
}

void HouseVideoPlayer::Close() { Finish(true, true); }

// The same teardown as Close, but onFinished is dropped without being called.
void HouseVideoPlayer::Dismiss() { Finish(false, true); }

// `tell` decides whether onFinished runs, and `destroy` whether the game object is taken down
// here.
void HouseVideoPlayer::Finish(bool tell, bool destroy) {
    if (m_finished) return;
    // Set before anything else, so that the OnDestroy caused by Destroy below, or a call from the
    // callback, finds the work already claimed.
    m_finished = true;
    if (audio::SoundLibrary* sounds = audio::SoundLibrary::Find()) {
        if (!m_setup.clip->sound.empty()) sounds->StopEffect(m_setup.clip->sound);
        // A saved volume of 0 is a real value and is restored; only the negative mark means
        // nothing was silenced.
        if (m_mutedVolume >= 0.0f) sounds->SetCategoryVolume(m_setup.muteCategory, m_mutedVolume);
        m_mutedVolume = -1.0f;
    }
    if (m_inputHook) {
        world().RemovePhaseHook(m_inputHook);
        m_inputHook = 0;
    }
    // The callback and the result are copied to locals because the members may not outlive
    // Destroy. The callback runs last, so it may open another player or drop this one.
    auto done = std::move(m_setup.onFinished);
    m_setup.onFinished = nullptr;
    const bool full = m_ended;
    if (destroy) world().Destroy(gameObject());
    if (tell && done) done(full);
}

// Passes destroy = false because the object is already going down. The callback still gets
// m_ended, so a clip that had reached its end counts as watched.
void HouseVideoPlayer::OnDestroy() {
    // Taken down with its world (or by anyone else): the video ends unwatched.
    if (!m_finished) Finish(true, false);
}

}  // namespace orin::services
