#include "server/SecurityCallback.h"

#include <array>
#include <string>
#include <string_view>

#include "base/DebugOutput.h"
#include "server/LwsWrite.h"
#include "server/ServerContext.h"
#include "server/ServerHost.h"
#include "server/ServerLog.h"
#include "server/TlsConnection.h"

namespace {

// Complete requests a connection may hold before it stops reading: a page sends one at a time
// and waits for its reply, so reading goes on as long as just one waits.
constexpr std::size_t kWaitingRequests = 2;

// Drops what a connection sent and has it closed with `status` on its next writable callback: the
// library does not close from a receive callback while it still inflates. Nothing of the
// connection is dispatched any more. Its close is due within the header time-out, even where the
// peer takes nothing more: the timer then ends it.
int RefuseMessage(lws* wsi, SecuritySessionData& session, lws_close_status status) {
    session.message.clear();
    session.requests.clear();
    session.refusal = status;
    lws_rx_flow_control(wsi, 0);
    lws_callback_on_writable(wsi);
    lws_set_timer_usecs(wsi, static_cast<lws_usec_t>(kHeaderTimeoutSeconds) * LWS_US_PER_SEC);
    return 0;
}

int RefuseTooLarge(lws* wsi, SecuritySessionData& session) {
    lwsl_err("WebSocket message over %zu bytes, closing %p\n", kMaxRequestBytes,
             static_cast<void*>(wsi));
    return RefuseMessage(wsi, session, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE);
}

int RefuseInvalidText(lws* wsi, SecuritySessionData& session) {
    lwsl_err("WebSocket text message that is not UTF-8, closing %p\n", static_cast<void*>(wsi));
    return RefuseMessage(wsi, session, LWS_CLOSE_STATUS_INVALID_PAYLOAD);
}

int CloseRefused(lws* wsi, lws_close_status status) {
    std::string reason =
        status == LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE ? "message too big" : "invalid UTF-8";
    lws_close_reason(wsi, status, reinterpret_cast<unsigned char*>(reason.data()), reason.size());
    return -1;
}

int OnChunk(lws* wsi, SecuritySessionData& session, const char* data, std::size_t length) {
    if (session.refusal != LWS_CLOSE_STATUS_NOSTATUS) {
        return 0;  // the rest of a message already refused
    }
    if (length > kMaxRequestBytes - session.receivedBytes) {
        return RefuseTooLarge(wsi, session);
    }
    const std::string_view chunk(data, length);
    const bool text = lws_frame_is_binary(wsi) == 0;
    if (text && !session.text.Add(chunk)) {
        return RefuseInvalidText(wsi, session);
    }
    session.receivedBytes += length;
    session.message += chunk.substr(0, chunk.find('\0'));
    if (lws_is_final_fragment(wsi) == 0 || lws_remaining_packet_payload(wsi) != 0) {
        return 0;
    }
    if (text && !session.text.Complete()) {
        return RefuseInvalidText(wsi, session);  // ends inside a character
    }
    session.requests.push_back(std::move(session.message));
    session.message.clear();
    session.receivedBytes = 0;
    session.text.Reset();
    if (session.requests.size() >= kWaitingRequests) {
        lws_rx_flow_control(wsi, 0);  // resumed once a reply makes room
        session.readingPaused = true;
    }
    lws_callback_on_writable(wsi);
    return 0;
}

// The timer runs only for a connection being closed: the turn after its close_notify, or the end of
// the time a refusal has to close it. A time-out closes it without a flush or a closing handshake.
int OnTimer(lws* wsi, const SecuritySessionData* session) {
    if (TlsShutdownBegun(wsi)) {
        return -1;
    }
    if (session != nullptr && session->refusal != LWS_CLOSE_STATUS_NOSTATUS) {
        lws_set_timeout(wsi, PENDING_TIMEOUT_CLOSE_SEND, LWS_TO_KILL_ASYNC);
    }
    return 0;
}

int OnWritable(lws* wsi, SecuritySessionData& session) {
    OutputDebugStringW(u"LWS_CALLBACK_SERVER_WRITEABLE\n");
    if (session.refusal != LWS_CLOSE_STATUS_NOSTATUS) {
        return CloseRefused(wsi, session.refusal);
    }
    if (session.requests.empty()) {
        return 0;
    }
    const SecretString request = std::move(session.requests.front());  // wipes itself
    session.requests.pop_front();
    if (!WritePayload(wsi, DispatchRequest(HostOf(wsi), request), LWS_WRITE_TEXT)) {
        return -1;
    }
    if (!session.requests.empty()) {
        lws_callback_on_writable(wsi);
    }
    if (session.readingPaused && session.requests.size() < kWaitingRequests) {
        lws_rx_flow_control(wsi, 1);
        session.readingPaused = false;
    }
    return 0;
}

}  // namespace

void DumpHandshakeHeaders(lws* wsi) {
    std::string dump;
    for (int n = 0; n < WSI_TOKEN_COUNT; ++n) {
        const auto token = static_cast<lws_token_indexes>(n);
        const unsigned char* name = lws_token_to_string(token);
        const int length = lws_hdr_total_length(wsi, token);
        if (name == nullptr || length < 1 || length > 255) {
            continue;
        }
        dump += "    ";
        dump += reinterpret_cast<const char*>(name);
        if (IsCredentialHeader(token)) {  // its line shows "***" in place of the value
            dump += " = ***\n";
            continue;
        }
        std::array<char, 256> value{};
        lws_hdr_copy(wsi, value.data(), static_cast<int>(value.size()), token);
        dump += " = ";
        dump += value.data();
        dump += '\n';
    }
    EmitServerLogLines(dump);
}

int callback_DADA_SecurityFunc(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                               std::size_t len) {
    OutputDebugStringW(u"callback_DADA_SecurityFunc\n");
    switch (reason) {
        case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
            DumpHandshakeHeaders(wsi);
            return 0;
        case LWS_CALLBACK_ESTABLISHED:
            OutputDebugStringW(u"connection established\n");
            if (user != nullptr) {
                SecuritySessionSlot::From(user)->Open().connection = wsi;
            }
            return 0;
        case LWS_CALLBACK_RECEIVE:
            if (SecuritySessionData* session = SessionRecord<SecuritySessionData>(user)) {
                return OnChunk(wsi, *session, static_cast<const char*>(in), len);
            }
            return -1;
        case LWS_CALLBACK_SERVER_WRITEABLE:
            if (SecuritySessionData* session = SessionRecord<SecuritySessionData>(user)) {
                return OnWritable(wsi, *session);
            }
            return 0;
        case LWS_CALLBACK_CLOSED:
            if (user != nullptr) {
                SecuritySessionSlot::From(user)->Close();
            }
            return 0;
        case LWS_CALLBACK_TIMER:
            return OnTimer(wsi, SessionRecord<SecuritySessionData>(user));
        default:
            return 0;
    }
}
