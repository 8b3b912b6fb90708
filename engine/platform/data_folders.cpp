/*
 * Works out three folders as plain text, without touching the disk, and makes the save folder
 * later as a separate step. Each folder follows the same order: a path from the options, made
 * absolute, wins over a default built from the environment or the executable's place. A folder
 * that can't be determined stays an empty string, and EnsureSaveDir turns an empty save folder
 * into an error instead of using it as a path.
 */
#include "engine/platform/data_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orin::platform {
namespace {

std::string HomeDir(const EnvLookup& env) {
    const char* home = env("HOME");
    // A relative $HOME counts as unset, so the save folder can't depend on where the game was
    // started.
    if (home && home[0] == '/') return home;
    // Without $HOME, the password database still knows.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r answers 0 with a null `found` when the user has no entry, so both are checked.
    // The strings of `entry` point into `buffer`, and returning a std::string copies them before
    // it goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string Join(const std::string& folder, const char* name) {
    // Keeps an unknown folder unknown: "" with "data" must not become "/data".
    if (folder.empty()) return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A folder given on the command line may be relative to where the game was
// started; everything later (file addresses, the save folder) needs it whole.
std::string Absolute(const std::string& folder) {
    if (folder.empty() || folder.front() == '/') return folder;
    std::error_code ec;
    // Started in /home/a/game, "../saves/" becomes "/home/a/saves/", and the loop below drops the
    // last slash.
    std::filesystem::path whole = std::filesystem::absolute(folder, ec).lexically_normal();
    if (ec) return folder;
    std::string text = whole.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

DataFolders DataFolders::Resolve(const FolderOptions& options, const EnvLookup& env,
                                 const std::string& executableDir) {
    DataFolders f;
    if (!options.saveDir.empty()) {
        f.m_saveDir = Absolute(options.saveDir);
    } else {
        // The XDG rules ignore a relative $XDG_DATA_HOME.
        const char* xdg = env("XDG_DATA_HOME");
        if (xdg && xdg[0] == '/') {
            f.m_saveDir = Join(xdg, "vela");
        } else {
            const std::string home = HomeDir(env);
            if (!home.empty()) f.m_saveDir = Join(home, ".local/share/vela");
        }
    }
    f.m_dataDir = !options.dataDir.empty() ? Absolute(options.dataDir) : Join(executableDir, "data");
    f.m_resourcesDir =
        !options.resourcesDir.empty() ? Absolute(options.resourcesDir) : Join(executableDir, "resources");
    return f;
}

std::string DataFolders::ExecutableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

bool DataFolders::EnsureSaveDir(std::string* error) const {
    if (m_saveDir.empty()) {
        if (error) *error = "no save folder: neither --save-dir, $XDG_DATA_HOME nor a home folder is known";
        return false;
    }
    std::error_code ec;
    // An existing folder is accepted with the permissions it has; the chmod below is reached only
    // when it was missing here.
    if (std::filesystem::is_directory(m_saveDir, ec)) return true;
    std::filesystem::create_directories(m_saveDir, ec);
    if (ec || !std::filesystem::is_directory(m_saveDir)) {
        if (error) *error = "cannot make the save folder \"" + m_saveDir + "\": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    // Saves and the device identifier are nobody else's business.
    ::chmod(m_saveDir.c_str(), 0700);
    return true;
}

}  // namespace orin::platform
