#pragma once
// How the platform layer reads environment variables: through a lookup that
// tests replace, so no test has to change the process environment.

#include <cstdlib>
#include <functional>

namespace orin::platform {

// Answers the value of a variable, or nullptr when it is not set.
using EnvLookup = std::function<const char*(const char* name)>;

inline EnvLookup ProcessEnvironment() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

}  // namespace orin::platform
