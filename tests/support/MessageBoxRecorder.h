#pragma once

#include <vector>

#include "base/MessageBox.h"

// Records the message boxes shown while it lives and answers each with IDOK.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<platform::MessageBoxRequest> shown;

private:
    platform::MessageBoxHandler previous_;
};
