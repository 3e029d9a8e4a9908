// The service's executable with the driver hook on a desktop of the test's own and the real card
// stack: a page's "Transfer_V2", typed on the input dialog's keypad and confirmed with tools/drive
// as a person would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <memory>

#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/CurlClient.h"
#include "support/DevelopmentPeer.h"
#include "support/ServerFixture.h"
#include "support/ServiceProcess.h"
#include "support/TransferRequest.h"
#include "support/VirtualDesktop.h"

using ::testing::StartsWith;

namespace {

using std::chrono::seconds;

struct Driven {
    int status;
    std::string output;
};

class DriverTransfer : public card_rig::StackTest<> {
protected:
    void SetUp() override {
        StackTest::SetUp();
        if (IsSkipped()) {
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

    std::future<std::string> Send(const std::string& request) const {
        const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/";
        return std::async(std::launch::async, [url, request] {
            CurlClient client(RunningServer::CaFile());
            return client.Post(url, request).body;
        });
    }

    Driven Drive(const std::string& arguments) const {
        const std::string command =
            "ATM_DRIVER_SOCKET='" + socket.string() + "' '" ATM_DRIVE "' " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[512];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        const int status = pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

    // Runs the driver command and expects it to do what it asks.
    void Do(const std::string& arguments) const {
        const Driven driven = Drive(arguments);
        EXPECT_EQ(driven.status, 0) << arguments << ": " << driven.output;
    }

    std::unique_ptr<card_rig::CardSimulator> card;
    std::unique_ptr<VirtualDesktop> desktop;
    ProgramFolder program;
    TemporaryFolder session;
    std::filesystem::path socket;
    std::unique_ptr<ServiceProcess> service;
    int port = -1;
};

TEST_F(DriverTransfer, APassbookTransferTypedOnTheKeypad) {
    TransferRequest request;
    request.readerName = card_rig::kReader0.name;
    auto reply = Send(request.Text());
    ASSERT_EQ(Drive("wait 194 20").status, 0) << service->Output();
    Do("keypad 194 12345690000001");
    Do("click 194 1029");
    Do("keypad 194 1000");
    Do("click 194 1030");
    Driven code = Drive("code 194 1045");
    ASSERT_EQ(code.status, 0) << code.output;
    code.output.erase(code.output.find_last_not_of('\n') + 1);
    Do("keypad 194 " + code.output);
    Do("click 194 1019");
    ASSERT_EQ(Drive("wait 222 10").status, 0) << Drive("boxes").output;
    Do("click 222 1");
    ASSERT_EQ(Drive("wait 214 10").status, 0) << Drive("boxes").output;
    Do("click 214 1019");

    ASSERT_EQ(reply.wait_for(seconds(30)), std::future_status::ready);
    const std::string text = reply.get();
    ASSERT_THAT(text, StartsWith("Transfer_V2||0||"));
    const std::string sealed = text.substr(16, text.find("||", 16) - 16);
    const auto envelope = DevelopmentPeer().OpenEnvelope(sealed);
    ASSERT_TRUE(envelope.has_value()) << text;
    EXPECT_TRUE(envelope->macRight);
    EXPECT_NE(envelope->text.find("<trns_in_account>0012345690000001</trns_in_account>"),
              std::string::npos)
        << envelope->text;
    EXPECT_NE(envelope->text.find("<trns_amount>00000000100000</trns_amount>"), std::string::npos);
}

}  // namespace
