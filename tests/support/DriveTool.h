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

inline Driven RunDrive(const std::filesystem::path& socket, const std::string& arguments) {
    const std::string command =
        "ATM_DRIVER_SOCKET='" + socket.string() + "' '" ATM_DRIVE "' " + arguments + " 2>&1";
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
