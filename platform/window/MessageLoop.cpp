/*
 * Drives a thread's windows from nested modal runs. Each round of RunModal flushes changed windows
 * to the host, then handles one queued message, or else one due timer, or else waits. Handlers may
 * open further modal runs, which push onto the same stack and share the queue and timers. Window
 * models are held as plain pointers, so each must be removed before it is destroyed.
 */
#include "window/MessageLoop.h"

#include <algorithm>

#include "window/WindowModel.h"

namespace platform {
namespace {

// The shortest period the desktop platform allows a timer.
constexpr Milliseconds kMinimumPeriod{10};

}  // namespace

MessageLoop::MessageLoop() : queue_(std::make_shared<MessageQueue>()) {}

MessageLoop& MessageLoop::Current() {
    thread_local MessageLoop loop;
    return loop;
}

void MessageLoop::RunModal(WindowModel& window) {
    modal_.push_back(&window);
    while (!window.Ended()) {
        if (queue_->StopRequested()) {
            // The stop flag stays set, so this repeats until the window has ended, with no
            // flushing or dispatching in between.
            window.CancelForStop();
            continue;
        }
        FlushAll();
        HandleNext();
    }
    modal_.erase(std::find(modal_.begin(), modal_.end(), &window));
}

bool MessageLoop::IsBlocked(const WindowModel& window) const {
    const auto found = std::find(modal_.begin(), modal_.end(), &window);
    // Only the last entry takes input; a window that is in no modal run is not blocked.
    return found != modal_.end() && found + 1 != modal_.end();
}

void MessageLoop::HandleNext() {
    if (auto message = queue_->TryTake()) {
        Dispatch(*message);
        return;
    }
    Clock& clock = CurrentClock();
    const auto next =
        std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
            // Timers due at the same time fire in the order they were armed.
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
    const Milliseconds now = clock.Now();
    if (next != timers_.end() && next->due <= now) {
        Fire(static_cast<std::size_t>(next - timers_.begin()), now);
        return;
    }
    const std::optional<Milliseconds> deadline =
        next != timers_.end() ? std::optional(next->due) : std::nullopt;
    // Waiting handles nothing itself: the next round flushes again and then looks for the message
    // or timer.
    if (waiter_) {
        waiter_(deadline);
    } else {
        queue_->Wait(clock, deadline);
    }
}

void MessageLoop::Dispatch(MessageQueue::Message& message) {
    if (message.call) {
        message.call();
        return;
    }
    WindowModel* window = Find(message.window);
    if (window == nullptr || window->Ended() || IsBlocked(*window)) {
        return;
    }
    window->HandleInput(message.input);
}

void MessageLoop::Fire(std::size_t index, Milliseconds now) {
    Timer& timer = timers_[index];
    if (timer.window == 0) {
        // The call is moved out and its entry erased before it runs, because it may add or remove
        // timers.
        std::function<void()> call = std::move(timer.call);
        timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(index));
        call();
        return;
    }
    // The next due time counts from now, so missed periods are not made up: a timer with period 50
    // that was due at 100 and fires at 230 is next due at 280.
    timer.due = now + timer.period;
    timer.order = nextOrder_++;
    // Copied because the handler may change timers_ and leave the reference dangling.
    const WindowId window = timer.window;
    const UINT_PTR id = timer.id;
    if (WindowModel* model = Find(window)) {
        model->HandleTimer(id);
    }
}

void MessageLoop::SetTimer(WindowId window, UINT_PTR id, Milliseconds period) {
    period = std::max(period, kMinimumPeriod);
    const Milliseconds due = CurrentClock().Now() + period;
    for (Timer& timer : timers_) {
        if (timer.window == window && timer.id == id) {
            timer.period = period;
            // Setting an existing timer again restarts its full period.
            timer.due = due;
            timer.order = nextOrder_++;
            return;
        }
    }
    timers_.push_back({window, id, period, due, nextOrder_++, {}});
}

bool MessageLoop::KillTimer(WindowId window, UINT_PTR id) {
    const auto found = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& timer) {
        return timer.window == window && timer.id == id;
    });
    if (found == timers_.end()) {
        return false;
    }
    timers_.erase(found);
    return true;
}

void MessageLoop::KillTimers(WindowId window) {
    std::erase_if(timers_, [&](const Timer& timer) { return timer.window == window; });
}

UINT_PTR MessageLoop::CallAfter(Milliseconds delay, std::function<void()> call) {
    const UINT_PTR id = nextCallId_++;
    timers_.push_back({0, id, delay, CurrentClock().Now() + delay, nextOrder_++, std::move(call)});
    return id;
}

void MessageLoop::Add(WindowModel& window) {
    windows_.push_back(&window);
}

void MessageLoop::Remove(WindowModel& window) {
    std::erase(windows_, &window);
    KillTimers(window.Id());
}

WindowModel* MessageLoop::Find(WindowId id) const {
    const auto found = std::find_if(windows_.begin(), windows_.end(),
                                    [id](const WindowModel* window) { return window->Id() == id; });
    return found != windows_.end() ? *found : nullptr;
}

void MessageLoop::FlushAll() {
    // A flush may run handlers (owner drawing, colours) that open or close windows.
    const std::vector<WindowModel*> windows = windows_;
    for (WindowModel* window : windows) {
        // An earlier flush may have removed this window, so the pointer is checked against the
        // live list before use.
        if (std::find(windows_.begin(), windows_.end(), window) != windows_.end()) {
            window->Flush();
        }
    }
}

}  // namespace platform
