/*
 * Runs small shell scripts to check how a program is started and waited for. The result is its
 * exit code, 128 plus the signal number if a signal ended it, or no value if it could not be
 * started.
 */
#include "base/ProgramRun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Gives each test a new temporary folder for its script and output, and deletes it afterwards.
class ProgramRun : public ::testing::Test {
protected:
    ProgramRun() {
        // mkdtemp writes the final name into this array, so it cannot be a constant.
        char pattern[] = "/tmp/program-run-XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    ~ProgramRun() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path Script(const std::string& body, bool executable = true) {
        // The name is fixed, so a second script in the same test replaces the first.
        std::filesystem::path path = folder_ / "script.sh";
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), executable ? 0700 : 0600);
        return path;
    }
    std::string Read(const char* name) {
        std::ifstream in(folder_ / name);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path folder_;
};

// Waited for until it ends; no arguments, standard input empty, no terminal, our environment.
TEST_F(ProgramRun, RunsDetachedAndIsWaitedFor) {
    setenv("PROGRAM_RUN_TEST", "inherited", 1);
    const std::string out = (folder_ / "out").string();
    // The script reports what it finds: $# is its argument count, cat copies its standard input,
    // and opening /dev/tty succeeds only with a controlling terminal. The one line "0 inherited"
    // thus means no arguments, empty input and no terminal.
    const auto path = Script(
        "sleep 0.3\n"
        "echo \"$# $PROGRAM_RUN_TEST\" > " +
        out +
        "\n"
        "cat >> " +
        out +
        "\n"
        "if (: < /dev/tty) 2>/dev/null; then echo tty >> " +
        out +
        "; fi\n"
        "exit 3\n");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::RunProgramAndWait(path), 3);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
    EXPECT_EQ(Read("out"), "0 inherited\n");
    unsetenv("PROGRAM_RUN_TEST");
}

TEST_F(ProgramRun, MissingOrNotExecutableIsNotStarted) {
    EXPECT_EQ(platform::RunProgramAndWait(folder_ / "missing.sh"), std::nullopt);
    EXPECT_EQ(platform::RunProgramAndWait(Script("exit 0\n", false)), std::nullopt);
}

// Our handlers and blocked signals are not the program's: a stop signal ends it as usual.
TEST_F(ProgramRun, TheProgramHasTheDefaultSignalHandling) {
    std::signal(SIGTERM, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    // The results are 143 and 130. Had the program inherited the ignored or the blocked signal,
    // the script would sleep for five seconds and end with 0.
    EXPECT_EQ(platform::RunProgramAndWait(Script("kill -TERM $$\nsleep 5\n")), 128 + SIGTERM);
    EXPECT_EQ(platform::RunProgramAndWait(Script("kill -INT $$\nsleep 5\n")), 128 + SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    std::signal(SIGTERM, SIG_DFL);
}

}  // namespace
