#include "engine/net/address_policy.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace orin::net {
namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasForbiddenByte(std::string_view url) {
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c == '\\') return true;
    }
    return false;
}

}  // namespace

std::string AddressPolicy::SchemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = Lower(url[i]);
        const bool letter = c >= 'a' && c <= 'z';
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other)) return {};
        scheme += c;
    }
    return scheme;
}

bool AddressPolicy::IsLoopbackHost(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    std::string h;
    for (char c : host) h += Lower(c);
    if (h == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127u;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

AddressPolicy::Verdict AddressPolicy::Check(std::string_view url, const NetSettings& settings) {
    Verdict v;
    if (url.empty()) {
        v.error = "empty address";
        return v;
    }
    if (url.front() == '/' && (url.size() == 1 || url[1] != '/')) {
        // A plain path of the data folder, as the content loader may hold it.
        if (url.find('\0') != std::string_view::npos) {
            v.error = "address holds a NUL byte";
            return v;
        }
        v.kind = Kind::File;
        return v;
    }
    if (HasForbiddenByte(url)) {
        v.error = "address holds blanks, control characters or backslashes";
        return v;
    }
    const std::string scheme = SchemeOf(url);
    if (scheme == "file") {
        v.kind = Kind::File;
        return v;
    }
    if (scheme != "https" && scheme != "http") {
        v.error = scheme.empty() ? "address has no scheme" : "the " + scheme + ": protocol is not allowed";
        return v;
    }

    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    const std::string text(url);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        v.error = "malformed address";
        return v;
    }
    CurlText host, port;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK || !host.text ||
        std::strlen(host.text) == 0) {
        v.error = "address has no host";
        return v;
    }
    curl_url_get(parsed.get(), CURLUPART_PORT, &port.text, CURLU_DEFAULT_PORT);
    v.loopback = IsLoopbackHost(host.text);
    v.origin = scheme + "://" + host.text + ":" + (port.text ? port.text : "");
    if (scheme == "http") {
        if (!v.loopback) {
            v.error = "plain http is only allowed to loopback";
            return v;
        }
        if (!settings.allowLoopbackHttp) {
            v.error = "plain http to loopback is switched off";
            return v;
        }
    }
    v.kind = Kind::Network;
    return v;
}

}  // namespace orin::net
