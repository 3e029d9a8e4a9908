#pragma once

struct lws;

// A TLS connection whose handshake is done is held to the limits of a plain one from there on:
// a write that fails for good ends its TLS session without further writes, and, when it has no
// request yet, the headers of its first one are due within the header time-out, which the
// library replaced with its step time-out when the handshake ended. Called on the connection's
// TLS info event.
void OnTlsHandshakeDone(lws* wsi, bool beforeFirstRequest);

// The connection's first turn after its handshake, on its timer, while it has no request yet:
// starts the header time-out.
void StartHeaderDeadline(lws* wsi);
