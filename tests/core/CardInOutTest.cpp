// The card re-insert prompt on the in-process fake of PC/SC, the headless window host and a
// virtual clock on which the customer acts at given times.
#include "prompt/CardInOut.h"

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "cardsim/FinancialCard.h"
#include "gdi/Picture.h"
#include "reader/IfdReader.h"
#include "resources/ResourceData.h"
#include "support/CustomerClock.h"
#include "support/FakeCardStack.h"
#include "support/FakePcsc.h"
#include "window/BitmapDC.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"

using namespace std::chrono_literals;

namespace {

constexpr const char16_t* kReader = u"Fake Reader 0";

// The picture of an "IMAGE" resource as the prompt draws it over its client area.
platform::Bitmap Expected(int resource, CSize size) {
    // The picture is stretched to the client size by the same drawing code, so the bitmaps can be
    // compared for equality.
    platform::Bitmap bitmap(size.cx, size.cy);
    platform::BitmapDC dc(bitmap);
    dc.DrawImage(*platform::DecodePicture(*resources::FindResourceData("IMAGE", resource)),
                 CRect(0, 0, size.cx, size.cy));
    return bitmap;
}

// Starts each test with a connected card, and with the calls and trace of that connection cleared,
// so that what a test reads comes from the prompt alone. The order of the members matters: the
// clock is built before the ScopedClock that refers to it and destroyed after it.
class CardInOut : public ::testing::Test {
protected:
    CardInOut() {
        EXPECT_EQ(IFD_ConnectCard(ifd, "Fake Reader 0"), 0);
        fake.ClearCalls();
        trace.Clear();
    }

    // The picture the prompt shows now.
    platform::Bitmap Shown() const {
        // With no prompt on show this is a null bitmap, which the tests tell apart by IsNull.
        const auto* prompt = host.FindShown(191);
        return prompt != nullptr ? prompt->window.overlay : platform::Bitmap();
    }

    FakeCardStack stack;
    FakePcsc& fake = stack.fake;
    CustomerClock clock;
    platform::ScopedClock useClock{clock};
    platform::HeadlessHost host;
    platform::DebugCapture trace;
    cardsim::FinancialCard& card = stack.card;
    IfdContext ifd;
};

}  // namespace

TEST_F(CardInOut, PullOutThenInsertEndsWithTheSessionClosed) {
    platform::Bitmap whileIn;
    platform::Bitmap whileOut;
    // Stage 1 polls every 100 ms, so a card pulled at 250 ms is noticed at 300 ms. Stage 2 then
    // looks at 1800 ms and 2900 ms, and the later look finds the card inserted at 2500 ms.
    clock.At(250ms, [&] {
        whileIn = Shown();
        fake.RemoveCard(kReader);
    });
    clock.At(2500ms, [&] {
        whileOut = Shown();
        fake.InsertCard(kReader, card);
    });
    EXPECT_EQ(InnerCardInOut(ifd, 600), 0);

    // Size and the pictures below mean nothing if the prompt was not up at 250 ms, so this one
    // stops the test.
    ASSERT_FALSE(whileIn.IsNull());
    const CSize client = whileIn.Size();
    EXPECT_EQ(client, CSize(359, 93));  // 239 x 57 dialog units
    EXPECT_TRUE(whileIn == Expected(1052, client)) << "pull-out picture while the card is in";
    EXPECT_TRUE(whileOut == Expected(1053, client)) << "insert picture once it is out";
    EXPECT_EQ(host.FindShown(191), nullptr) << "the prompt is gone";
    EXPECT_EQ(ifd.context, 0);
    EXPECT_EQ(fake.OpenContexts(), 0u);
    EXPECT_EQ(fake.OpenCards(), 0u);
    // rfind with position 0 can match only at the start, so this asks whether the trace begins
    // with the line.
    EXPECT_EQ(trace.Text().rfind("In function InnerCardInOut\n", 0), 0u);
    EXPECT_NE(trace.Text().find("asking plug in card\n"), std::string::npos);
    EXPECT_NE(trace.Text().find("Call IFD_DisConnectCard\nCall IFD_DisConnectReader\n"),
              std::string::npos);
}

TEST_F(CardInOut, ACardAlreadyOutGoesStraightToTheSecondStage) {
    fake.RemoveCard(kReader);
    // Due at 0 ms, but acted on only as the prompt sleeps, so its first look still finds the
    // reader empty. The sleeps below therefore hold no 100 ms poll of stage 1.
    clock.At(0ms, [&] { fake.InsertCard(kReader, card); });
    EXPECT_EQ(InnerCardInOut(ifd, 600), 0);
    // Stage 2 at once: 500 ms, then one poll (500 + 500), then 300 before closing and 100 after.
    EXPECT_EQ(clock.Sleeps(),
              (std::vector<platform::Milliseconds>{500ms, 500ms, 500ms, 300ms, 100ms}));
}

TEST_F(CardInOut, ACardLeftInFailsWithinItsBudget) {
    EXPECT_EQ(InnerCardInOut(ifd, 1), RC_CARDINOUT_FAILED);
    EXPECT_EQ(clock.Slept(), 600ms);  // one poll of 100 ms, then 500 before closing
    // The same session serves a second prompt, which shows that a failed one leaves it usable.
    EXPECT_EQ(InnerCardInOut(ifd, 5), RC_CARDINOUT_FAILED);
    EXPECT_NE(ifd.context, 0) << "the session is left as it was";
    EXPECT_EQ(fake.OpenCards(), 1u);
    EXPECT_EQ(host.FindShown(191), nullptr);
}

TEST_F(CardInOut, TheBudgetIsSharedByBothStages) {
    clock.At(250ms, [&] { fake.RemoveCard(kReader); });
    EXPECT_EQ(InnerCardInOut(ifd, 5), RC_CARDINOUT_FAILED);
    // Three polls of 100 ms in stage 1 leave two of the five for stage 2 (500 + 500 + 100 each),
    // after its first 500 ms; then the 500 ms before closing.
    EXPECT_EQ(clock.Sleeps(),
              (std::vector<platform::Milliseconds>{100ms, 100ms, 100ms, 500ms, 500ms, 500ms, 100ms,
                                                   500ms, 500ms, 100ms, 500ms}));
    EXPECT_EQ(host.FindShown(191), nullptr);
}

TEST_F(CardInOut, AReaderThatGoesAwayWhileTheCardIsInFails) {
    clock.At(150ms, [&] { fake.RemoveReader(kReader); });
    EXPECT_EQ(InnerCardInOut(ifd, 600), RC_CARDINOUT_FAILED);
    EXPECT_EQ(clock.Slept(), 200ms + 500ms);  // two polls, then the pause before closing
}

TEST_F(CardInOut, AReaderThatGoesAwayWhileWaitingForTheCardFails) {
    clock.At(150ms, [&] { fake.RemoveCard(kReader); });
    // The card's absence is noticed at 200 ms, and stage 2 looks at 1700, 2800 and 3900 ms. The
    // last look finds the reader gone, and with the pause before closing the total stays near 4.5
    // s, far below what a budget of 600 would allow.
    clock.At(3000ms, [&] { fake.RemoveReader(kReader); });
    EXPECT_EQ(InnerCardInOut(ifd, 600), RC_CARDINOUT_FAILED);
    EXPECT_LT(clock.Slept(), 6s);
    EXPECT_NE(trace.Text().find("asking plug in card\n"), std::string::npos);
}

TEST_F(CardInOut, ABudgetOfZeroOrLessFailsAtOnce) {
    // The budget is checked before anything else: no window is shown, no card call made and no
    // time spent.
    for (const int budget : {0, -5}) {
        EXPECT_EQ(InnerCardInOut(ifd, budget), RC_CARDINOUT_FAILED);
    }
    EXPECT_TRUE(clock.Sleeps().empty());
    EXPECT_TRUE(host.ShownTemplates().empty());
    EXPECT_TRUE(fake.CallKinds().empty());
}

TEST_F(CardInOut, StoppingTheServiceEndsThePolling) {
    // The stop is set on the current loop's queue, which the fixture does not own; it is cleared
    // at the end so that later tests do not start stopped.
    clock.At(300ms, [] { platform::MessageLoop::Current().Queue()->RequestStop(); });
    EXPECT_EQ(InnerCardInOut(ifd, 600), RC_CARDINOUT_FAILED);
    EXPECT_LT(clock.Slept(), 1s);
    platform::MessageLoop::Current().Queue()->ClearStop();
}

// Uses no fixture because the fixture would supply a window host. The fake and the clock are
// installed by hand, and the empty call list shows that the prompt fails before it touches the
// card.
TEST(CardInOutWithoutHost, APromptThatCannotBeShownIs98) {
    FakePcsc fake;
    const platform::ScopedPcsc usePcsc(fake);
    platform::VirtualClock clock;
    const platform::ScopedClock useClock(clock);
    IfdContext ifd;
    EXPECT_EQ(InnerCardInOut(ifd, 600), RC_CARDPROMPT_NOMEM);
    EXPECT_TRUE(fake.CallKinds().empty());
}
