#pragma once
// A system library opened when it is first needed instead of at process
// start: the sound mixer and the network library each bring dozens of their
// own, which the dynamic loader would otherwise map before the first frame.
// Open once, from any thread (later callers wait for the first); never closed.

#include <mutex>
#include <string>

namespace orin {

class SharedLibrary {
public:
    // `soname` as the system names it ("libcurl.so.4").
    explicit SharedLibrary(std::string soname) : m_soname(std::move(soname)) {}

    // Opens the library if it is not yet; false (with error()) when it
    // cannot be, which stays so.
    bool Open();
    // Opens it on a thread of its own, so a later Open finds it done. The
    // library must outlive that thread: keep it in a static.
    void OpenInBackground();

    // The address of `name` in the library; nullptr when it is not there.
    void* Symbol(const char* name);
    // Fills `fn` with the function `name`; false when it is missing.
    template <class F>
    bool Bind(F*& fn, const char* name) {
        fn = reinterpret_cast<F*>(Symbol(name));
        return fn != nullptr;
    }

    const std::string& soname() const { return m_soname; }
    // Why the library or a symbol could not be had.
    std::string error() const;

private:
    std::string m_soname;
    std::once_flag m_once;
    void* m_handle = nullptr;
    mutable std::mutex m_errorMutex;
    std::string m_error;
};

}  // namespace orin
