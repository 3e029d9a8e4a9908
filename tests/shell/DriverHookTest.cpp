// The service's executable with the driver hook on a desktop of the test's own: a page's
// commands that open dialogs (a "TransOLMAR" confirmation, a transfer typed on the screen keypad
// and committed by the simulated card, the frequent-account list, an application), worked with
// tools/drive as a person would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <future>

#include "support/ApplicationScript.h"
#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/CurlClient.h"
#include "support/DevelopmentPeer.h"
#include "support/DriveTool.h"
#include "support/ServerFixture.h"
#include "support/ServiceProcess.h"
#include "support/TransferRequest.h"
#include "support/VirtualDesktop.h"

using ::testing::HasSubstr;

namespace {

using std::chrono::seconds;

// The postal card's PIN with a card: one no other value holds (the demo card's own, 123456, stands
// in its accounts and the transferee's), so a message that held it would show.
constexpr const char* kPin = "907153";

// The confirmation shows two of these fields joined: the first three digits of 8120001 and the
// account after it, as 812/1234567890123456.
constexpr const char* kTransOlmar =
    "TransOLMAR||TX||G004A2||UP||SESSION||20260101||IFD||CHECK||1234FFFFFFFFFFFF||AGENCY||"
    "8120001||1234567890123456||1500||1";

// Each test gets its own desktop, session folder and service process. Members are destroyed in
// reverse order of declaration, so the service goes before the folders and the desktop it was
// started with; keep it declared after them.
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
        // The POST is answered only when the dialog has been worked, so it runs on a thread of its
        // own while the test drives the dialog. The URL is captured by value, so the thread reads
        // no fixture member. A future from std::async waits in its destructor, so a test that
        // leaves early on a failed ASSERT still waits for the client to finish.
        return std::async(std::launch::async, [url = Url(), request] {
            CurlClient client(RunningServer::CaFile());
            return client.Send("POST", url, request, {}, 60000).body;
        });
    }

    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

    // The tests tell three exit statuses apart: 0 for a command carried out, 1 for a window that
    // is gone or an unknown command, 2 when the service has ended or the variable is not set.
    Driven Drive(const std::string& arguments) const { return RunDrive(socket, arguments); }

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
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto reply = Send(kTransOlmar);
    // The request travels on another thread, so the dialog has to be awaited before anything is
    // read from it.
    ASSERT_EQ(Drive("wait 208 20").status, 0) << service->Output();
    EXPECT_EQ(Drive("shown").output, "208\n");
    EXPECT_EQ(Drive("text 208 1018").output, "812/1234567890123456\n");
    EXPECT_EQ(Drive("visible 208 1017").output, "1\n");
    // Return does not confirm: it raises a message box and leaves the dialog open, which is why
    // the click on 208 below still finds its window.
    EXPECT_EQ(Drive("key 208 Return").status, 0);
    ASSERT_EQ(Drive("wait-box 10").status, 0);
    // The doubled backslash is meant: drive prints a line break inside a box's text as a backslash
    // and an n, and the real line break comes at the end.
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
    // The signal arrives with a request pending. The page still gets the same answer as for a
    // cancelled dialog, and the process then exits with 0.
    ASSERT_TRUE(service->Process().Signal(SIGTERM));
    ASSERT_EQ(reply.wait_for(seconds(20)), std::future_status::ready);
    EXPECT_EQ(reply.get(), "TransOLMAR||8990||");
    EXPECT_EQ(service->Process().Wait(seconds(20)), 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_EQ(Drive("shown").status, 2);
}

// A second start in the session, with the same socket named, ends at once without a word and
// leaves the socket to the first.
TEST_F(DriverHook, ASecondStartEndsSilentlyAndLeavesTheSocketToTheFirst) {
    // The fixture's own service is the first; this one shares its desktop, session folder and
    // socket path.
    ServiceProcess second(program, desktop->Display(), session.Path(),
                          {{"ATM_DRIVER_SOCKET", socket.string()}});
    EXPECT_EQ(second.Process().Wait(seconds(10)), 0);
    EXPECT_EQ(second.Output(), "");
    EXPECT_EQ(Drive("shown").status, 0) << service->Output();
}

TEST_F(DriverHook, AFrequentAccountListConfirmedAnswersItSealed) {
    const BankPeer& peer = DevelopmentPeer();
    const std::string iv = "Req-IV-16-bytes!";
    // Both values are encrypted under the same 16-character IV, which travels in a field of its
    // own. The first value's three lines come back taken apart: 8121234567890 as bank 812 and
    // account 1234567890, then the comment and the e-mail address.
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
    CARD_RIG_NEEDS_STACK();
    card_rig::CardSimulator card(card_rig::kReader0, "postal");
    ASSERT_TRUE(card.Inserted());
    application_script::RequestValues values;
    values.readerName = card_rig::kReader0.name;
    auto reply = Send(application_script::Request(application_script::kRows[2], values));
    ASSERT_EQ(Drive("wait 209 20").status, 0) << service->Output();
    // Button 2 cancels here as it does in dialog 208; button 1 is the one that confirms the
    // account list.
    EXPECT_EQ(Drive("click 209 2").status, 0);
    ASSERT_EQ(reply.wait_for(seconds(20)), std::future_status::ready);
    EXPECT_EQ(reply.get(), "CardLess_Apply||8990||");
}

// The same with the postal card in the first virtual reader of the real card stack.
class DriverHookWithCard : public DriverHook {
protected:
    void SetUp() override {
        CARD_RIG_NEEDS_STACK();
        card = std::make_unique<card_rig::CardSimulator>(card_rig::kReader0, "postal",
                                                         std::vector<std::string>{}, false, kPin);
        ASSERT_TRUE(card->Inserted());
        // The service is started last, with the card already in the reader; a failed assertion
        // above returns before it starts.
        DriverHook::SetUp();
    }

    // A member of the derived class, so it is destroyed before the fixture's service.
    std::unique_ptr<card_rig::CardSimulator> card;
};

TEST_F(DriverHookWithCard, ATransferTypedOnTheScreenKeypadIsCommittedByTheCard) {
    TransferRequest request;
    request.readerType = "1";
    request.readerName = card_rig::kReader0.name;
    request.terminal = "ATM0004212345678AGN0000120240131235959";  // a check code of digits
    auto reply = Send(request.Text());

    ASSERT_EQ(Drive("wait 194 20").status, 0) << service->Output();
    const Driven code = Drive("code 194 1045");
    ASSERT_EQ(code.status, 0) << code.output;
    // No field is clicked first: the typing lands in the transferee's account. Its 14 digits are
    // padded to 16 in the sealed answer, 0012345690000001.
    EXPECT_EQ(Drive("keypad 194 12345690000001").status, 0);
    EXPECT_EQ(Drive("click 194 1029").status, 0);  // the amount
    EXPECT_EQ(Drive("keypad 194 1000").status, 0);
    EXPECT_EQ(Drive("click 194 1031").status, 0);  // the PIN
    EXPECT_EQ(Drive(std::string("keypad 194 ") + kPin).status, 0);
    EXPECT_EQ(Drive("click 194 1030").status, 0);  // the verification code
    // Only the first six characters are typed, which leaves out the line break that ends drive's
    // output.
    EXPECT_EQ(Drive("keypad 194 " + code.output.substr(0, 6)).status, 0);
    EXPECT_EQ(Drive("click 194 1019").status, 0);

    // The dialogs 222, 214 and 191 open one after another, each only after the one before has been
    // worked, so each needs its own wait.
    ASSERT_EQ(Drive("wait 222 20").status, 0) << Drive("boxes").output;
    EXPECT_EQ(Drive("click 222 1").status, 0);
    ASSERT_EQ(Drive("wait 214 20").status, 0) << Drive("boxes").output;
    EXPECT_EQ(Drive("click 214 1019").status, 0);
    ASSERT_EQ(Drive("wait 191 20").status, 0) << "the card is to be pulled out and put back";
    // No click follows: taking the card out and putting it back is enough for the request to go
    // on.
    ASSERT_TRUE(card->Remove());
    ASSERT_TRUE(card->Insert());

    ASSERT_EQ(reply.wait_for(seconds(30)), std::future_status::ready);
    const std::string answer = reply.get();
    ASSERT_EQ(answer.rfind("Transfer_V2||0||", 0), 0u) << answer << "\n" << service->Trace();
    const std::size_t start = std::string("Transfer_V2||0||").size();
    // The envelope is the field up to the next separator, not the whole rest of the answer as in
    // the account list.
    const auto envelope =
        DevelopmentPeer().OpenEnvelope(answer.substr(start, answer.find("||", start) - start));
    ASSERT_TRUE(envelope.has_value()) << answer;
    EXPECT_TRUE(envelope->macRight);
    // The amount is given in hundredths over 14 digits: 1000 typed becomes 100000, padded with
    // eight zeros.
    EXPECT_THAT(envelope->text, HasSubstr("<trns_amount>00000000100000</trns_amount>"));
    EXPECT_THAT(envelope->text, HasSubstr("<trns_in_account>0012345690000001</trns_in_account>"));
    EXPECT_THAT(envelope->text, ::testing::Not(HasSubstr(kPin)));
}

// Without ATM_DRIVER_SOCKET the tool says that it is not set.
TEST(DriveTool, SaysWhenItsVariableIsNotSet) {
    // The variable is removed for this one command only. ATM_DRIVE is a string literal joined to
    // its neighbours, and the single quotes keep a path with spaces in one piece. Standard error
    // is merged in, so the message is caught on either stream.
    const Driven driven = RunDriveCommand("env -u ATM_DRIVER_SOCKET '" ATM_DRIVE "' shown 2>&1");
    EXPECT_EQ(driven.status, 2);
    EXPECT_EQ(driven.output,
              "drive: ATM_DRIVER_SOCKET is not set: it names the socket of a service started "
              "with it\n");
}

}  // namespace
