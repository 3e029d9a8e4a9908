/*
 * Speaks the client side of the WebSocket protocol by hand, so that a test controls each frame.
 * Open sends the HTTP upgrade request and hands out a client only after a 101 answer. On the way
 * out, the Send methods cut a message into parts, EncodeFrame adds header and mask, and the stream
 * carries the bytes. On the way in, Receive joins the frames from ReadFrame and inflates the whole
 * if it came compressed. The inflater lives as long as the client, because a later message may
 * refer back to the data of earlier ones.
 */
#include "support/WebSocketClient.h"

#include <array>
#include <random>

namespace {

constexpr std::string_view kKey = "dGhlIHNhbXBsZSBub25jZQ==";
// The length is given because the text starts with a zero byte, at which a string_view made from
// the bare literal would end. A sync flush ends with these four bytes; permessage-deflate leaves
// them out on the wire, so Deflate cuts them off and Inflate puts them back.
constexpr std::string_view kDeflateTail("\x00\x00\xff\xff", 4);

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Builds the header up to the mask, which the caller must append next, since the 0x80 in the
// second byte announces one. Lengths up to 125 fit in that byte; 126 and 127 there mean that 2 or
// 8 length bytes follow, highest first. A length of 300 gives FE 01 2C after the first byte.
std::string FrameHeader(std::uint8_t first, std::size_t length) {
    std::string header(1, static_cast<char>(first));
    if (length < 126) {
        header += static_cast<char>(0x80 | length);
    } else if (length <= 0xFFFF) {
        header += static_cast<char>(0x80 | 126);
        header += static_cast<char>(length >> 8);
        header += static_cast<char>(length & 0xFF);
    } else {
        header += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            header += static_cast<char>((static_cast<std::uint64_t>(length) >> shift) & 0xFF);
        }
    }
    return header;
}

// Raw deflate of the text, flushed to a byte boundary, without the final empty block's tail.
std::string Deflate(std::string_view text) {
    z_stream deflater{};
    // The negative window size selects raw deflate, without the zlib header and checksum. A new
    // stream for each message means that no message depends on an earlier one.
    deflateInit2(&deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is meant for a stream that is finished in one call; the 16 bytes more leave
    // room for the marker of the sync flush.
    std::string out(deflateBound(&deflater, text.size()) + 16, '\0');
    deflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    deflater.avail_in = static_cast<uInt>(text.size());
    deflater.next_out = reinterpret_cast<Bytef*>(out.data());
    deflater.avail_out = static_cast<uInt>(out.size());
    deflate(&deflater, Z_SYNC_FLUSH);
    out.resize(out.size() - deflater.avail_out);
    deflateEnd(&deflater);
    if (out.size() >= kDeflateTail.size() && out.ends_with(kDeflateTail)) {
        out.resize(out.size() - kDeflateTail.size());
    }
    return out;
}

}  // namespace

WebSocketClient::WebSocketClient(Key /*made by Open*/, std::unique_ptr<LoopbackStream> stream)
    : stream_(std::move(stream)) {}

WebSocketClient::~WebSocketClient() {
    // inflater_ is set up only by the first compressed message, so there may be nothing to
    // release.
    if (inflaterReady_) {
        inflateEnd(&inflater_);
    }
}

std::unique_ptr<WebSocketClient> WebSocketClient::Open(int port,
                                                       LoopbackStream::Transport transport,
                                                       const std::string& caFile,
                                                       const std::string& subprotocol,
                                                       bool deflate) {
    auto stream = LoopbackStream::Connect(port, transport, caFile);
    if (!stream) {
        return nullptr;
    }
    std::string request = "GET /socket HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: " +
                          std::string(kKey) + "\r\nSec-WebSocket-Version: 13\r\n";
    if (!subprotocol.empty()) {
        request += "Sec-WebSocket-Protocol: " + subprotocol + "\r\n";
    }
    if (deflate) {
        request += "Sec-WebSocket-Extensions: permessage-deflate\r\n";
    }
    request += "\r\n";
    auto client = std::make_unique<WebSocketClient>(Key{}, std::move(stream));
    if (!client->stream_->Send(request) ||
        !client->stream_->ReadUntil("\r\n\r\n", client->handshake_) ||
        !client->handshake_.starts_with("HTTP/1.1 101")) {
        return nullptr;
    }
    // Header names and tokens may come in any case, so the search runs on a lowered copy and
    // handshake_ keeps the text as received.
    client->deflateAgreed_ =
        Lower(client->handshake_).find("permessage-deflate") != std::string::npos;
    return client;
}

std::string WebSocketClient::EncodeFrame(std::uint8_t opcode, bool final, std::string_view payload,
                                         bool compressed) {
    // The top bit marks the last frame of a message and 0x40 a compressed one: a whole compressed
    // text message starts with 0xC1.
    const auto first =
        static_cast<std::uint8_t>((final ? 0x80 : 0) | (compressed ? 0x40 : 0) | opcode);
    std::string frame = FrameHeader(first, payload.size());
    static std::mt19937 random(std::random_device{}());
    std::array<char, 4> mask{};
    for (char& byte : mask) {
        byte = static_cast<char>(random() & 0xFF);
    }
    frame.append(mask.data(), mask.size());
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // The four mask bytes repeat over the payload, and the same XOR at the other end restores
        // it.
        frame += static_cast<char>(payload[i] ^ mask[i % 4]);
    }
    return frame;
}

bool WebSocketClient::SendFrame(std::uint8_t opcode, bool final, std::string_view payload,
                                bool compressed) {
    return stream_->Send(EncodeFrame(opcode, final, payload, compressed));
}

bool WebSocketClient::SendFragments(const std::vector<std::string>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Only the first frame names the type and only the last is final. Three parts start with
        // the bytes 01, 00 and 80, a single part with 81. An empty list sends nothing and counts
        // as success.
        if (!SendFrame(i == 0 ? kText : kContinuation, i + 1 == parts.size(), parts[i])) {
            return false;
        }
    }
    return true;
}

// Compresses the text once and cuts the result, so a single frame cannot be inflated alone. It
// does not look at deflateAgreed_, which leaves a test free to send this unasked. There must be at
// least one fragment.
bool WebSocketClient::SendCompressed(std::string_view text, int fragments) {
    const std::string compressed = Deflate(text);
    // Rounds up, so 10 bytes in 3 fragments go as 4, 4 and 2.
    const std::size_t step = (compressed.size() + fragments - 1) / fragments;
    for (int i = 0; i < fragments; ++i) {
        // Rounding up can use up the bytes early: 5 bytes in 4 fragments have a step of 2, and the
        // last would begin at 6. Held to 5, it becomes an empty final frame; substr would throw
        // beyond the end.
        const std::size_t begin = std::min(compressed.size(), i * step);
        const std::string_view part = std::string_view(compressed).substr(begin, step);
        // The compressed bit belongs on the first frame alone and holds for the whole message.
        if (!SendFrame(i == 0 ? kText : kContinuation, i + 1 == fragments, part, i == 0)) {
            return false;
        }
    }
    return true;
}

std::optional<WebSocketClient::Frame> WebSocketClient::ReadFrame(LoopbackStream::Timeout timeout) {
    std::string header;
    if (!stream_->ReadExactly(2, header, timeout)) {
        return std::nullopt;
    }
    Frame frame;
    const auto first = static_cast<std::uint8_t>(header[0]);
    frame.final = (first & 0x80) != 0;
    frame.compressed = (first & 0x40) != 0;
    frame.opcode = first & 0x0F;
    // The mask bit is dropped and no mask is read, because a server sends its frames unmasked.
    std::uint64_t length = static_cast<std::uint8_t>(header[1]) & 0x7F;
    if (length >= 126) {
        std::string extended;
        if (!stream_->ReadExactly(length == 126 ? 2 : 8, extended, timeout)) {
            return std::nullopt;
        }
        length = 0;
        for (const char byte : extended) {
            length = (length << 8) | static_cast<std::uint8_t>(byte);
        }
    }
    // The time-out is given to each read afresh, so a frame that arrives slowly may take longer
    // than one time-out.
    if (!stream_->ReadExactly(length, frame.payload, timeout)) {
        return std::nullopt;
    }
    return frame;
}

std::optional<std::string> WebSocketClient::Inflate(std::string compressed) {
    if (!inflaterReady_) {
        if (inflateInit2(&inflater_, -15) != Z_OK) {
            return std::nullopt;
        }
        inflaterReady_ = true;
    }
    compressed.append(kDeflateTail);
    inflater_.next_in = reinterpret_cast<Bytef*>(compressed.data());
    inflater_.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    std::array<char, 16384> chunk{};
    do {
        inflater_.next_out = reinterpret_cast<Bytef*>(chunk.data());
        inflater_.avail_out = static_cast<uInt>(chunk.size());
        const int status = inflate(&inflater_, Z_SYNC_FLUSH);
        if (status != Z_OK && status != Z_BUF_ERROR) {
            return std::nullopt;
        }
        out.append(chunk.data(), chunk.size() - inflater_.avail_out);
    } while (inflater_.avail_in > 0 || inflater_.avail_out == 0);
    return out;
}

std::optional<WebSocketClient::Message> WebSocketClient::Receive(LoopbackStream::Timeout timeout) {
    Message message;
    std::string payload;
    bool first = true;
    while (true) {
        std::optional<Frame> frame = ReadFrame(timeout);
        if (!frame) {
            return std::nullopt;
        }
        // A close ends the call even between fragments, and what was gathered so far is dropped.
        // The code is the first two payload bytes, highest first: 03 E8 is 1000. Without them
        // closeCode stays 0.
        if (frame->opcode == kClose) {
            message.opcode = kClose;
            if (frame->payload.size() >= 2) {
                message.closeCode = (static_cast<std::uint8_t>(frame->payload[0]) << 8) |
                                    static_cast<std::uint8_t>(frame->payload[1]);
            }
            return message;
        }
        // Continuation frames carry opcode 0 and no compressed bit, so both are taken from the
        // first frame.
        if (first) {
            message.opcode = frame->opcode;
            message.compressed = frame->compressed;
            first = false;
        }
        payload += frame->payload;
        if (frame->final) {
            break;
        }
    }
    if (!message.compressed) {
        message.payload = std::move(payload);
        return message;
    }
    // Inflated only when complete, because the cut-off tail belongs after the last fragment.
    std::optional<std::string> inflated = Inflate(std::move(payload));
    if (!inflated) {
        return std::nullopt;
    }
    message.payload = std::move(*inflated);
    return message;
}
