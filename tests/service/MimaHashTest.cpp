// "MimaHash" through the dispatcher and on its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/DebugOutput.h"
#include "commands/CommandHandlers.h"
#include "protocol/CommandDispatcher.h"
#include "session/ATMUtility.h"

using ::testing::HasSubstr;
using ::testing::Not;

// Runs three digests through the dispatcher and looks at the trace of each run. The reply carries
// code 0 and the digest in capital hexadecimal digits.
TEST(MimaHash, AnswersTheDigestsOfRfc1321AndTracesNoText) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    };
    CATMUtility state;
    for (const auto& c : cases) {
        // Made anew in each pass, so the trace examined belongs to this text alone.
        platform::DebugCapture trace;
        const std::string reply = std::string("MimaHash||0||") + c.digest;
        EXPECT_EQ(DispatchCommand(state, std::string("MimaHash||") + c.text), reply);
        // Only a text that no other value holds tells in the trace ("a" stands in "MimaHash").
        if (reply.find(c.text) == std::string::npos) {
            EXPECT_THAT(trace.Text(), Not(HasSubstr(c.text))) << c.text;
        }
    }
}

TEST(MimaHash, DigestsATextPastSixteenBitLengths) {
    // 70000 does not fit in 16 bits: a length kept there would wrap to 4464 and give another
    // digest.
    std::string text(70000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Gives printable bytes from 33 to 126. At index 97 the sum is 679 + 1 = 680, 680 % 94 is
        // 22, and the byte is 55, the digit 7. The i / 97 term keeps the text from repeating every
        // 94 bytes.
        text[i] = static_cast<char>(33 + (i * 7 + i / 97) % 94);
    }
    CATMUtility state;
    std::string output = "stale";
    // The digest md5sum gives for the same bytes.
    EXPECT_EQ(commands::MimaHash(state, text, output), 0);
    EXPECT_EQ(output, "4B3EBB21EFEEDF5137DC47CC5E7E5DDD");
}

TEST(MimaHash, AnEmptyTextIsRefusedWithAnEmptyOutput) {
    CATMUtility state;
    // A filled output shows that the refusal clears it instead of leaving it alone.
    std::string output = "stale";
    EXPECT_EQ(commands::MimaHash(state, "", output), 99);
    EXPECT_TRUE(output.empty());
    EXPECT_EQ(DispatchCommand(state, "MimaHash||"), "MimaHash||1||Incorrect Parameters")
        << "the wire sends no empty text";
}
