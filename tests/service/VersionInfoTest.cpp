#include "VersionInfo.h"

#include <gtest/gtest.h>

TEST(VersionInfo, FileVersionIsTheBuildConstant) {
    EXPECT_EQ(GetFileVersionString(), "1.2603.30.1");
}

TEST(VersionInfo, KernelReleaseGivesFourNumbers) {
    struct Case {
        const char* release;
        const char* numbers;
    };
    const Case cases[] = {
        {"6.1.0-28-amd64", "6.1.0.28"},
        {"5.15.167.4-microsoft-standard-WSL2", "5.15.167.4"},
        {"6.12", "6.12.0.0"},
        {"4.19.0-27-cloud-amd64+1", "4.19.0.27"},
        {"rc-6.1", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KernelVersionNumbers(c.release), c.numbers) << c.release;
    }
}

TEST(VersionInfo, OperatingSystemTextOfTheRunningKernel) {
    std::string text = "stale";
    GetWindowsVersionText(text);
    EXPECT_TRUE(text.starts_with("Microsoft Windows [")) << text;
    EXPECT_TRUE(text.ends_with("]")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '.'), 3) << text;
}
