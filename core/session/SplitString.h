#pragma once

#include <string>
#include <string_view>
#include <vector>

using RequestPieces = std::vector<std::string>;

// Appends the pieces of the text between delimiters to the list and returns the number of
// delimiters found (1 when there is none, 0 for an empty text or delimiter, leaving the list as
// it was). Occurrences never overlap. The first piece is kept even when empty; later empty
// pieces are dropped.
int SplitString(std::string_view text, std::string_view delimiter,
                std::vector<std::string>& pieces);
