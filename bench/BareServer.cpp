/*
 * Runs a small libwebsockets server on one background thread. Start creates the context and then
 * the thread, whose loop calls lws_service; the HTTP and WebSocket callbacks run inside that call,
 * so their per-connection state needs no lock. An HTTP reply is written as soon as the POST body
 * is complete, while a WebSocket reply waits for the writable callback. Only the stop flag and the
 * wake-up cross threads, and Stop joins the thread before it releases the context.
 */
#include "BareServer.h"

#include <libwebsockets.h>

#include <array>
#include <cstring>
#include <string>

#include "resources/settings/BuildSettings.h"

namespace {

// The length leaves out the terminating null: 11 for "XHR_ECHO_OK".
constexpr std::size_t kReplyLength = std::char_traits<char>::length(BareServer::kReply);

struct BareSocket {
    bool answerDue;
};

int WriteReply(lws* wsi, lws_write_protocol kind) {
    // lws_write puts its framing in front of the payload, so LWS_PRE writable bytes must precede
    // the pointer it gets.
    std::array<unsigned char, LWS_PRE + kReplyLength> buffer{};
    std::memcpy(buffer.data() + LWS_PRE, BareServer::kReply, kReplyLength);
    return lws_write(wsi, buffer.data() + LWS_PRE, kReplyLength, kind) ==
                   static_cast<int>(kReplyLength)
               ? 0
               : -1;
}

int BareHttp(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* /*in*/,
             std::size_t /*len*/) {
    switch (reason) {
        case LWS_CALLBACK_HTTP:
            // A POST reaches this callback before its body. Returning 0 lets the library read the
            // body and come back with the completion callback, which sends the answer.
            if (lws_hdr_total_length(wsi, WSI_TOKEN_POST_URI) > 0) {
                return 0;
            }
            lws_return_http_status(wsi, HTTP_STATUS_NO_CONTENT, nullptr);
            // A nonzero result means the connection cannot carry another request, and -1 makes the
            // library close it. Otherwise it stays open for the next one.
            return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
        case LWS_CALLBACK_HTTP_BODY_COMPLETION: {
            std::array<unsigned char, LWS_PRE + 512> headers{};
            unsigned char* const start = headers.data() + LWS_PRE;
            unsigned char* position = start;
            unsigned char* const end = headers.data() + headers.size();
            const auto* type = reinterpret_cast<const unsigned char*>("text/html");
            if (lws_add_http_header_status(wsi, HTTP_STATUS_OK, &position, end) != 0 ||
                lws_add_http_header_by_token(wsi, WSI_TOKEN_HTTP_CONTENT_TYPE, type, 9, &position,
                                             end) != 0 ||
                lws_add_http_header_content_length(wsi, kReplyLength, &position, end) != 0 ||
                lws_finalize_http_header(wsi, &position, end) != 0) {
                return -1;
            }
            const auto length = static_cast<std::size_t>(position - start);
            if (lws_write(wsi, start, length, LWS_WRITE_HTTP_HEADERS) != static_cast<int>(length) ||
                WriteReply(wsi, LWS_WRITE_HTTP) != 0) {
                return -1;
            }
            return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
        }
        default:
            return 0;
    }
}

int BareWebSocket(lws* wsi, lws_callback_reasons reason, void* user, void* /*in*/,
                  std::size_t /*len*/) {
    auto* socket = static_cast<BareSocket*>(user);
    switch (reason) {
        case LWS_CALLBACK_RECEIVE:
            // A message can arrive over several callbacks. It is complete only when this is the
            // final fragment and none of that fragment's payload is still to come.
            if (lws_is_final_fragment(wsi) != 0 && lws_remaining_packet_payload(wsi) == 0) {
                socket->answerDue = true;
                lws_callback_on_writable(wsi);
            }
            return 0;
        case LWS_CALLBACK_SERVER_WRITEABLE:
            // The flag marks one pending reply and is not a count, so a client should wait for its
            // answer before sending again.
            if (!socket->answerDue) {
                return 0;
            }
            socket->answerDue = false;
            return WriteReply(wsi, LWS_WRITE_TEXT);
        default:
            return 0;
    }
}

const lws_protocols kProtocols[] = {
    {"http", BareHttp, 0, 0, 0, nullptr, 0},
    {"RUZO-Security-protocol", BareWebSocket, sizeof(BareSocket), 1024000, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

const lws_extension kExtensions[] = {
    {"permessage-deflate", lws_extension_callback_pm_deflate, "permessage-deflate"},
    {nullptr, nullptr, nullptr},
};

}  // namespace

BareServer::~BareServer() {
    Stop();
}

bool BareServer::Start(int port, const std::filesystem::path& certificateFolder, int logLevel) {
    // The creation info holds bare pointers into these strings, so they must live until
    // lws_create_context returns.
    const std::string certificate = (certificateFolder / "cert.pem").string();
    const std::string privateKey = (certificateFolder / "prikey.pem").string();
    lws_set_log_level(logLevel, lwsl_emit_stderr);
    lws_context_creation_info info{};
    info.port = port;
    info.iface = "127.0.0.1";
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_DISABLE_IPV6 |
                   LWS_SERVER_OPTION_ALLOW_NON_SSL_ON_SSL_PORT |
                   LWS_SERVER_OPTION_ALLOW_HTTP_ON_HTTPS_LISTENER;
    info.protocols = kProtocols;
    info.extensions = kExtensions;
    info.ssl_cert_filepath = certificate.c_str();
    info.ssl_private_key_filepath = privateKey.c_str();
    info.ssl_private_key_password = GetBuildSettings().PrivateKeyPassword.c_str();
    info.alpn = "http/1.1";
    context_.reset(lws_create_context(&info));
    // No thread exists yet at this point, so a later Stop returns at once.
    if (!context_) {
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this] {
        while (!stop_ && lws_service(context_.get(), 0) >= 0) {
        }
    });
    return true;
}

void BareServer::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    // The flag is set before the wake-up, so that the loop sees it when lws_service returns.
    stop_ = true;
    lws_cancel_service(context_.get());
    thread_.join();
    // The service thread uses the context until it ends, so the release must follow the join.
    context_.reset();
}
