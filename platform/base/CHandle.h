#pragma once

#include <memory>

// Owners of the objects of C libraries (OpenSSL, libwebsockets, curl, xcb): each releases its
// object with the library's own function.
namespace platform {

template <auto Free>
struct FreeWith {
    template <typename T>
    void operator()(T* handle) const noexcept {
        Free(handle);
    }
};

template <typename T, auto Free>
using CHandle = std::unique_ptr<T, FreeWith<Free>>;

}  // namespace platform
