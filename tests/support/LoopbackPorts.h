#pragma once

#include <string>
#include <vector>

// A TCP socket connected to 127.0.0.1:port, or listening there; -1 when that fails.
int ConnectToLoopback(int port);
int ListenOnLoopback(int port);

// Ports on 127.0.0.1 for servers under test, outside the ranges the system hands out to clients
// and away from the service's own ports; each was free when chosen.
std::vector<int> FreeLoopbackPorts(int count);

// Holds a port taken: a socket listening on 127.0.0.1:port for as long as it lives.
class PortHolder {
public:
    explicit PortHolder(int port);
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool Holding() const { return socket_ >= 0; }

private:
    int socket_ = -1;
};

// The local addresses ("127.0.0.1", "0.0.0.0", "::", ...) of the TCP sockets listening on `port`,
// in this process's network or in that of the /proc/PID/net folder given.
std::vector<std::string> ListeningAddresses(int port, const std::string& procNet = "/proc/net");
