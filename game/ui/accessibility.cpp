/*
 * Keeps the player's reading options and turns them into the values that drawing code asks for.
 * Each setter stores its value and then fires `changed`, so a listener that reads back sees the
 * new one. The colour rules form a chain: HighContrastLook tries inks through WorstContrast, which
 * layers the plate with Over and measures it with ContrastRatio, itself built on Luminance.
 * SpriteCentre can supply the picture colour for that chain and remembers its answers in the
 * instance.
 */
#include "game/ui/accessibility.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/world.h"
#include "engine/resources/sprite.h"

namespace vela {

namespace {

// A little above the ratio asked for: the drawn colours are rounded to 8 bits.
constexpr float kTargetContrast = Accessibility::MIN_TEXT_CONTRAST + 0.15f;

// Undoes the sRGB curve for one channel in 0..1, as luminance has to be summed in linear light.
// Near black the curve is a straight line, elsewhere a power: 0.5 comes out at about 0.214.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// Alpha is multiplied too, so transparency in either the picture or the plate lets the backdrop
// through.
orin::Color Times(orin::Color a, orin::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

Accessibility& Accessibility::Get() { return orin::World::Get().services().Get<Accessibility>(); }

void Accessibility::SetTextSize(TextSize size) {
    if (size == m_textSize) return;
    m_textSize = size;
    changed.Invoke();
}

void Accessibility::SetHighContrast(bool on) {
    if (on == m_highContrast) return;
    m_highContrast = on;
    changed.Invoke();
}

void Accessibility::SetReducedMotion(bool on) {
    if (on == m_reducedMotion) return;
    m_reducedMotion = on;
    changed.Invoke();
}

TextSize Accessibility::TextSizeFromInt(int value) {
    // The range is checked before the cast, so the enum holds a named size: 3 gives Larger, while
    // 4 or -1 gives Normal.
    if (value < static_cast<int>(TextSize::Small) || value > static_cast<int>(TextSize::Larger)) return TextSize::Normal;
    return static_cast<TextSize>(value);
}

float Accessibility::MotionTime(float seconds) const {
    // Only shortens: 0.4 s becomes 0.15 s, while 0.1 s and 0 stay as they are.
    return m_reducedMotion ? std::min(seconds, REDUCED_MOTION_TIME) : seconds;
}

orin::Color Accessibility::BackgroundColor() const {
    if (!m_highContrast) return orin::Color::White();
    return {DIMMED_BACKGROUND, DIMMED_BACKGROUND, DIMMED_BACKGROUND, 1.0f};
}

// --- Colour rules ------------------------------------------------------------------

float Accessibility::Luminance(orin::Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float Accessibility::ContrastRatio(orin::Color a, orin::Color b) {
    const float la = Luminance(a);
    const float lb = Luminance(b);
    // Lighter over darker makes the order of the arguments irrelevant. The 0.05 keeps the divisor
    // above zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

orin::Color Accessibility::Over(orin::Color top, orin::Color below) {
    // The result is opaque, which matters because Luminance ignores alpha: a translucent colour
    // has to be flattened here before it is measured.
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + below.r * (1.0f - a), top.g * a + below.g * (1.0f - a), top.b * a + below.b * (1.0f - a), 1.0f};
}

float Accessibility::WorstContrast(orin::Color ink, orin::Color picture, orin::Color plate,
                                   orin::Color behindBrightest) {
    const orin::Color drawn = Times(picture, plate);
    // Luminance rises with what is behind, so the two ends bound every case.
    const float onDark = ContrastRatio(ink, Over(drawn, orin::Color::Black()));
    const float onLight = ContrastRatio(ink, Over(drawn, behindBrightest));
    // With black or white ink, as HighContrastLook passes, contrast moves in one direction as the
    // backdrop lightens, so the smaller end value is the minimum. An opaque plate gives the same
    // value at both ends.
    return std::min(onDark, onLight);
}

Accessibility::PlateLook Accessibility::HighContrastLook(orin::Color picture, orin::Color plate,
                                                         orin::Color behindBrightest) {
    const orin::Color black = orin::Color::Black();
    const orin::Color white = orin::Color::White();
    const float onBlack = WorstContrast(black, picture, plate, behindBrightest);
    const float onWhite = WorstContrast(white, picture, plate, behindBrightest);
    // A tie goes to black. An opaque 0.5 grey plate with a white picture gives black about 5.3 and
    // white about 4.0, both short of 7.15, so it falls through to the darkening.
    if (std::max(onBlack, onWhite) >= kTargetContrast) return {onBlack >= onWhite ? black : white, plate};
    // Neither ink stands out: the plate goes darker under white ink, in small
    // steps, so it keeps as much of its colour as the ratio allows.
    for (int step = 19; step >= 0; --step) {
        // Starts at 0.95 because the full colour has just failed. The 0.5 grey plate stops at step
        // 13: k is 0.65, the grey 0.325 and the contrast about 7.7. Alpha is left alone, so the
        // plate covers as much as before.
        const float k = static_cast<float>(step) / 20.0f;
        const orin::Color darker{plate.r * k, plate.g * k, plate.b * k, plate.a};
        if (WorstContrast(white, picture, darker, behindBrightest) >= kTargetContrast) return {white, darker};
    }
    // Reached when even a black plate misses the target because too much light shows through: at
    // alpha 0.5 over white it still looks 0.5 grey, about 4.0 under white ink.
    return {white, {0.0f, 0.0f, 0.0f, plate.a}};
}

orin::Color Accessibility::SpriteCentre(const orin::Sprite* sprite) {
    if (!sprite || !sprite->texture) return orin::Color::White();
    // Keyed by names rather than by pointer, so an entry does not depend on the sprite object
    // staying alive. Sprites that share both names share one entry.
    const std::string key = sprite->texture->name() + ":" + sprite->name;
    if (auto it = m_spriteCentres.find(key); it != m_spriteCentres.end()) return it->second;

    const orin::Texture& texture = *sprite->texture;
    // Has to be asked before Pixels(), so that the release below leaves alone pixels that were
    // already loaded.
    const bool wasLoaded = texture.PixelsLoaded();
    const auto pixels = texture.Pixels();
    orin::Color centre = orin::Color::White();
    const int x = static_cast<int>(sprite->rect.x + sprite->rect.width * 0.5f);
    const int y = static_cast<int>(sprite->rect.y + sprite->rect.height * 0.5f);
    // A centre outside the texture, or a buffer shorter than four bytes per pixel, leaves the
    // colour white instead of reading out of bounds.
    if (x >= 0 && y >= 0 && x < texture.width() && y < texture.height() &&
        pixels.size() >= static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height()) * 4) {
        // Rows lie one after another: in a texture 64 wide, x 3 and y 2 give (2 * 64 + 3) * 4 =
        // 524.
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.width()) +
                                static_cast<std::size_t>(x)) * 4;
        centre = orin::Color::FromRGBA8(pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]);
    }
    // A picture the renderer holds its own copy of is not kept twice for one pixel.
    if (!wasLoaded && texture.CanDecodeAgain()) (void)texture.TakePixels();
    // The white fallback is stored as well, so a sprite whose pixel could not be read is not tried
    // again.
    m_spriteCentres.emplace(key, centre);
    return centre;
}

}  // namespace vela
