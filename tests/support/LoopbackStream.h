#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/CHandle.h"

// A client connection to 127.0.0.1:port, plain or TLS, with buffered reads that wait at most a
// time-out. TLS verifies the server's certificate against a CA file for the name 127.0.0.1.
class LoopbackStream {
public:
    enum class Transport { Plain, Tls };
    using Timeout = std::chrono::milliseconds;
    static constexpr Timeout kDefaultTimeout{5000};

    // Null when the connection or the TLS handshake fails. `tlsVersion` (TLS1_2_VERSION,
    // TLS1_3_VERSION) is the one version offered; 0 offers the library's.
    static std::unique_ptr<LoopbackStream> Connect(int port, Transport transport,
                                                   const std::string& caFile = {},
                                                   int tlsVersion = 0);
    ~LoopbackStream();
    LoopbackStream(const LoopbackStream&) = delete;
    LoopbackStream& operator=(const LoopbackStream&) = delete;

    bool Send(std::string_view bytes);
    // The connection's socket, for what a test reads of it from the kernel.
    int Descriptor() const { return socket_; }

    // Reads up to and including `delimiter` into `out`; false on time-out or end of stream.
    bool ReadUntil(std::string_view delimiter, std::string& out, Timeout timeout = kDefaultTimeout);
    // Reads exactly `count` bytes into `out`; false on time-out or end of stream.
    bool ReadExactly(std::size_t count, std::string& out, Timeout timeout = kDefaultTimeout);
    // True when the peer closes the connection within the time-out, whatever else arrives first.
    bool WaitForEnd(Timeout timeout = kDefaultTimeout);
    // True when some bytes arrive within the time-out (they stay buffered).
    bool SomethingArrives(Timeout timeout);
    // Reads until the peer ends the connection, as a polite TLS client does: true when it ended
    // with a close_notify within the time-out, which is then answered with one of ours. The
    // socket stays open.
    bool ReadToCloseNotify(Timeout timeout = kDefaultTimeout);

    enum class Close { Plain, Reset };
    // Ends a TLS connection as scanners do: takes the session tickets of TLS 1.3, sends the
    // close_notify and closes at once, without reading the server's answer; Reset closes with a
    // reset (SO_LINGER 0). The stream is ended then.
    void CloseAtOnce(Close close);

private:
    struct Key {};

public:
    explicit LoopbackStream(Key /*made by Connect*/) {}

private:
    // Reads more into the buffer before the deadline; false on time-out or end of stream.
    bool Fill(std::chrono::steady_clock::time_point deadline);

    int socket_ = -1;
    platform::CHandle<SSL_CTX, &SSL_CTX_free> context_;
    platform::CHandle<SSL, &SSL_free> ssl_;
    std::string buffer_;                                  // received, not read yet
    std::vector<char> chunk_ = std::vector<char>(65536);  // what one read takes
    bool ended_ = false;
};

// The transport by name ("Plain", "Tls"), for the names and failure lines of parameterised tests.
inline void PrintTo(LoopbackStream::Transport transport, std::ostream* out) {
    *out << (transport == LoopbackStream::Transport::Tls ? "Tls" : "Plain");
}
