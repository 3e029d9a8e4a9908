/*
 * Writes the server's log to the standard error stream under one shared budget. Both emitters
 * first ask Admit, then report the dropped count it hands back, and then write if the budget
 * allowed it. Library lines also pass through masking, whereas the service's own lines are written
 * unchanged.
 */
#include "server/ServerLog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The parser spells out each header value a character a line: "WSI_TOK_(<token>) '<c>'".
constexpr std::string_view kTokenCharacter = "WSI_TOK_(";
constexpr std::string_view kCharacterStart = ") '";

// What the library's emitter adds to a line at most: its time stamp ("[2024/01/02 03:04:05:0678]
// N: ", 30 bytes) and, on a terminal, the colour codes around the line (11 bytes).
constexpr std::size_t kEmitterAddedBytes = 30 + 11;

// The clock stands before the budget because members are initialised in this order and the budget
// is built from it.
struct ServerLogState {
    platform::SystemClock clock;
    std::mutex mutex;
    LogBudget budget{clock, kServerLogErrors, kServerLogLower};
};

LogBudget::Admission Admit(LogBudget::Share share, std::size_t bytes, std::uint64_t lines) {
    static ServerLogState state;
    // The lock covers the accounting alone; it is released before anything is written to the
    // stream.
    const std::lock_guard lock(state.mutex);
    return state.budget.Admit(share, bytes, lines);
}

void TellDropped(std::uint64_t dropped) {
    if (dropped == 0) {
        return;
    }
    std::array<char, 80> line{};
    std::snprintf(line.data(), line.size(), "server log over its budget: %llu lines dropped\n",
                  static_cast<unsigned long long>(dropped));
    // Goes straight to the library's emitter, since EmitServerLog would ask for admission again
    // and call back here.
    lwsl_emit_stderr(LLL_WARN, line.data());
}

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
    // For "WSI_TOK_(26) 'x'" the number starts at 9 and ends at 11, so the character to mask is at
    // 11 + 3 = 14; the size check below keeps that index inside the line.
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
    const auto share =
        (level & (LLL_ERR | LLL_WARN)) != 0 ? LogBudget::Share::kErrors : LogBudget::Share::kLower;
    const LogBudget::Admission admission = Admit(share, std::strlen(line) + kEmitterAddedBytes, 1);
    TellDropped(admission.droppedToTell);
    if (admission.write) {
        lwsl_emit_stderr(level, MaskedLogLine(level, line).c_str());
    }
}

void EmitServerLogLines(std::string_view lines) {
    const auto count = static_cast<std::uint64_t>(std::count(lines.begin(), lines.end(), '\n'));
    // No emitter allowance is added here, as fwrite puts out just these bytes.
    const LogBudget::Admission admission = Admit(LogBudget::Share::kLower, lines.size(), count);
    TellDropped(admission.droppedToTell);
    if (admission.write) {
        std::fwrite(lines.data(), 1, lines.size(), stderr);
    }
}
