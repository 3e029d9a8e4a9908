#pragma once

#include <libwebsockets.h>

#include <string>
#include <string_view>

#include "server/LogBudget.h"

// Headers whose values are credentials: no log shows them.
bool IsCredentialHeader(lws_token_indexes token);

// A line of the library's log as it is written: the parser's line for a character of a
// credential header ("WSI_TOK_(26) 'x'") shows "*" in place of the character; other lines stay
// as they are.
std::string MaskedLogLine(int level, std::string_view line);

// The budget of the server's log in bytes, each line of the library charged with the most its
// emitter adds to it. Both bursts with a minute of refill come to 1.5 MB, with an hour of it to
// 30.5 MB: within the 2 MB a minute and 32 MB an hour that pages and local programs may make the
// service write, the counts of dropped lines included. A minute of the lower levels' refill
// (420 KiB) holds the page's card sequence at every level (about 220 KB).
inline constexpr LogBudget::Figures kServerLogErrors{131'072, 1'024};  // 128 KiB, 1 KiB a second
inline constexpr LogBudget::Figures kServerLogLower{917'504, 7'168};   // 896 KiB, 7 KiB a second

// The library's log emitter: writes each line to the standard error stream as the library's own
// emitter does, masked, within the server log's budget; the count of dropped lines is told as a
// warning. Safe from any thread.
void EmitServerLog(int level, const char* line);

// Writes lines of the service's own (each ending in a line feed) to the standard error stream as
// they are: all of them, or none when the lower levels' share of the budget cannot pay for them.
// Safe from any thread.
void EmitServerLogLines(std::string_view lines);
