#pragma once

// Includes a GoogleTest environment that creates the QApplication for the test program, on its
// main thread, before the first test (the offscreen platform: QT_QPA_PLATFORM comes from CTest).
// Include it in one source of a test program.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace qt_test {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[9] = "qt_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

inline ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace qt_test
