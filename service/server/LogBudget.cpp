/*
 * Meters log output with two byte buckets that share one count of dropped lines. Admit first hands
 * out that count if it is due, then refills the chosen bucket for the time passed and charges it
 * in full or not at all.
 */
#include "server/LogBudget.h"

namespace {

std::uint64_t Full(const LogBudget::Figures& figures) {
    return std::uint64_t{figures.burstBytes} * 1000;
}

}  // namespace

LogBudget::LogBudget(platform::Clock& clock, Figures errors, Figures lower)
    : clock_(clock),
      errors_{errors, Full(errors), clock.Now()},
      lower_{lower, Full(lower), clock.Now()} {}

void LogBudget::Refill(Bucket& bucket, platform::Milliseconds now) {
    if (now <= bucket.refilled) {
        return;
    }
    // A rate in bytes a second gains as many thousandths of a byte a millisecond.
    const std::uint64_t rate = bucket.figures.bytesPerSecond;
    const auto elapsed = static_cast<std::uint64_t>((now - bucket.refilled).count());
    const std::uint64_t room = Full(bucket.figures) - bucket.milliBytes;
    if (rate != 0) {
        // Dividing first keeps elapsed * rate from overflowing after a long idle time. With rate
        // 1000 and room 5000, 5 ms add 5000 and 6 ms just fill the room.
        bucket.milliBytes += elapsed > room / rate ? room : elapsed * rate;
    }
    bucket.refilled = now;
}

LogBudget::Admission LogBudget::Admit(Share share, std::size_t bytes, std::uint64_t lines) {
    const platform::Milliseconds now = clock_.Now();
    Admission admission;
    if (dropped_ > 0 && now - firstDropped_ >= kTellInterval) {
        admission.droppedToTell = dropped_;
        dropped_ = 0;
    }
    Bucket& bucket = share == Share::kErrors ? errors_ : lower_;
    Refill(bucket, now);
    const std::uint64_t cost = std::uint64_t{bytes} * 1000;
    if (bucket.milliBytes >= cost) {
        bucket.milliBytes -= cost;
        admission.write = true;
        return admission;
    }
    // The interval runs from the first drop after a telling, which may be this very line.
    if (dropped_ == 0) {
        firstDropped_ = now;
    }
    dropped_ += lines;
    return admission;
}
