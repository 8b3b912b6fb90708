/*
 * Gives a test its own world and an emptied folder named after the test, then lets Write and
 * WritePng fill that folder with files to be loaded by relative path. The constructor does the
 * setup in order: empty the folder, hook up the error sink, set the root, register the UI
 * components. Messages sent to the sink gather in errors in the order they come, where tests count
 * them or read the last one.
 */
#pragma once
// A world whose resource root is a fresh folder of the test's own, with
// helpers that write the files (JSON, text, real PNGs) a test loads.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui_components.h"

namespace orin::testing {

class ResourceFixture : public ::testing::Test {
protected:
    ResourceFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::path(VELA_TEST_BINARY_DIR) / "fixtures" /
               (std::string(info->test_suite_name()) + "." + info->name());
        // Files from an earlier run would otherwise still be found by tests that expect a missing
        // one.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        // Set before the root, so that messages from the rest of the setup are caught as well.
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        resources().SetRoot(root);
        ui::RegisterComponents(ComponentRegistry::Of(world));
    }

    Resources& resources() { return Resources::Of(world); }

    void Write(const std::string& relative, std::string_view content) {
        const auto file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    // A real PNG of one colour, RGBA.
    void WritePng(const std::string& relative, int width, int height, std::uint8_t r = 255, std::uint8_t g = 0,
                  std::uint8_t b = 0, std::uint8_t a = 255) {
        const auto file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        // Widened before multiplying, so the product is not computed in int.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = r;
            pixels[i + 1] = g;
            pixels[i + 2] = b;
            pixels[i + 3] = a;
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(width);
        image.height = static_cast<png_uint_32>(height);
        image.format = PNG_FORMAT_RGBA;
        // A row stride of 0 lets libpng work it out from the width.
        ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr)) << image.message;
    }

    std::string LastError() const { return errors.empty() ? std::string() : errors.back(); }

    World world;
    std::filesystem::path root;
    std::vector<std::string> errors;
};

}  // namespace orin::testing
