#pragma once
// The desktop platform of one world: its folders, what the device tells
// about itself, the window's size and safe area, and opening addresses. A
// per-world service; the front end configures it at start (folders, window
// size), the game reads it. Device facts and the identifier are read on
// first use and then kept.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/device_info.h"
#include "engine/platform/environment.h"
#include "engine/platform/url_launcher.h"

namespace orin::platform {

class Platform {
public:
    // Folders from the environment and the executable's place until
    // SetFolders; xdg-open as the launcher; "market" as the store's scheme.
    Platform();
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The current world's platform. Requires a current world.
    static Platform& Current();

    // Folders.
    void SetFolders(DataFolders folders);
    const DataFolders& folders() const { return m_folders; }
    const std::string& saveDir() const { return m_folders.saveDir(); }
    const std::string& dataDir() const { return m_folders.dataDir(); }
    const std::string& resourcesDir() const { return m_folders.resourcesDir(); }

    // The device.
    const std::string& deviceModel();
    const std::string& deviceName();
    const std::string& operatingSystem();
    // Kept in the save folder (made there on first start); a failure to keep
    // it is reported once and the run goes on with a fresh one.
    const std::string& deviceUniqueIdentifier();
    // The raw language and region code of the environment ("ko_KR"), "" when
    // it names none.
    const std::string& systemLanguage();
    // Replaces what is read from the machine (tests, the scripted front end).
    void SetDeviceInfo(DeviceInfo info) { m_device = std::move(info); }
    void SetEnvironment(EnvLookup env);

    // The window in pixels and its safe area: the whole window unless set.
    void SetScreenSize(int width, int height);
    int screenWidth() const { return m_width; }
    int screenHeight() const { return m_height; }
    Rect safeArea() const;
    void SetSafeArea(std::optional<Rect> area) { m_safeArea = area; }

    // Opening addresses: see UrlCheck for what passes. Refusals and launch
    // failures go to the error sink and answer false.
    bool OpenURL(std::string_view url);
    void SetLauncher(std::unique_ptr<UrlLauncher> launcher);
    // The store's own scheme ("market"); must be a scheme name other than
    // the ones that run or read things (file, javascript, data, ...).
    void SetStoreScheme(std::string scheme);
    const std::string& storeScheme() const { return m_storeScheme; }

private:
    EnvLookup m_env;
    DataFolders m_folders;
    std::optional<DeviceInfo> m_device;
    std::optional<std::string> m_deviceId;
    std::optional<std::string> m_language;
    int m_width = 1080;
    int m_height = 1920;
    std::optional<Rect> m_safeArea;
    std::unique_ptr<UrlLauncher> m_launcher;
    std::string m_storeScheme = "market";
};

// Platform::Current().OpenURL(url).
bool OpenURL(std::string_view url);

}  // namespace orin::platform
