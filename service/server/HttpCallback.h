#pragma once

#include <libwebsockets.h>

#include <cstddef>
#include <string>

#include "server/SessionSlot.h"

// The request body of one HTTP transaction, collected as its parts arrive.
struct HttpSessionData {
    std::string body;
};

// The per-connection memory of the protocol "http-only".
using HttpSessionSlot = SessionSlot<HttpSessionData>;

// The callback of "http-only", the protocol that serves every plain HTTP request: POST bodies are
// dispatched and answered, other requests without a content type get the cross-origin answer.
int callback_http(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len);
