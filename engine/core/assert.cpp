#include "engine/core/assert.h"

#include <cstdio>
#include <cstdlib>

namespace orin {
namespace {

AssertHandler& Handler() {
    static AssertHandler handler;
    return handler;
}

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    AssertHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void AssertFailed(const char* message, const char* file, int line) {
    if (Handler()) Handler()(message, file, line);
    // A handler that returns (or none) still must not let the caller go on.
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, message);
    std::abort();
}

ScopedThrowingAsserts::ScopedThrowingAsserts()
    : m_previous(SetAssertHandler([](const char* message, const char*, int) { throw AssertionError(message); })) {}

ScopedThrowingAsserts::~ScopedThrowingAsserts() { SetAssertHandler(std::move(m_previous)); }

}  // namespace orin
