#pragma once
// Per-frame resumable routines on C++20 coroutines. A function returning
// Routine may co_await NextFrame, WaitForEndOfFrame, WaitForSeconds,
// WaitForSecondsRealtime, WaitUntil or another Routine (which runs nested: the
// caller resumes in the same frame the callee ends).
//
// Routines belong to a component (Component::StartCoroutine) and are resumed
// by the world's routine runner in start order. Stopping a routine, or
// deactivating or destroying its owner, ends it together with everything
// nested in it. A routine whose body throws is reported and ends; the frame
// goes on. A routine never holds a reference to a caller's local that may be
// gone: take parameters by value.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace orin {

struct RoutineTask;

class Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool IsValid() const { return static_cast<bool>(m_handle); }
    // Hands the coroutine frame to the runner.
    Handle Release() { return std::exchange(m_handle, nullptr); }

    // Awaiting a routine runs it nested in the awaiting one.
    bool await_ready() const noexcept { return !m_handle; }
    void await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : m_handle(h) {}
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = nullptr;
    }
    Handle m_handle;
};

// Resumes on the next frame, in the routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes after this frame's render (or the next frame's, when awaited
// during the end-of-frame pass itself).
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes once scaled time has advanced by `seconds`; never in the frame it
// was awaited, so a wait of 0 lasts exactly one frame.
struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Like WaitForSeconds on unscaled time.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the first routine pass (from the next frame on) where the
// predicate answers true. Checked immediately: a true predicate does not wait.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Identifies a started routine for StopCoroutine. 0 = none.
struct RoutineHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace orin
