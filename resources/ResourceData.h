#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace resources {

struct ResourceBytes {
    const unsigned char* data;
    std::size_t size;
};

// The bytes of the resource of that type and id compiled into the executable, or nothing.
std::optional<std::string_view> FindResourceData(std::string_view type, int id);

}  // namespace resources
