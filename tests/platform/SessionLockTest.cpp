/*
 * Checks the file lock that lets one process at a time hold a given name. A forked child tries to
 * take the same name and reports the state it gets, since a second holder has to be another
 * process. The tests point XDG_RUNTIME_DIR at a folder of their own, which keeps them apart from a
 * real lock.
 */
#include "base/SessionLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using State = platform::SessionLock::State;

// A runtime folder of the test's own, set as XDG_RUNTIME_DIR while it lives.
class RuntimeFolder {
public:
    RuntimeFolder() {
        char pattern[] = "/tmp/session-lock-XXXXXX";
        path_ = mkdtemp(pattern);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old != nullptr) {
            // The value is copied because the setenv below may invalidate the pointer that getenv
            // returned.
            previous_ = old;
        }
        setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~RuntimeFolder() {
        // An empty saved value counts as not set, so the variable is removed.
        if (previous_.empty()) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
        }
        std::filesystem::remove_all(path_);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string previous_;
};

// The state another process finds the lock in.
State StateSeenByAnotherProcess(const char* name) {
    // The state travels as the exit code of the child, so its number must fit in eight bits. The
    // wait below also makes sure that the child has ended before the test goes on.
    const pid_t child = fork();
    if (child == 0) {
        const platform::SessionLock lock(name);
        // _exit skips destructors and exit handlers, so the copied test program does not clean up
        // or report a second time.
        _exit(static_cast<int>(lock.GetState()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<State>(WEXITSTATUS(status));
}

TEST(SessionLock, OneHolderInTheSessionAtATime) {
    // Declared before the lock so that it is destroyed after it, and the folder outlives the lock
    // file's use.
    const RuntimeFolder runtime;
    {
        const platform::SessionLock lock("POSTKESTRLRUNNING");
        ASSERT_EQ(lock.GetState(), State::Held);
        EXPECT_EQ(lock.Path(), runtime.Path() / "POSTKESTRLRUNNING.lock");
        EXPECT_EQ(StateSeenByAnotherProcess("POSTKESTRLRUNNING"), State::HeldElsewhere);
        EXPECT_EQ(StateSeenByAnotherProcess("ANOTHERLOCK"), State::Held) << "names are apart";
    }
    EXPECT_EQ(StateSeenByAnotherProcess("POSTKESTRLRUNNING"), State::Held)
        << "released with its holder";
}

TEST(SessionLock, WithoutARuntimeFolderTheUserIdNamesItInTmp) {
    const RuntimeFolder runtime;
    // The guard above still puts the original value back at the end.
    unsetenv("XDG_RUNTIME_DIR");
    // /tmp is shared, so the process id keeps test runs at the same time from meeting on one name.
    const std::string name = "session-lock-test-" + std::to_string(getpid());
    EXPECT_EQ(platform::SessionLock::PathFor(name),
              "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock");
    {
        const platform::SessionLock lock(name);
        EXPECT_EQ(lock.GetState(), State::Held);
        struct stat status {};
        ASSERT_EQ(stat(lock.Path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600U);
    }
    // This file lies outside the runtime folder, whose cleanup does not reach it.
    std::filesystem::remove(platform::SessionLock::PathFor(name));
}

// A link or a folder in the lock's place is never followed or taken: nothing is held.
TEST(SessionLock, ALinkInItsPlaceIsNotFollowed) {
    const RuntimeFolder runtime;
    const std::filesystem::path target = runtime.Path() / "elsewhere";
    std::filesystem::create_symlink(target, runtime.Path() / "LINKED.lock");
    const platform::SessionLock linked("LINKED");
    EXPECT_EQ(linked.GetState(), State::Unavailable);
    // The link points to a file that does not exist; opening it for creation through the link
    // would have made that file.
    EXPECT_FALSE(std::filesystem::exists(target));
    std::filesystem::create_directory(runtime.Path() / "FOLDER.lock");
    EXPECT_EQ(platform::SessionLock("FOLDER").GetState(), State::Unavailable);
}

}  // namespace
