#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "cardsim/FinancialCard.h"
#include "reader/IfdReader.h"
#include "support/FakeCardStack.h"
#include "support/FakePcsc.h"
#include "support/HexBytes.h"

// A session of the reader layer on the in-process fake: one reader holding a postal card, a
// virtual clock and the debug output captured.
class FakeReaderTest : public ::testing::Test {
protected:
    FakeReaderTest() = default;
    // With a card of that profile in place of the postal one.
    explicit FakeReaderTest(cardsim::CardProfile profile) : stack(std::move(profile)) {}

    static constexpr const char16_t* kReader = FakeCardStack::kReader;
    static constexpr const char* kReaderName = FakeCardStack::kReaderName;

    // Connects the session to the card and forgets what that took.
    void Connect() {
        ASSERT_EQ(IFD_ConnectCard(ifd, kReaderName), 0);
        Forget();
    }

    void Forget() {
        fake.ClearCalls();
        card.ClearEvents();
        trace.Clear();
    }

    // The commands transmitted since the last Forget, as hexadecimal text.
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (const cardsim::Bytes& command : fake.Commands()) {
            sent.push_back(HexOf(command));
        }
        return sent;
    }

    FakeCardStack stack;
    FakePcsc& fake = stack.fake;
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    platform::DebugCapture trace;
    cardsim::FinancialCard& card = stack.card;
    IfdContext ifd;  // last: it closes its session through the fake
};
