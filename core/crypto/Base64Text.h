#pragma once

#include <optional>
#include <string>
#include <string_view>

// Base64 of RFC 4648 with padding and without line breaks.

std::string Base64Encode(std::string_view bytes);

// The decoded bytes; none when the text is not whole groups of four Base64 characters or ends in
// more than two padding characters, or holds any other character. Trailing white space (a line
// end) is ignored.
std::optional<std::string> Base64Decode(std::string_view text);
