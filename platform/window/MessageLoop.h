#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/Clock.h"
#include "window/MessageQueue.h"
#include "window/WindowHost.h"

namespace platform {

class WindowModel;

// The message loop of one thread: its windows, their timers, its queue, and the modal runs that
// block the thread until their window ends (nested runs inside the handlers of outer ones).
// Messages posted to the queue and the user's input come first, in order; a timer fires only when
// nothing else is waiting, as on the desktop platform, and an overdue timer fires once. Time comes
// from CurrentClock(): on a virtual clock an idle loop jumps to its next timer.
class MessageLoop {
public:
    // The loop of the calling thread.
    static MessageLoop& Current();

    // The thread's queue, to post to from other threads (it outlives the thread).
    const std::shared_ptr<MessageQueue>& Queue() const { return queue_; }

    // Runs until the window has ended. Input to the windows of outer runs is dropped meanwhile;
    // their timers and posted calls are handled.
    void RunModal(WindowModel& window);
    // The window of the innermost modal run, or null.
    WindowModel* TopModal() const { return modal_.empty() ? nullptr : modal_.back(); }
    bool IsBlocked(const WindowModel& window) const;

    // A window timer: OnTimer(id) of the window every period, replacing one with the same id.
    void SetTimer(WindowId window, UINT_PTR id, Milliseconds period);
    bool KillTimer(WindowId window, UINT_PTR id);
    void KillTimers(WindowId window);
    // A call on this thread once the delay has passed and nothing else is waiting; for scripts.
    UINT_PTR CallAfter(Milliseconds delay, std::function<void()> call);

    // How this thread waits for its next message until the deadline (none: no limit). The default
    // waits on the queue; a thread that runs another event loop (the GUI thread) runs that one
    // instead, and sets the queue's waker so posts wake it.
    using Waiter = std::function<void(std::optional<Milliseconds> deadline)>;
    void SetWaiter(Waiter waiter) { waiter_ = std::move(waiter); }

    void Add(WindowModel& window);
    void Remove(WindowModel& window);
    WindowModel* Find(WindowId id) const;
    // Hands what changed in the thread's windows to their host.
    void FlushAll();

private:
    MessageLoop();

    struct Timer {
        WindowId window = 0;  // 0: a call
        UINT_PTR id = 0;
        Milliseconds period{0};
        Milliseconds due{0};
        std::uint64_t order = 0;
        std::function<void()> call;
    };

    // Handles one message or timer, waiting for one when there is none.
    void HandleNext();
    void Dispatch(MessageQueue::Message& message);
    void Fire(std::size_t timer, Milliseconds now);

    std::shared_ptr<MessageQueue> queue_;
    std::vector<WindowModel*> windows_;
    std::vector<WindowModel*> modal_;
    std::vector<Timer> timers_;
    std::uint64_t nextOrder_ = 0;
    UINT_PTR nextCallId_ = 1;
    Waiter waiter_;
};

}  // namespace platform
