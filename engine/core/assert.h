#pragma once
// Programmer-error checks. ORIN_ASSERT names the call that was misused; the
// default handler prints the message and aborts. Tests install a handler that
// throws AssertionError so they can check the message.

#include <functional>
#include <stdexcept>
#include <string>

namespace orin {

struct AssertionError : std::logic_error {
    using std::logic_error::logic_error;
};

using AssertHandler = std::function<void(const char* message, const char* file, int line)>;

// Replaces the handler; returns the previous one. Not thread-safe: set it
// before the world starts.
AssertHandler SetAssertHandler(AssertHandler handler);
[[noreturn]] void AssertFailed(const char* message, const char* file, int line);

// Installs a handler that throws AssertionError for as long as it lives.
class ScopedThrowingAsserts {
public:
    ScopedThrowingAsserts();
    ~ScopedThrowingAsserts();
    ScopedThrowingAsserts(const ScopedThrowingAsserts&) = delete;
    ScopedThrowingAsserts& operator=(const ScopedThrowingAsserts&) = delete;

private:
    AssertHandler m_previous;
};

}  // namespace orin

#define ORIN_ASSERT(cond, message)                               \
    do {                                                         \
        if (!(cond)) ::orin::AssertFailed(message, __FILE__, __LINE__); \
    } while (false)
