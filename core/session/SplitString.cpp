/*
 * Cuts a text at each delimiter and counts the delimiters, not the pieces: "a##b#" appends "a" and
 * "b" but returns 3.
 */
#include "session/SplitString.h"

int SplitString(std::string_view text, std::string_view delimiter,
                std::vector<std::string>& pieces) {
    if (text.empty() || delimiter.empty()) {
        return 0;
    }
    std::size_t at = text.find(delimiter);
    if (at == std::string_view::npos) {
        pieces.emplace_back(text);
        return 1;
    }
    pieces.emplace_back(text.substr(0, at));
    int count = 0;
    while (at != std::string_view::npos) {
        ++count;
        const std::size_t from = at + delimiter.size();
        at = text.find(delimiter, from);
        // After a closing delimiter, from equals the text size, which substr accepts and answers
        // with an empty piece.
        const std::string_view piece =
            text.substr(from, at == std::string_view::npos ? at : at - from);
        if (!piece.empty()) {
            pieces.emplace_back(piece);
        }
    }
    return count;
}
