/*
 * Checks where debug text goes: to the innermost live capture, or, without one, to the file that
 * an environment variable names, or nowhere. The environment cases run in a child process, so
 * their settings do not reach the other tests.
 */
#include "base/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TemporaryFolder.h"

TEST(DebugOutput, CaptureReceivesNarrowBytesAndWideTextAsUtf8) {
    platform::DebugCapture capture;
    OutputDebugStringA("Call IFD_ConnectReader\n");
    OutputDebugStringA("\xA5\x78");  // code page 950 bytes stay as they are
    OutputDebugStringW(u"\u53F0\n");
    // A null pointer is accepted and adds nothing to the text.
    OutputDebugStringA(nullptr);
    EXPECT_EQ(capture.Text(), "Call IFD_ConnectReader\n\xA5\x78\xE5\x8F\xB0\n");
}

TEST(DebugOutput, InnermostCaptureReceivesTheText) {
    platform::DebugCapture outer;
    {
        platform::DebugCapture inner;
        OutputDebugStringA("inner");
        EXPECT_EQ(inner.Text(), "inner");
    }
    // The inner capture is gone, so the outer one receives text again. That it holds just this
    // word shows the inner text was not passed on.
    OutputDebugStringA("outer");
    EXPECT_EQ(outer.Text(), "outer");
}

TEST(DebugOutputDeathTest, WritesToTheFileTheEnvironmentNames) {
    const TemporaryFolder folder;
    const std::string path = folder.File("debug-output.txt");
    EXPECT_EXIT(
        {
            setenv("ATM_DEBUG_OUTPUT", path.c_str(), 1);
            OutputDebugStringA("line one\n");
            OutputDebugStringW(u"line two\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The child has exited by now, so what it wrote can be read whole.
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), "line one\nline two\n");
}

TEST(DebugOutputDeathTest, SilentWithoutTheEnvironment) {
    // The pattern is matched against the child's standard error, which must therefore be empty.
    EXPECT_EXIT(
        {
            unsetenv("ATM_DEBUG_OUTPUT");
            OutputDebugStringA("nothing to see");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}
