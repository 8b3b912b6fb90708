// The libcurl functions the request pump and the address checks call, each
// forwarding to the library opened at the first call. Not linking libcurl
// keeps it and its thirty-odd libraries (TLS, LDAP, Kerberos, SSH...) out of
// the process until the game first talks to a server: a start that reads
// only its data folder never loads them.

#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <cstdarg>

#include "engine/core/shared_library.h"
#include "engine/net/curl_library.h"

namespace orin::net {
namespace {

struct CurlApi {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_multi_add_handle) multiAdd = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemove = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) urlCleanup = nullptr;
    decltype(&::curl_url_get) urlGet = nullptr;
    decltype(&::curl_url_set) urlSet = nullptr;
    bool complete = false;
};

SharedLibrary& Library() {
    static SharedLibrary library("libcurl.so.4");
    return library;
}

const CurlApi& Api() {
    static const CurlApi api = [] {
        CurlApi a;
        SharedLibrary& l = Library();
        a.complete = l.Bind(a.globalInit, "curl_global_init") && l.Bind(a.easyInit, "curl_easy_init") &&
                     l.Bind(a.easyCleanup, "curl_easy_cleanup") && l.Bind(a.easySetopt, "curl_easy_setopt") &&
                     l.Bind(a.easyGetinfo, "curl_easy_getinfo") && l.Bind(a.easyStrerror, "curl_easy_strerror") &&
                     l.Bind(a.free, "curl_free") && l.Bind(a.multiInit, "curl_multi_init") &&
                     l.Bind(a.multiCleanup, "curl_multi_cleanup") && l.Bind(a.multiAdd, "curl_multi_add_handle") &&
                     l.Bind(a.multiRemove, "curl_multi_remove_handle") &&
                     l.Bind(a.multiPerform, "curl_multi_perform") &&
                     l.Bind(a.multiInfoRead, "curl_multi_info_read") && l.Bind(a.slistAppend, "curl_slist_append") &&
                     l.Bind(a.slistFreeAll, "curl_slist_free_all") && l.Bind(a.url, "curl_url") &&
                     l.Bind(a.urlCleanup, "curl_url_cleanup") && l.Bind(a.urlGet, "curl_url_get") &&
                     l.Bind(a.urlSet, "curl_url_set");
        return a;
    }();
    return api;
}

}  // namespace

std::string CurlLibraryError() {
    if (!Api().complete) return "the network library is not available (" + Library().error() + ")";
    return "cannot start a transfer";
}

}  // namespace orin::net

// Without the library every call fails the way libcurl itself reports a
// failure, so a transfer ends as a connection error with the reason.
using orin::net::Api;

extern "C" {

CURLcode curl_global_init(long flags) { return Api().complete ? Api().globalInit(flags) : CURLE_FAILED_INIT; }
CURL* curl_easy_init(void) { return Api().complete ? Api().easyInit() : nullptr; }
void curl_easy_cleanup(CURL* curl) {
    if (Api().complete && curl) Api().easyCleanup(curl);
}

// An option's type follows from its number (libcurl's own convention): a
// long, an object pointer, a function pointer, a curl_off_t or a blob.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    if (!Api().complete) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = Api().easySetopt(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = Api().easySetopt(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using AnyFunction = void (*)();
        result = Api().easySetopt(curl, option, va_arg(args, AnyFunction));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = Api().easySetopt(curl, option, va_arg(args, curl_off_t));
    } else {
        result = Api().easySetopt(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return result;
}

// Every piece of information is read through one pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    if (!Api().complete) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return Api().easyGetinfo(curl, info, out);
}

const char* curl_easy_strerror(CURLcode code) {
    return Api().complete ? Api().easyStrerror(code) : "the network library is not available";
}
void curl_free(void* p) {
    if (Api().complete && p) Api().free(p);
}
CURLM* curl_multi_init(void) { return Api().complete ? Api().multiInit() : nullptr; }
CURLMcode curl_multi_cleanup(CURLM* multi) { return Api().complete ? Api().multiCleanup(multi) : CURLM_BAD_HANDLE; }
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
    return Api().complete ? Api().multiAdd(multi, easy) : CURLM_BAD_HANDLE;
}
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
    return Api().complete ? Api().multiRemove(multi, easy) : CURLM_BAD_HANDLE;
}
CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    return Api().complete ? Api().multiPerform(multi, running) : CURLM_BAD_HANDLE;
}
CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    if (!Api().complete) {
        if (left) *left = 0;
        return nullptr;
    }
    return Api().multiInfoRead(multi, left);
}
curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    return Api().complete ? Api().slistAppend(list, text) : nullptr;
}
void curl_slist_free_all(curl_slist* list) {
    if (Api().complete && list) Api().slistFreeAll(list);
}
CURLU* curl_url(void) { return Api().complete ? Api().url() : nullptr; }
void curl_url_cleanup(CURLU* handle) {
    if (Api().complete && handle) Api().urlCleanup(handle);
}
CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
    return Api().complete ? Api().urlGet(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}
CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
    return Api().complete ? Api().urlSet(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

}  // extern "C"
