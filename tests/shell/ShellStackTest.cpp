// Stopping the service while a command's dialog is open, on the real card stack: the card prompt
// of "CheckCardInOut" waits with the postal demo card left in the reader when the service is
// closed from its tray menu (in-process) or by SIGTERM (the executable). The prompt ends through
// its cancel path, the command answers, the server thread ends, and only then is the card
// disconnected and the context released.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <future>

#include "base/DebugOutput.h"
#include "pcsc/PcscLite.h"
#include "qt/QtWindowHost.h"
#include "qt/TrayNotifyIcon.h"
#include "session/ATMUtility.h"
#include "shell/PostMainApp.h"
#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/CertificateFolder.h"
#include "support/CurlClient.h"
#include "support/InProcessShell.h"
#include "support/ServerFixture.h"
#include "support/ServiceProcess.h"

using shell_test::Desktop;
using shell_test::Eventually;
using shell_test::OnGui;
using ::testing::HasSubstr;

namespace {

using std::chrono::seconds;

// Defined before kCheckCardInOut because that string is built from this one, and objects in one
// file are initialized in the order they are defined.
const std::string kReaderName = card_rig::kReader0.name;
const std::string kCheckCardInOut = "CheckCardInOut||" + kReaderName;
constexpr int kCardPrompt = 191;

// Sends the request from a thread of its own, since the answer comes only once the prompt has
// ended and the test must act meanwhile. The lambda copies its arguments, so they may go out of
// scope before the request does. A status other than 200 comes back as text such as "HTTP 500", so
// a failed comparison shows it.
std::future<std::string> PostLater(int port, const std::string& request) {
    return std::async(std::launch::async, [port, request] {
        CurlClient client(RunningServer::CaFile());
        const auto response = client.Send("POST", "https://127.0.0.1:" + std::to_string(port) + "/",
                                          request, {}, 60000);
        return response.status == 200 ? response.body : "HTTP " + std::to_string(response.status);
    });
}

// How another program finds the card: the result of connecting to it exclusively.
std::int32_t ExclusiveConnection() {
    // Opens a context separate from the service's, so the result is what an unrelated program
    // would get: kSharingViolation while the card is held, kSuccess once it is free, -1 when no
    // context could be made.
    platform::PcscLite pcsc;
    platform::PcscContext context = 0;
    if (pcsc.EstablishContext(platform::pcsc::kScopeUser, context) != platform::pcsc::kSuccess) {
        return -1;
    }
    platform::PcscCard card = 0;
    std::uint32_t protocol = 0;
    const std::int32_t result =
        pcsc.Connect(context, CString::FromUtf8(kReaderName), platform::pcsc::kShareExclusive,
                     platform::pcsc::kProtocolT0 | platform::pcsc::kProtocolT1, card, protocol);
    // A successful probe must give the card up again, or it would itself cause the sharing
    // violation the next probe looks for. kLeaveCard ends the connection without resetting the
    // card.
    if (result == platform::pcsc::kSuccess) {
        pcsc.Disconnect(card, platform::pcsc::kLeaveCard);
    }
    pcsc.ReleaseContext(context);
    return result;
}

// The debug output shows the server thread ending before the session state is torn down.
void ExpectTeardownAfterTheServerThread(const std::string& traces) {
    const auto prompt = traces.find("In function InnerCardInOut\n");
    const auto exit = traces.find("RUZO WebSocket Service: Main: Exit");
    // These assertions leave only this helper, and must come before the searches below, which
    // start at the position of the exit line.
    ASSERT_NE(prompt, std::string::npos);
    ASSERT_NE(exit, std::string::npos);
    EXPECT_LT(prompt, exit);
    // Searching from the exit line ignores a disconnect traced earlier, so only one made after the
    // server thread ended counts.
    EXPECT_NE(traces.find("Call IFD_DisConnectCard\n", exit), std::string::npos);
    EXPECT_NE(traces.find("Call IFD_DisConnectReader\n", exit), std::string::npos);
}

class StopWithAnOpenPrompt : public card_rig::StackTest<> {
protected:
    void SetUp() override {
        StackTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a skip or fatal failure there
        // has to be checked before a card is inserted.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        card = std::make_unique<card_rig::CardSimulator>(card_rig::kReader0, "postal");
        ASSERT_TRUE(card->Inserted());
    }

    // A fixture member, so the card stays in the reader until the locals of the test body, the
    // service among them, are gone.
    std::unique_ptr<card_rig::CardSimulator> card;
};

TEST_F(StopWithAnOpenPrompt, ClosedFromTheTrayMenu) {
    // Declared first and so destroyed last, which keeps the capture in place for everything the
    // later objects trace.
    platform::DebugCapture trace;
    platform::QtWindowHost windows;
    const platform::ScopedWindowHost useWindows(windows);
    CTrayNotifyIcon tray;
    TemporaryFolder programFolder;
    ShellOptions options;
    options.server = TestServerOptions();
    options.programFolder = programFolder.Path();
    // Held by pointer so that the test can choose the moment of the teardown and probe the card on
    // both sides of it.
    auto state = std::make_unique<CATMUtility>();
    CPOSTMainApp application(shell_test::Gui(), tray, options);
    // Declared outside the driver because the reply is read only after the application has ended.
    std::future<std::string> reply;
    std::chrono::steady_clock::time_point closed;
    shell_test::RunWithDriver(application, *state, [&] {
        ASSERT_TRUE(VirtualDesktop::WaitFor([&] { return application.ServerPort() > 0; }));
        reply = PostLater(application.ServerPort(), kCheckCardInOut);
        // The menu is used only once the prompt is shown; closing earlier would not test the
        // cancel path.
        ASSERT_TRUE(Eventually([&] { return windows.FindShown(kCardPrompt) != 0; }));
        EXPECT_EQ(ExclusiveConnection(), platform::pcsc::kSharingViolation)
            << "the service holds the card";
        closed = std::chrono::steady_clock::now();
        OnGui([&] { EXPECT_TRUE(tray.ChooseMenuItem(1)); });  // "關閉元件"
    });
    // A failed assertion in the driver leaves only the lambda, so the reply may never have been
    // requested, and get() on an empty future is undefined.
    ASSERT_TRUE(reply.valid());
    EXPECT_EQ(reply.get(), "CheckCardInOut||-1||") << "the prompt's failure";
    EXPECT_LT(std::chrono::steady_clock::now() - closed, seconds(10)) << "not its own time-out";
    EXPECT_EQ(ExclusiveConnection(), platform::pcsc::kSharingViolation)
        << "still held until the teardown";
    // Destroying the session state is what frees the card: the probe before it is refused and the
    // one after it succeeds. The trace is read afterwards because the disconnect lines are written
    // here.
    state.reset();
    EXPECT_EQ(ExclusiveConnection(), platform::pcsc::kSuccess) << "disconnected by the teardown";
    ExpectTeardownAfterTheServerThread(trace.Text());
}

TEST_F(StopWithAnOpenPrompt, StoppedBySigterm) {
    const ProgramFolder program;
    ASSERT_TRUE(program.Ready());
    const TemporaryFolder session;
    ServiceProcess service(program, Desktop().Display(), session.Path());
    const int port = service.WaitForPort();
    ASSERT_GT(port, 0) << service.Output();
    std::future<std::string> reply = PostLater(port, kCheckCardInOut);
    const pid_t pid = service.Process().Pid();
    // Both conditions are needed: the trace shows that the command has reached its prompt, the
    // window list that the process has something on the screen.
    ASSERT_TRUE(VirtualDesktop::WaitFor([&] {
        return service.Trace().find("In function InnerCardInOut\n") != std::string::npos &&
               !Desktop().ShownWindows(pid).empty();
    })) << "the prompt is on the screen";
    EXPECT_EQ(ExclusiveConnection(), platform::pcsc::kSharingViolation);

    ASSERT_TRUE(service.Process().Signal(SIGTERM));
    EXPECT_EQ(reply.get(), "CheckCardInOut||-1||");
    // Waiting for the exit comes before the last probe and the trace, since the teardown runs in
    // the other process at its own pace. Status 0 also shows that the signal led to an orderly end
    // and did not kill the process.
    EXPECT_EQ(service.Process().Wait(seconds(20)), 0);
    EXPECT_EQ(ExclusiveConnection(), platform::pcsc::kSuccess);
    ExpectTeardownAfterTheServerThread(service.Trace());
}

}  // namespace
