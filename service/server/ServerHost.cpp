/*
 * Connects the library's callbacks to the command dispatcher and formats trace texts. A callback
 * finds its host through the connection's context, then passes the request text to one of the two
 * DispatchRequest overloads, which differ in who clears it.
 */
#include "server/ServerHost.h"

#include <libwebsockets.h>

#include <array>
#include <cstdarg>
#include <cstdio>

#include "base/DebugOutput.h"
#include "crypto/CryptoBytes.h"
#include "protocol/CommandDispatcher.h"

ServerHost& HostOf(lws* wsi) {
    return *static_cast<ServerHost*>(lws_context_user(lws_get_context(wsi)));
}

std::string DispatchRequest(ServerHost& host, std::string& request) {
    std::string reply = DispatchCommand(host.state, request);
    // Clears the caller's own string, so the request cannot be read again after this call.
    crypto::Wipe(request);
    return reply;
}

std::string DispatchRequest(ServerHost& host, const SecretString& request) {
    return DispatchCommand(host.state, request.view());
}

namespace {

std::string FormatArguments(const char* format, va_list values) {
    std::array<char, 10240> buffer;  // NOLINT: written by vsnprintf before it is read
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, values);
    // vsnprintf returns the untruncated length, so the text is taken up to its terminator instead:
    // 12,000 characters come back as 10,239.
    return length < 0 ? std::string() : std::string(buffer.data());
}

}  // namespace

std::string FormatServerMessage(const char* format, ...) {
    va_list values;
    va_start(values, format);
    std::string text = FormatArguments(format, values);
    va_end(values);
    return text;
}

void TraceServerMessage(const char* format, ...) {
    if (!platform::DebugOutputActive()) {
        return;
    }
    va_list values;
    va_start(values, format);
    const std::string text = FormatArguments(format, values);
    va_end(values);
    OutputDebugStringA(text.c_str());
}
