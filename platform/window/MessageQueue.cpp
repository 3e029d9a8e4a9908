/*
 * Carries input and calls from any thread to one loop in the order posted. Each post stores its
 * message under the lock, then wakes the loop through the condition variable and the optional
 * waker.
 */
#include "window/MessageQueue.h"

#include <utility>

namespace platform {

void WindowLink::Post(InputEvent event) const {
    if (queue) {
        queue->PostInput(id, std::move(event));
    }
}

void MessageQueue::PostInput(WindowId window, InputEvent input) {
    {
        // The lock must be released before Wake, which takes the same non-recursive mutex.
        const std::lock_guard lock(mutex_);
        messages_.push_back({window, std::move(input), {}});
    }
    Wake();
}

void MessageQueue::PostCall(std::function<void()> call) {
    {
        const std::lock_guard lock(mutex_);
        messages_.push_back({0, {}, std::move(call)});
    }
    Wake();
}

void MessageQueue::RequestStop() {
    {
        // Set under the mutex so that a waiter cannot test the flag, miss the notification and
        // then sleep.
        const std::lock_guard lock(mutex_);
        stop_.store(true);
    }
    Wake();
}

void MessageQueue::SetWaker(std::function<void()> waker) {
    const std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

void MessageQueue::Wake() {
    signal_.notify_all();
    std::function<void()> waker;
    {
        const std::lock_guard lock(mutex_);
        // Copied so that it runs unlocked and may itself use the queue.
        waker = waker_;
    }
    if (waker) {
        waker();
    }
}

bool MessageQueue::HasMessages() {
    const std::lock_guard lock(mutex_);
    return !messages_.empty() || stop_.load();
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
