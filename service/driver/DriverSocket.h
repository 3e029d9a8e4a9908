#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "driver/DriverCommands.h"

// The driver's Unix socket: one command line a connection, answered with "ok" or "error" on the
// first line and the command's output after it, then closed. Connections are served one after
// the other on a thread of its own. The socket file is the owner's alone (mode 0600) and is
// removed when the socket closes.
class DriverSocket {
public:
    using Handler = std::function<DriverReply(const std::string& line)>;

    // Null when the path cannot be bound (it exists, or its folder does not); the reason goes to
    // the standard error.
    static std::unique_ptr<DriverSocket> Open(const std::filesystem::path& path, Handler handler);
    ~DriverSocket();
    DriverSocket(const DriverSocket&) = delete;
    DriverSocket& operator=(const DriverSocket&) = delete;

private:
    DriverSocket(std::filesystem::path path, int listener, int wake[2], Handler handler);
    void Serve();
    void Answer(int connection);

    std::filesystem::path path_;
    int listener_;
    int wakeRead_;
    int wakeWrite_;
    Handler handler_;
    std::thread thread_;
};
