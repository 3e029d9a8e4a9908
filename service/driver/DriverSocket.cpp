/*
 * Answers driver commands over a Unix socket. Open binds and listens first, then constructs the
 * object, whose thread runs Serve. Serve waits on the listener and on a pipe together, and takes
 * each connection through ReadLine, the handler and SendAll before accepting the next. The
 * destructor writes to the pipe to end the thread.
 */
#include "driver/DriverSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <iostream>

namespace {

constexpr std::size_t kMostLine = 4096;

bool SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // Without MSG_NOSIGNAL, a peer that has closed would raise SIGPIPE, which ends the process
        // by default.
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The command line of a connection, up to its line feed; empty when it sent none in time.
std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    pollfd entry{fd, POLLIN, 0};
    // The 5000 ms start afresh for each byte. A line holds at most 4095 characters: at 4096 the
    // loop ends before the line feed is read and the result is empty, as when the peer closes
    // early.
    while (line.size() < kMostLine && poll(&entry, 1, 5000) > 0 && recv(fd, &c, 1, 0) == 1) {
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return {};
}

}  // namespace

std::unique_ptr<DriverSocket> DriverSocket::Open(const std::filesystem::path& path,
                                                 Handler handler) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (name.empty() || name.size() >= sizeof address.sun_path) {
        std::cerr << "driver: the socket path is empty or too long\n";
        return nullptr;
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        return nullptr;
    }
    // Bound with no rights for the group and others, so no one else can connect meanwhile.
    const mode_t previous = umask(0177);
    const int bound = bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    umask(previous);
    int wake[2] = {-1, -1};
    if (bound != 0 || chmod(name.c_str(), 0600) != 0 || listen(listener, 4) != 0 ||
        pipe2(wake, O_CLOEXEC) != 0) {
        std::cerr << "driver: cannot listen on " << name << ": " << std::strerror(errno) << '\n';
        // When bind failed, the file at that path is not this socket's, so it stays.
        if (bound == 0) {
            unlink(name.c_str());
        }
        close(listener);
        return nullptr;
    }
    return std::unique_ptr<DriverSocket>(
        new DriverSocket(path, listener, wake, std::move(handler)));
}

// thread_ is declared last and so initialised last: Serve finds the listener, the pipe and the
// handler in place.
DriverSocket::DriverSocket(std::filesystem::path path, int listener, int wake[2], Handler handler)
    : path_(std::move(path)),
      listener_(listener),
      wakeRead_(wake[0]),
      wakeWrite_(wake[1]),
      handler_(std::move(handler)),
      thread_([this] { Serve(); }) {}

DriverSocket::~DriverSocket() {
    const char stop = 's';
    (void)write(wakeWrite_, &stop, 1);
    // Joined before the descriptors close, so Serve never polls a closed one; a command being
    // answered is finished first.
    thread_.join();
    close(listener_);
    close(wakeRead_);
    close(wakeWrite_);
    unlink(path_.c_str());
}

void DriverSocket::Serve() {
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            continue;
        }
        // The pipe is looked at before the listener, so a stop wins over a waiting connection.
        if (watched[1].revents != 0) {
            return;
        }
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            Answer(connection);
            close(connection);
        }
    }
}

void DriverSocket::Answer(int connection) {
    const std::string line = ReadLine(connection);
    const DriverReply reply = handler_(line);
    std::string text = reply.ok ? "ok\n" : "error: ";
    text += reply.text;
    if (!reply.ok) {
        text += "\n";
    }
    SendAll(connection, text);
}
