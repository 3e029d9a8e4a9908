// The service's executable with the driver hook on a desktop of the test's own and the real card
// stack: a page's "Transfer" whose summary the customer confirms, worked with tools/drive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <future>

#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/CurlClient.h"
#include "support/DevelopmentPeer.h"
#include "support/PlainRequests.h"
#include "support/ServerFixture.h"
#include "support/ServiceProcess.h"
#include "support/VirtualDesktop.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using namespace plain_requests;
using std::chrono::seconds;

// Runs the service as a process with a simulated card in the reader and a socket for tools/drive.
// A request that opens a dialog blocks its client until the dialog is worked, so tests send it
// through PostLater and meanwhile call Drive from their own thread.
class DriverSummary : public card_rig::StackTest<> {
protected:
    void SetUp() override {
        StackTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be looked for here before anything is started.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        card = std::make_unique<card_rig::CardSimulator>(card_rig::kReader0, "postal");
        ASSERT_TRUE(card->Inserted());
        desktop = std::make_unique<VirtualDesktop>(true);
        ASSERT_EQ(desktop->Problem(), "");
        ASSERT_TRUE(program.Ready());
        // Set before the launch, because the service gets this path in its environment and Drive
        // hands the same one to the tool.
        socket = session.Path() / "driver.sock";
        service =
            std::make_unique<ServiceProcess>(program, desktop->Display(), session.Path(),
                                             std::map<std::string, std::optional<std::string>>{
                                                 {"ATM_DRIVER_SOCKET", socket.string()}});
        port = service->WaitForPort();
        ASSERT_GT(port, 0) << service->Output();
    }

    std::string Post(const std::string& request, long timeoutMs = 5000) const {
        CurlClient client(RunningServer::CaFile());
        return client.Send("POST", Url(), request, {}, timeoutMs).body;
    }

    // A request answered once its dialog has been worked with tools/drive, at the pace of the
    // machine and the tool: its client waits a minute.
    std::future<std::string> PostLater(const std::string& request) const {
        // The async policy matters: a deferred call would send nothing until get(), and the dialog
        // to be worked would never open. The request is copied, so a caller's temporary may go.
        return std::async(std::launch::async, [this, request] { return Post(request, 60000); });
    }

    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

    // Returns the tool's exit status, or -1 when it did not exit normally, so a comparison with 0
    // catches both kinds of failure.
    int Drive(const std::string& arguments) const {
        const std::string command = "ATM_DRIVER_SOCKET='" + socket.string() + "' '" ATM_DRIVE "' " +
                                    arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::unique_ptr<card_rig::CardSimulator> card;
    std::unique_ptr<VirtualDesktop> desktop;
    ProgramFolder program;
    TemporaryFolder session;
    std::filesystem::path socket;
    // Declared after the desktop and both folders, so it is destroyed before the things the
    // process uses.
    std::unique_ptr<ServiceProcess> service;
    int port = -1;
};

TEST_F(DriverSummary, TheSummaryConfirmedGivesASealedReplyThatOpens) {
    const std::string reader = card_rig::kReader0.name;
    ASSERT_EQ(Post("ConnectReader"), "ConnectReader||0");
    ASSERT_EQ(Post("ConnectCard||" + reader), "ConnectCard||0");
    ASSERT_EQ(Post("VerifyPIN||123456FFFFFFFFFF"), "VerifyPIN||0");
    ASSERT_EQ(Post(std::string("ChangePassword||") + kPinBlock), "ChangePassword||0");
    ASSERT_EQ(Post("IssuerId"), "IssuerId||0||70000010");
    ASSERT_EQ(Post("IssuerAccount"), "IssuerAccount||0||0000012345678908");

    auto reply = PostLater(RequestOf("Transfer", CommandNamed("Transfer").pieces));
    // The dialog opens at the service's own pace, so the click must not be sent until this wait
    // has succeeded.
    ASSERT_EQ(Drive("wait 190 20"), 0) << service->Output();
    EXPECT_EQ(Drive("click 190 2"), 0);
    ASSERT_EQ(reply.wait_for(seconds(30)), std::future_status::ready);
    const std::string answer = reply.get();
    ASSERT_THAT(answer, StartsWith("Transfer||0||"));
    // The envelope starts after "Transfer||0||", which is 8 + 2 + 1 + 2 = 13 characters; the
    // assertion above guarantees that prefix.
    const auto envelope = DevelopmentPeer().OpenEnvelope(answer.substr(13));
    ASSERT_TRUE(envelope.has_value());
    EXPECT_TRUE(envelope->macRight);
    EXPECT_THAT(envelope->text, HasSubstr("<trns_in_account>0012345678901234</trns_in_account>"));
    // The same request succeeded before the transfer, so its failure now comes from what the
    // transfer did.
    EXPECT_THAT(Post("IssuerId"), Not(StartsWith("IssuerId||0"))) << "the card was disconnected";
    EXPECT_THAT(service->Trace(), Not(HasSubstr(kPin)));
}

}  // namespace
