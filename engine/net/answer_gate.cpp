#include "engine/net/answer_gate.h"

#include "engine/core/world.h"

namespace orin::net {
namespace {

struct AnswerGateSlot {
    AnswerGate* gate = nullptr;
};

}  // namespace

void SetAnswerGate(World& world, AnswerGate* gate) {
    if (gate) {
        world.services().Get<AnswerGateSlot>().gate = gate;
    } else if (auto* slot = world.services().Find<AnswerGateSlot>()) {
        slot->gate = nullptr;
    }
}

AnswerGate* FindAnswerGate(World& world) {
    auto* slot = world.services().Find<AnswerGateSlot>();
    return slot ? slot->gate : nullptr;
}

std::string DescribeRequest(const WebRequest& request) {
    std::string_view url = request.url();
    if (const std::size_t cut = url.find_first_of("?#"); cut != std::string_view::npos) url = url.substr(0, cut);
    std::string address(url);
    // "https://user:secret@host/..." keeps only the host part.
    const std::size_t scheme = address.find("://");
    if (scheme != std::string::npos) {
        const std::size_t hostAt = scheme + 3;
        const std::size_t pathAt = address.find('/', hostAt);
        const std::size_t at = address.rfind('@', pathAt == std::string::npos ? std::string::npos : pathAt);
        if (at != std::string::npos && at >= hostAt && (pathAt == std::string::npos || at < pathAt)) {
            address.erase(hostAt, at + 1 - hostAt);
        }
    }
    return std::string(request.method() == WebRequest::Method::Post ? "POST " : "GET ") + address;
}

}  // namespace orin::net
