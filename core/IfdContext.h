#pragma once

#include <array>
#include <cstdint>

#include "CString.h"

// Opaque PC/SC handles as the reader layer's platform seam hands them out; 0 means none.
using PcscContextHandle = std::intptr_t;
using PcscCardHandle = std::intptr_t;

// The single PC/SC session of the service.
struct IfdContext {
    IfdContext() = default;
    ~IfdContext();
    IfdContext(const IfdContext&) = delete;
    IfdContext& operator=(const IfdContext&) = delete;

    std::array<std::uint8_t, 10240> recvBuffer{};
    std::uint32_t recvLength = 0;
    std::int32_t lastResult = 0;
    PcscContextHandle context = 0;
    PcscCardHandle card = 0;  // kept after a disconnection
    std::uint32_t readerState = 0;
    std::uint32_t activeProtocol = 0;
    std::uint32_t atrLength = 0;
    std::array<std::uint8_t, 80> atr{};
    CString readerName;  // at most 199 characters
    std::uint32_t lastSW = 0;
};
