/*
 * Keeps notices in a first-in, first-out queue: each Append overload fills in the fields its kind
 * needs and adds at the back, and Dequeue takes from the front.
 */
#include "game/services/notification_queue.h"

#include <utility>

#include "engine/core/world.h"

namespace vela {

NotificationQueue& NotificationQueue::Get() { return orin::World::Get().services().Get<NotificationQueue>(); }

void NotificationQueue::Append(MessageType type) { messageQueue.push_back(MessageInfo{type, 0, 0, std::string()}); }

void NotificationQueue::Append(MessageType type, int id) {
    messageQueue.push_back(MessageInfo{type, id, 0, std::string()});
}

// Chosen when the first argument is a plain int; a MessageType there picks the overload above.
void NotificationQueue::Append(int id, int amount) {
    messageQueue.push_back(MessageInfo{MessageType::StatChanged, id, amount, "null"});
}

void NotificationQueue::Append(std::string msg) {
    messageQueue.push_back(MessageInfo{MessageType::AlramMsg, 0, 0, std::move(msg)});
}

std::optional<NotificationQueue::MessageInfo> NotificationQueue::Dequeue() {
    if (messageQueue.empty()) return std::nullopt;
    // Moved out before pop_front, which destroys the front element.
    MessageInfo next = std::move(messageQueue.front());
    messageQueue.pop_front();
    return next;
}

}  // namespace vela
