// The service as a web page reaches it: the page, served on a loopback origin of its own, runs in
// headless Chromium, which trusts the development authority only because the service's
// certificate script put it into the browser's NSS store at the service's start. The service is
// the executable on a virtual desktop, the card the postal demo card on the real card stack; where
// a command opens the service's windows, the customer works them with tools/drive.
#include "support/BrowserPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>

#include "resources/settings/BuildSettings.h"
#include "support/CardRig.h"
#include "support/CertificateFolder.h"
#include "support/DevelopmentPeer.h"
#include "support/ServiceProcess.h"
#include "support/VirtualDesktop.h"
#ifdef ATM_DRIVE
#include "support/ApplicationScript.h"
#include "support/DrivenCustomer.h"
#include "support/SealedMessage.h"
#include "support/TransferRequest.h"
#endif

using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using card_rig::CardSimulator;
using card_rig::kReader0;

const std::string kReaderName = kReader0.name;
const std::string kBothReaders =
    std::string(card_rig::kReader0.name) + ";" + card_rig::kReader1.name;
constexpr const char* kListedOrigin = "http://127.0.0.1:39180";
constexpr const char* kListedByName = "http://localhost:39180";

// The card sequence of a page with the postal demo card; ListReaders is checked on its own.
struct Exchange {
    std::string request;
    std::string reply;
};

const std::vector<Exchange>& CardSequence() {
    static const std::vector<Exchange> sequence{
        {"ConnectReader", "ConnectReader||0"},
        {"ConnectCard||" + kReaderName, "ConnectCard||0"},
        {"IssuerId", "IssuerId||0||70000010"},
        {"IssuerAccount", "IssuerAccount||0||0000012345678908"},
        {"CardAccounts", "CardAccounts||0||2||0000012345678908;0000000012345678"},
        {"VerifyPIN||123456FFFFFFFFFF", "VerifyPIN||0"},
        {"VerifyPIN||111111FFFFFFFFFF", "VerifyPIN||26120||"},
        {"ConnectCard||" + kReaderName, "ConnectCard||0"},
        {"DisConnectCard||1", "DisConnectCard||0"},
        {"DisConnectReader", "DisConnectReader||0"},
    };
    return sequence;
}

std::string Challenge() {
    return DevelopmentPeer().EncryptChallenge("0123456789ABCDEF");
}

// The ListReaders reply carries the challenge's answer for the bank host before the readers.
void ExpectReaderList(const std::string& reply) {
    ASSERT_THAT(reply, StartsWith("ListReaders||0||"));
    EXPECT_THAT(reply, EndsWith("||" + kBothReaders));
    const std::string answer = reply.substr(16, reply.rfind("||") - 16);
    const auto opened = DevelopmentPeer().DecryptChunks(answer);
    ASSERT_TRUE(opened.has_value()) << "the challenge answer opens with the bank's key";
    EXPECT_EQ(opened->substr(0, 29), DevelopmentPeer().ExpectedChallengeMac("0123456789"));
}

bool IsCardCommand(const std::string& line) {
    return line.starts_with("> ");
}

// The service with the shipped certificate script, the postal demo card and a home whose browser
// store starts empty.
class ServiceInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& unavailable :
             {card_rig::Unavailable(), BrowserPage::Unavailable()}) {
            if (unavailable.empty()) {
                continue;
            }
            if (card_rig::UnderCi()) {
                FAIL() << unavailable;
            }
            GTEST_SKIP() << unavailable;
        }
        ASSERT_TRUE(desktop.Problem().empty()) << desktop.Problem();
        ASSERT_TRUE(program.Ready());
        program.UseShippedCertificateScript();
        PrepareProgram();
        ASSERT_TRUE(BrowserPage::MakeBrowserStore(home.Path()));
        card =
            std::make_unique<CardSimulator>(kReader0, "postal", std::vector<std::string>{}, true);
        ASSERT_TRUE(card->Inserted());
        service =
            std::make_unique<ServiceProcess>(program, desktop.Display(), home.Path(),
                                             std::map<std::string, std::optional<std::string>>{
                                                 {"ATM_DRIVER_SOCKET", socket.string()}});
        port = service->WaitForPort();
        ASSERT_GT(port, 0) << service->Output();
        ASSERT_THAT(BrowserPage::StoreListing(home.Path()),
                    HasSubstr("atm-companion local authority"))
            << "the certificate script filled the browser's store";
    }

    // Runs the steps from the page on `origin`, while the customer, when there is one, works the
    // service's windows (an empty text when every step of theirs did what it asked); each
    // outcome comes back in order. The customer starts once the first step's request has
    // reached the service: the browser's start and the page's load have a bound of their own.
    std::vector<BrowserPage::Outcome> RunPage(const std::string& origin,
                                              const std::vector<BrowserPage::Step>& steps,
                                              const std::function<std::string()>& customer = {}) {
        page = std::make_unique<BrowserPage>(home.Path(), origin);
        PreparePage(*page);
        std::future<bool> ran =
            std::async(std::launch::async, [this, &steps] { return page->Run(port, steps); });
        if (customer) {
            EXPECT_EQ(OnceArrived(steps.front().request, ran, customer), "") << service->Output();
        }
        EXPECT_TRUE(ran.get()) << page->Problem();
        return page->Outcomes();
    }

    // What the customer says, once the service's trace shows the request; or that it did not
    // while the page ran.
    std::string OnceArrived(const std::string& request, const std::future<bool>& ran,
                            const std::function<std::string()>& customer) {
        const std::string line = request + "\n";
        const auto arrived = [&] { return service->Trace().find(line) != std::string::npos; };
        const auto pageEnded = [&] {
            return ran.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        };
        VirtualDesktop::WaitFor([&] { return arrived() || pageEnded(); },
                                BrowserPage::kRunPatience);
        return arrived() ? customer() : "the request did not reach the service while the page ran";
    }

    // What a test does to the program folder before the service starts, and to each page.
    virtual void PrepareProgram() {}
    virtual void PreparePage(BrowserPage& /*page*/) {}

    std::vector<std::string> CardCommands() {
        std::vector<std::string> commands = card->Log();
        std::erase_if(commands, [](const std::string& line) { return !IsCardCommand(line); });
        return commands;
    }

    VirtualDesktop desktop{true};
    TemporaryFolder home;
    std::filesystem::path socket = home.Path() / "driver.sock";
    ProgramFolder program;
    std::unique_ptr<CardSimulator> card;
    std::unique_ptr<ServiceProcess> service;
    std::unique_ptr<BrowserPage> page;
    int port = -1;
};

// The sequence with fetch() over HTTPS and plain HTTP and with preflighted requests, in turn.
TEST_F(ServiceInBrowser, FetchRunsTheCardSequence) {
    const char* const transports[] = {"https", "http", "preflight"};
    std::vector<BrowserPage::Step> steps{{"https", "ListReaders||" + Challenge()}};
    for (std::size_t i = 0; i < CardSequence().size(); ++i) {
        steps.push_back({transports[i % 3], CardSequence()[i].request});
    }
    const auto outcomes = RunPage(kListedOrigin, steps);
    ASSERT_EQ(outcomes.size(), steps.size());
    EXPECT_EQ(outcomes[0].status, "200");
    ExpectReaderList(outcomes[0].Text());
    for (std::size_t i = 0; i < CardSequence().size(); ++i) {
        const BrowserPage::Outcome& outcome = outcomes[i + 1];
        EXPECT_EQ(outcome.transport, steps[i + 1].transport);
        EXPECT_EQ(outcome.status, "200") << steps[i + 1].request;
        EXPECT_EQ(outcome.Text(), CardSequence()[i].reply) << "over " << outcome.transport;
    }

    // The browser asked before the first preflighted request (it keeps the answer for a few
    // seconds, so it may not ask again), and the service answered it.
    const std::string service = "https://127.0.0.1:" + std::to_string(port) + "/";
    const auto preflights = std::count_if(
        page->Requests().begin(), page->Requests().end(), [&](const BrowserPage::Request& request) {
            return request.method == "OPTIONS" && request.url == service;
        });
    EXPECT_GE(preflights, 1);
    EXPECT_THAT(page->Responses(), Contains("204 " + service));
    EXPECT_THAT(CardCommands(), Not(IsEmpty())) << "the simulator logs what it is sent";
}

// The sequence as WebSocket messages from the page on the listed origin by name.
TEST_F(ServiceInBrowser, WebSocketRunsTheCardSequence) {
    std::vector<BrowserPage::Step> steps{{"websocket", "ListReaders||" + Challenge()}};
    for (const Exchange& exchange : CardSequence()) {
        steps.push_back({"websocket", exchange.request});
    }
    const auto outcomes = RunPage(kListedByName, steps);
    ASSERT_EQ(outcomes.size(), steps.size() + 1);
    EXPECT_EQ(outcomes[0].status, "open");
    EXPECT_EQ(outcomes[0].text,
              (std::vector<std::string>{"RUZO-Security-protocol", "permessage-deflate"}))
        << "the agreed protocol and extension";
    EXPECT_EQ(outcomes[1].status, "message");
    ExpectReaderList(outcomes[1].Text());
    for (std::size_t i = 0; i < CardSequence().size(); ++i) {
        EXPECT_EQ(outcomes[i + 2].status, "message");
        EXPECT_EQ(outcomes[i + 2].Text(), CardSequence()[i].reply);
    }
}

// The service's certificate names ten loopback names here, so that a page can hint at twenty
// connections: two for each name, one anonymous and one credentialed.
class ServiceInBrowserWithHints : public ServiceInBrowser {
protected:
    static std::vector<std::string> Hosts() {
        std::vector<std::string> hosts{"127.0.0.1", "localhost"};
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
            hosts.push_back(std::string(name) + ".localhost");
        }
        return hosts;
    }

    void PrepareProgram() override {
        const std::vector<std::string> hosts = Hosts();
        ASSERT_TRUE(MakeCertificateSet(program.Path(), GetBuildSettings().PrivateKeyPassword,
                                       {hosts.begin() + 2, hosts.end()}));
    }

    void PreparePage(BrowserPage& page) override {
        page.HoldHintsPage("http://127.0.0.1:39181", Hosts());
    }
};

// A page of an origin the build does not list holds twenty preconnect hints to the service: the
// browser opens a connection for each, which finishes its handshake and sends nothing, more than
// the server has header tables. While that page stays open, the bank's page still runs its
// requests over fetch and over its WebSocket within a few seconds.
TEST_F(ServiceInBrowserWithHints, PreconnectHintsOfAnotherPageDoNotHoldTheBanksPage) {
    const std::vector<BrowserPage::Step> steps{{"https", "GetAPIVersion"},
                                               {"websocket", "GetAPIVersion"}};
    const auto outcomes = RunPage(kListedOrigin, steps);
    ASSERT_EQ(outcomes.size(), steps.size() + 1);
    EXPECT_EQ(outcomes[0].status, "200");
    EXPECT_THAT(outcomes[0].Text(), StartsWith("GetAPIVersion||0||"));
    EXPECT_EQ(outcomes[1].status, "open");
    EXPECT_EQ(outcomes[2].status, "message");
    EXPECT_THAT(outcomes[2].Text(), StartsWith("GetAPIVersion||0||"));
    EXPECT_LT(page->StepsTook(), std::chrono::seconds(10));
}

#ifdef ATM_DRIVE
// The sealed message of a reply "<word>||0||<sealed>", which further values may follow.
std::string SealedOf(const std::string& reply) {
    const std::size_t start = reply.find("||0||") + 5;
    return reply.substr(start, reply.find("||", start) - start);
}

// A postal "Transfer_V2", its values encrypted as the page encrypts them, sent on the page's
// WebSocket: the customer types the transferee and the amount into the service's own windows,
// and the card signs the transfer.
TEST_F(ServiceInBrowser, ATransferOverTheWebSocketIsSignedByTheCard) {
    TransferRequest request;
    request.readerName = kReaderName;
    const auto outcomes = RunPage(kListedOrigin, {{"websocket", request.Text()}}, [this] {
        return driven_customer::ConfirmPassbookTransfer(socket, "12345690000001", "1000");
    });
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].status, "open");
    EXPECT_EQ(outcomes[1].status, "message");
    const std::string reply = outcomes[1].Text();
    ASSERT_THAT(reply, StartsWith("Transfer_V2||0||")) << service->Output();
    const std::string text = ExpectSealedByTheCard(SealedOf(reply), card->Log());
    EXPECT_EQ(Element(text, "trns_out_account"), "0000012345678908") << text;
    EXPECT_EQ(Element(text, "trns_in_account"), "0012345690000001");
    EXPECT_EQ(Element(text, "trns_amount"), "00000000100000");
}

// A "CardLess_Apply" with fetch() over HTTPS: the customer chooses the withdrawal password in the
// service's password dialog and confirms; the card signs the application, which carries the
// password as a block sealed for the bank, bound to the card's primary account.
TEST_F(ServiceInBrowser, AnApplicationByFetchIsSignedByTheCard) {
    const application_script::Row& row = application_script::kRows[2];
    ASSERT_EQ(std::string(row.command), "CardLess_Apply");
    application_script::RequestValues values;
    values.readerName = kReaderName;
    const auto outcomes = RunPage(kListedOrigin, {{"https", Request(row, values)}}, [this, &row] {
        return driven_customer::ConfirmApplication(socket, row);
    });
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].status, "200");
    const std::string reply = outcomes[0].Text();
    ASSERT_THAT(reply, StartsWith("CardLess_Apply||0||")) << service->Output();
    const std::string text = ExpectSealedByTheCard(SealedOf(reply), card->Log());
    EXPECT_EQ(Element(text, "trns_out_account"), "0000012345678908") << text;
    EXPECT_EQ(Element(text, "trns_amount"), "00000000000000");
    // Digits 3 to 8 and 10 to 15 of the primary account.
    EXPECT_EQ(OpenPinBlock(Element(text, "reason")), FormatZeroBlock(row.password, "000123567890"));
}
#endif

#if ATM_CHECKS_ORIGINS
// A page on an origin the build does not list: nothing it sends is answered to it, its WebSocket
// is refused, and no command reaches the card, three PIN attempts included.
TEST_F(ServiceInBrowser, AnUnlistedOriginReachesNothing) {
    const std::vector<BrowserPage::Step> steps{
        {"https", "ConnectReader"},    {"http", "ConnectCard||" + kReaderName},
        {"preflight", "IssuerId"},     {"https", "VerifyPIN||12"},
        {"http", "VerifyPIN||F"},      {"https", "VerifyPIN||" + std::string(200, '9')},
        {"websocket", "CardAccounts"},
    };
    const auto outcomes = RunPage("http://127.0.0.1:39181", steps);
    ASSERT_EQ(outcomes.size(), steps.size() + 1);
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        const bool keptFromThePage = outcomes[i].status == "failed" ||
                                     (outcomes[i].status == "403" && outcomes[i].Text().empty());
        EXPECT_TRUE(keptFromThePage) << steps[i].transport << " " << steps[i].request << ": "
                                     << outcomes[i].status << " " << outcomes[i].Text();
    }
    EXPECT_EQ(outcomes[steps.size() - 1].status, "refused") << "the WebSocket is refused";
    EXPECT_EQ(outcomes.back().status, "failed");
    EXPECT_THAT(CardCommands(), IsEmpty()) << "a command reached the card";
    EXPECT_THAT(card->Status(), EndsWith(" tries=3")) << "the PIN tries are all left";
}
#endif

}  // namespace
