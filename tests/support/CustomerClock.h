#pragma once

#include <functional>
#include <map>
#include <utility>

#include "base/Clock.h"

// A virtual clock that runs the customer's actions once their time has come: a card pulled out
// or put back while the code under test sleeps between its polls.
class CustomerClock : public platform::VirtualClock {
public:
    void At(platform::Milliseconds when, std::function<void()> action) {
        actions_.emplace(when, std::move(action));
    }

    void Sleep(platform::Milliseconds duration) override {
        VirtualClock::Sleep(duration);
        while (!actions_.empty() && actions_.begin()->first <= Now()) {
            auto action = std::move(actions_.begin()->second);
            actions_.erase(actions_.begin());
            action();
        }
    }

    platform::Milliseconds Slept() const {
        platform::Milliseconds total{0};
        for (const auto sleep : Sleeps()) {
            total += sleep;
        }
        return total;
    }

private:
    std::multimap<platform::Milliseconds, std::function<void()>> actions_;
};
