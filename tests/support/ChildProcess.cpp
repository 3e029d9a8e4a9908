/*
 * Spawns a program with a chosen environment, output and descriptor, and follows it until it is
 * reaped. Wait is the one place that reaps the child, and it stores the result in status_; Running
 * and the destructor build on it. Once status_ is set, the process number is no longer waited for.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace {

// Inherited variables named in `changes` are left out first and those with a value added after, so
// no name appears twice and one without a value disappears.
std::vector<std::string> EnvironmentWith(
    const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (changes.find(name) == changes.end()) {
            variables.push_back(variable);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            variables.push_back(name + "=" + *value);
        }
    }
    return variables;
}

// The result points into `texts`, which must outlive it unchanged; the closing null ends the list
// for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Exit code 3 stays 3, while an end by SIGKILL (9) gives 137.
int StatusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const Options& options) {
    std::vector<std::string> args = arguments;
    std::vector<std::string> variables = EnvironmentWith(options.environment);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(variables);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!options.output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.output.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        // Actions run in the order added, so standard error follows standard output to the file
        // opened just before.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    if (options.passFd >= 0) {
        // A descriptor dup'ed onto itself loses its close-on-exec flag in the child.
        posix_spawn_file_actions_adddup2(&actions, options.passFd, options.passFd);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // A child inherits the signal mask of the spawning thread; a blocked SIGTERM would leave the
    // destructor's polite request without effect.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    // A reaped child's number may already belong to another process, so it must not be signalled.
    if (pid_ <= 0 || status_) {
        return;
    }
    Signal(SIGTERM);
    if (!Wait(std::chrono::seconds(10))) {
        Signal(SIGKILL);
        Wait(std::chrono::seconds(10));
    }
}

bool ChildProcess::Signal(int signal) const {
    return pid_ > 0 && kill(pid_, signal) == 0;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds patience) {
    if (status_ || pid_ <= 0) {
        return status_;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            status_ = StatusOf(status);
            return status_;
        }
        // The deadline is tested after waitpid, so a patience of zero still checks once, which
        // Running relies on.
        if (ended < 0 || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// This may reap the child, but a later Wait still returns its stored status.
bool ChildProcess::Running() {
    return Started() && !Wait(std::chrono::milliseconds(0));
}
