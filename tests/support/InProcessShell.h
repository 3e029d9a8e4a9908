#pragma once

// The shell run in-process by a test program: an X desktop of the program's own (Xvfb and a tray
// host), the GuiApplication on it on the main thread (the xcb platform), and helpers that drive
// the application from another thread while the main thread runs it, as the service runs it.
// Include it in one source of the test program.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "qt/GuiApplication.h"
#include "support/VirtualDesktop.h"

class CATMUtility;
class CPOSTMainApp;

namespace shell_test {

VirtualDesktop& Desktop();
platform::GuiApplication& Gui();

// Runs the call on the GUI thread and waits for it; from the driver's thread.
void OnGui(const std::function<void()>& call);
// Whether the condition, asked on the GUI thread, holds within the patience.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds patience = std::chrono::seconds(10));

// Runs the application on this (the GUI) thread while the driver runs on another thread; once
// the driver returns (also after a failed assertion), the application is closed if it still
// runs. Returns when both have ended.
void RunWithDriver(CPOSTMainApp& application, CATMUtility& state,
                   const std::function<void()>& driver);

}  // namespace shell_test
