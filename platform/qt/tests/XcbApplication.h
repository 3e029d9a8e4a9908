#pragma once

// A QApplication on an X display of the test program's own (Xvfb without a tray host, Qt's xcb
// platform), set up once before the program's first test and ended after its last. Include it in
// one source of the test program.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "support/VirtualDesktop.h"

namespace xcb_application {

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        desktop = std::make_unique<VirtualDesktop>(false);
        ASSERT_EQ(desktop->Problem(), "");
        setenv("DISPLAY", desktop->Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("WAYLAND_DISPLAY");
        application = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        application.reset();
        desktop.reset();
    }

    std::unique_ptr<VirtualDesktop> desktop;
    std::unique_ptr<QApplication> application;

private:
    int argc_ = 1;
    char name_[9] = "qt_tests";
    char* argv_[2] = {name_, nullptr};
};

inline Environment* const kEnvironment = [] {
    auto* environment = new Environment;
    ::testing::AddGlobalTestEnvironment(environment);
    return environment;
}();

}  // namespace xcb_application
