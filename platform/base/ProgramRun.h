#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// Runs a program with no arguments, the inherited environment and current folder, detached from
// any terminal (a session of its own, standard input from /dev/null; its output goes where ours
// goes) and with the default signal handling, and waits until it ends, however long that takes.
// Returns its exit status (128 + the signal's number when a signal ended it), or nothing when it
// could not be started (missing, not executable).
std::optional<int> RunProgramAndWait(const std::filesystem::path& program);

}  // namespace platform
