#pragma once

struct lws;

// A TLS connection whose handshake is done is held to the limits of a plain one from there on:
// a write that fails for good ends its TLS session without further writes; once the service has
// sent its close_notify, the connection is ended at its next turn instead of waiting for the
// peer's reply; and, when it has no request yet, the headers of its first one are due within the
// header time-out, which the library replaced with its step time-out when the handshake ended.
// Called on the connection's TLS info event.
void OnTlsHandshakeDone(lws* wsi, bool beforeFirstRequest);

// The connection's first turn after its handshake, on its timer, while it has no request yet:
// starts the header time-out.
void StartHeaderDeadline(lws* wsi);

// Whether the service has begun to close the connection's TLS session: its timer's turn then
// ends the connection.
bool TlsShutdownBegun(lws* wsi);
