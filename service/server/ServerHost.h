#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/SecretText.h"

class CATMUtility;
struct lws;

// The largest request body or WebSocket message the server takes (larger ones are refused).
inline constexpr std::size_t kMaxRequestBytes = std::size_t{1024} * 1024;

// What the callbacks reach through the library's context: the session state that every request
// is dispatched to. Used on the server thread only.
struct ServerHost {
    CATMUtility& state;
    std::chrono::milliseconds bodyDeadline{};  // ServerOptions::bodyDeadline
};

// The host of the server that a connection belongs to.
ServerHost& HostOf(lws* wsi);

// Hands one request text to the dispatcher and returns its reply. The request, which may carry a
// PIN or a password, is wiped once it is answered.
std::string DispatchRequest(ServerHost& host, std::string& request);

// Hands a request held as a secret text to the dispatcher; the text wipes itself when it goes.
std::string DispatchRequest(ServerHost& host, const SecretString& request);

// Formats a trace text of the server into at most 10,240 bytes.
std::string FormatServerMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a trace formatted as FormatServerMessage does to the debug output; formats nothing when
// the debug output is not written.
void TraceServerMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
