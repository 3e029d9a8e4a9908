#pragma once

#include <string>

#include "server/RequestServer.h"
#include "session/ATMUtility.h"

// Options for a server under test: three free loopback ports, the shared certificate set, and
// the library's errors and warnings only.
ServerOptions TestServerOptions();

// A request server running for the life of the object, with session state of its own.
class RunningServer {
public:
    explicit RunningServer(const ServerOptions& options = TestServerOptions());
    ~RunningServer() { server_.Stop(); }
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;

    // The port served, or -1 when the server did not start.
    int Port() const { return port_; }
    std::string Url(const std::string& scheme, const std::string& path = "/") const;
    RequestServer& Server() { return server_; }
    // The CA file that verifies the server's certificate.
    static std::string CaFile();

private:
    CATMUtility state_;
    RequestServer server_;
    int port_;
};
