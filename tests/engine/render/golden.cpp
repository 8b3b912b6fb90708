/*
 * Compares a rendered picture with a stored PNG, or rewrites that PNG when the environment asks
 * for it. MatchesGolden settles update mode and size first, forces the picture opaque, and lets
 * Compare count the pixels that are off. Only when too many are does it write the picture and a
 * difference map next to the test binary.
 */
#include "golden.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/render/png_file.h"

namespace orin::render::testing {
namespace {

// Points into the source tree, so updating changes the checked-in pictures directly.
std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(VELA_SOURCE_DIR) / "tests/engine/render/golden" / (name + ".png");
}

bool Updating() {
    const char* v = std::getenv("VELA_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

}  // namespace

ImageDifference Compare(const PixelImage& a, const PixelImage& b, int channelTolerance) {
    ImageDifference d;
    // Stops at the end of the shorter buffer, so unequal sizes would compare only the common part;
    // MatchesGolden rejects them beforehand.
    for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        // Strictly greater: with a tolerance of 16, a difference of 16 passes and 17 counts. The
        // worst value is tracked for pixels within the tolerance too.
        if (worst > channelTolerance) ++d.differing;
        d.worst = std::max(d.worst, worst);
    }
    return d;
}

::testing::AssertionResult MatchesGolden(const PixelImage& image, const std::string& name, Tolerance tolerance) {
    const std::filesystem::path golden = GoldenPath(name);
    std::string error;
    // Returns before any comparison, so an update run fails only if the file cannot be written.
    if (Updating()) {
        if (!WritePng(golden, image, error)) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess() << "wrote " << golden;
    }
    PixelImage expected;
    if (!ReadPng(golden, expected, error)) {
        return ::testing::AssertionFailure() << error << " (run with VELA_UPDATE_GOLDEN=1 to write it)";
    }
    if (expected.width != image.width || expected.height != image.height) {
        return ::testing::AssertionFailure() << name << ": " << image.width << " x " << image.height
                                             << ", the golden is " << expected.width << " x " << expected.height;
    }
    // Goldens are written opaque; compare the same way.
    PixelImage actual = image;
    for (std::size_t i = 3; i < actual.rgba.size(); i += 4) actual.rgba[i] = 255;
    const ImageDifference d = Compare(actual, expected, tolerance.channel);
    const double total = static_cast<double>(image.width) * static_cast<double>(image.height);
    // With the default share of 0.005, a 1080 x 1920 picture may have 10368 of its 2073600 pixels
    // off.
    if (static_cast<double>(d.differing) <= tolerance.differing * total) return ::testing::AssertionSuccess();

    const std::filesystem::path out = std::filesystem::path(VELA_TEST_BINARY_DIR) / name;
    PixelImage diff(image.width, image.height);
    for (std::size_t i = 0; i < diff.rgba.size(); i += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(int(actual.rgba[i + c]) - int(expected.rgba[i + c])));
        }
        // At a tolerance of 16, a difference of 10 becomes the dark grey (10, 10, 10), while 40
        // becomes pure red (255, 0, 0).
        const auto v = static_cast<std::uint8_t>(worst > tolerance.channel ? 255 : worst);
        diff.rgba[i] = v;
        diff.rgba[i + 1] = static_cast<std::uint8_t>(worst > tolerance.channel ? 0 : v);
        diff.rgba[i + 2] = static_cast<std::uint8_t>(worst > tolerance.channel ? 0 : v);
        diff.rgba[i + 3] = 255;
    }
    // A failure to write these files is dropped so that the mismatch itself stays the reported
    // result.
    std::string ignored;
    WritePng(out.string() + ".actual.png", actual, ignored);
    WritePng(out.string() + ".diff.png", diff, ignored);
    std::ostringstream m;
    m << name << ": " << d.differing << " of " << static_cast<long>(total) << " pixels differ by more than "
      << tolerance.channel << " (worst " << d.worst << "); allowed " << tolerance.differing * 100.0
      << "%. See " << out.string() << ".actual.png and .diff.png";
    return ::testing::AssertionFailure() << m.str();
}

}  // namespace orin::render::testing
