#pragma once

// tools/drive run as a person runs it, against the socket of a driver hook. The test program
// defines ATM_DRIVE as the tool's path.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

struct Driven {
    int status = -1;     // the tool's exit status
    std::string output;  // its standard output and error
};

// The tool run by a shell command line that names it (with "2>&1" for its errors).
inline Driven RunDriveCommand(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    Driven driven;
    if (pipe == nullptr) {
        return driven;
    }
    char buffer[512];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        driven.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    driven.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return driven;
}

// The tool on the socket, with the arguments.
inline Driven RunDrive(const std::filesystem::path& socket, const std::string& arguments) {
    return RunDriveCommand("ATM_DRIVER_SOCKET='" + socket.string() + "' '" ATM_DRIVE "' " +
                           arguments + " 2>&1");
}
