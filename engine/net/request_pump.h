#pragma once
// Runs the web requests of one world: a per-world service (made on the first
// Send) that owns the libcurl multi handle and hooks the frame's input pass.
// There it advances every transfer without blocking, reads queued data-folder
// files, and calls the completion callbacks on the main thread. Redirects are
// followed here, hop by hop, so each target is checked like a new address.
// When the world ends, every request under way ends as a connection error and
// no callback runs. With a replay's answer gate (engine/net/answer_gate.h)
// nothing goes out over the network: each request waits for the answer the
// record has for it, in the frame the record has it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/net/web_request.h"

namespace orin::net {

class AnswerGate;

class RequestPump {
public:
    static constexpr int kMaxRedirects = 3;

    RequestPump();
    ~RequestPump();
    RequestPump(const RequestPump&) = delete;
    RequestPump& operator=(const RequestPump&) = delete;

    // The current world's pump. Requires a current world.
    static RequestPump& Current();

    void Start(const std::shared_ptr<WebRequest>& request);
    void Abort(WebRequest& request);

    // Requests sent and not yet called back.
    std::size_t Pending() const;

private:
    struct Transfer;
    struct Finished {
        std::shared_ptr<WebRequest> request;
        std::uint64_t sentInFrame;
    };

    void Pump();
    void StartHop(Transfer& transfer);
    void EndHop(Transfer& transfer, int curlCode);
    void Finish(std::shared_ptr<WebRequest> request, std::uint64_t sentInFrame, RequestResult result,
                long code, std::string error);
    void ReadFile(const std::shared_ptr<WebRequest>& request, std::uint64_t frame, const std::string& fileRoot,
                  std::size_t maxFileBytes);
    void RunCallbacks();
    // A replay: takes the answers the record has for this frame.
    void TakeRecordedAnswers(AnswerGate& gate);

    World* m_world;
    World::HookId m_hook = 0;
    void* m_multi = nullptr;  // CURLM*; kept out of this header
    std::shared_ptr<RequestPump*> m_self;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    std::vector<Finished> m_finished;
    // A replay's requests, waiting for their recorded answers.
    std::vector<Finished> m_replayed;
    std::uint64_t m_sent = 0;  // requests sent over the network so far
};

}  // namespace orin::net
