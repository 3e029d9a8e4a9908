// TransOLMAR's re-insert through the real stack: pcsc-lite, pcscd with the vpcd driver and the
// card simulator, with the headless window host answering the prompt's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "reader/IfdReader.h"
#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "transaction/Transaction.h"
#include "window/HeadlessHost.h"

namespace {

using card_rig::CardSimulator;
using card_rig::kReader0;

class TransactionStack : public card_rig::StackTest<> {};

// The same card put back is written to and makes 14 commands. The bank card makes 13 with no write
// among them, gives 9940 and leaves the earlier output as it was.
TEST_F(TransactionStack, OlmarReinsertChecksTheCardPutBack) {
    const struct {
        const char* name;
        const char* putBack;  // a profile swapped in, or the same card
        const char* pin;      // of the card put back
        std::int32_t result;
        std::size_t commands;
    } cases[] = {
        {"the same card", nullptr, "123456", 0, 14},
        {"the bank card", "bank", "246810", 9940, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardSimulator postal(kReader0, "postal", {}, true);
        ASSERT_TRUE(postal.Inserted());
        IfdContext ifd;
        ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
        // Connecting may already have logged commands, so the count taken here marks where the
        // operation's own begin.
        const std::size_t logged = postal.Log().size();

        platform::HeadlessHost host;
        std::future<bool> customer;
        host.OnShow(191, [&](platform::ScriptedWindow&) {
            // The future lives outside the handler because one returned by std::async blocks in
            // its destructor until its work ends. Kept inside, it would hold the handler until the
            // card is back.
            customer = std::async(std::launch::async, [&] {
                if (!postal.Remove()) {
                    return false;
                }
                return c.putBack != nullptr ? postal.InsertProfile(c.putBack) : postal.Insert();
            });
        });
        transactionForm form;
        form.sessionId = "SESSION-0123456789ABCDEF";
        form.transTime = "20240102030405";
        form.IFD_ID = "ATM00042";
        form.IFDCheckCode = "12345678";
        form.PIN = c.pin;
        form.AccountIndex = "01";
        form.TAC_ID = "P014A1";
        form.TXCode = "2580";
        form.transAmount = "1000";
        form.DepositAccount = "0000000087654321";
        std::string output = "earlier output";
        CTransaction engine(&ifd);
        EXPECT_EQ(engine.TransOLMAR(form, output, "Y", "1"), c.result);
        // A handler that never ran leaves the future without a state, and get() on it would be
        // undefined, so the assertion stops the test first.
        ASSERT_TRUE(customer.valid()) << "the prompt was shown";
        EXPECT_TRUE(customer.get());

        std::vector<std::string> commands;
        const std::vector<std::string> log = postal.Log();
        // Entries that begin with "> " are taken as commands and the two marker characters cut
        // off, which leaves hexadecimal text such as 00E2 and what follows.
        for (std::size_t i = logged; i < log.size(); ++i) {
            if (log[i].starts_with("> ")) {
                commands.push_back(log[i].substr(2));
            }
        }
        EXPECT_EQ(commands.size(), c.commands);
        const bool written =
            std::any_of(commands.begin(), commands.end(),
                        [](const std::string& s) { return s.starts_with("00E2"); });
        EXPECT_EQ(written, c.result == 0);
        EXPECT_EQ(output != "earlier output", c.result == 0);
    }
}

}  // namespace
