/*
 * Holds the caller's side of a web request: it gathers the method, body and headers while idle,
 * then hands itself to the current world's RequestPump. Send and Abort move the state here, and
 * once the request is sent the pump fills in the result. Settings are looked up through the
 * current world, so the functions that use them need one.
 */
#include "engine/net/web_request.h"

#include "engine/core/assert.h"
#include "engine/core/world.h"
#include "engine/net/data_folder_reader.h"
#include "engine/net/net_settings.h"
#include "engine/net/request_pump.h"

namespace orin::net {
namespace {

bool SameHeaderName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

NetSettings& Settings() { return World::Get().services().Get<NetSettings>(); }

WebRequest::WebRequest(Method method, std::string url, std::string body, std::string contentType)
    : m_method(method), m_url(std::move(url)), m_body(std::move(body)), m_contentType(std::move(contentType)) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    // Uses new because the constructor is private to make_shared. Send relies on shared_from_this,
    // so a request must be owned by a shared_ptr.
    return std::shared_ptr<WebRequest>(new WebRequest(Method::Get, std::move(url), {}, {}));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    return std::shared_ptr<WebRequest>(
        new WebRequest(Method::Post, std::move(url), std::move(body), std::move(contentType)));
}

// A repeated name keeps its first spelling and place: "X-Id" and then "x-id" leaves one "X-Id"
// with the new value.
void WebRequest::SetRequestHeader(std::string name, std::string value) {
    ORIN_ASSERT(m_state == State::Idle, "WebRequest::SetRequestHeader(): the request was already sent");
    for (auto& header : m_headers) {
        if (SameHeaderName(header.first, name)) {
            header.second = std::move(value);
            return;
        }
    }
    m_headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::Send(std::function<void(WebRequest&)> onDone) {
    ORIN_ASSERT(World::Current() != nullptr, "WebRequest::Send(): no current world");
    ORIN_ASSERT(m_state == State::Idle, "WebRequest::Send(): the request was already sent or aborted");
    // Stored before Start, which may finish the request before it returns.
    m_onDone = std::move(onDone);
    RequestPump::Current().Start(shared_from_this());
}

void WebRequest::Abort() {
    if (m_state == State::Done) return;
    // Nothing is queued yet, so no callback runs, and a later Send fails its assertion.
    if (m_state == State::Idle) {
        m_state = State::Done;
        m_result = RequestResult::ConnectionError;
        m_error = "Request aborted";
        return;
    }
    // The lock fails once the pump is gone.
    if (auto pump = m_pump.lock()) (*pump)->Abort(*this);
}

std::string_view WebRequest::text() const {
    const std::span<const std::uint8_t> bytes = data();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void SetFileRoot(std::string folder) { Settings().fileRoot = std::move(folder); }

std::string FileUrl(std::string_view pathInDataFolder) {
    std::string root = Settings().fileRoot;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    while (!pathInDataFolder.empty() && pathInDataFolder.front() == '/') pathInDataFolder.remove_prefix(1);
    // Root "/data/" and path "/maps/a" give "/data/maps/a"; a root of "/" already ends in the
    // slash.
    std::string path = root == "/" ? root : root + "/";
    path += pathInDataFolder;
    return DataFolderReader::ToUrl(path);
}

}  // namespace orin::net
