#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/CardRig.h"

// In a test's body or a fixture's SetUp: when the rig's pcscd does not serve, the test skips,
// saying why, or under CI fails, saying why; either way the function returns there.
#define CARD_RIG_NEEDS_STACK()                                                               \
    do {                                                                                     \
        if (const std::string unavailable = card_rig::Unavailable(); !unavailable.empty()) { \
            if (card_rig::UnderCi()) {                                                       \
                GTEST_FAIL() << unavailable;                                                 \
            }                                                                                \
            GTEST_SKIP() << unavailable;                                                     \
        }                                                                                    \
    } while (false)

// The base of a fixture on the real card stack: each test skips, saying why, when the rig's
// pcscd does not serve, and under CI fails. A fixture with set-up of its own calls this SetUp
// first and returns when IsSkipped() or HasFatalFailure(). Base: ::testing::Test, or
// ::testing::TestWithParam<T> for a parameterised one.
namespace card_rig {

template <class Base = ::testing::Test>
class StackTest : public Base {
protected:
    void SetUp() override { CARD_RIG_NEEDS_STACK(); }
};

}  // namespace card_rig
