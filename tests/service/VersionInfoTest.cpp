/*
 * Pins the version texts down: the build's own number, the four numbers taken from a kernel
 * release, the operating-system text and the version window's text. The build number stands as a
 * literal in more than one test, so a new build means changing each.
 */
#include "protocol/VersionInfo.h"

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

TEST(VersionInfo, VersionWindowTextAndItsFallback) {
    char buffer[256];
    ASSERT_EQ(GetModuleFileVersionA(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "1.2603.30.1");
    // Five bytes hold four characters and the terminator.
    char small[5];
    ASSERT_EQ(GetModuleFileVersionA(small, sizeof small), 0);
    EXPECT_STREQ(small, "1.26") << "cut to the buffer";
    EXPECT_EQ(GetModuleFileVersionA(buffer, 0), -1);

    EXPECT_EQ(VersionWindowText(buffer), "1.2603.30.1@20260330:1100");
    EXPECT_EQ(VersionWindowText(std::nullopt), "1, 2603, 30, 1");
}
