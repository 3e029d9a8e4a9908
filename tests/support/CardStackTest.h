#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/CardRig.h"

// The base of a fixture on the real card stack: each test skips, saying why, when the rig's
// pcscd does not serve. A fixture with set-up of its own calls this SetUp first and returns when
// IsSkipped(). Base: ::testing::Test, or ::testing::TestWithParam<T> for a parameterised one.
namespace card_rig {

template <class Base = ::testing::Test>
class StackTest : public Base {
protected:
    void SetUp() override {
        const std::string unavailable = Unavailable();
        if (!unavailable.empty()) {
            GTEST_SKIP() << unavailable;
        }
    }
};

}  // namespace card_rig
