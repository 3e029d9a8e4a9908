#pragma once

#include <string_view>

struct lws;

// Who may drive the service: a request names the loopback host it was sent to, and a web page
// reaches it only from one of the bank's origins.

// True for "127.0.0.1", "localhost" and "[::1]", each with or without a port.
bool IsLoopbackHost(std::string_view host);

// True when `origin` is one of the space-separated origins of `allowed`, exactly as written.
bool IsAllowedOrigin(std::string_view origin, std::string_view allowed);

// True when the request headers of the connection may be served: a Host header, when there is
// one, names loopback, and an Origin header, when there is one, is in the build's AllowedOrigins.
bool RequestSourceAllowed(lws* wsi);
