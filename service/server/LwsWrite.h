#pragma once

#include <libwebsockets.h>

#include <string_view>

// Writes the payload in one lws_write of the given kind, from a buffer with the header room the
// library needs in front. False when the library did not take all of it.
bool WritePayload(lws* wsi, std::string_view payload, lws_write_protocol kind);
