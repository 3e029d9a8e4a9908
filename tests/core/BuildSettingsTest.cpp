#include "resources/settings/BuildSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "crypto/CryptUtil.h"

TEST(BuildSettings, DevelopmentSettingsAreCompiledIn) {
    EXPECT_EQ(GetBuildSettings().PrivateKeyPassword, "3806");
}

TEST(BuildSettings, KeyMaterialHasTheFormsTheBankShares) {
    const BuildSettings& s = GetBuildSettings();
    EXPECT_EQ(s.BankPublicKeyText.size(), 392u);
    EXPECT_EQ(s.KeyTableText.size(), 286u);
    EXPECT_TRUE(
        std::regex_match(s.KeyTableText, std::regex("NEWAES:[0-9A-F]{64};NEWCR:[0-9A-F]{64};"
                                                    "NEWMAC:[0-9A-F]{64};NEWBHO:[0-9A-F]{64}")));
    EXPECT_TRUE(std::regex_match(s.KeyTableKey, std::regex("[0-9A-Fa-f]{64}")));
    EXPECT_EQ(s.FixedAesIV.size(), 16u);
    EXPECT_EQ(s.EnvelopeIV.size(), 8u);
    EXPECT_EQ(s.ChallengeToken.size(), 8u);
    EXPECT_EQ(s.ChallengeSuffix.size(), 36u);
    CCryptUtil crypt;
    EXPECT_EQ(crypt.LoadKeyTable(), 0);
}
