#include "BuildSettings.h"

#include <gtest/gtest.h>

TEST(BuildSettings, DevelopmentSettingsAreCompiledIn) {
    EXPECT_EQ(GetBuildSettings().PrivateKeyPassword, "3806");
}
