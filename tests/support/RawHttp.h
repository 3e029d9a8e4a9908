#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/LoopbackStream.h"

// HTTP/1.1 written and read by hand on a LoopbackStream, for what a library client hides:
// interleaved bodies, missing lengths, connections the server closes.

struct RawHttpResponse {
    int status = 0;
    std::string head;  // status line and headers
    std::string body;
};

// A POST of `body` with its Content-Length (keep-alive), as one text.
std::string PostRequest(std::string_view body, std::string_view path = "/");

// A WebSocket handshake for the service's protocol on path "/", with `headers` (each ending in
// "\r\n", the Host among them) before its own.
std::string WebSocketUpgrade(std::string_view headers = "Host: 127.0.0.1\r\n");

// Reads one response: its head, then as many body bytes as its Content-Length gives.
std::optional<RawHttpResponse> ReadResponse(
    LoopbackStream& stream, LoopbackStream::Timeout timeout = LoopbackStream::kDefaultTimeout);
