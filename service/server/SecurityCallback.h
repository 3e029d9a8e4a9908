#pragma once

#include <libwebsockets.h>

#include <cstddef>
#include <deque>
#include <string>

#include "base/SecretText.h"
#include "server/SessionSlot.h"
#include "server/Utf8Check.h"

// One WebSocket connection of "RUZO-Security-protocol": the message being received and the
// complete messages waiting for their replies, in arrival order.
struct SecuritySessionData {
    lws* connection = nullptr;
    SecretString message;           // the chunks received so far, each up to its first zero byte
    std::size_t receivedBytes = 0;  // the size of that message as received
    Utf8Check text;                 // whether that message, when it is text, is UTF-8 so far
    std::deque<SecretString> requests;
    bool readingPaused = false;  // held requests reached the limit: the library reads no further
    // A message refused: over the limit (1009) or text that is not UTF-8 (1007); the connection
    // is closed with that status once writable. NOSTATUS while none is.
    lws_close_status refusal = LWS_CLOSE_STATUS_NOSTATUS;
};

// The per-connection memory of "RUZO-Security-protocol".
using SecuritySessionSlot = SessionSlot<SecuritySessionData>;

// The callback of "RUZO-Security-protocol": every complete message is one request, answered by one
// text message.
int callback_DADA_SecurityFunc(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                               std::size_t len);

// Writes the request headers of a new WebSocket connection (values of 1 to 255 bytes) to the
// standard error stream, one "    name = value" line each; credentials (cookie, authorization,
// proxy-authorization) are written as "***". The lines come under the server log's budget, all of
// them or none.
void DumpHandshakeHeaders(lws* wsi);
