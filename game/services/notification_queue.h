#pragma once
// The notices waiting for the in-game banner: the progress store queues an
// achievement unlock or an affinity change, the story player a system
// message, and the banner takes them one at a time in arrival order. One per
// world; main thread only. The queue keeps no text of its own beyond the
// message of a system notice: the banner looks up characters and texts when it
// shows a message.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace vela {

class NotificationQueue {
public:
    enum class MessageType : int {
        StatChanged = 0,
        AchievementUnlocked = 1,
        HistoryUnlocked = 2,
        AlramMsg = 3,
    };

    struct MessageInfo {
        MessageType messageType = MessageType::StatChanged;
        int Id = 0;
        int Amount = 0;
        std::string textMsg;

        bool operator==(const MessageInfo&) const = default;
    };

    // The current world's queue.
    static NotificationQueue& Get();

    // A message of that type with no id and no amount.
    void Append(MessageType type);
    // A message of that type about record `id` (the achievement unlocked).
    void Append(MessageType type, int id);
    // An affinity change of character `id` by `amount` (the change as asked
    // for, before clamping); its text reads "null" and is not used.
    void Append(int id, int amount);
    // A system message of the story.
    void Append(std::string msg);

    bool empty() const { return messageQueue.empty(); }
    std::size_t size() const { return messageQueue.size(); }
    // The oldest message, removed from the queue; none when it is empty.
    std::optional<MessageInfo> Dequeue();
    const std::deque<MessageInfo>& messages() const { return messageQueue; }
    void Clear() { messageQueue.clear(); }

private:
    std::deque<MessageInfo> messageQueue;
};

}  // namespace vela
