#include "server/TlsConnection.h"

#include <libwebsockets.h>
#include <openssl/bio.h>
#include <openssl/ssl.h>

#include <cstddef>

#include "server/ServerContext.h"

namespace {

// Watches the writes to the connection's socket. Once one fails for good (the peer has gone:
// EPIPE, ECONNRESET), the session is marked to shut down quietly: the library's close then
// writes no close_notify. Without the mark the library retries that write for as long as the
// dead socket polls writable, until its step time-out.
long WatchSocketWrite(BIO* socket, int operation, const char* /*data*/, std::size_t /*length*/,
                      int /*argi*/, long /*argl*/, int result, std::size_t* /*written*/) {
    if (operation == (BIO_CB_WRITE | BIO_CB_RETURN) && result <= 0 && !BIO_should_retry(socket)) {
        SSL_set_quiet_shutdown(reinterpret_cast<SSL*>(BIO_get_callback_arg(socket)), 1);
    }
    return result;
}

// The timer's first turn comes after the library has set its step time-out for the handshake.
constexpr lws_usec_t kNextTurnUs = 1;

}  // namespace

void OnTlsHandshakeDone(lws* wsi, bool beforeFirstRequest) {
    SSL* const session = lws_get_ssl(wsi);
    if (session == nullptr) {
        return;
    }
    BIO* const socket = SSL_get_wbio(session);
    if (socket != nullptr) {
        BIO_set_callback_arg(socket, reinterpret_cast<char*>(session));
        BIO_set_callback_ex(socket, WatchSocketWrite);
    }
    if (beforeFirstRequest) {
        lws_set_timer_usecs(wsi, kNextTurnUs);
    }
}

void StartHeaderDeadline(lws* wsi) {
    lws_set_timeout(wsi, PENDING_TIMEOUT_HOLDING_AH, kHeaderTimeoutSeconds);
}
