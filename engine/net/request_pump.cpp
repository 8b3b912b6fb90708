/*
 * Drives web requests from Start to their callback over libcurl's non-blocking multi interface.
 * Start ends a request at once (refused address, bad header, data-folder file), parks it in
 * m_replayed during a replay, or makes a Transfer that StartHop hands to curl, once for each hop.
 * Pump, hooked to the input phase, takes recorded answers, advances curl, passes ended transfers
 * to EndHop and lastly runs callbacks. While the world lives, endings go through Finish into
 * m_finished, so RunCallbacks is the single place that calls back. StartHop and EndHop may destroy
 * the Transfer they are given, so callers must not touch it afterwards.
 */
#include "engine/net/request_pump.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>

#include "engine/core/assert.h"
#include "engine/core/report.h"
#include "engine/net/address_policy.h"
#include "engine/net/answer_gate.h"
#include "engine/net/curl_library.h"
#include "engine/net/data_folder_reader.h"
#include "engine/net/net_settings.h"

namespace orin::net {
namespace {

using Clock = std::chrono::steady_clock;

CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

// Lowers ASCII letters by hand, so the result does not depend on the locale and bytes above 127
// pass unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool NameIs(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// RFC 9110 token characters; values may hold anything but line breaks and NUL.
bool ValidHeaderName(std::string_view name) {
    if (name.empty()) return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) == std::string_view::npos)
            return false;
    }
    return true;
}

bool ValidHeaderValue(std::string_view value) {
    // The length 3 is given because a view made from the bare literal would stop at the NUL and
    // never search for it. A line break in a value would end the header line early and start
    // another one.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The global setup belongs to the process, while each world has a pump of its own, so the flag is
// static and later pumps find the work done.
void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Goes to zero or below once the deadline has passed. The cast drops fractions, so 0.9 ms left
// already counts as 0.
long MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<long>(left);
}

bool IsRedirect(long code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

}  // namespace

// One network request across all its redirect hops. The url, origin, headers and post flag start
// as copies of the request's and change with each redirect, while the request keeps what the
// caller set. curl holds raw pointers to this object and its error buffer, so it must not move:
// m_transfers stores it through unique_ptr, which keeps the address when the vector grows.
struct RequestPump::Transfer {
    std::shared_ptr<WebRequest> request;
    std::uint64_t sentInFrame = 0;
    // A copy taken at Start, so a change to the world's settings leaves requests under way alone,
    // their later redirect checks included.
    NetSettings settings;
    std::string url;
    std::string origin;
    bool loopback = false;
    bool post = false;
    std::vector<std::pair<std::string, std::string>> headers;
    int redirects = 0;
    Clock::time_point deadline;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Ends the current hop's curl state and may be called again without effect. The easy handle
    // leaves the multi handle before it is cleaned up, and the header list is freed last because
    // curl uses it without copying.
    void Release(CURLM* multi) {
        if (easy) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        curl_slist_free_all(headerList);
        headerList = nullptr;
    }

    static std::size_t Write(char* bytes, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        auto& data = self->request->m_data;
        // The subtraction cannot wrap, since data never grows past the cap. With a cap of 100 and
        // 60 bytes held, a piece of 40 fits and one of 41 stops the transfer. Writing this as a
        // sum could overflow for a huge cap.
        if (n > self->settings.maxResponseBytes - data.size()) {
            // Also catches bodies sent without a length header: stop the
            // download here instead of trusting the server to end it.
            self->tooLarge = true;
            // Taking fewer bytes than offered makes curl end the transfer with a write error;
            // tooLarge tells EndHop the real cause.
            return 0;
        }
        data.insert(data.end(), reinterpret_cast<const std::uint8_t*>(bytes),
                    reinterpret_cast<const std::uint8_t*>(bytes) + n);
        return n;
    }
};

RequestPump::RequestPump() : m_world(&World::Get()), m_self(std::make_shared<RequestPump*>(this)) {
    // The network library is opened with the first transfer over the
    // network (data-folder files never need it).
    m_hook = m_world->AddPhaseHook(FramePhase::Input, [this] { Pump(); });
}

// The hook goes first, since it captures this. Dropping m_self then makes every request's weak
// m_pump expire, so an Abort set off while callbacks are being destroyed cannot reach a
// half-destroyed pump. The easy handles are released before the multi handle they belong to.
RequestPump::~RequestPump() {
    m_world->RemovePhaseHook(m_hook);
    m_self.reset();
    const auto end = [](WebRequest& r) {
        // A request that had already finished keeps its own result and loses just its callback.
        if (r.m_state != WebRequest::State::Done) {
            r.m_state = WebRequest::State::Done;
            r.m_result = RequestResult::ConnectionError;
            r.m_error = "the world ended before the request finished";
        }
        r.m_onDone = nullptr;
    };
    for (auto& t : m_transfers) {
        t->Release(Multi(m_multi));
        end(*t->request);
    }
    for (auto& f : m_finished) end(*f.request);
    for (auto& f : m_replayed) end(*f.request);
    if (m_multi) curl_multi_cleanup(Multi(m_multi));
}

RequestPump& RequestPump::Current() { return World::Get().services().Get<RequestPump>(); }

std::size_t RequestPump::Pending() const { return m_transfers.size() + m_finished.size() + m_replayed.size(); }

// Sends an idle request; WebRequest::Send checks that state. Each early way out still goes through
// Finish, so the caller learns of a refusal by callback in a later frame and not from inside Send.
void RequestPump::Start(const std::shared_ptr<WebRequest>& request) {
    WebRequest& r = *request;
    r.m_state = WebRequest::State::Running;
    r.m_pump = m_self;
    r.m_finalUrl = r.m_url;
    const std::uint64_t frame = m_world->time().frameCount;
    const NetSettings& settings = Settings();

    const AddressPolicy::Verdict verdict = AddressPolicy::Check(r.m_url, settings);
    if (verdict.kind == AddressPolicy::Kind::Refused) {
        Finish(request, frame, RequestResult::ConnectionError, 0, "address refused: " + verdict.error);
        return;
    }
    if (verdict.kind == AddressPolicy::Kind::File) {
        // The file is mapped, not copied, so it is read at once: a loader that
        // looks right after Send finds it done. Its callback still waits for a
        // later frame, like every other request's.
        ReadFile(request, frame, settings.fileRoot, settings.maxFileBytes);
        return;
    }
    for (const auto& [name, value] : r.m_headers) {
        if (!ValidHeaderName(name) || !ValidHeaderValue(value)) {
            Finish(request, frame, RequestResult::ConnectionError, 0, "invalid request header \"" + name + "\"");
            return;
        }
    }
    if (r.m_method == WebRequest::Method::Post && !ValidHeaderValue(r.m_contentType)) {
        Finish(request, frame, RequestResult::ConnectionError, 0, "invalid content type");
        return;
    }

    // Counted after the checks, so refused requests and file reads keep number 0 and RunCallbacks
    // does not pass them to the answer gate. A replay finds answers by this number, so moving the
    // count would shift the numbers away from those in existing records.
    r.m_number = ++m_sent;
    if (AnswerGate* gate = FindAnswerGate(*m_world)) {
        if (gate->Replaying()) {
            if (!gate->Expect(r.m_number, r)) {
                Finish(request, frame, RequestResult::ConnectionError, 0,
                       "the replay record has no answer for " + DescribeRequest(r));
                return;
            }
            m_replayed.push_back({request, frame});
            return;
        }
        gate->Sent(r.m_number, r);
    }

    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->sentInFrame = frame;
    transfer->settings = settings;
    // The request can lower the cap but not raise it: with 32 MiB for the world, 1 MiB here gives
    // 1 MiB, while 64 MiB or 0 leaves 32 MiB.
    if (r.m_maxResponseBytes > 0 && r.m_maxResponseBytes < settings.maxResponseBytes) {
        transfer->settings.maxResponseBytes = r.m_maxResponseBytes;
    }
    if (!r.m_caFile.empty()) transfer->settings.caFile = r.m_caFile;
    transfer->url = r.m_url;
    transfer->origin = verdict.origin;
    transfer->loopback = verdict.loopback;
    transfer->post = r.m_method == WebRequest::Method::Post;
    transfer->headers = r.m_headers;
    // Set once and not renewed by StartHop, which is how one total timeout covers the redirects
    // together.
    transfer->deadline = Clock::now() + std::chrono::milliseconds(settings.totalTimeoutMs);
    Transfer& t = *transfer;
    m_transfers.push_back(std::move(transfer));
    StartHop(t);
}

// Opens a fresh easy handle for t.url. Whatever the previous hop left behind (a redirect's body,
// its error text) is cleared first, so it cannot pass for part of the next answer. On failure the
// transfer is destroyed and the request finished.
void RequestPump::StartHop(Transfer& t) {
    WebRequest& r = *t.request;
    r.m_data.clear();
    r.m_finalUrl = t.url;
    t.tooLarge = false;
    t.errorBuffer[0] = '\0';

    const long left = MillisecondsLeft(t.deadline);
    // Copies the request and frame out before the erase, which destroys t. Nothing may use t after
    // this call, so it is followed by a return or by the end of the method.
    const auto fail = [&](std::string error) {
        auto request = t.request;
        const std::uint64_t frame = t.sentInFrame;
        t.Release(Multi(m_multi));
        std::erase_if(m_transfers, [&](const auto& p) { return p.get() == &t; });
        Finish(std::move(request), frame, RequestResult::ConnectionError, 0, std::move(error));
    };
    // Has to be caught here, because curl takes a timeout of 0 to mean no limit at all.
    if (left <= 0) {
        fail("timed out after " + std::to_string(t.settings.totalTimeoutMs) + " ms");
        return;
    }
    if (!m_multi) {
        EnsureCurlInitialised();
        m_multi = curl_multi_init();
        if (!m_multi) {
            fail(CurlLibraryError());
            return;
        }
    }
    t.easy = curl_easy_init();
    if (!t.easy) {
        fail("cannot start a transfer");
        return;
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    // Lets Pump find the Transfer again from the easy handle that curl reports as done.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, t.settings.allowLoopbackHttp ? "http,https" : "https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // curl must hand redirects back instead of following them, or the address check and header
    // removal in EndHop would be skipped.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!t.settings.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, t.settings.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(t.settings.connectTimeoutMs, left));
    // Each hop gets what is left of the total: if the first used 12,000 of 30,000 ms, the second
    // gets 18,000. The connect limit is cut to the same remainder when that is smaller.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, left);
    // An announced length above the cap ends the transfer with CURLE_FILESIZE_EXCEEDED before the
    // body is fetched. Write covers the other bodies, and EndHop reports both alike.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.settings.maxResponseBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_USERAGENT, t.settings.userAgent.c_str());
    // Decoded bytes are what the size cap counts, so a compressed bomb stops too.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // A proxy from the environment must not see loopback traffic.
    if (t.loopback) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");

    bool hasContentType = false;
    for (const auto& [name, value] : t.headers) {
        hasContentType = hasContentType || NameIs(name, "Content-Type");
        // curl reads "Name:" with nothing after it as an order to leave that header out; "Name;"
        // is its form for sending one with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        t.headerList = curl_slist_append(t.headerList, line.c_str());
    }
    if (t.post) {
        if (!hasContentType && !r.m_contentType.empty())
            t.headerList = curl_slist_append(t.headerList, ("Content-Type: " + r.m_contentType).c_str());
        // Removes the "Expect: 100-continue" header that curl may add to a POST, which would make
        // it wait for an interim answer before sending the body.
        t.headerList = curl_slist_append(t.headerList, "Expect:");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The explicit size lets the body contain NUL bytes. curl does not copy POSTFIELDS, so
        // m_body must stay unchanged until Release; the Transfer's shared_ptr keeps the request
        // alive that long.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.m_body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.m_body.data());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

    if (curl_multi_add_handle(Multi(m_multi), e) != CURLM_OK) fail("cannot start a transfer");
}

// Judges one ended hop: it either starts the next hop on the same Transfer or destroys the
// Transfer and finishes the request. The status, redirect target and error text are read before
// Release, since the target string belongs to the easy handle.
void RequestPump::EndHop(Transfer& t, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    WebRequest& r = *t.request;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    std::string location;
    // With following turned off, or no target given, location stays empty and a 302 ends below as
    // a Success with response code 302.
    if (code == CURLE_OK && IsRedirect(status) && r.m_followRedirects) {
        char* target = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &target);
        if (target) location = target;
    }
    const std::string curlError = t.errorBuffer[0] ? std::string(t.errorBuffer) : curl_easy_strerror(code);
    const bool tooLarge = t.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    t.Release(Multi(m_multi));

    RequestResult result = RequestResult::Success;
    std::string error;
    // Tested before the curl code, because a body stopped by Write also arrives as a curl error
    // and would be reported as a ConnectionError.
    if (tooLarge) {
        result = RequestResult::DataProcessingError;
        error = "response larger than " + std::to_string(t.settings.maxResponseBytes) + " bytes";
        r.m_data.clear();
    } else if (code != CURLE_OK) {
        result = RequestResult::ConnectionError;
        error = curlError;
    } else if (!location.empty()) {
        // With a limit of 3, redirects counts 0, 1, 2 and lets three hops through; a fourth
        // redirect finds 3 and fails.
        if (t.redirects >= kMaxRedirects) {
            result = RequestResult::ConnectionError;
            error = "too many redirects (more than " + std::to_string(kMaxRedirects) + ")";
        } else {
            const AddressPolicy::Verdict next = AddressPolicy::Check(location, t.settings);
            const std::string scheme = AddressPolicy::SchemeOf(location);
            // A redirect keeps the protocol: no step down from https, and
            // never over to a file of this machine.
            const bool sameScheme = scheme == AddressPolicy::SchemeOf(t.url);
            if (next.kind != AddressPolicy::Kind::Network || !sameScheme) {
                // The target is left out of the text: it may carry a token.
                result = RequestResult::ConnectionError;
                error = "redirect to " + (scheme.empty() ? std::string("an invalid") : "a " + scheme + ":") +
                        " address refused";
                if (next.kind == AddressPolicy::Kind::Refused) {
                    error += ": " + next.error;
                } else if (!sameScheme) {
                    error += ": a redirect may not change the protocol";
                }
            } else {
                ++t.redirects;
                // 303 always turns into a GET; 301 and 302 turn a POST into a
                // GET as browsers do; 307 and 308 repeat the request.
                if (status == 303 || ((status == 301 || status == 302) && t.post)) t.post = false;
                // These headers were meant for the origin they were set for. They are erased from
                // the Transfer's copy, so they stay gone on later hops, even on one that leads
                // back to the first origin.
                if (next.origin != t.origin) {
                    std::erase_if(t.headers, [](const auto& h) {
                        return NameIs(h.first, "Authorization") || NameIs(h.first, "Cookie") ||
                               NameIs(h.first, "Proxy-Authorization");
                    });
                }
                t.url = location;
                t.origin = next.origin;
                t.loopback = next.loopback;
                StartHop(t);
                return;
            }
        }
    } else if (status >= 400) {
        // The body is kept, so a caller can read what the server said about the error.
        result = RequestResult::ProtocolError;
        error = "HTTP " + std::to_string(status);
    }
    auto request = t.request;
    const std::uint64_t frame = t.sentInFrame;
    std::erase_if(m_transfers, [&](const auto& p) { return p.get() == &t; });
    Finish(std::move(request), frame, result, status, std::move(error));
}

// Records the outcome and queues the request without calling back. sentInFrame must be the frame
// of Start, as RunCallbacks compares it with the current one.
void RequestPump::Finish(std::shared_ptr<WebRequest> request, std::uint64_t sentInFrame, RequestResult result,
                         long code, std::string error) {
    WebRequest& r = *request;
    r.m_state = WebRequest::State::Done;
    r.m_result = result;
    r.m_responseCode = code;
    r.m_error = std::move(error);
    m_finished.push_back({std::move(request), sentInFrame});
}

// Looks among the waiting replays, then the live transfers. A request in neither list has already
// finished and is left as it is.
void RequestPump::Abort(WebRequest& request) {
    for (auto it = m_replayed.begin(); it != m_replayed.end(); ++it) {
        if (it->request.get() != &request) continue;
        Finished f = std::move(*it);
        m_replayed.erase(it);
        Finish(std::move(f.request), f.sentInFrame, RequestResult::ConnectionError, 0, "Request aborted");
        return;
    }
    for (auto& t : m_transfers) {
        if (t->request.get() != &request) continue;
        t->Release(Multi(m_multi));
        // Takes a share of the request before the erase, which destroys the Transfer and with it
        // what may be the last other owner.
        auto owned = t->request;
        const std::uint64_t frame = t->sentInFrame;
        std::erase_if(m_transfers, [&](const auto& p) { return p->request.get() == &request; });
        owned->m_data.clear();
        Finish(std::move(owned), frame, RequestResult::ConnectionError, 0, "Request aborted");
        return;
    }
}

void RequestPump::ReadFile(const std::shared_ptr<WebRequest>& request, std::uint64_t frame,
                           const std::string& fileRoot, std::size_t maxFileBytes) {
    WebRequest& r = *request;
    DataFolderReader::Result read = DataFolderReader::Read(r.m_url, fileRoot, maxFileBytes);
    if (read.outcome == DataFolderReader::Outcome::Read) {
        r.m_fileOwner = std::move(read.owner);
        r.m_fileData = read.data;
        // A file has no HTTP status, so 200 stands in and callers can test files and downloads
        // alike.
        Finish(request, frame, RequestResult::Success, 200, {});
        return;
    }
    const RequestResult result = read.outcome == DataFolderReader::Outcome::TooLarge ? RequestResult::DataProcessingError
                                                                                     : RequestResult::ConnectionError;
    Finish(request, frame, result, 0, std::move(read.error));
}

void RequestPump::TakeRecordedAnswers(AnswerGate& gate) {
    for (auto& [number, answer] : gate.TakeAnswers()) {
        auto it = std::find_if(m_replayed.begin(), m_replayed.end(),
                               [n = number](const Finished& f) { return f.request->m_number == n; });
        // One the game has aborted since (as it did when recorded) is gone.
        if (it == m_replayed.end()) continue;
        Finished f = std::move(*it);
        m_replayed.erase(it);
        WebRequest& r = *f.request;
        r.m_data.assign(answer.body.begin(), answer.body.end());
        r.m_finalUrl = r.m_url;
        Finish(std::move(f.request), f.sentInFrame, answer.result, answer.code, std::move(answer.error));
    }
}

// The order matters: answers and transfers that end in this pass are in m_finished before
// RunCallbacks looks, so they can call back in the same frame. While m_transfers is not empty the
// multi handle exists, since StartHop removes a transfer it cannot make one for.
void RequestPump::Pump() {
    if (!m_replayed.empty()) {
        if (AnswerGate* gate = FindAnswerGate(*m_world); gate && gate->Replaying()) TakeRecordedAnswers(*gate);
    }
    if (!m_transfers.empty()) {
        int running = 0;
        curl_multi_perform(Multi(m_multi), &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(Multi(m_multi), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // Both values are copied out first, because msg is no longer valid once EndHop removes
            // the handle from the multi handle.
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            Transfer* t = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &t);
            if (t) EndHop(*t, static_cast<int>(code));
        }
    }
    if (!m_finished.empty()) RunCallbacks();
}

void RequestPump::RunCallbacks() {
    const std::uint64_t frame = m_world->time().frameCount;
    std::vector<Finished> ready;
    std::vector<Finished> later;
    // A request sent in frame 10 is held back while the frame is 10 and is ready from 11 on, even
    // if it finished inside Start. The split runs before any callback, so a callback that sends a
    // request adds to m_finished and not to the list being walked.
    for (auto& f : m_finished) (f.sentInFrame < frame ? ready : later).push_back(std::move(f));
    m_finished = std::move(later);
    AnswerGate* gate = FindAnswerGate(*m_world);
    // During a replay there is nothing to record, so the gate is used below just when it is
    // recording.
    if (gate && gate->Replaying()) gate = nullptr;
    for (std::size_t i = 0; i < ready.size(); ++i) {
        WebRequest& r = *ready[i].request;
        if (gate && r.m_number != 0) {
            gate->Answered(r.m_number, r, r.m_recordedBody ? r.m_recordedBody(r.data()) : std::string(r.text()));
        }
        // Moved out before the call, so it cannot run twice, and whatever it captured (often the
        // request itself) is released afterwards instead of forming a cycle.
        auto onDone = std::move(r.m_onDone);
        r.m_onDone = nullptr;
        if (!onDone) continue;
        try {
            onDone(r);
        } catch (const AssertionError&) {
            // A failed assertion leaves the pass early. The requests behind this one go back in
            // the queue, so their callbacks run in a later pass instead of being lost.
            for (std::size_t j = i + 1; j < ready.size(); ++j) m_finished.push_back(std::move(ready[j]));
            throw;
        } catch (...) {
            ReportError("a web request's completion callback failed: " + DescribeException(std::current_exception()));
        }
    }
}

}  // namespace orin::net
