#include "MessageQueue.h"

#include <utility>

namespace platform {

void WindowLink::Post(InputEvent event) const {
    if (queue) {
        queue->PostInput(id, std::move(event));
    }
}

void MessageQueue::PostInput(WindowId window, InputEvent input) {
    {
        const std::lock_guard lock(mutex_);
        messages_.push_back({window, std::move(input), {}});
    }
    signal_.notify_all();
}

void MessageQueue::PostCall(std::function<void()> call) {
    {
        const std::lock_guard lock(mutex_);
        messages_.push_back({0, {}, std::move(call)});
    }
    signal_.notify_all();
}

void MessageQueue::RequestStop() {
    {
        const std::lock_guard lock(mutex_);
        stop_.store(true);
    }
    signal_.notify_all();
}

std::optional<MessageQueue::Message> MessageQueue::TryTake() {
    const std::lock_guard lock(mutex_);
    if (messages_.empty()) {
        return std::nullopt;
    }
    Message message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

void MessageQueue::Wait(Clock& clock, std::optional<Milliseconds> deadline) {
    std::unique_lock lock(mutex_);
    clock.WaitUntil(lock, signal_, deadline, [this] { return !messages_.empty() || stop_.load(); });
}

}  // namespace platform
