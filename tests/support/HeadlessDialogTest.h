#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "base/Clock.h"
#include "support/TestDialog.h"
#include "window/HeadlessHost.h"

// The test dialog on the headless host with a virtual clock.
class HeadlessDialogTest : public ::testing::Test {
protected:
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    platform::HeadlessHost host;
    test_dialog::TestDialog dialog;

    void Script(std::function<void(platform::ScriptedWindow&)> script) {
        host.OnShow(test_dialog::kTemplateId, std::move(script));
    }
};
