#include "server/ServerLog.h"

#include <charconv>

namespace {

// The parser spells out each header value a character a line: "WSI_TOK_(<token>) '<c>'".
constexpr std::string_view kTokenCharacter = "WSI_TOK_(";
constexpr std::string_view kCharacterStart = ") '";

}  // namespace

bool IsCredentialHeader(lws_token_indexes token) {
    return token == WSI_TOKEN_HTTP_COOKIE || token == WSI_TOKEN_HTTP_AUTHORIZATION ||
           token == WSI_TOKEN_HTTP_PROXY_AUTHORIZATION;
}

std::string MaskedLogLine(int level, std::string_view line) {
    std::string masked(line);
    if (level != LLL_PARSER || !line.starts_with(kTokenCharacter)) {
        return masked;
    }
    const char* const digits = line.data() + kTokenCharacter.size();
    int token = -1;
    const auto [end, error] = std::from_chars(digits, line.data() + line.size(), token);
    const auto at = static_cast<std::size_t>(end - line.data());
    if (error != std::errc() || !line.substr(at).starts_with(kCharacterStart) ||
        at + kCharacterStart.size() >= line.size() ||
        !IsCredentialHeader(static_cast<lws_token_indexes>(token))) {
        return masked;
    }
    masked[at + kCharacterStart.size()] = '*';
    return masked;
}

void EmitServerLog(int level, const char* line) {
    lwsl_emit_stderr(level, MaskedLogLine(level, line).c_str());
}
