#pragma once

#include <vector>

#include "BankPeer.h"
#include "MessageBox.h"

// The bank's side for the settings of the build, with the private key the tests are given
// (ATM_TEST_PRIVATE_KEY: the development key unless the build says otherwise).
const BankPeer& DevelopmentPeer();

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
