#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Clock.h"

// The volume a log may write, as a system log bounds each service: two shares of bytes, each
// refilled at a steady rate up to its burst, one for errors and warnings and one for the lower
// levels, so that no flood of the lower levels takes what errors and warnings need. A line its
// share cannot pay for is dropped and counted; the count is told at most once an interval.
// Not thread-safe: its owner serialises the calls.
class LogBudget {
public:
    enum class Share { kErrors, kLower };

    struct Figures {
        std::size_t burstBytes;      // what a full share holds
        std::size_t bytesPerSecond;  // what it gains a second
    };

    struct Admission {
        bool write = false;
        // Lines dropped since the last count was told, when it is to be told now; 0 otherwise.
        std::uint64_t droppedToTell = 0;
    };

    // The shares start full. Drops are told once a minute at most.
    LogBudget(platform::Clock& clock, Figures errors, Figures lower);

    // Charges `bytes` of `lines` lines to the share, or drops them when it holds less. A count
    // of dropped lines is handed out once the interval has passed since the first of them.
    Admission Admit(Share share, std::size_t bytes, std::uint64_t lines = 1);

    static constexpr platform::Milliseconds kTellInterval{60'000};

private:
    struct Bucket {
        Figures figures;
        std::uint64_t milliBytes;  // thousandths of a byte, so that refills add up exactly
        platform::Milliseconds refilled;
    };

    static void Refill(Bucket& bucket, platform::Milliseconds now);

    platform::Clock& clock_;
    Bucket errors_;
    Bucket lower_;
    std::uint64_t dropped_ = 0;
    platform::Milliseconds firstDropped_{0};
};
