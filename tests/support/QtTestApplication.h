#pragma once

// Includes a GoogleTest environment that creates the GUI application for the test program, on its
// main thread, before the first test (the offscreen platform: QT_QPA_PLATFORM comes from CTest).
// The stop signals keep their usual meaning. Include it in one source of a test program that links
// qt_test_application.

#include <gtest/gtest.h>

#include <memory>

#include "qt/GuiApplication.h"

namespace qt_test {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        application_ =
            std::make_unique<platform::GuiApplication>(argc_, argv_, platform::StopSignals::Leave);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[9] = "qt_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<platform::GuiApplication> application_;
};

inline ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace qt_test
