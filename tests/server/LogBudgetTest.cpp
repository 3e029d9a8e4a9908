// The budget of the server's log on a virtual clock: a burst, its refill, the count of dropped
// lines once a minute, errors and warnings kept under a flood of the lower levels, and the
// server's figures held to their bound.
#include "server/LogBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "server/ServerLog.h"

namespace {

using namespace std::chrono_literals;
using Share = LogBudget::Share;

constexpr LogBudget::Figures kErrors{200, 10};
constexpr LogBudget::Figures kLower{1000, 100};

// Bytes of lines of `bytes` each that the share takes now, up to `most` lines.
std::size_t Taken(LogBudget& budget, Share share, std::size_t bytes, int most = 10'000) {
    std::size_t taken = 0;
    for (int n = 0; n < most && budget.Admit(share, bytes).write; ++n) {
        taken += bytes;
    }
    return taken;
}

TEST(LogBudget, AShareTakesItsBurstThenWhatItRefills) {
    platform::VirtualClock clock;
    LogBudget budget(clock, kErrors, kLower);
    EXPECT_EQ(Taken(budget, Share::kLower, 10), 1000u) << "the burst";
    EXPECT_FALSE(budget.Admit(Share::kLower, 1).write);
    clock.Advance(1500ms);
    EXPECT_EQ(Taken(budget, Share::kLower, 10), 150u) << "1.5 s of refill";
    clock.Advance(7ms);
    EXPECT_FALSE(budget.Admit(Share::kLower, 1).write) << "0.7 bytes";
    clock.Advance(3ms);
    EXPECT_TRUE(budget.Admit(Share::kLower, 1).write) << "refill kept across the refusal";
    clock.Advance(3600s);
    EXPECT_EQ(Taken(budget, Share::kLower, 10), 1000u) << "never more than the burst";
    EXPECT_FALSE(budget.Admit(Share::kLower, 1001).write) << "a line over the burst";
}

TEST(LogBudget, ErrorsKeepTheirShareUnderAFloodOfParserLines) {
    platform::VirtualClock clock;
    LogBudget budget(clock, kErrors, kLower);
    int errors = 0;
    for (int second = 0; second < 600; ++second) {
        Taken(budget, Share::kLower, 20);  // the parser, as fast as it can
        errors += budget.Admit(Share::kErrors, 10).write ? 1 : 0;
        clock.Advance(1s);
    }
    EXPECT_EQ(errors, 600) << "an error a second fits the errors' own refill";
    EXPECT_EQ(Taken(budget, Share::kErrors, 10), 200u) << "and leaves their burst";
}

TEST(LogBudget, DroppedLinesAreToldOnceAMinute) {
    platform::VirtualClock clock;
    LogBudget budget(clock, kErrors, kLower);
    std::vector<std::uint64_t> told;
    for (int tenth = 0; tenth < 1500; ++tenth) {  // 150 s of lines over the burst, 5 a tenth
        for (int n = 0; n < 5; ++n) {
            const auto admission = budget.Admit(Share::kLower, 1001);
            EXPECT_FALSE(admission.write);
            if (admission.droppedToTell != 0) {
                told.push_back(admission.droppedToTell);
            }
        }
        clock.Advance(100ms);
    }
    // From the first drop at 0 s: told at 60 s and at 120 s, each time what the minute dropped.
    EXPECT_EQ(told, (std::vector<std::uint64_t>{3000, 3000}));

    clock.Advance(20s);
    EXPECT_EQ(budget.Admit(Share::kErrors, 10).droppedToTell, 0u) << "50 s after the drop at 120 s";
    clock.Advance(10s);
    const auto admission = budget.Admit(Share::kErrors, 10);
    EXPECT_TRUE(admission.write);
    EXPECT_EQ(admission.droppedToTell, 1500u) << "the rest, with whatever line comes next";
    clock.Advance(120s);
    EXPECT_EQ(budget.Admit(Share::kLower, 10).droppedToTell, 0u) << "nothing dropped since";

    EXPECT_FALSE(budget.Admit(Share::kLower, 5000, 12).write) << "a block of 12 lines";
    clock.Advance(1s);
    EXPECT_EQ(budget.Admit(Share::kLower, 10).droppedToTell, 0u)
        << "a minute from the first drop, however long ago the last count was told";
    clock.Advance(59s);
    EXPECT_EQ(budget.Admit(Share::kLower, 10).droppedToTell, 12u);
}

// The server's figures: a flood of every level for an hour writes at most 2 MB in any minute and
// 32 MB in the hour, the lines that tell of drops included, and after it a quiet minute gives the
// lower levels room for the page's card sequence (about 220 KB at every level, as charged).
TEST(LogBudget, TheServerFiguresHoldAFloodToItsBound) {
    constexpr std::size_t kParserLine = 17 + 41;  // "WSI_TOK_(11) 'x'\n" as charged
    constexpr std::size_t kErrorLine = 120;
    constexpr std::size_t kToldLine = 80 + 30;
    platform::VirtualClock clock;
    LogBudget budget(clock, kServerLogErrors, kServerLogLower);
    std::vector<std::size_t> seconds;  // written in each second of the hour
    for (int second = 0; second < 3600; ++second) {
        std::size_t written = 0;
        for (int millisecond = 0; millisecond < 1000; ++millisecond) {
            for (const auto& [share, bytes] : {std::pair{Share::kLower, kParserLine},
                                               {Share::kLower, kParserLine},
                                               {Share::kErrors, kErrorLine}}) {
                const auto admission = budget.Admit(share, bytes);
                written +=
                    (admission.write ? bytes : 0) + (admission.droppedToTell != 0 ? kToldLine : 0);
            }
            clock.Advance(1ms);
        }
        seconds.push_back(written);
    }
    // Any minute lies within 61 whole seconds.
    std::size_t window = 0;
    std::size_t mostInAMinute = 0;
    for (std::size_t n = 0; n < seconds.size(); ++n) {
        window += seconds[n];
        window -= n >= 61 ? seconds[n - 61] : 0;
        mostInAMinute = std::max(mostInAMinute, window);
    }
    EXPECT_LE(mostInAMinute, 2'000'000u);
    std::size_t hour = 0;
    for (const std::size_t written : seconds) {
        hour += written;
    }
    EXPECT_LE(hour, 32'000'000u);
    EXPECT_GE(hour, 28'000'000u) << "the flood took what the figures give";

    clock.Advance(60s);
    EXPECT_GE(Taken(budget, Share::kLower, 1000, 1'000'000), 400'000u);
}

}  // namespace
