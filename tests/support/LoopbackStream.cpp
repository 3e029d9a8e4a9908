/*
 * Connects to a loopback port, plain or over TLS, and reads through one buffer with deadlines.
 * Connect sets up the socket and, for TLS, finishes the verified handshake before it hands out the
 * stream. The read methods turn their time-out into one deadline and call Fill until the buffer or
 * the end flag satisfies them, so many small arrivals cannot stretch the wait. Bytes beyond what a
 * read asked for stay buffered for the next one, and once the end is seen Fill takes no more from
 * the socket.
 */
#include "support/LoopbackStream.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>

#include "support/LoopbackPorts.h"

namespace {

int ConnectSocket(int port) {
    const int fd = ConnectToLoopback(port);
    if (fd >= 0) {
        const int on = 1;
        // Sends small writes at once instead of holding them back until earlier data is
        // acknowledged.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    }
    return fd;
}

// A receive time-out of zero waits for good.
void SetReceiveTimeout(int fd, std::chrono::milliseconds timeout) {
    // The timeval needs whole seconds and the rest in microseconds: 1500 ms becomes 1 and 500000.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    const timeval value{
        seconds.count(),
        std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds).count()};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof(value));
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Never negative, because poll takes a negative time-out as waiting without end.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::unique_ptr<LoopbackStream> LoopbackStream::Connect(int port, Transport transport,
                                                        const std::string& caFile, int tlsVersion) {
    // The stream owns what is opened from here on, so each early return below closes and frees it
    // through the destructor.
    auto stream = std::make_unique<LoopbackStream>(Key{});
    stream->socket_ = ConnectSocket(port);
    if (stream->socket_ < 0) {
        return nullptr;
    }
    if (transport == Transport::Plain) {
        return stream;
    }
    stream->context_.reset(SSL_CTX_new(TLS_client_method()));
    SSL_CTX* context = stream->context_.get();
    if (context == nullptr ||
        SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) != 1) {
        return nullptr;
    }
    // The same version as minimum and maximum leaves just that one to negotiate.
    if (tlsVersion != 0 && (SSL_CTX_set_min_proto_version(context, tlsVersion) != 1 ||
                            SSL_CTX_set_max_proto_version(context, tlsVersion) != 1)) {
        return nullptr;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    stream->ssl_.reset(SSL_new(context));
    SSL* ssl = stream->ssl_.get();
    // The address is checked as an IP entry of the certificate, not as a host name; with
    // SSL_VERIFY_PEER a mismatch makes SSL_connect fail.
    if (ssl == nullptr || X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1") != 1 ||
        SSL_set_fd(ssl, stream->socket_) != 1) {
        return nullptr;
    }
    // The handshake waits for the server at most the default time-out.
    SetReceiveTimeout(stream->socket_, kDefaultTimeout);
    if (SSL_connect(ssl) != 1) {
        return nullptr;
    }
    // Lifts the handshake's limit; Fill sets its own before each TLS read.
    SetReceiveTimeout(stream->socket_, Timeout{0});
    return stream;
}

LoopbackStream::~LoopbackStream() {
    // SSL_set_fd leaves the descriptor to its owner, so freeing the SSL object does not close it.
    ssl_.reset();
    if (socket_ >= 0) {
        close(socket_);
    }
}

bool LoopbackStream::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // Either call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a plain
        // write to a closed peer into an error instead of a SIGPIPE that would end the process.
        const long sent = ssl_ ? SSL_write(ssl_.get(), bytes.data(), static_cast<int>(bytes.size()))
                               : ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool LoopbackStream::Fill(std::chrono::steady_clock::time_point deadline) {
    if (ended_) {
        return false;
    }
    // Decrypted bytes may already wait inside the SSL object while the socket has nothing new;
    // polling then would wait in vain.
    if (!ssl_ || SSL_pending(ssl_.get()) == 0) {
        pollfd ready{socket_, POLLIN, 0};
        if (poll(&ready, 1, RemainingMs(deadline)) <= 0) {
            return false;
        }
    }
    if (ssl_) {
        // A TLS read goes on reading past records without data, such as the session tickets of
        // TLS 1.3, and past a record cut short: the socket waits no longer than the deadline.
        SetReceiveTimeout(socket_, std::max(Timeout{1}, Timeout{RemainingMs(deadline)}));
    }
    const long received = ssl_
                              ? SSL_read(ssl_.get(), chunk_.data(), static_cast<int>(chunk_.size()))
                              : ::recv(socket_, chunk_.data(), chunk_.size(), 0);
    if (received <= 0) {
        if (ssl_ && SSL_get_error(ssl_.get(), static_cast<int>(received)) == SSL_ERROR_WANT_READ) {
            return true;  // no application data before the deadline
        }
        // An orderly close and a read error both count as the end; a time-out does not, so a later
        // read may still succeed.
        ended_ = true;
        return false;
    }
    buffer_.append(chunk_.data(), static_cast<std::size_t>(received));
    return true;
}

bool LoopbackStream::ReadUntil(std::string_view delimiter, std::string& out, Timeout timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The buffer is searched first, so bytes left by an earlier read can answer without waiting.
    std::size_t found = buffer_.find(delimiter);
    while (found == std::string::npos) {
        if (!Fill(deadline)) {
            return false;
        }
        found = buffer_.find(delimiter);
    }
    // With "a\r\nb" buffered and "\r\n" as delimiter, out becomes "a\r\n" and "b" stays. On
    // failure out is untouched and the buffer keeps what came.
    out = buffer_.substr(0, found + delimiter.size());
    buffer_.erase(0, found + delimiter.size());
    return true;
}

bool LoopbackStream::ReadExactly(std::size_t count, std::string& out, Timeout timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (buffer_.size() < count) {
        if (!Fill(deadline)) {
            return false;
        }
    }
    out = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return true;
}

bool LoopbackStream::WaitForEnd(Timeout timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Fill's result is not needed: the end flag and the deadline stop the loop, and data that
    // arrives meanwhile stays readable.
    while (!ended_ && RemainingMs(deadline) > 0) {
        Fill(deadline);
    }
    return ended_;
}

bool LoopbackStream::SomethingArrives(Timeout timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (buffer_.empty()) {
        if (!Fill(deadline)) {
            return false;
        }
    }
    return true;
}

bool LoopbackStream::ReadToCloseNotify(Timeout timeout) {
    // The flag tells a close_notify from a bare end of the TCP connection, which WaitForEnd also
    // reports as an end.
    if (!ssl_ || !WaitForEnd(timeout) ||
        (SSL_get_shutdown(ssl_.get()) & SSL_RECEIVED_SHUTDOWN) == 0) {
        return false;
    }
    SSL_shutdown(ssl_.get());
    return true;
}

void LoopbackStream::CloseAtOnce(Close close) {
    if (ssl_ && SSL_version(ssl_.get()) == TLS1_3_VERSION) {
        // The tickets follow the handshake; a read takes them and finds no data.
        pollfd ready{socket_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(kDefaultTimeout.count())) > 0) {
            // Non-blocking, since after the tickets the read finds no application data and would
            // otherwise wait for some.
            fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
            SSL_read(ssl_.get(), chunk_.data(), static_cast<int>(chunk_.size()));
        }
    }
    if (ssl_) {
        SSL_shutdown(ssl_.get());
    }
    if (close == Close::Reset) {
        // Must be set before the close: lingering for zero seconds makes it drop the connection
        // with a reset.
        const linger now{1, 0};
        setsockopt(socket_, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
    }
    // The parameter named close hides the system call, hence the :: below. Setting socket_ to -1
    // keeps the destructor from closing the descriptor a second time.
    ssl_.reset();
    ::close(socket_);
    socket_ = -1;
    ended_ = true;
}
