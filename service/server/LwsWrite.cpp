#include "server/LwsWrite.h"

#include <vector>

bool WritePayload(lws* wsi, std::string_view payload, lws_write_protocol kind) {
    std::vector<unsigned char> buffer;
    buffer.reserve(LWS_PRE + payload.size());
    buffer.resize(LWS_PRE);
    buffer.insert(buffer.end(), payload.begin(), payload.end());
    return lws_write(wsi, buffer.data() + LWS_PRE, payload.size(), kind) ==
           static_cast<int>(payload.size());
}
