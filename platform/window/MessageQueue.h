#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/Clock.h"
#include "window/WindowHost.h"

namespace platform {

// The queue of one thread's message loop: the user's input to its windows and calls posted to
// it. Any thread may post; only the loop's own thread takes messages out.
class MessageQueue {
public:
    struct Message {
        WindowId window = 0;
        InputEvent input;
        std::function<void()> call;  // set for posted calls
    };

    void PostInput(WindowId window, InputEvent input);
    // Runs `call` on the loop's thread at its next message.
    void PostCall(std::function<void()> call);

    // Asks the thread's modal runs to end through their cancel paths: each open dialog, message
    // box first, gets OnCancel (and ends with IDCANCEL if it stays open), and every later modal
    // run on the thread ends at once, until ClearStop. Safe from any thread.
    void RequestStop();
    bool StopRequested() const { return stop_.load(); }
    void ClearStop() { stop_.store(false); }

    // Called after every post, from the posting thread: wakes a loop that waits in another
    // event loop (the GUI thread's).
    void SetWaker(std::function<void()> waker);

    // The loop's side.
    bool HasMessages();
    std::optional<Message> TryTake();
    // Waits on `clock` until a message or a stop arrives, or the deadline passes.
    void Wait(Clock& clock, std::optional<Milliseconds> deadline);

private:
    void Wake();

    std::mutex mutex_;
    std::condition_variable signal_;
    std::deque<Message> messages_;
    std::atomic<bool> stop_{false};
    std::function<void()> waker_;
};

}  // namespace platform
