/*
 * Links the libwebsockets callbacks to the command dispatcher and formats the server's messages.
 */
#include "ServerHost.h"

#include <libwebsockets.h>

#include <array>
#include <cstdarg>
#include <cstdio>

#include "CommandDispatcher.h"

ServerHost& HostOf(lws* wsi) {
    // The cast is unchecked: the context's user pointer must be a ServerHost that outlives the
    // context.
    return *static_cast<ServerHost*>(lws_context_user(lws_get_context(wsi)));
}

std::string DispatchRequest(ServerHost& host, std::string_view request) {
    return DispatchCommand(host.state, request);
}

std::string FormatServerMessage(const char* format, ...) {
    std::array<char, 10240> buffer{};
    va_list values;
    va_start(values, format);
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, values);
    va_end(values);
    // A message over 10239 characters is cut there; a formatting error gives an empty text.
    return length < 0 ? std::string() : std::string(buffer.data());
}
