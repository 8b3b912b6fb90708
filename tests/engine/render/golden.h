#pragma once
// Screenshots checked against the PNGs in tests/engine/render/golden/: a
// pixel differs when any channel is off by more than the tolerance, and the
// picture matches while few enough pixels differ (fonts and filtering may
// move an edge by a pixel). VELA_UPDATE_GOLDEN=1 writes the goldens instead;
// a failed match leaves the picture and a map of the differences beside the
// test binary for a look.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/pixel_image.h"

namespace orin::render::testing {

struct Tolerance {
    int channel = 16;             // per channel, 0..255
    double differing = 0.005;     // the share of pixels allowed to differ
};

struct ImageDifference {
    long differing = 0;  // pixels with a channel beyond the tolerance
    int worst = 0;       // the largest channel difference
};

ImageDifference Compare(const PixelImage& a, const PixelImage& b, int channelTolerance);

::testing::AssertionResult MatchesGolden(const PixelImage& image, const std::string& name, Tolerance tolerance = {});

}  // namespace orin::render::testing
