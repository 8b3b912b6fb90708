/*
 * Makes a uniquely named folder under the system's temporary directory when constructed, writes
 * files below it on request, and deletes the whole tree when destroyed.
 */
#pragma once
// A scratch folder for one test, removed afterwards, with a helper to write
// files in it.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vela::server::test {

class TestFolder {
public:
    TestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vela-server-unit-XXXXXX").string();
        // mkdtemp replaces the six X in place, so the pattern must be a writable string; if it
        // fails, m_path stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TestFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        return file.string();
    }

private:
    std::filesystem::path m_path;
};

}  // namespace vela::server::test
