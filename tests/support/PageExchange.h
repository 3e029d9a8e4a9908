#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "support/ServerFixture.h"

// Sends one request to a running server as the page does and returns the reply: over HTTPS as a
// POST, or as a WebSocket message over TLS.
using Exchange = std::function<std::string(const std::string&)>;

struct Transport {
    const char* name;
    std::function<Exchange(RunningServer&)> open;
};

inline void PrintTo(const Transport& transport, std::ostream* out) {
    *out << transport.name;
}

Exchange OverHttps(RunningServer& server);
Exchange OverWebSocket(RunningServer& server);

// Both transports, for a parameterised test.
inline const Transport kHttps{"Https", OverHttps};
inline const Transport kWebSocket{"WebSocket", OverWebSocket};
