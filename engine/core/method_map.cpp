/*
 * Turns the argument of a call by name into the type the bound method takes: the matching
 * alternative is returned as it is, others are converted, and a call without an argument gives
 * zero or an empty string.
 */
#include "engine/core/method_map.h"

#include <charconv>
#include <cmath>

namespace orin {

int MethodMap::AsInt(const MethodArg& a) {
    if (const int* i = std::get_if<int>(&a)) return *i;
    if (const float* f = std::get_if<float>(&a)) return static_cast<int>(std::lround(*f));
    if (const std::string* s = std::get_if<std::string>(&a)) {
        // Text without a leading number, or one too large for int, leaves this 0; parsing stops at
        // the first foreign character, so "12px" gives 12.
        int value = 0;
        std::from_chars(s->data(), s->data() + s->size(), value);
        return value;
    }
    return 0;
}

float MethodMap::AsFloat(const MethodArg& a) {
    if (const float* f = std::get_if<float>(&a)) return *f;
    if (const int* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    if (const std::string* s = std::get_if<std::string>(&a)) {
        float value = 0.0f;
        std::from_chars(s->data(), s->data() + s->size(), value);
        return value;
    }
    return 0.0f;
}

std::string MethodMap::AsString(const MethodArg& a) {
    if (const std::string* s = std::get_if<std::string>(&a)) return *s;
    if (const int* i = std::get_if<int>(&a)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&a)) return std::to_string(*f);
    return {};
}

}  // namespace orin
