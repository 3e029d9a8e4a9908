#include "server/HttpCallback.h"

#include <openssl/ssl.h>
#include <strings.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "base/DebugOutput.h"
#include "server/LwsWrite.h"
#include "server/RequestSource.h"
#include "server/ServerContext.h"
#include "server/ServerHost.h"
#include "server/TlsConnection.h"

namespace {

struct HttpHeader {
    const char* name;  // as written, with its colon
    const char* value;
};

constexpr std::array kReplyHeaders{
    HttpHeader{"content-type:", "text/html"},
    HttpHeader{"access-control-allow-origin:", "*"},
};

// The answer to a request that is not a POST and has no content type, such as a preflight.
constexpr std::array kPreflightHeaders{
    HttpHeader{"content-type:", "text/html"},
    HttpHeader{"access-control-allow-origin:", "*"},
    HttpHeader{"Access-Control-Allow-Credentials:", "true"},
    HttpHeader{"Access-Control-Allow-Private-Network:", "true"},
};

// The turn a body gets once its deadline has passed: the service reads what has arrived first.
constexpr lws_usec_t kLastTurnUs = 100 * LWS_US_PER_MS;

constexpr std::string_view kEchoRequest = "Echo_Echo";
constexpr std::string_view kEchoReply = "XHR_ECHO_OK";

// The verdict of a callback whose transaction is over: -1 when the library says to close. A reply
// that the socket has not taken whole holds the transaction open; it is due within the keep-alive
// idle time, as the peer's next request would be.
int CompleteTransaction(lws* wsi) {
    if (lws_partial_buffered(wsi) != 0) {
        lws_set_timeout(wsi, PENDING_TIMEOUT_HTTP_CONTENT, kKeepAliveSeconds);
    }
    return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
}

// Answers with an error status and closes: the rest of such a request cannot be read safely.
int Refuse(lws* wsi, http_status status) {
    lws_return_http_status(wsi, status, nullptr);
    return -1;
}

bool WriteHeaders(lws* wsi, unsigned status, std::span<const HttpHeader> headers,
                  std::size_t contentLength) {
    std::array<unsigned char, LWS_PRE + 4096> buffer;  // written before it is read
    unsigned char* const start = buffer.data() + LWS_PRE;
    unsigned char* position = start;
    unsigned char* const end = buffer.data() + buffer.size();
    if (lws_add_http_header_status(wsi, status, &position, end) != 0) {
        return false;
    }
    for (const HttpHeader& header : headers) {
        const auto* name = reinterpret_cast<const unsigned char*>(header.name);
        const auto* value = reinterpret_cast<const unsigned char*>(header.value);
        if (lws_add_http_header_by_name(wsi, name, value,
                                        static_cast<int>(std::strlen(header.value)), &position,
                                        end) != 0) {
            return false;
        }
    }
    if (lws_add_http_header_content_length(wsi, contentLength, &position, end) != 0 ||
        lws_finalize_http_header(wsi, &position, end) != 0) {
        return false;
    }
    const auto length = static_cast<std::size_t>(position - start);
    return lws_write(wsi, start, length, LWS_WRITE_HTTP_HEADERS) == static_cast<int>(length);
}

bool WriteBody(lws* wsi, std::string_view body) {
    OutputDebugStringW(u"before calling lws_write\n");
    return WritePayload(wsi, body, LWS_WRITE_HTTP);
}

bool HasHeader(lws* wsi, lws_token_indexes token) {
    return lws_hdr_total_length(wsi, token) > 0;
}

// The content type, when it fits the 64-byte buffer it is read into.
bool HasContentType(lws* wsi) {
    std::array<char, 64> value{};
    return lws_hdr_copy(wsi, value.data(), static_cast<int>(value.size()),
                        WSI_TOKEN_HTTP_CONTENT_TYPE) > 0;
}

// The declared body length; nullopt when there is none or it is not a number.
std::optional<std::uint64_t> ContentLength(lws* wsi) {
    std::array<char, 32> text{};
    const int length = lws_hdr_copy(wsi, text.data(), static_cast<int>(text.size()),
                                    WSI_TOKEN_HTTP_CONTENT_LENGTH);
    if (length <= 0) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + length, value);
    if (error != std::errc() || end != text.data() + length) {
        return std::nullopt;
    }
    return value;
}

// A request that comes with a body: a length that is not zero, or a method that carries one.
bool DeclaresBody(lws* wsi) {
    const std::optional<std::uint64_t> length = ContentLength(wsi);
    return (length && *length > 0) || HasHeader(wsi, WSI_TOKEN_POST_URI) ||
           HasHeader(wsi, WSI_TOKEN_PUT_URI) || HasHeader(wsi, WSI_TOKEN_PATCH_URI);
}

// Ends a request that was answered at its headers. One that came with a body is closed: the
// library cannot skip that body and still frame what follows it on the connection.
int EndAnsweredRequest(lws* wsi) {
    return DeclaresBody(wsi) ? -1 : CompleteTransaction(wsi);
}

// Answers 403 with no body; nothing of the request runs.
int Forbid(lws* wsi) {
    if (!WriteHeaders(wsi, HTTP_STATUS_FORBIDDEN, {}, 0)) {
        return -1;
    }
    return EndAnsweredRequest(wsi);
}

// The library hands a body part that is the request's own header block when that block was
// buffered behind an earlier request on the connection: the framing is lost there.
bool IsOwnHeaderBlock(std::string_view part) {
    const std::size_t start = part.find_first_not_of("\r\n");
    return start != std::string_view::npos && part.substr(start).starts_with("POST ");
}

struct Peer {
    std::array<char, 100> name{};
    std::array<char, 50> address{};
};

// The peer's host name and address; looked up only for a debug output that is written, since
// the host name costs a reverse lookup.
Peer GetPeer(lws* wsi) {
    Peer peer;
    if (!platform::DebugOutputActive()) {
        return peer;
    }
    lws_get_peer_addresses(wsi, lws_get_socket_fd(wsi), peer.name.data(),
                           static_cast<int>(peer.name.size()), peer.address.data(),
                           static_cast<int>(peer.address.size()));
    return peer;
}

// A connection that has carried a POST takes no WebSocket upgrade, since a handshake pipelined
// behind a body must not be served and the library does not tell it from one sent after the
// reply. The mark lives as long as the connection.
char carriedBodyMark;

void MarkCarriedBody(lws* wsi) {
    lws_set_opaque_user_data(wsi, &carriedBodyMark);
}

bool CarriedBody(lws* wsi) {
    return lws_get_opaque_user_data(wsi) == &carriedBodyMark;
}

// Takes a POST whose body follows: it is due within the deadline.
int AwaitBody(lws* wsi, HttpSessionData& session) {
    MarkCarriedBody(wsi);
    session.bodyDue = HttpSessionData::BodyDue::Running;
    const auto deadline =
        std::chrono::duration_cast<std::chrono::microseconds>(HostOf(wsi).bodyDeadline);
    lws_set_timer_usecs(wsi, deadline.count());
    return 0;
}

// The body's timer has run out; it may belong to a request already answered.
int OnBodyDeadline(lws* wsi, HttpSessionData& session) {
    switch (session.bodyDue) {
        case HttpSessionData::BodyDue::No:
            return 0;
        case HttpSessionData::BodyDue::Running:
            session.bodyDue = HttpSessionData::BodyDue::LastTurn;
            lws_set_timer_usecs(wsi, kLastTurnUs);
            return 0;
        case HttpSessionData::BodyDue::LastTurn:
            break;
    }
    lwsl_warn("request body not whole in time, closing %p\n", static_cast<void*>(wsi));
    return -1;
}

// An upgrade to HTTP/2 in clear text. The service speaks HTTP/1.1 only: the library would hold
// such a connection, and its header table, for as long as its peer sends a frame now and then.
bool IsHttp2Upgrade(const char* protocol) {
    return protocol != nullptr && strcasecmp(protocol, "h2c") == 0;
}

int OnRequest(lws* wsi, HttpSessionData& session, std::string_view path) {
    TraceServerMessage("callback_http :LWS_CALLBACK_HTTP:lws_http_serve: %.*s\n",
                       static_cast<int>(path.size()), path.data());
    const Peer peer = GetPeer(wsi);
    TraceServerMessage("callback_http :LWS_CALLBACK_HTTP:HTTP connect from: %s-%s\n",
                       peer.name.data(), peer.address.data());
    if (!RequestSourceAllowed(wsi)) {
        return Forbid(wsi);
    }
    if (HasHeader(wsi, WSI_TOKEN_HTTP_TRANSFER_ENCODING)) {
        return Refuse(wsi, HTTP_STATUS_LENGTH_REQUIRED);
    }
    if (path.empty()) {
        TraceServerMessage(
            "callback_http :LWS_CALLBACK_HTTP:HTTP connect from %s-%s fail, return "
            "HTTP_STATUS_BAD_REQUEST[%d]\n",
            peer.name.data(), peer.address.data(), HTTP_STATUS_BAD_REQUEST);
        lws_return_http_status(wsi, HTTP_STATUS_BAD_REQUEST, nullptr);
        return EndAnsweredRequest(wsi);
    }
    if (HasHeader(wsi, WSI_TOKEN_POST_URI)) {
        const std::optional<std::uint64_t> length = ContentLength(wsi);
        if (!length) {
            return Refuse(wsi, HTTP_STATUS_LENGTH_REQUIRED);
        }
        if (*length > kMaxRequestBytes) {
            return Refuse(wsi, HTTP_STATUS_REQ_ENTITY_TOO_LARGE);
        }
        return AwaitBody(wsi, session);
    }
    if (HasContentType(wsi)) {
        // Not answered; closed, so that it does not hold one of the few header tables for good.
        return -1;
    }
    if (!WriteHeaders(wsi, HTTP_STATUS_NO_CONTENT, kPreflightHeaders, 0)) {
        return -1;
    }
    return EndAnsweredRequest(wsi);
}

int OnBodyPart(lws* wsi, HttpSessionData& session, const char* data, std::size_t length) {
    OutputDebugStringW(u"reason is LWS_CALLBACK_HTTP_BODY\n");
    lwsl_notice("LWS_CALLBACK_HTTP_BODY: len %d\n", static_cast<int>(length));
    const std::string_view part(data, length);
    if (session.body.empty() && IsOwnHeaderBlock(part)) {
        lwsl_warn("request pipelined behind a body, closing %p\n", static_cast<void*>(wsi));
        return -1;
    }
    if (length > kMaxRequestBytes - session.body.size()) {
        return Refuse(wsi, HTTP_STATUS_REQ_ENTITY_TOO_LARGE);
    }
    session.body.append(part);
    return 0;
}

int OnBodyComplete(lws* wsi, HttpSessionData& session) {
    lwsl_notice("LWS_CALLBACK_HTTP_BODY_COMPLETION\n");
    OutputDebugStringW(u"reason is LWS_CALLBACK_HTTP_BODY_COMPLETION\n");
    session.bodyDue = HttpSessionData::BodyDue::No;
    std::string reply;
    if (session.body == kEchoRequest) {
        OutputDebugStringA("callback_http :Echo_Echo\n");
        reply = kEchoReply;
    } else {
        reply = DispatchRequest(HostOf(wsi), session.body);
    }
    session.body.clear();
    if (!WriteHeaders(wsi, HTTP_STATUS_OK, kReplyHeaders, reply.size()) || !WriteBody(wsi, reply)) {
        return -1;
    }
    return CompleteTransaction(wsi);
}

}  // namespace

int callback_http(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
    if (lws_get_context(wsi) == nullptr) {
        OutputDebugStringW(u"context is null\n");
        return 0;
    }
    switch (reason) {
        case LWS_CALLBACK_HTTP_BIND_PROTOCOL:
            if (user != nullptr) {
                HttpSessionSlot::From(user)->Open();
            }
            return 0;
        case LWS_CALLBACK_HTTP_DROP_PROTOCOL:
        case LWS_CALLBACK_WS_SERVER_DROP_PROTOCOL:  // a WebSocket without a subprotocol ends here
            if (user != nullptr) {
                HttpSessionSlot::From(user)->Close();
            }
            return 0;
        case LWS_CALLBACK_HTTP_CONFIRM_UPGRADE:
            if (IsHttp2Upgrade(static_cast<const char*>(in))) {
                // Not taken. The library's one way back to HTTP/1.1 from here is to answer the
                // request in this callback, where a body cannot be read: closed, as not served.
                lwsl_info("upgrade to HTTP/2 not taken, closing %p\n", static_cast<void*>(wsi));
                return -1;
            }
            if (CarriedBody(wsi)) {
                lwsl_warn("upgrade behind a body, closing %p\n", static_cast<void*>(wsi));
                return -1;
            }
            // A refused handshake gets its 403 here; the library then ends the connection.
            if (RequestSourceAllowed(wsi)) {
                return 0;
            }
            return WriteHeaders(wsi, HTTP_STATUS_FORBIDDEN, {}, 0) ? 1 : -1;
        case LWS_CALLBACK_HTTP:
            if (HttpSessionData* session = SessionRecord<HttpSessionData>(user)) {
                return OnRequest(wsi, *session,
                                 std::string_view(static_cast<const char*>(in), len));
            }
            return -1;
        case LWS_CALLBACK_SSL_INFO:
            if ((static_cast<const lws_ssl_info*>(in)->where & SSL_CB_HANDSHAKE_DONE) != 0) {
                OnTlsHandshakeDone(wsi, user == nullptr);
            }
            return 0;
        case LWS_CALLBACK_TIMER:
            if (TlsShutdownBegun(wsi)) {
                return -1;
            }
            if (user == nullptr) {  // no request yet: the turn after a TLS handshake
                StartHeaderDeadline(wsi);
                return 0;
            }
            if (HttpSessionData* session = SessionRecord<HttpSessionData>(user)) {
                return OnBodyDeadline(wsi, *session);
            }
            return 0;
        case LWS_CALLBACK_HTTP_BODY:
            if (HttpSessionData* session = SessionRecord<HttpSessionData>(user)) {
                return OnBodyPart(wsi, *session, static_cast<const char*>(in), len);
            }
            return -1;
        case LWS_CALLBACK_HTTP_BODY_COMPLETION:
            if (HttpSessionData* session = SessionRecord<HttpSessionData>(user)) {
                return OnBodyComplete(wsi, *session);
            }
            return -1;
        case LWS_CALLBACK_RAW_ADOPT:
            // A CONNECT request turns the connection into a raw socket with no time-out: it is
            // not served.
            return -1;
        case LWS_CALLBACK_HTTP_WRITEABLE:
            lwsl_info("LWS_CALLBACK_HTTP_WRITEABLE\n");
            OutputDebugStringW(u"reason is LWS_CALLBACK_HTTP_WRITEABLE\n");
            return 0;
        default:
            return 0;
    }
}
