// The service's executable with the driver hook on a desktop of the test's own: a page's
// commands that open dialogs, worked with tools/drive as a person would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <future>

#include "support/ApplicationScript.h"
#include "support/CardRig.h"
#include "support/CurlClient.h"
#include "support/DevelopmentPeer.h"
#include "support/ServerFixture.h"
#include "support/ServiceProcess.h"
#include "support/VirtualDesktop.h"

using ::testing::HasSubstr;

namespace {

using std::chrono::seconds;

constexpr const char* kTransOlmar =
    "TransOLMAR||TX||G004A2||UP||SESSION||20260101||IFD||CHECK||1234FFFFFFFFFFFF||AGENCY||"
    "8120001||1234567890123456||1500||1";

struct Driven {
    int status;
    std::string output;
};

class DriverHook : public ::testing::Test {
protected:
    void SetUp() override {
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

    // The request, answered once its dialog has been worked.
    std::future<std::string> Send(const std::string& request) const {
        return std::async(std::launch::async, [url = Url(), request] {
            CurlClient client(RunningServer::CaFile());
            return client.Post(url, request).body;
        });
    }

    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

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

    std::unique_ptr<VirtualDesktop> desktop;
    ProgramFolder program;
    TemporaryFolder session;
    std::filesystem::path socket;
    std::unique_ptr<ServiceProcess> service;
    int port = -1;
};

TEST_F(DriverHook, TransOlmarConfirmationIsDrivenThroughTheSocket) {
    struct stat info {};
    ASSERT_EQ(stat(socket.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto reply = Send(kTransOlmar);
    ASSERT_EQ(Drive("wait 208 20").status, 0) << service->Output();
    EXPECT_EQ(Drive("shown").output, "208\n");
    EXPECT_EQ(Drive("text 208 1018").output, "812/1234567890123456\n");
    EXPECT_EQ(Drive("visible 208 1017").output, "1\n");
    EXPECT_EQ(Drive("key 208 Return").status, 0);
    ASSERT_EQ(Drive("wait-box 10").status, 0);
    EXPECT_THAT(Drive("boxes").output,
                HasSubstr("\t為避免交易資料遭竄改，\\n請使用畫面上的數字鍵盤\n"));
    EXPECT_EQ(Drive("answer ok").status, 0);
    EXPECT_EQ(Drive("click 208 2").status, 0);
    ASSERT_EQ(reply.wait_for(seconds(20)), std::future_status::ready);
    EXPECT_EQ(reply.get(), "TransOLMAR||8990||");

    EXPECT_EQ(Drive("click 208 2").status, 1) << "no such window any more";
    EXPECT_EQ(Drive("frobnicate").status, 1);
}

TEST_F(DriverHook, SigtermWhileTheConfirmationIsOpenAnswers8990AndRemovesTheSocket) {
    auto reply = Send(kTransOlmar);
    ASSERT_EQ(Drive("wait 208 20").status, 0) << service->Output();
    ASSERT_TRUE(service->Process().Signal(SIGTERM));
    ASSERT_EQ(reply.wait_for(seconds(20)), std::future_status::ready);
    EXPECT_EQ(reply.get(), "TransOLMAR||8990||");
    EXPECT_EQ(service->Process().Wait(seconds(20)), 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_EQ(Drive("shown").status, 2);
}

TEST_F(DriverHook, AFrequentAccountListConfirmedAnswersItSealed) {
    const BankPeer& peer = DevelopmentPeer();
    const std::string iv = "Req-IV-16-bytes!";
    auto reply = Send("CommACCT_Set||null||" + peer.EncryptIvParameter(iv) + "||" +
                      peer.EncryptValue(iv, "8121234567890\nrent\nx@y.com") + "||" +
                      peer.EncryptValue(iv, "5"));
    ASSERT_EQ(Drive("wait 200 20").status, 0) << service->Output();
    EXPECT_EQ(Drive("click 200 1").status, 0);
    ASSERT_EQ(reply.wait_for(seconds(20)), std::future_status::ready);
    const std::string text = reply.get();
    const std::string prefix = "CommACCT_Set||0||";
    ASSERT_EQ(text.substr(0, prefix.size()), prefix) << text;
    const auto opened = peer.OpenEnvelope(text.substr(prefix.size()));
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(opened->macRight);
    EXPECT_EQ(opened->text,
              "<Darvelox><rec><bank>812</bank><acc>1234567890</acc><comment>rent</comment>"
              "<email>x@y.com</email></rec></Darvelox>");
}

TEST_F(DriverHook, AnApplicationCancelledInItsPasswordDialogAnswers8990) {
    const std::string unavailable = card_rig::Unavailable();
    if (!unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    card_rig::CardSimulator card(card_rig::kReader0, "postal");
    ASSERT_TRUE(card.Inserted());
    application_script::RequestValues values;
    values.readerName = card_rig::kReader0.name;
    auto reply = Send(application_script::Request(application_script::kRows[2], values));
    ASSERT_EQ(Drive("wait 209 20").status, 0) << service->Output();
    EXPECT_EQ(Drive("click 209 2").status, 0);
    ASSERT_EQ(reply.wait_for(seconds(20)), std::future_status::ready);
    EXPECT_EQ(reply.get(), "CardLess_Apply||8990||");
}

}  // namespace
