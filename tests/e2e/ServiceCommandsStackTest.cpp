// The frequent-account and application commands end to end: the page's requests over HTTPS or
// WebSocket to the request server, the real card stack (pcsc-lite, pcscd with the vpcd driver)
// and the card simulator with the postal demo card; the customer works the dialogs on the
// headless host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/DebugOutput.h"
#include "cardsim/FinancialCard.h"
#include "resources/templates/Template200.h"
#include "resources/templates/Template201.h"
#include "services/FrequentAccountEditor.h"
#include "support/ApplicationScript.h"
#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/DevelopmentPeer.h"
#include "support/HexBytes.h"
#include "support/LiveDialog.h"
#include "support/PageExchange.h"
#include "support/SealedMessage.h"
#include "support/ServerFixture.h"
#include "window/HeadlessHost.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using namespace application_script;
using card_rig::CardSimulator;
using card_rig::kReader0;
using Window = platform::ScriptedWindow;

// The card's PIN here: one no other value holds (the demo card's own, 123456, stands in its
// accounts), so a trace that held it would show.
constexpr const char* kPin = "907153";
constexpr int kCardPrompt = 191;
// A log line of this shape is an append sent to the card: four header bytes, then a length byte,
// the record and one closing byte. LastWrittenRecord cuts the record out by these positions.
constexpr const char* kWrite = "> 00E21080";

// The customer gives a new account in the editor: bank 812, account, comment "rent", and confirms
// (the question box answers OK).
void GiveAccount(Window& editor) {
    // The bank is found by the first three characters of the item text, so the test does not
    // depend on where the combo lists it.
    const std::vector<CString>& banks = editor.Control(template201::kBankCombo).items;
    for (std::size_t item = 0; item < banks.size(); ++item) {
        if (banks[item].Left(3) == u"812") {
            editor.Choose(template201::kBankCombo, static_cast<int>(item));
        }
    }
    // The digits go to the field that was clicked last, so the account display has to be clicked
    // before the keypad is used.
    editor.Click(template201::kAccountDisplay);
    const auto& dialog = LiveDialog<CCommACCTMDFY>(editor);
    // A digit has no fixed key: keypad.shown tells which digit each position holds in this dialog,
    // and the position showing it is clicked. If position 4 shows '1', the first click goes to
    // kFirstKey + 4.
    for (const char digit : std::string("1234567890")) {
        for (int k = 0; k < CVKB::kPositions; ++k) {
            if (dialog.keypad.shown[std::size_t(k)] == digit) {
                editor.Click(template201::kFirstKey + k);
            }
        }
    }
    editor.Type(template201::kCommentEdit, u"rent");
    // The confirm click is queued with a zero delay instead of made here, so this function returns
    // to its caller, which may still have scripts to set up, before the editor closes.
    editor.After(std::chrono::milliseconds(0),
                 [](Window& typed) { typed.Click(template201::kConfirm); });
}

// Builds command||null||IV||entries and adds ||maximum only when one is given, so CommACCT_Add
// goes out with four fields and CommACCT_Set with five. The word "null" for the entries is sent in
// the clear; other entries are encrypted under the same IV as the maximum.
std::string AccountListRequest(const std::string& command, const std::string& entries,
                               const std::string& maximum) {
    const BankPeer& peer = DevelopmentPeer();
    std::string request = command + "||null||" + peer.EncryptIvParameter(kRequestIv) + "||" +
                          (entries == "null" ? entries : peer.EncryptValue(kRequestIv, entries));
    return maximum.empty() ? request : request + "||" + peer.EncryptValue(kRequestIv, maximum);
}

// The text sealed in a reply of result 0, opened with the development key.
std::string Opened(const std::string& reply, const std::string& command) {
    const std::string prefix = command + "||0||";
    // A failure comes back as text, not as a test failure: the caller compares the result with the
    // expected XML, and the mismatch then prints the whole reply, result code included.
    if (!reply.starts_with(prefix)) {
        return "not sealed: " + reply;
    }
    const auto envelope = DevelopmentPeer().OpenEnvelope(reply.substr(prefix.size()));
    return envelope && envelope->macRight ? envelope->text : "not sealed right";
}

// Fixture run once per transport. The parameter supplies only the function that opens the
// exchange, so the tests themselves are the same over HTTPS and WebSocket.
class ServiceCommandsStack : public card_rig::StackTest<::testing::TestWithParam<Transport>> {
protected:
    void SetUp() override {
        StackTest::SetUp();
        // A skip or a fatal assertion in the base SetUp returns only from that function, so it has
        // to be checked here before the server and the card are used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_GT(server.Port(), 0);
        card = std::make_unique<CardSimulator>(kReader0, "postal", std::vector<std::string>{}, true,
                                               kPin);
        ASSERT_TRUE(card->Inserted());
        send = GetParam().open(server);
    }

    // The record of the card's last write, as hexadecimal.
    std::string LastWrittenRecord() {
        // Later writes overwrite earlier ones, so the last one remains. The log keeps growing over
        // a test with many commands, which is why this is read right after each reply. "none"
        // means the card was never written.
        std::string record = "none";
        for (const std::string& line : card->Log()) {
            if (line.starts_with(kWrite)) {
                // With the line "> 00E21080" "04" "41424344" "00", skipping the prefix and the two
                // length digits leaves "4142434400", and dropping the final byte leaves
                // "41424344".
                record = line.substr(std::string(kWrite).size() + 2);
                record.resize(record.size() - 2);
            }
        }
        return record;
    }

    // A host of its own for each command: scripts add up in a host.
    platform::HeadlessHost& Fresh() {
        // The reference handed out is good only until the next call, which destroys the host
        // together with its scripts.
        host.reset();
        return host.emplace();
    }

    // Declared first, so it captures before the server is built and is destroyed after it; the
    // output of the server's start is in the trace too.
    platform::DebugCapture trace;
    std::optional<platform::HeadlessHost> host;
    RunningServer server;
    std::unique_ptr<CardSimulator> card;
    // Sends one request and returns its reply. It is set at the end of SetUp and, being last here,
    // is destroyed before the server it talks to.
    Exchange send;
};

TEST_P(ServiceCommandsStack, EachApplicationConfirmedWithThePinOnTheScreenAndOnTheReader) {
    // A second instance of the same card data, apart from the simulator, used only to work out the
    // code the simulated card should have returned.
    const cardsim::FinancialCard demo(cardsim::PostalCard());
    for (const Row& row : kRows) {
        for (const char* readerType : {"1", "2"}) {
            const std::string name = std::string(row.command) + " reader type " + readerType;
            const bool onScreen = readerType == std::string("1");
            platform::HeadlessHost& scripted = Fresh();
            // onScreen is copied and the row is held by reference; the script runs inside send
            // below, while both are in scope. An empty PIN stands for one typed on the reader.
            scripted.OnShow(row.passwordTemplate, [&row, onScreen](Window& w) {
                TypePassword(w, row, onScreen ? kPin : "");
            });
            // Lives for one command only. If an assertion leaves the loop early, the destructor of
            // a std::async future still waits for its thread, so the card is not used after the
            // test.
            std::future<bool> customer;
            scripted.OnShow(kCardPrompt, [&](Window&) {
                // The card is moved on another thread so that this script returns at once and the
                // dialog can go on to notice the removal and the insertion.
                customer = std::async(std::launch::async,
                                      [this] { return card->Remove() && card->Insert(); });
            });
            scripted.OnShow(kConfirmTemplate, [](Window& w) { w.Click(kConfirmButton); });
            RequestValues values;
            values.readerName = kReader0.name;
            values.readerType = readerType;
            const std::string prefix = std::string(row.command) + "||0||";
            const std::string reply = send(Request(row, values));
            // Fatal, because the code below cuts the prefix off by its length and would otherwise
            // try to open an error reply as an envelope.
            ASSERT_THAT(reply, StartsWith(prefix)) << name;
            if (customer.valid()) {
                EXPECT_TRUE(customer.get()) << name;
            }
            EXPECT_EQ(customer.valid() || onScreen, onScreen) << name;

            const auto opened = DevelopmentPeer().OpenEnvelope(reply.substr(prefix.size()));
            ASSERT_TRUE(opened.has_value()) << name;
            EXPECT_TRUE(opened->macRight) << name;
            const std::string serial = Element(opened->text, "icc_no");
            // Stops here when the element is absent: std::stoul below would throw on the
            // placeholder text.
            ASSERT_NE(serial, "(no icc_no)") << opened->text;
            const std::string record = LastWrittenRecord();
            // The code is recomputed from the serial number in the reply and the record the card
            // really received. It matches only if both belong to the same write as the code.
            EXPECT_EQ(Element(opened->text, "tsac"),
                      HexOf(demo.ComputeTac(std::stoul(serial), HexBytes(record))))
                << name;
            const std::string reason = Element(opened->text, "reason");
            if (std::string(row.command).starts_with("CardLess")) {
                // The deposit account is the card's primary account: digits 3 to 8 and 10 to 15.
                EXPECT_EQ(OpenPinBlock(reason), FormatZeroBlock(row.password, "000123567890"))
                    << name;
            } else if (row.bonding) {
                // Only the length of the opened block is checked for these rows, not its content.
                EXPECT_EQ(OpenPinBlock(reason).size(), 16u) << name;
            } else {
                EXPECT_EQ(reason, row.password) << name << ": the certificate's password as is";
            }
        }
    }
    // Checked once at the end, as the trace has gathered the output of all rows and both reader
    // types by then.
    EXPECT_THAT(trace.Text(), Not(HasSubstr(kPin)));
    for (const Row& row : kRows) {
        EXPECT_THAT(trace.Text(), Not(HasSubstr(row.password))) << row.command;
    }
}

TEST_P(ServiceCommandsStack, TheFrequentAccountsConfirmed) {
    // Ends just after the opening email tag, so each expectation below can add its own address and
    // closing tags.
    constexpr const char* kRecord =
        "<Darvelox><rec><bank>812</bank><acc>1234567890</acc><comment>rent</comment><email>";
    std::optional<Window> list;
    Fresh();
    host->OnShow(template200::kId, [&list](Window& w) {
        // The list window is kept before Add is clicked, because the editor's script needs it to
        // close the list afterwards.
        list.emplace(w);
        w.Click(template200::kAdd);
    });
    host->OnShow(template201::kId, [&list](Window& editor) {
        GiveAccount(editor);
        // OK on the list is queued, not clicked, while the editor is still open; the list is
        // confirmed once the new account has been taken over.
        list->After(std::chrono::milliseconds(0), [](Window& l) { l.Click(IDOK); });
    });
    // The request brings no entries and a maximum of 5; the account in the reply can only come
    // from the dialogs. No address was typed, so the email element is empty.
    EXPECT_EQ(Opened(send(AccountListRequest("CommACCT_Set", "null", "5")), "CommACCT_Set"),
              std::string(kRecord) + "</email></rec></Darvelox>");

    // Here the account comes with the request: bank 812 and the account run together, then comment
    // and address on lines of their own. The editor is confirmed untouched. The fresh host drops
    // the earlier script, which would have typed the account again.
    Fresh().OnShow(template201::kId, [](Window& editor) { editor.Click(template201::kConfirm); });
    EXPECT_EQ(Opened(send(AccountListRequest("CommACCT_Add", "8121234567890\nrent\nx@y.com", "")),
                     "CommACCT_Add"),
              std::string(kRecord) + "x@y.com</email></rec></Darvelox>");
}

// The name function puts the transport's name into the test name in place of an index.
INSTANTIATE_TEST_SUITE_P(Transports, ServiceCommandsStack, ::testing::Values(kHttps, kWebSocket),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
