/*
 * Loads a library on first need and keeps its handle for later symbol lookups; call_once lets one
 * thread do the load while others wait, and m_errorMutex guards the error text, which may be read
 * from another thread.
 */
#include "engine/core/shared_library.h"

#include <dlfcn.h>

#include <thread>

namespace orin {

bool SharedLibrary::Open() {
    // A failed load uses up the flag as well, so later calls return false without trying again.
    std::call_once(m_once, [this] {
        m_handle = dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* why = dlerror();
            const std::lock_guard<std::mutex> lock(m_errorMutex);
            m_error = "cannot load " + m_soname + ": " + (why ? why : "unknown error");
        }
    });
    return m_handle != nullptr;
}

void SharedLibrary::OpenInBackground() {
    std::thread([this] { Open(); }).detach();
}

void* SharedLibrary::Symbol(const char* name) {
    if (!Open()) return nullptr;
    void* symbol = dlsym(m_handle, name);
    if (!symbol) {
        const std::lock_guard<std::mutex> lock(m_errorMutex);
        m_error = m_soname + " has no " + name;
    }
    return symbol;
}

std::string SharedLibrary::error() const {
    const std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_error;
}

}  // namespace orin
