/*
 * Opens each of the four text libraries on the first call to its accessor and hands back a table
 * of function pointers that stays the same afterwards. An accessor holds two function-local
 * statics, the library and then its table, so both are initialised once, in that order, while
 * other threads wait. The header's function lists are expanded here a second time, now as one bind
 * per name.
 */
#include "engine/text/text_libraries.h"

#include <string>

#include "engine/core/assert.h"
#include "engine/core/shared_library.h"

// The looked-up name after the headers' renaming (ICU's version suffix).
#define ORIN_TEXT_NAME_OF(name) ORIN_TEXT_STRING(name)
// The # operator quotes its argument unexpanded; the extra step through ORIN_TEXT_NAME_OF turns
// U_ICU_VERSION_MAJOR_NUM into its number first.
#define ORIN_TEXT_STRING(name) #name

namespace orin::text {
namespace {

// After a failed bind the && skips the remaining ones, so none of them can replace the error that
// Open reports.
#define ORIN_TEXT_BIND(name) complete = complete && library.Bind(a.name, ORIN_TEXT_NAME_OF(name));

template <class Api, class BindAll>
Api Open(SharedLibrary& library, const char* call, BindAll bindAll) {
    Api bound;
    const bool complete = bindAll(bound);
    ORIN_ASSERT(complete, (std::string(call) + ": " + library.error()).c_str());
    return bound;
}

}  // namespace

const FreeTypeApi& FreeType() {
    static SharedLibrary library("libfreetype.so.6");
    static const FreeTypeApi api = Open<FreeTypeApi>(library, "FreeType()", [&](FreeTypeApi& a) {
        bool complete = true;
        ORIN_FREETYPE_FUNCTIONS(ORIN_TEXT_BIND)
        return complete;
    });
    return api;
}

const FontconfigApi& Fontconfig() {
    static SharedLibrary library("libfontconfig.so.1");
    static const FontconfigApi api = Open<FontconfigApi>(library, "Fontconfig()", [&](FontconfigApi& a) {
        bool complete = true;
        ORIN_FONTCONFIG_FUNCTIONS(ORIN_TEXT_BIND)
        return complete;
    });
    return api;
}

const HarfBuzzApi& HarfBuzz() {
    static SharedLibrary library("libharfbuzz.so.0");
    static const HarfBuzzApi api = Open<HarfBuzzApi>(library, "HarfBuzz()", [&](HarfBuzzApi& a) {
        bool complete = true;
        ORIN_HARFBUZZ_FUNCTIONS(ORIN_TEXT_BIND)
        return complete;
    });
    return api;
}

const IcuApi& Icu() {
    static SharedLibrary library("libicuuc.so." ORIN_TEXT_NAME_OF(U_ICU_VERSION_MAJOR_NUM));
    static const IcuApi api = Open<IcuApi>(library, "Icu()", [&](IcuApi& a) {
        bool complete = true;
        ORIN_ICU_FUNCTIONS(ORIN_TEXT_BIND)
        return complete;
    });
    return api;
}

}  // namespace orin::text
