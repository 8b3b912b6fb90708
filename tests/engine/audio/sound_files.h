#pragma once
// Writes the small sound files and folders the audio tests play.

#include <filesystem>
#include <string>

namespace vela_test {

// A 16-bit PCM sine tone.
void WriteWav(const std::filesystem::path& file, double seconds, int rate = 22050, int channels = 1);
// An Ogg Vorbis sine tone.
void WriteOgg(const std::filesystem::path& file, double seconds, int rate = 22050, int channels = 1);
void WriteText(const std::filesystem::path& file, const std::string& text);

// A fresh folder under the temp dir, removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace vela_test
