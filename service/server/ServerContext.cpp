#include "server/ServerContext.h"

#include <libwebsockets.h>
#include <openssl/ssl.h>

#include <string>

#include "resources/settings/BuildSettings.h"
#include "server/HttpCallback.h"
#include "server/SecurityCallback.h"
#include "server/ServerHost.h"

namespace {

constexpr const char* kCipherList =
    "ECDHE-RSA-AES256-GCM-SHA384:AES256-GCM-SHA384:AES128-GCM-SHA256";
constexpr unsigned kSecurityReceiveBuffer = 1024000;
constexpr unsigned short kHeaderPool = 16;
constexpr unsigned kStepTimeoutSeconds = 180;
constexpr unsigned kServiceBufferSize = 0xA0000;

// The first protocol also serves every plain HTTP request.
const lws_protocols kProtocols[] = {
    {"http-only", callback_http, sizeof(HttpSessionSlot), 0, 0, nullptr, 0},
    {"RUZO-Security-protocol", callback_DADA_SecurityFunc, sizeof(SecuritySessionSlot),
     kSecurityReceiveBuffer, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

const lws_extension kExtensions[] = {
    {"permessage-deflate", lws_extension_callback_pm_deflate, "permessage-deflate"},
    {nullptr, nullptr, nullptr},
};

// The settings of the context and of its listener; the listener is created apart, so a port
// that cannot be bound costs a listener, not a context.
lws_context_creation_info CreationInfo() {
    lws_context_creation_info info{};
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_EXPLICIT_VHOSTS |
                   LWS_SERVER_OPTION_DISABLE_IPV6 | LWS_SERVER_OPTION_ALLOW_NON_SSL_ON_SSL_PORT |
                   LWS_SERVER_OPTION_ALLOW_HTTP_ON_HTTPS_LISTENER |
                   LWS_SERVER_OPTION_FAIL_UPON_UNABLE_TO_BIND;
    // With IPv6 on, the library binds every interface when given "127.0.0.1".
    info.iface = "127.0.0.1";
    info.protocols = kProtocols;
    info.extensions = kExtensions;
    info.ssl_cipher_list = kCipherList;
    info.alpn = "http/1.1";  // the replies are HTTP/1.1 messages
    info.max_http_header_pool = kHeaderPool;
    info.timeout_secs = kStepTimeoutSeconds;
    info.timeout_secs_ah_idle = kHeaderTimeoutSeconds;
    info.keepalive_timeout = kKeepAliveSeconds;
    // The end of each TLS handshake is reported, so that the connection can be held to the
    // limits of a plain one from there on.
    info.ssl_info_event_mask = SSL_CB_HANDSHAKE_DONE;
    info.pt_serv_buf_size = kServiceBufferSize;
    info.gid = -1;
    info.uid = -1;
    return info;
}

}  // namespace

void DestroyLwsContext(lws_context* context) {
    lws_context_destroy(context);
}

LwsContext CreateServerContext(ServerHost& host) {
    lws_context_creation_info info = CreationInfo();
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.user = &host;
    return LwsContext(lws_create_context(&info));
}

bool AddServerListener(lws_context* context, int port,
                       const std::filesystem::path& certificateFolder) {
    const std::string certificate = (certificateFolder / kCertificateFile).string();
    const std::string privateKey = (certificateFolder / kPrivateKeyFile).string();
    const std::string caCertificate = (certificateFolder / kCaCertificateFile).string();
    lws_context_creation_info info = CreationInfo();
    info.port = port;
    info.ssl_cert_filepath = certificate.c_str();
    info.ssl_private_key_filepath = privateKey.c_str();
    info.ssl_ca_filepath = caCertificate.c_str();
    info.ssl_private_key_password = GetBuildSettings().PrivateKeyPassword.c_str();
    return lws_create_vhost(context, &info) != nullptr;
}
