#include "support/LoopbackPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

enum class Role { Connect, Listen };

int LoopbackSocket(int port, Role role) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto* target = reinterpret_cast<const sockaddr*>(&address);
    // The bind sets no SO_REUSEADDR, so a port another socket listens on fails here;
    // FreeLoopbackPorts relies on that.
    const bool done = role == Role::Connect
                          ? connect(fd, target, sizeof(address)) == 0
                          : bind(fd, target, sizeof(address)) == 0 && listen(fd, 4) == 0;
    if (!done) {
        close(fd);
        return -1;
    }
    return fd;
}

// "0100007F:9895" (address and port in hexadecimal, IPv4 in host order) as text and port.
bool ParseLocalAddress(const std::string& field, bool ipv6, std::string& address, int& port) {
    const std::size_t colon = field.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    // The port is plain hexadecimal: "9895" gives 39061.
    port = std::stoi(field.substr(colon + 1), nullptr, 16);
    const std::string hex = field.substr(0, colon);
    if (!ipv6) {
        in_addr ip{};
        // The kernel prints the address word as a host number, so storing the parsed number
        // restores the network bytes: on a little-endian machine 0100007F becomes 7F 00 00 01,
        // which is 127.0.0.1.
        ip.s_addr = static_cast<in_addr_t>(std::stoul(hex, nullptr, 16));
        std::array<char, INET_ADDRSTRLEN> text{};
        inet_ntop(AF_INET, &ip, text.data(), text.size());
        address = text.data();
        return true;
    }
    in6_addr ip{};
    // An IPv6 address is four such words of eight digits, each in host order, so they are
    // converted one by one and not as one long number.
    for (std::size_t word = 0; word < 4; ++word) {
        const auto value =
            static_cast<std::uint32_t>(std::stoul(hex.substr(word * 8, 8), nullptr, 16));
        std::memcpy(&ip.s6_addr[word * 4], &value, 4);
    }
    std::array<char, INET6_ADDRSTRLEN> text{};
    inet_ntop(AF_INET6, &ip, text.data(), text.size());
    address = text.data();
    return true;
}

// A table that cannot be opened yields no lines and so adds nothing.
void CollectListeners(const char* table, bool ipv6, int port, std::vector<std::string>& found) {
    std::ifstream file(table);
    std::string line;
    std::getline(file, line);  // column names
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        std::string address;
        int localPort = 0;
        // 0A is the kernel's code for the listening state; testing it first spares parsing the
        // other rows.
        if (state == "0A" && ParseLocalAddress(local, ipv6, address, localPort) &&
            localPort == port) {
            found.push_back(address);
        }
    }
}

}  // namespace

int ConnectToLoopback(int port) {
    return LoopbackSocket(port, Role::Connect);
}

int ListenOnLoopback(int port) {
    return LoopbackSocket(port, Role::Listen);
}

std::vector<int> FreeLoopbackPorts(int count) {
    std::random_device seed;
    std::mt19937 random(seed());
    // Stays below 32768, where Linux by default begins the ports it gives to clients.
    std::uniform_int_distribution<int> pick(20000, 32000);
    std::vector<int> ports;
    while (static_cast<int>(ports.size()) < count) {
        const int port = pick(random);
        if (std::find(ports.begin(), ports.end(), port) != ports.end()) {
            continue;
        }
        const int fd = ListenOnLoopback(port);
        if (fd >= 0) {
            // The probe is closed again, so the port is free but not reserved when the caller gets
            // it.
            close(fd);
            ports.push_back(port);
        }
    }
    return ports;
}

PortHolder::PortHolder(int port) : socket_(ListenOnLoopback(port)) {}

PortHolder::~PortHolder() {
    if (socket_ >= 0) {
        close(socket_);
    }
}

std::vector<std::string> ListeningAddresses(int port) {
    std::vector<std::string> found;
    CollectListeners("/proc/net/tcp", false, port, found);
    CollectListeners("/proc/net/tcp6", true, port, found);
    return found;
}
