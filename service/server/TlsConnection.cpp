#include "server/TlsConnection.h"

#include <libwebsockets.h>
#include <openssl/bio.h>
#include <openssl/ssl.h>

#include <cstddef>

#include "server/ServerContext.h"

namespace {

// The timer's first turn comes after the library has set its own time-out for the state it has
// just entered.
constexpr lws_usec_t kNextTurnUs = 1;

// Watches the writes to the connection's socket.
// - Once one fails for good (the peer has gone: EPIPE, ECONNRESET), the session is marked to shut
//   down quietly: the library's close then writes no close_notify. Without the mark the library
//   retries that write for as long as the dead socket polls writable, until its step time-out.
// - A write of the service's close_notify, whether the socket took it or not, ends the connection
//   at its next turn. The library would otherwise wait for the peer's close_notify, or for the
//   socket to take ours, until its step time-out.
long WatchSocketWrite(BIO* socket, int operation, const char* /*data*/, std::size_t /*length*/,
                      int /*argi*/, long /*argl*/, int result, std::size_t* /*written*/) {
    if (operation != (BIO_CB_WRITE | BIO_CB_RETURN)) {
        return result;
    }
    auto* const wsi = reinterpret_cast<lws*>(BIO_get_callback_arg(socket));
    SSL* const session = lws_get_ssl(wsi);
    if (session == nullptr) {
        return result;
    }
    if (result <= 0 && !BIO_should_retry(socket)) {
        SSL_set_quiet_shutdown(session, 1);
    }
    if ((SSL_get_shutdown(session) & SSL_SENT_SHUTDOWN) != 0) {
        lws_set_timer_usecs(wsi, kNextTurnUs);
    }
    return result;
}

}  // namespace

void OnTlsHandshakeDone(lws* wsi, bool beforeFirstRequest) {
    SSL* const session = lws_get_ssl(wsi);
    if (session == nullptr) {
        return;
    }
    BIO* const socket = SSL_get_wbio(session);
    if (socket != nullptr) {
        BIO_set_callback_arg(socket, reinterpret_cast<char*>(wsi));
        BIO_set_callback_ex(socket, WatchSocketWrite);
    }
    if (beforeFirstRequest) {
        lws_set_timer_usecs(wsi, kNextTurnUs);
    }
}

void StartHeaderDeadline(lws* wsi) {
    lws_set_timeout(wsi, PENDING_TIMEOUT_HOLDING_AH, kHeaderTimeoutSeconds);
}

bool TlsShutdownBegun(lws* wsi) {
    SSL* const session = lws_get_ssl(wsi);
    return session != nullptr && (SSL_get_shutdown(session) & SSL_SENT_SHUTDOWN) != 0;
}
