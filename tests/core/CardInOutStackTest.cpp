// The card re-insert prompt through the real stack: pcsc-lite, pcscd with the vpcd driver and the
// card simulator, on the machine's clock, with the headless window host.
#include <gtest/gtest.h>

#include <future>

#include "prompt/CardInOut.h"
#include "reader/IfdReader.h"
#include "support/CardRig.h"
#include "window/HeadlessHost.h"

namespace {

using card_rig::CardSimulator;
using card_rig::kReader0;

// Asks the rig before each test whether the card stack can be used and skips with its reason if
// not. The host member lives as long as the test, so prompts have somewhere to appear.
class CardInOutStack : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string unavailable = card_rig::Unavailable();
        if (!unavailable.empty()) {
            GTEST_SKIP() << unavailable;
        }
    }

    platform::HeadlessHost host;
};

TEST_F(CardInOutStack, PullingTheCardOutAndInsertingItAgain) {
    CardSimulator postal(kReader0, "postal");
    ASSERT_TRUE(postal.Inserted());
    IfdContext ifd;
    ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);

    // InnerCardInOut blocks this thread, so the customer acts on another one, started first. The
    // && chain stops at the first step that fails, and get() below reports it.
    auto customer = std::async(std::launch::async, [&] {
        return card_rig::WaitForCard(kReader0, true) && postal.Remove() && postal.Insert();
    });
    EXPECT_EQ(InnerCardInOut(ifd, 30), 0);
    EXPECT_TRUE(customer.get());
    EXPECT_EQ(ifd.context, 0) << "the context is released";
    EXPECT_EQ(host.ShownTemplates(), std::vector<int>{191});
    // The caller connects again.
    EXPECT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
}

TEST_F(CardInOutStack, ACardLeftInFailsWithinItsBudget) {
    CardSimulator postal(kReader0, "postal");
    ASSERT_TRUE(postal.Inserted());
    IfdContext ifd;
    ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
    const auto start = std::chrono::steady_clock::now();
    // At the pace of 100 ms a poll and 500 ms before closing, a budget of 3 takes about 0.8 s; the
    // limit of 5 s leaves room for the real stack.
    EXPECT_EQ(InnerCardInOut(ifd, 3), RC_CARDINOUT_FAILED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(ifd.context, 0) << "the session is left as it was";
}

TEST_F(CardInOutStack, ResetConnectionReconnectsAtOnce) {
    CardSimulator postal(kReader0, "postal");
    ASSERT_TRUE(postal.Inserted());
    IfdContext ifd;
    ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
    EXPECT_EQ(IFD_ResetConnection(ifd, kReader0.name), 0);
    // An empty reader name is accepted too once a session has been made.
    EXPECT_EQ(IFD_ResetConnection(ifd, {}), 0);
}
}  // namespace
