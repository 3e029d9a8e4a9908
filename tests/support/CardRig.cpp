/*
 * Checks whether the rig's card daemon can be used and drives a simulator child over two pipes,
 * one command line out and one reply line back. The constructor spawns the child, reads its
 * "inserted" reply and then asks the reader itself, because the acknowledgement alone does not
 * show that pcscd has noticed the card. Later commands pass through Command, ReadReply and
 * ReadLine. Log lines met on the way to a reply gather in log_, and bytes read beyond a line stay
 * in pending_ for the next read.
 */
#include "support/CardRig.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/CString.h"
#include "pcsc/PcscLite.h"

namespace card_rig {
namespace {

namespace pcsc = platform::pcsc;

// A file that cannot be opened gives empty text, so callers treat a missing file and an empty one
// alike.
std::string FileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A process of another user (the rig's pcscd is root's) runs too: kill refuses it with EPERM.
bool ProcessRuns(pid_t pid) {
    // Zero and negative numbers would make kill address process groups instead of one process, so
    // they are refused first.
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The rig's state folder, which rig-run.sh names; empty outside a rig.
std::string StateFolder() {
    const char* const folder = std::getenv("ATM_CARD_RIG_DIR");
    return folder == nullptr ? std::string() : std::string(folder);
}

}  // namespace

std::string MachineNetwork() {
    const char* const network = std::getenv("ATM_MACHINE_NETWORK");
    return network == nullptr ? std::string() : std::string(network);
}

std::string Unavailable() {
    const std::string state = StateFolder();
    if (state.empty()) {
        return "not in a rig of its own: run it with ctest or tests/support/rig-run.sh";
    }
    const std::string reason = FirstLine(FileText(state + "/unavailable"));
    if (!reason.empty()) {
        return "the real card stack is not available: " + reason;
    }
    const std::string pid = FileText(state + "/pcscd.pid");
    // stol stops at the first character after the digits, so "412\n" gives 412.
    if (pid.empty() || !ProcessRuns(static_cast<pid_t>(std::stol(pid)))) {
        return "the rig's pcscd is not running";
    }
    return {};
}

bool UnderCi() {
    const char* const ci = std::getenv("CI");
    // Only the exact text "true" counts; "1" or "TRUE" does not.
    return ci != nullptr && std::string(ci) == "true";
}

bool WaitForCard(const VirtualReader& reader, bool present, std::chrono::milliseconds patience) {
    platform::PcscLite pcsc;
    platform::PcscContext context = 0;
    if (pcsc.EstablishContext(pcsc::kScopeUser, context) != pcsc::kSuccess) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // An unaware state makes the first GetStatusChange report the current state at once, so a card
    // that is already there needs no new event.
    platform::PcscReaderState state{CString::FromUtf8(reader.name), pcsc::kStateUnaware, 0};
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < deadline) {
        // Waiting in slices of 100 ms brings the loop back to its deadline even when the reader
        // never changes.
        const std::int32_t result = pcsc.GetStatusChange(context, 100, std::span(&state, 1));
        if (result == pcsc::kSuccess) {
            // One test serves both directions: with `present` false, a cleared flag gives false ==
            // false and ends the wait.
            reached = ((state.eventState & pcsc::kStatePresent) != 0) == present;
            // Handing back the state just seen makes the next call wait for a difference instead
            // of returning at once.
            state.currentState = state.eventState & ~pcsc::kStateChanged;
        } else if (result != pcsc::kTimeout) {
            // An error can come back without any waiting, so this pause keeps the loop from
            // spinning; a timeout has already waited.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    pcsc.ReleaseContext(context);
    return reached;
}

// A failed pipe or spawn does not throw: inserted_ stays false, which the caller reads through
// Inserted().
CardSimulator::CardSimulator(const VirtualReader& reader, const std::string& profile,
                             const std::vector<std::string>& faults, bool log,
                             const std::string& pin)
    : reader_(reader) {
    std::signal(SIGPIPE, SIG_IGN);  // a simulator that ended must not end the test
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps these descriptors out of other children, where a stray copy would hide
    // the end of a pipe. The copies that adddup2 makes for this child do not carry the flag.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<std::string> args{ATM_CARDSIM, "--port", std::to_string(reader.port), "--profile",
                                  profile};
    for (const std::string& fault : faults) {
        args.insert(args.end(), {"--fault", fault});
    }
    if (log) {
        args.emplace_back("--log");
    }
    if (!pin.empty()) {
        args.insert(args.end(), {"--pin", pin});
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers refer to the strings in `args`, which must not change from here until the
    // spawn.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here; with fromChild[1] still open, a read would never see that
    // the child had ended.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    // input_ and output_ are already set, so the destructor closes them after a failed spawn too,
    // while pid_ at -1 keeps it from signalling or waiting.
    if (spawned != 0) {
        pid_ = -1;
        return;
    }
    inserted_ =
        ReadReply("inserted", std::chrono::seconds(10)) == "inserted" && WaitForCard(reader_, true);
}

// Asks for an orderly end first and kills the child when "bye" does not come within 5 seconds.
// waitpid then reaps it in either case, and the wait for an empty reader keeps this card from
// being taken for the next simulator's.
CardSimulator::~CardSimulator() {
    if (pid_ > 0) {
        const std::string quit = "quit\n";
        if (write(input_, quit.data(), quit.size()) < 0 ||
            ReadReply("bye", std::chrono::seconds(5)) != "bye") {
            kill(pid_, SIGKILL);
        }
        waitpid(pid_, nullptr, 0);
        WaitForCard(reader_, false, std::chrono::seconds(5));
    }
    if (input_ >= 0) {
        close(input_);
    }
    if (output_ >= 0) {
        close(output_);
    }
}

bool CardSimulator::Remove() {
    return Command("remove", "removed") && WaitForCard(reader_, false);
}

bool CardSimulator::Insert() {
    return Command("insert", "inserted") && WaitForCard(reader_, true);
}

bool CardSimulator::Reconnect() {
    return Command("insert", "inserted");
}

bool CardSimulator::InsertProfile(const std::string& profile) {
    return Command("insert " + profile, "inserted") && WaitForCard(reader_, true);
}

std::string CardSimulator::Status() {
    const std::string line = "status\n";
    if (write(input_, line.data(), line.size()) < 0) {
        return {};
    }
    return ReadReply("status ", std::chrono::seconds(5));
}

std::vector<std::string> CardSimulator::Log() {
    Status();  // the simulator answers in order: what it logged before is read by then
    // log_ is not emptied, so each call returns the whole log since the start.
    return log_;
}

// ReadReply matches a prefix, but the whole line must equal the acknowledgement here: "error ..."
// or "inserted" with more text after it counts as failure.
bool CardSimulator::Command(const std::string& command, const std::string& acknowledgement) {
    const std::string line = command + "\n";
    if (pid_ <= 0 || write(input_, line.data(), line.size()) < 0) {
        return false;
    }
    return ReadReply(acknowledgement, std::chrono::seconds(10)) == acknowledgement;
}

// One deadline covers all the lines read, so a steady stream of log lines cannot prolong the wait.
std::string CardSimulator::ReadReply(const std::string& prefix,
                                     std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return {};
        }
        std::string line = ReadLine(left);
        // An empty line stands for a timeout or a closed pipe. An "error" line is returned at
        // once, so a refused command fails without using up the patience.
        if (line.empty() || line.starts_with(prefix) || line.starts_with("error")) {
            return line;
        }
        log_.push_back(std::move(line));
    }
}

// Reads arrive in arbitrary pieces: after "power on\ninser" this returns "power on" and keeps
// "inser", and a later "ted\n" completes "inserted".
std::string CardSimulator::ReadLine(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // The buffer is searched before polling, since a complete line may already be there with
        // nothing more to come.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{output_, POLLIN, 0};
        if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            return {};
        }
        char buffer[256];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) {
            return {};
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace card_rig
