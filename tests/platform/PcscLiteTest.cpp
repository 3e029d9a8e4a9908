#include "pcsc/PcscLite.h"

#include <gtest/gtest.h>

namespace {

// Handles the client library does not know are refused without asking the daemon, so these hold
// whether or not a pcscd runs.
TEST(PcscLite, ResultsAreSigned32BitCodes) {
    platform::PcscLite pcsc;
    EXPECT_EQ(pcsc.ReleaseContext(0x7654321), -2146435069);  // invalid handle, not 2148532227
    EXPECT_EQ(pcsc.Disconnect(0x7654321, platform::pcsc::kResetCard),
              platform::pcsc::kInvalidHandle);
    EXPECT_EQ(platform::pcsc::kNoSmartcard, -2146435060);
}

TEST(PcscLite, IsTheResourceManagerUnlessATestInstallsAnother) {
    EXPECT_NE(dynamic_cast<platform::PcscLite*>(&platform::CurrentPcsc()), nullptr);
}

}  // namespace
