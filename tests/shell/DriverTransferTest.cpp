// The service's executable with the driver hook on a desktop of the test's own and the real card
// stack: a page's "Transfer_V2", typed on the input dialog's keypad and confirmed with tools/drive
// as a person would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/CurlClient.h"
#include "support/DevelopmentPeer.h"
#include "support/DrivenCustomer.h"
#include "support/ServerFixture.h"
#include "support/ServiceProcess.h"
#include "support/TransferRequest.h"
#include "support/VirtualDesktop.h"

using ::testing::StartsWith;

namespace {

using std::chrono::seconds;

// Starts the service process on a simulated card and a desktop with a tray host. The test's thread
// works the dialogs over the driver socket while a second thread waits for the HTTP reply.
class DriverTransfer : public card_rig::StackTest<> {
protected:
    void SetUp() override {
        StackTest::SetUp();
        // Without this check a skipped or failed base SetUp would still go on to insert a card and
        // launch the service.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        card = std::make_unique<card_rig::CardSimulator>(card_rig::kReader0, "postal");
        ASSERT_TRUE(card->Inserted());
        desktop = std::make_unique<VirtualDesktop>(true);
        ASSERT_EQ(desktop->Problem(), "");
        ASSERT_TRUE(program.Ready());
        socket = session.Path() / "driver.sock";
        service =
            std::make_unique<ServiceProcess>(program, desktop->Display(), session.Path(),
                                             std::map<std::string, std::optional<std::string>>{
                                                 {"ATM_DRIVER_SOCKET", socket.string()}});
        port = service->WaitForPort();
        ASSERT_GT(port, 0) << service->Output();
    }

    // The URL is built before the thread starts and captured by value with the request, so the
    // thread reads nothing of the fixture.
    std::future<std::string> Send(const std::string& request) const {
        const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/";
        return std::async(std::launch::async, [url, request] {
            CurlClient client(RunningServer::CaFile());
            return client.Send("POST", url, request, {}, 60000).body;  // the dialogs take a while
        });
    }

    std::unique_ptr<card_rig::CardSimulator> card;
    std::unique_ptr<VirtualDesktop> desktop;
    ProgramFolder program;
    TemporaryFolder session;
    std::filesystem::path socket;
    // Members are destroyed in reverse order, so the process object goes before the session
    // folder, the program folder and the desktop.
    std::unique_ptr<ServiceProcess> service;
    int port = -1;
};

TEST_F(DriverTransfer, APassbookTransferTypedOnTheKeypad) {
    TransferRequest request;
    request.readerName = card_rig::kReader0.name;
    auto reply = Send(request.Text());
    // An empty string means that every step succeeded; anything else is shown by the assertion
    // along with the service's output.
    ASSERT_EQ(driven_customer::ConfirmPassbookTransfer(socket, "12345690000001", "1000"), "")
        << service->Output();

    ASSERT_EQ(reply.wait_for(seconds(30)), std::future_status::ready);
    const std::string text = reply.get();
    ASSERT_THAT(text, StartsWith("Transfer_V2||0||"));
    // "Transfer_V2||0||" is 16 characters, and the envelope runs from there to the next "||". The
    // search gives a position in the whole text, so 16 is taken off to get a length: a separator
    // at 516 means 500 characters.
    const std::string sealed = text.substr(16, text.find("||", 16) - 16);
    const auto envelope = DevelopmentPeer().OpenEnvelope(sealed);
    ASSERT_TRUE(envelope.has_value()) << text;
    EXPECT_TRUE(envelope->macRight);
    // The 14 digits typed come back padded with zeros on the left to 16.
    EXPECT_NE(envelope->text.find("<trns_in_account>0012345690000001</trns_in_account>"),
              std::string::npos)
        << envelope->text;
    // The amount carries two decimal places without a point and is padded to 14 digits: 1000
    // becomes 100000, then 00000000100000.
    EXPECT_NE(envelope->text.find("<trns_amount>00000000100000</trns_amount>"), std::string::npos);
}

}  // namespace
