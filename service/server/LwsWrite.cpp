#include "server/LwsWrite.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// Replies up to this size are written from the stack.
constexpr std::size_t kStackPayload = 2048;

}  // namespace

bool WritePayload(lws* wsi, std::string_view payload, lws_write_protocol kind) {
    std::array<unsigned char, LWS_PRE + kStackPayload> small;  // written before it is read
    std::vector<unsigned char> large;
    unsigned char* start = small.data() + LWS_PRE;
    if (payload.size() > kStackPayload) {
        large.resize(LWS_PRE + payload.size());
        start = large.data() + LWS_PRE;
    }
    std::memcpy(start, payload.data(), payload.size());
    return lws_write(wsi, start, payload.size(), kind) == static_cast<int>(payload.size());
}
