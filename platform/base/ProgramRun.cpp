/*
 * Starts a program with posix_spawn and blocks until it ends, turning its wait status into one
 * number. SpawnSetup owns the attributes and file actions of the spawn, and its Prepare must
 * succeed first: without them the child would share our session, signal mask and standard input.
 */
#include "base/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

// The attributes and file actions of one spawn, released when it is done.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawnattr_init(&attributes_);
        posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool Prepare() {
        // Blocked signals stay blocked across an exec, so the child is given an empty mask.
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        // Ignored signals also stay ignored across an exec; these five are put back to their
        // default action.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) {
            sigaddset(&defaults, signal);
        }
        const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        return posix_spawnattr_setflags(&attributes_, flags) == 0 &&
               posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
               posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
               posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY,
                                                0) == 0;
    }

    const posix_spawnattr_t* Attributes() const { return &attributes_; }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
};

}  // namespace

std::optional<int> RunProgramAndWait(const std::filesystem::path& program) {
    SpawnSetup setup;
    if (!setup.Prepare()) {
        return std::nullopt;
    }
    // The argument array needs writable characters, hence a local string that outlives the spawn.
    // The path serves as the program's argv[0].
    std::string name = program.string();
    char* arguments[] = {name.data(), nullptr};
    pid_t child = -1;
    // glibc reports a program that cannot be executed here, not as the child's exit status.
    if (posix_spawn(&child, name.c_str(), setup.Actions(), setup.Attributes(), arguments,
                    environ) != 0) {
        return std::nullopt;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal handled in this process can interrupt the wait; giving up then would leave the
        // child unreaped. Other errors return nothing although the program was started.
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A child ended by SIGKILL, signal 9, gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : status;
}

}  // namespace platform
