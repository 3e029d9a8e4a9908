#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// HMAC-SHA1 of the message under the key: the 20-byte digest, or none when it cannot be made.
std::optional<std::string> MacMsg(std::string_view message, std::string_view key);

// MD5 (RFC 1321) of length bytes of data into the first 16 bytes of the output, whose size the
// caller gives and which becomes 16. 0 done; 1 no data or a length of 0; 2 no output or an output
// smaller than 16 bytes (the size is left as it was); 3 the digest could not be made.
int Md5Digest(std::size_t& outputSize, unsigned char* output, const void* data, std::size_t length);
