// The service in the foreground: serves the page until SIGINT or SIGTERM.
#include <cstdio>
#include <cstdlib>

#include "ATMUtility.h"
#include "DebugOutput.h"
#include "RequestServer.h"
#include "StopSignals.h"

namespace {

// ATM_SERVER_LOG_LEVEL, when set, holds the library's log levels as a number (63 is all).
int LogLevel(int fallback) {
    const char* text = std::getenv("ATM_SERVER_LOG_LEVEL");
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const long level = std::strtol(text, &end, 0);
    return *end == '\0' && level >= 0 && level <= 0xFFFF ? static_cast<int>(level) : fallback;
}

}  // namespace

int main() {
    platform::BlockStopSignals();  // before any thread: the signals are waited for below
    OutputDebugStringA("RUZO WebSocket Service: Main: Entry\n");

    CATMUtility state;
    RequestServer server(state);
    ServerOptions options;
    options.logLevel = LogLevel(options.logLevel);
    const int port = server.Start(options);
    if (port < 0) {
        std::fprintf(stderr,
                     "atm-companion: no port could be served (taken, or the TLS files beside the "
                     "executable are missing or do not open); running without a server\n");
    } else {
        std::fprintf(stderr, "atm-companion: serving 127.0.0.1:%d (HTTPS, HTTP, WebSocket)\n",
                     port);
    }
    platform::WaitForStopSignal();
    server.Stop();
    return 0;
}
