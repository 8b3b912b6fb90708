/*
 * Creates a directory under the system's temporary folder for the running test, fills it on
 * request and deletes it together with the object. Tests pass path() on as the resource root, and
 * the writers take names relative to it and create the folders in between. An object can be made
 * only while a test is running, because the directory is named after the process and that test.
 */
#pragma once
// A scratch resource folder for the media tests, with the few files they
// read: short PCM WAV sounds and JSON assets.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace vela_test {

class ScratchFolder {
public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("vela_media_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        // Clears what an earlier run with the same name may have left, so a test sees only the
        // files it writes.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    // A copy would share the path, and the first of the two to be destroyed would delete the
    // folder under the other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    void WriteText(const std::string& relative, const std::string& text) const {
        const auto file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // Silence, 16-bit mono at 8 kHz.
    void WriteWav(const std::string& relative, double seconds) const {
        const auto file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        const auto rate = std::uint32_t{8000};
        // The sample count is cut to a whole number before it is doubled, so the size is always
        // even. 0.1 seconds give 800 samples and 1600 bytes.
        const auto dataBytes = static_cast<std::uint32_t>(seconds * rate) * 2u;
        std::ofstream out(file, std::ios::binary);
        // Writes the lowest byte first, as WAV requires on any machine: 8000 in four bytes becomes
        // 40 1f 00 00.
        auto put = [&out](std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xffu));
        };
        out.write("RIFF", 4);
        // The size counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36. With 1600 data bytes the field holds 1636.
        put(36 + dataBytes, 4);
        out.write("WAVEfmt ", 8);
        put(16, 4);
        put(1, 2);         // PCM
        put(1, 2);         // mono
        put(rate, 4);
        put(rate * 2, 4);  // bytes per second
        put(2, 2);
        put(16, 2);
        out.write("data", 4);
        put(dataBytes, 4);
        for (std::uint32_t i = 0; i < dataBytes; ++i) out.put('\0');
    }

private:
    std::filesystem::path m_path;
};

}  // namespace vela_test
