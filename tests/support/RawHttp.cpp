/*
 * Writes HTTP requests by hand and reads a response off a LoopbackStream. ReadResponse takes the
 * head up to its blank line, then as many body bytes as Content-Length names; what follows stays
 * in the stream for the next call.
 */
#include "support/RawHttp.h"

#include <cctype>
#include <charconv>

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // The cast matters: tolower is undefined for negative values, which a plain char may have.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

std::size_t ContentLength(const std::string& head) {
    const std::string lower = Lower(head);
    // The leading line break ties the match to the start of a header line, so "X-Content-Length:"
    // does not count.
    const std::string_view name = "\r\ncontent-length:";
    const std::size_t at = lower.find(name);
    if (at == std::string::npos) {
        return 0;
    }
    std::size_t begin = at + name.size();
    while (begin < lower.size() && lower[begin] == ' ') {
        ++begin;
    }
    std::size_t length = 0;
    // Stops at the first character that is no digit; without digits the length stays 0 and the
    // body is read as empty.
    std::from_chars(lower.data() + begin, lower.data() + lower.size(), length);
    return length;
}

}  // namespace

std::string PostRequest(std::string_view body, std::string_view path) {
    std::string request = "POST " + std::string(path) +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
                          "Content-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n";
    request += body;
    return request;
}

// The headers must be empty or whole lines that each end in "\r\n"; a Host line has to come from
// there too.
std::string WebSocketUpgrade(std::string_view headers) {
    return "GET / HTTP/1.1\r\n" + std::string(headers) +
           "Upgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
           "Sec-WebSocket-Protocol: RUZO-Security-protocol\r\n\r\n";
}

std::optional<RawHttpResponse> ReadResponse(LoopbackStream& stream,
                                            LoopbackStream::Timeout timeout) {
    RawHttpResponse response;
    if (!stream.ReadUntil("\r\n\r\n", response.head, timeout)) {
        return std::nullopt;
    }
    const std::size_t space = response.head.find(' ');
    if (space == std::string::npos) {
        return std::nullopt;
    }
    // From "HTTP/1.1 200 OK" this reads 200.
    std::from_chars(response.head.data() + space + 1, response.head.data() + response.head.size(),
                    response.status);
    // The time-out starts afresh for the body, so the whole call may take up to twice as long.
    if (!stream.ReadExactly(ContentLength(response.head), response.body, timeout)) {
        return std::nullopt;
    }
    return response;
}
