#pragma once
// Where the answers of requests over the network meet a replay record. A
// recording installs a gate that notes each request sent over the network
// and, in the frame its callback runs, its answer in the form the taker
// wants kept (WebRequest::SetRecordedBody: never a secret, and bounded). A
// replay installs one that answers each such request from the record in its
// recorded frame: nothing goes out over the network, so a replay on a
// machine without the server ends the same. Files of the data folder and
// refused addresses never meet a gate: they end alike in every run.
//
// Requests are numbered in the order they are sent over the network, from 1
// for each world. Set per world (SetAnswerGate) by its owner; main thread
// only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/web_request.h"

namespace orin {
class World;
}

namespace orin::net {

// An answer as a replay hands it to the pump.
struct RecordedAnswer {
    RequestResult result = RequestResult::ConnectionError;
    long code = 0;
    std::string error;
    std::string body;
};

class AnswerGate {
public:
    virtual ~AnswerGate() = default;

    // True while replaying: requests then wait for TakeAnswers.
    virtual bool Replaying() const = 0;

    // Recording: request `number` went out over the network in this frame.
    virtual void Sent(std::uint64_t number, const WebRequest& request) = 0;
    // Recording: its answer reaches the game in this frame (its callback
    // runs now); `kept` is the body as the taker wants it kept.
    virtual void Answered(std::uint64_t number, const WebRequest& request, std::string kept) = 0;

    // Replaying: request `number` goes out in this frame. False when the
    // record does not have it: the request then ends at once as a
    // connection error, and the gate says why the replay cannot go on.
    virtual bool Expect(std::uint64_t number, const WebRequest& request) = 0;
    // Replaying: the answers the record has reaching the game in this
    // frame, by request number, in their recorded order.
    virtual std::vector<std::pair<std::uint64_t, RecordedAnswer>> TakeAnswers() = 0;
};

void SetAnswerGate(World& world, AnswerGate* gate);
// The world's gate; nullptr when none is set.
AnswerGate* FindAnswerGate(World& world);

// "GET https://host:port/path": a request as a record names it, without the
// address's query, fragment and user part (a token may ride there).
std::string DescribeRequest(const WebRequest& request);

}  // namespace orin::net
