/*
 * Holds one world's platform state and passes the real work to the folder, device, language and
 * launcher helpers. Device facts, the identifier and the language sit in optionals that the first
 * getter call fills. A setter that changes the source of the identifier or the language empties
 * its optional, so the next call reads it anew. References handed out earlier should not be kept
 * across such a setter.
 */
#include "engine/platform/platform.h"

#include "engine/core/assert.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/platform/device_id.h"
#include "engine/platform/device_language.h"
#include "engine/platform/url_check.h"
#include "engine/platform/xdg_open_launcher.h"

namespace orin::platform {
namespace {

// Changes ASCII letters only, so the result doesn't depend on the process locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Platform::Platform()
    : m_env(ProcessEnvironment()),
      m_folders(DataFolders::Resolve({}, m_env)),
      m_launcher(std::make_unique<XdgOpenLauncher>()) {}

Platform::~Platform() = default;

Platform& Platform::Current() { return World::Get().services().Get<Platform>(); }

void Platform::SetFolders(DataFolders folders) {
    m_folders = std::move(folders);
    m_deviceId.reset();  // it lives in the save folder
}

// Only the language is read again; folders resolved with the earlier lookup stay until SetFolders.
void Platform::SetEnvironment(EnvLookup env) {
    ORIN_ASSERT(static_cast<bool>(env), "Platform::SetEnvironment(): empty lookup");
    m_env = std::move(env);
    m_language.reset();
}

const std::string& Platform::deviceModel() {
    // Facts given through SetDeviceInfo fill m_device too, so the machine is then not queried.
    if (!m_device) m_device = DeviceInfo::Query();
    return m_device->deviceModel;
}

const std::string& Platform::deviceName() {
    if (!m_device) m_device = DeviceInfo::Query();
    return m_device->deviceName;
}

const std::string& Platform::operatingSystem() {
    if (!m_device) m_device = DeviceInfo::Query();
    return m_device->operatingSystem;
}

const std::string& Platform::deviceUniqueIdentifier() {
    if (!m_deviceId) {
        std::string error;
        if (!m_folders.EnsureSaveDir(&error)) {
            // This identifier is cached like a stored one, so it stays the same until SetFolders,
            // but the next run gets another.
            m_deviceId = DeviceId::NewUuid();
        } else {
            m_deviceId = DeviceId::LoadOrCreate(m_folders.saveDir(), &error);
        }
        if (!error.empty()) ReportOnce("platform.device-id", "the device identifier is not kept: " + error);
    }
    return *m_deviceId;
}

const std::string& Platform::systemLanguage() {
    if (!m_language) m_language = DeviceLanguage::FromEnvironment(m_env);
    return *m_language;
}

void Platform::SetScreenSize(int width, int height) {
    ORIN_ASSERT(width > 0 && height > 0, "Platform::SetScreenSize(): the size must be positive");
    m_width = width;
    m_height = height;
}

Rect Platform::safeArea() const {
    if (m_safeArea) return *m_safeArea;
    // Computed on each call, so it follows later changes of the window size.
    return {0.0f, 0.0f, static_cast<float>(m_width), static_cast<float>(m_height)};
}

void Platform::SetLauncher(std::unique_ptr<UrlLauncher> launcher) {
    ORIN_ASSERT(launcher != nullptr, "Platform::SetLauncher(): no launcher");
    m_launcher = std::move(launcher);
}

void Platform::SetStoreScheme(std::string scheme) {
    std::string lower;
    // Lowered before the checks, so "FILE" meets the same ban as "file".
    for (char c : scheme) lower += Lower(c);
    ORIN_ASSERT(UrlCheck::IsSchemeName(lower), "Platform::SetStoreScheme(): not a scheme name");
    for (const char* banned : {"file", "javascript", "vbscript", "data", "about", "blob", "smb", "ftp", "intent"}) {
        ORIN_ASSERT(lower != banned, "Platform::SetStoreScheme(): that scheme may not be opened");
    }
    m_storeScheme = std::move(lower);
}

bool Platform::OpenURL(std::string_view url) {
    // An empty problem text means the address may be opened; only then does the launcher see it.
    const std::string problem = UrlCheck::Problem(url, m_storeScheme);
    if (!problem.empty()) {
        ReportError("OpenURL: address refused: " + problem);
        return false;
    }
    if (!m_launcher->Launch(std::string(url))) {
        ReportError("OpenURL: the desktop's opener could not be started");
        return false;
    }
    return true;
}

bool OpenURL(std::string_view url) { return Platform::Current().OpenURL(url); }

}  // namespace orin::platform
