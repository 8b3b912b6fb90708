#pragma once
// One GET or POST, or a read of a file of the installed data folder. The
// caller holds it through a shared_ptr; once sent, the current world's
// RequestPump keeps it alive until it ends, pumps it once per frame (never
// blocking the frame) and calls onDone on the main thread in the frame's
// input pass, exactly once. A request that outlives its world ends as a
// connection error without calling back. A file of the data folder is read
// (mapped) when it is sent, so isDone() holds at once and an Abort after Send
// changes nothing; its onDone still runs in a later frame.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orin::net {

enum class RequestResult : int {
    InProgress = 0,
    Success = 1,
    ConnectionError = 2,      // refused address, DNS, connect, TLS, timeout, abort, missing file
    ProtocolError = 3,        // the server answered with an HTTP error status
    DataProcessingError = 4,  // the answer could not be taken (too large, bad encoding)
};

class RequestPump;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Method : int { Get = 0, Post = 1 };

    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body,
                                            std::string contentType = "application/json");

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    // Replaces a header of the same name (names compare without case). A name
    // or value with line breaks or NUL makes the request fail when sent.
    void SetRequestHeader(std::string name, std::string value);
    // Off: a redirect ends the request with the redirect's own status (a
    // caller that posts to one fixed address and expects no other). On by
    // default, up to RequestPump::kMaxRedirects hops.
    void SetFollowRedirects(bool follow) { m_followRedirects = follow; }
    bool followRedirects() const { return m_followRedirects; }
    // A smaller response cap than the world's for this request (0: the
    // world's). The smaller of the two holds.
    void SetMaxResponseBytes(std::size_t bytes) { m_maxResponseBytes = bytes; }
    std::size_t maxResponseBytes() const { return m_maxResponseBytes; }
    // A CA bundle this request trusts instead of the world's (a studio's own
    // server with its own certificate); empty: the world's. Peer and host
    // verification stay on.
    void SetCaFile(std::string path) { m_caFile = std::move(path); }
    const std::string& caFile() const { return m_caFile; }
    // What a replay record keeps of this request's answer body, for a taker
    // whose answer may carry a secret, or more than it uses: `keep` gets the
    // body and answers the text to keep, and a replay hands that text back
    // as the body, so it must make the taker act as the body did. Without
    // it the body is kept as it came (within the record's size limit).
    void SetRecordedBody(std::function<std::string(std::span<const std::uint8_t>)> keep) {
        m_recordedBody = std::move(keep);
    }

    // Starts the request; onDone runs once on the main thread in the frame's
    // input pass when it ends (success or failure). Requires a current world.
    void Send(std::function<void(WebRequest&)> onDone = {});
    // Ends a request under way as a connection error; onDone still runs in
    // the next input pass. Before Send it only marks the request aborted.
    void Abort();

    bool isDone() const { return m_state == State::Done; }
    bool isSent() const { return m_state != State::Idle; }
    RequestResult result() const { return m_result; }
    long responseCode() const { return m_responseCode; }   // 200 for a file read that succeeded
    const std::string& error() const { return m_error; }   // "" on success
    // The body; for a file, the file's bytes in place (kept while the
    // request is).
    std::span<const std::uint8_t> data() const { return m_fileOwner ? m_fileData : std::span<const std::uint8_t>(m_data); }
    std::string_view text() const;
    const std::string& url() const { return m_url; }

    Method method() const { return m_method; }
    const std::string& body() const { return m_body; }
    const std::string& contentType() const { return m_contentType; }
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const { return m_headers; }
    // The address that answered last (after redirects).
    const std::string& finalUrl() const { return m_finalUrl; }

private:
    friend class RequestPump;
    enum class State : int { Idle = 0, Running = 1, Done = 2 };

    WebRequest(Method method, std::string url, std::string body, std::string contentType);

    State m_state = State::Idle;
    Method m_method;
    std::string m_url;
    std::string m_body;
    std::string m_contentType;
    std::vector<std::pair<std::string, std::string>> m_headers;
    bool m_followRedirects = true;
    std::size_t m_maxResponseBytes = 0;
    std::string m_caFile;
    std::function<void(WebRequest&)> m_onDone;
    std::function<std::string(std::span<const std::uint8_t>)> m_recordedBody;
    // Its place among the world's requests over the network (from 1); 0
    // for a file of the data folder or a request that never went out.
    std::uint64_t m_number = 0;

    RequestResult m_result = RequestResult::InProgress;
    long m_responseCode = 0;
    std::string m_error;
    std::vector<std::uint8_t> m_data;            // a download's body
    std::shared_ptr<const void> m_fileOwner;     // a file read: its mapping
    std::span<const std::uint8_t> m_fileData;
    std::string m_finalUrl;

    // The pump that runs it, gone with its world.
    std::weak_ptr<RequestPump*> m_pump;
};

// Where file:// reads may come from (the installed data folder); a per-world
// setting made by the front end or a test.
void SetFileRoot(std::string folder);
// The file:// address of a file of the data folder: "file:///abs/path", with
// the bytes that an address cannot hold percent-encoded.
std::string FileUrl(std::string_view pathInDataFolder);

}  // namespace orin::net
