/*
 * Decides from the Host and Origin headers whether a connection's request may be served.
 * RequestSourceAllowed copies the two headers in turn into one stack buffer and passes each to its
 * own check. A missing header passes, while one that cannot be copied becomes an empty text that
 * both checks turn down, so an oversized header is refused.
 */
#include "server/RequestSource.h"

#include <libwebsockets.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <span>
#include <string_view>

#include "resources/settings/BuildSettings.h"

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool IsPort(std::string_view text) {
    return !text.empty() && text.size() <= 5 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// The value of a header, copied into `buffer`: nullopt when it is absent, an empty text when it
// does not fit.
std::optional<std::string_view> HeaderValue(lws* wsi, lws_token_indexes token,
                                            std::span<char> buffer) {
    if (lws_hdr_total_length(wsi, token) <= 0) {
        return std::nullopt;
    }
    const int length = lws_hdr_copy(wsi, buffer.data(), static_cast<int>(buffer.size()), token);
    return length > 0 ? std::string_view(buffer.data(), static_cast<std::size_t>(length))
                      : std::string_view();
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
    std::string_view name = host;
    const std::size_t colon = host.rfind(':');
    // A colon with a closing bracket after it belongs to the IPv6 address, not to a port: in
    // "[::1]" the last colon is at 2 and the bracket at 4, so the name stays whole, while
    // "[::1]:39021" splits at 5.
    if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
        if (!IsPort(host.substr(colon + 1))) {
            return false;
        }
        name = host.substr(0, colon);
    }
    return name == "127.0.0.1" || name == "[::1]" || EqualsIgnoringCase(name, "localhost");
}

bool IsAllowedOrigin(std::string_view origin, std::string_view allowed) {
    while (!allowed.empty()) {
        const std::size_t space = allowed.find(' ');
        const std::string_view entry = allowed.substr(0, space);
        // Doubled spaces give empty entries; skipping them keeps an empty origin from matching.
        if (!entry.empty() && entry == origin) {
            return true;
        }
        allowed = space == std::string_view::npos ? std::string_view() : allowed.substr(space + 1);
    }
    return false;
}

bool RequestSourceAllowed(lws* wsi) {
    std::array<char, 256> buffer;  // written by the library before it is read
    if (const auto host = HeaderValue(wsi, WSI_TOKEN_HOST, buffer);
        host && !IsLoopbackHost(*host)) {
        return false;
    }
    // Overwrites the buffer that the host view pointed into, so that view must not outlive its if
    // statement.
    const auto origin = HeaderValue(wsi, WSI_TOKEN_ORIGIN, buffer);
    return !origin || IsAllowedOrigin(*origin, GetBuildSettings().AllowedOrigins);
}
