#pragma once
// The reading and motion options of the running game: the size of the story
// text, high contrast and reduced motion. One per world (its services); the
// options store fills it at start and whenever the player changes an option,
// and everything that draws story text or moves a panel asks it at the
// moment it does so. `changed` fires after any option changed, so screens
// already drawn (the chat log, the ticket counter) restyle at once.
// Main thread only.
//
// The colour rules live here too, as pure functions: contrast as the web's
// accessibility guidelines measure it, and the look a text on a plate takes
// in high contrast (black or white ink, the plate darkened only where ink
// alone cannot reach the ratio).

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/event.h"
#include "engine/core/math.h"

namespace orin {
struct Sprite;
}

namespace orin::ui {
class Image;
}

namespace vela {

enum class TextSize : int {
    Small = 0,
    Normal = 1,
    Large = 2,
    Larger = 3,
};

class Accessibility {
public:
    // How long a slide or a fade takes under reduced motion: a brief cross-fade.
    static constexpr float REDUCED_MOTION_TIME = 0.15f;
    // The enhanced contrast level of the guidelines (AAA) for story text.
    static constexpr float MIN_TEXT_CONTRAST = 7.0f;
    // The chat background under text in high contrast: the picture times this grey.
    static constexpr float DIMMED_BACKGROUND = 0.3f;

    // The current world's options.
    static Accessibility& Get();

    TextSize textSize() const { return m_textSize; }
    bool highContrast() const { return m_highContrast; }
    bool reducedMotion() const { return m_reducedMotion; }
    // Each fires `changed` only when the value changes.
    void SetTextSize(TextSize size);
    void SetHighContrast(bool on);
    void SetReducedMotion(bool on);

    // The factor story text sizes are multiplied by (the content's layout
    // check lays story lines out at the largest too).
    static constexpr float TextScale(TextSize size) {
        switch (size) {
            case TextSize::Small: return 0.85f;
            case TextSize::Normal: return 1.0f;
            case TextSize::Large: return 1.2f;
            case TextSize::Larger: return 1.4f;
        }
        return 1.0f;
    }
    static constexpr TextSize LARGEST_TEXT_SIZE = TextSize::Larger;
    float textScale() const { return TextScale(m_textSize); }
    // A stored number as a size; anything out of range is Normal.
    static TextSize TextSizeFromInt(int value);

    // The length a slide or fade of `seconds` takes now.
    float MotionTime(float seconds) const;
    // Whether looping pulses and blinks run.
    bool pulsesRun() const { return !m_reducedMotion; }
    // The colour the chat background picture is drawn with.
    orin::Color BackgroundColor() const;

    orin::Event<> changed;

    // --- Colour rules.
    // Relative luminance of an sRGB colour (alpha ignored).
    static float Luminance(orin::Color c);
    // 1 (none) to 21 (black on white).
    static float ContrastRatio(orin::Color a, orin::Color b);
    // `top` (its alpha as coverage) over the opaque `below`.
    static orin::Color Over(orin::Color top, orin::Color below);

    // What a text on a plate is drawn with in high contrast.
    struct PlateLook {
        orin::Color ink;    // the text's colour
        orin::Color plate;  // the plate's colour (multiplies its picture)
    };
    // `picture` is the plate picture's colour where the text sits, `plate`
    // the plate's own colour; whatever is drawn behind the plate lies between
    // black and `behindBrightest`. Ink is black or white, whichever stands
    // out more; the plate keeps its colour unless neither reaches
    // MIN_TEXT_CONTRAST, and is then darkened under white ink just enough.
    static PlateLook HighContrastLook(orin::Color picture, orin::Color plate, orin::Color behindBrightest);
    // The lowest contrast of `ink` on the plate over anything behind it.
    static float WorstContrast(orin::Color ink, orin::Color picture, orin::Color plate, orin::Color behindBrightest);

    // The colour in the middle of a sprite (a sliced plate's stretched
    // centre), read from its texture once per sprite. White for none.
    orin::Color SpriteCentre(const orin::Sprite* sprite);

private:
    TextSize m_textSize = TextSize::Normal;
    bool m_highContrast = false;
    bool m_reducedMotion = false;
    std::unordered_map<std::string, orin::Color> m_spriteCentres;
};

}  // namespace vela
