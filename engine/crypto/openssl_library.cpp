#include "engine/crypto/openssl_library.h"

#include <string>

#include "engine/core/assert.h"
#include "engine/core/shared_library.h"

namespace orin::crypto {
namespace {

SharedLibrary& Library() {
    static SharedLibrary library(kOpenSslLibraryName);
    return library;
}

}  // namespace

const OpenSslApi& OpenSsl() {
    static const OpenSslApi api = [] {
        OpenSslApi a;
        SharedLibrary& l = Library();
        bool complete = true;
#define ORIN_OPENSSL_BIND(name) complete = complete && l.Bind(a.name, #name);
        ORIN_OPENSSL_FUNCTIONS(ORIN_OPENSSL_BIND)
#undef ORIN_OPENSSL_BIND
        ORIN_ASSERT(complete, ("OpenSsl(): " + l.error()).c_str());
        return a;
    }();
    return api;
}

void PreloadOpenSsl() { Library().OpenInBackground(); }

}  // namespace orin::crypto
