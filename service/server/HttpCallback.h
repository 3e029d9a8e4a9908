#pragma once

#include <libwebsockets.h>

#include <cstddef>
#include <string>

#include "server/SessionSlot.h"

// The request body of one HTTP transaction, collected as its parts arrive.
struct HttpSessionData {
    // Where a body that is still to come stands against its deadline: running; passed, with one
    // more service turn for what arrived while a command held the server; or nothing due.
    enum class BodyDue { No, Running, LastTurn };

    std::string body;
    BodyDue bodyDue = BodyDue::No;
};

// The per-connection memory of the protocol "http-only".
using HttpSessionSlot = SessionSlot<HttpSessionData>;

// The callback of "http-only", the protocol that serves every plain HTTP request: POST bodies are
// dispatched and answered, other requests without a content type get the cross-origin answer.
int callback_http(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len);
