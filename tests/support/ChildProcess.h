#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A program run by a test or a benchmark, ended (SIGTERM, then SIGKILL) when the object ends
// unless it has been waited for.
class ChildProcess {
public:
    struct Options {
        // Variables set (or, with no value, removed) on top of this process's environment.
        std::map<std::string, std::optional<std::string>> environment;
        // Where standard output and standard error go (appended); empty: where ours go.
        std::filesystem::path output;
        // Kept open in the child as this descriptor number, when not -1.
        int passFd = -1;
    };

    ChildProcess(const std::vector<std::string>& arguments, const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Signal(int signal) const;
    // The exit status (128 + the number of a signal that ended it), or nothing when it has not
    // ended within the patience.
    std::optional<int> Wait(std::chrono::milliseconds patience);
    bool Running();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};
