#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/LoopbackStream.h"

// A WebSocket client over a LoopbackStream that writes its frames itself, so a test decides how a
// message is fragmented and whether it is compressed (permessage-deflate).
class WebSocketClient {
public:
    static constexpr std::uint8_t kText = 0x1;
    static constexpr std::uint8_t kContinuation = 0x0;
    static constexpr std::uint8_t kClose = 0x8;

    struct Message {
        std::uint8_t opcode = 0;  // kText, or kClose with the code in closeCode
        std::string payload;      // inflated when it came compressed
        bool compressed = false;
        int closeCode = 0;
    };

    // Opens the connection with the subprotocol given (none when empty), offering
    // permessage-deflate when asked. Null when the server does not switch protocols.
    static std::unique_ptr<WebSocketClient> Open(int port, LoopbackStream::Transport transport,
                                                 const std::string& caFile,
                                                 const std::string& subprotocol, bool deflate);
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // The server's handshake response, headers included.
    const std::string& Handshake() const { return handshake_; }
    bool DeflateAgreed() const { return deflateAgreed_; }

    // One client frame: the payload masked as a client must.
    static std::string EncodeFrame(std::uint8_t opcode, bool final, std::string_view payload,
                                   bool compressed = false);
    // Sends one frame.
    bool SendFrame(std::uint8_t opcode, bool final, std::string_view payload,
                   bool compressed = false);
    // Sends a text message as one frame per part.
    bool SendFragments(const std::vector<std::string>& parts);
    bool SendText(std::string_view text) { return SendFragments({std::string(text)}); }
    // Sends a text message compressed with permessage-deflate, as one frame per part of the
    // compressed bytes (`fragments` of them).
    bool SendCompressed(std::string_view text, int fragments = 1);

    // The next whole message; nullopt when none arrives within the time-out.
    std::optional<Message> Receive(
        LoopbackStream::Timeout timeout = LoopbackStream::kDefaultTimeout);
    LoopbackStream& Stream() { return *stream_; }

private:
    struct Key {};

public:
    WebSocketClient(Key /*made by Open*/, std::unique_ptr<LoopbackStream> stream);

private:
    struct Frame {
        bool final = false;
        bool compressed = false;
        std::uint8_t opcode = 0;
        std::string payload;
    };
    std::optional<Frame> ReadFrame(LoopbackStream::Timeout timeout);
    std::optional<std::string> Inflate(std::string compressed);

    std::unique_ptr<LoopbackStream> stream_;
    std::string handshake_;
    bool deflateAgreed_ = false;
    z_stream inflater_{};
    bool inflaterReady_ = false;
};
