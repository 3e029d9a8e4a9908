#pragma once

#include <filesystem>

#include "base/CHandle.h"

struct lws_context;
struct ServerHost;

void DestroyLwsContext(lws_context* context);

// A libwebsockets context, destroyed with its listener and connections when released.
using LwsContext = platform::CHandle<lws_context, &DestroyLwsContext>;

// The TLS files of the server, looked for in one folder.
inline constexpr const char* kCertificateFile = "cert.pem";
inline constexpr const char* kPrivateKeyFile = "prikey.pem";  // encrypted with the build's password
inline constexpr const char* kCaCertificateFile = "cacert.pem";

// A connection that holds a header table without completing its headers is closed after this
// long, so that a few silent or slow clients cannot hold the whole pool.
inline constexpr int kHeaderTimeoutSeconds = 2;

// A connection between requests, or whose reply its peer has not taken, is closed after this long.
inline constexpr int kKeepAliveSeconds = 5;

// The server's context, with `host` as what its callbacks reach, and no listener yet. Null when
// the library cannot start.
LwsContext CreateServerContext(ServerHost& host);

// Adds the one listener to the context: 127.0.0.1:port, TLS and plain HTTP on the same port,
// serving "http-only" and "RUZO-Security-protocol" with permessage-deflate. False when it cannot
// be created: the port is taken, a TLS file is missing or unreadable, the key does not open with
// the password or does not fit the certificate.
bool AddServerListener(lws_context* context, int port,
                       const std::filesystem::path& certificateFolder);
