#pragma once

#include <atomic>
#include <filesystem>
#include <thread>

#include "server/ServerContext.h"

// The least libwebsockets server that answers like the request server: the same listener (TLS
// and plain HTTP on one loopback port, the same TLS files), every POST body and every WebSocket
// message answered with a fixed text. The yardstick of the request server's benchmark.
class BareServer {
public:
    static constexpr const char* kReply = "XHR_ECHO_OK";

    BareServer() = default;
    ~BareServer();
    BareServer(const BareServer&) = delete;
    BareServer& operator=(const BareServer&) = delete;

    // Serves on 127.0.0.1:port on a thread of its own; false when it cannot.
    bool Start(int port, const std::filesystem::path& certificateFolder, int logLevel);
    void Stop();

private:
    LwsContext context_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
