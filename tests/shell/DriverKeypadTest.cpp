// The driver hook on a real X display (Xvfb, Qt's xcb platform) with a keypad transfer input
// dialog on a thread of its own, as the server thread runs it: tools/drive reads the
// verification code and types on the on-screen keypad through the hook's socket.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <thread>

#include "driver/DriverHook.h"
#include "postal/PassbookTransferDialog.h"
#include "qt/GuiApplication.h"
#include "qt/HostProbe.h"
#include "qt/QtWindowHost.h"
#include "resources/templates/TransferInputIds.h"
#include "support/CertificateFolder.h"
#include "support/DriveTool.h"
#include "support/VirtualDesktop.h"

namespace {

using namespace transfer_input;

class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        desktop = std::make_unique<VirtualDesktop>(false);
        ASSERT_EQ(desktop->Problem(), "");
        setenv("DISPLAY", desktop->Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("WAYLAND_DISPLAY");
        application =
            std::make_unique<platform::GuiApplication>(argc, argv, platform::StopSignals::Leave);
    }
    void TearDown() override {
        application.reset();
        desktop.reset();
    }

    std::unique_ptr<VirtualDesktop> desktop;
    std::unique_ptr<platform::GuiApplication> application;

private:
    int argc = 1;
    char name[12] = "drive_tests";
    char* argv[2] = {name, nullptr};
};

DesktopEnvironment* const kEnvironment = [] {
    auto* environment = new DesktopEnvironment;
    ::testing::AddGlobalTestEnvironment(environment);
    return environment;
}();

// How long the test waits for what the machine does at its own pace (a dialog opening, the tool
// starting), however loaded: a wait that runs out is a fault, not a slow machine.
constexpr std::chrono::seconds kPatience{60};

// Handles the GUI's events until the condition holds, waiting for them rather than polling; false
// when it still fails after the patience. A ticker wakes the loop to look at the clock.
bool HandleEventsUntil(const std::function<bool()>& condition,
                       std::chrono::seconds patience = kPatience) {
    platform::GuiApplication& gui = *kEnvironment->application;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const std::jthread ticker([&gui](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gui.WakeUp();
        }
    });
    gui.ProcessEventsUntil(
        [&] { return condition() || std::chrono::steady_clock::now() >= deadline; });
    return condition();
}

class DriverKeypad : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ATM_DRIVER_SOCKET", socket.c_str(), 1);
        hook = std::make_unique<DriverHook>(host);
        unsetenv("ATM_DRIVER_SOCKET");
        form.IssuerAccount = "0000012345678908";
        form.readerType = "1";
        dialog.SetData(&form, {}, {});
    }
    // A test that failed before its dialog ended closes the dialog, as its user would, so that
    // the dialog's thread ends and can be joined.
    void TearDown() override {
        if (!runner_.joinable()) {
            return;
        }
        platform::HostProbe probe(host);
        const bool ended = HandleEventsUntil([&] {
            if (const platform::WindowId shown = probe.FindShown(194); shown != 0) {
                probe.Close(shown);
            }
            return done_.load();
        });
        if (!ended) {
            std::fputs("the dialog did not end: its thread cannot be joined\n", stderr);
            std::abort();
        }
        runner_.join();
    }

    // tools/drive run as a person runs it, the GUI's events handled while it works. The tool ends
    // by itself once the GUI has served it: each command answers at once or after the seconds it
    // waits. Only a fault keeps it longer than the patience; the wait goes on then (the GUI must
    // serve the tool for it to end), until the test's time-out.
    Driven Drive(const std::string& arguments) const {
        auto run = std::async(std::launch::async, [this, arguments] {
            Driven driven = RunDrive(socket, arguments);
            kEnvironment->application->WakeUp();
            return driven;
        });
        const auto ended = [&] {
            return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        };
        if (!HandleEventsUntil(ended)) {
            ADD_FAILURE() << "drive " << arguments << " has not ended after " << kPatience.count()
                          << " s";
            kEnvironment->application->ProcessEventsUntil(ended);
        }
        return run.get();
    }

    void Open() {
        runner_ = std::thread([this] {
            result_ = dialog.DoModal();
            done_ = true;
            kEnvironment->application->WakeUp();
        });
    }

    // The dialog's result once it has ended; 0 when it has not (TearDown closes it then).
    INT_PTR Result() {
        if (!HandleEventsUntil([this] { return done_.load(); })) {
            ADD_FAILURE() << "the dialog has not ended";
            return 0;
        }
        runner_.join();
        return result_;
    }

    TemporaryFolder folder;
    std::filesystem::path socket = folder.Path() / "driver.sock";
    platform::QtWindowHost host;
    platform::ScopedWindowHost install{host};
    std::unique_ptr<DriverHook> hook;
    transactionForm form;
    CTransFPOST2DADA dialog;

private:
    std::thread runner_;
    std::atomic<bool> done_{false};
    INT_PTR result_ = 0;
};

TEST_F(DriverKeypad, TypesOnTheScreenKeypadAndReadsTheVerificationCode) {
    Open();
    ASSERT_EQ(Drive("wait 194 " + std::to_string(kPatience.count())).status, 0);

    const Driven code = Drive("code 194 " + std::to_string(kVerifyCodeImage));
    ASSERT_EQ(code.status, 0) << code.output;
    ASSERT_EQ(code.output.size(), 7u) << code.output;
    const std::string digits = code.output.substr(0, 6);
    EXPECT_EQ(std::set<char>(digits.begin(), digits.end()).size(), 6u) << "six distinct digits";

    EXPECT_EQ(Drive("keypad 194 0912345678").status, 0);
    EXPECT_EQ(Drive("click 194 " + std::to_string(kAmountDisplay)).status, 0);
    EXPECT_EQ(Drive("keypad 194 1500").status, 0);
    EXPECT_EQ(Drive("click 194 " + std::to_string(kVerifyCodeEdit)).status, 0);
    EXPECT_EQ(Drive("keypad 194 " + digits).status, 0);
    EXPECT_EQ(Drive("text 194 " + std::to_string(kVerifyCodeEdit)).output, digits + "\n");

    EXPECT_EQ(Drive("keypad 194 12a").status, 1) << "only digits";
    EXPECT_EQ(Drive("code 194 " + std::to_string(kConfirm)).status, 1) << "no code on a button";
    EXPECT_EQ(Drive("keypad 199 1").status, 1) << "no such window";

    EXPECT_EQ(Drive("click 194 " + std::to_string(IDCANCEL)).status, 0);
    EXPECT_EQ(Result(), IDCANCEL);
    EXPECT_EQ(dialog.verifyCodeImage.VerifyCode.ToUtf8(), digits);
    EXPECT_EQ(dialog.GetAccountDigits(), "0912345678");
    EXPECT_EQ(dialog.GetAmountDigits(), "1500");
}

}  // namespace
