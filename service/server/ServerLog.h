#pragma once

#include <libwebsockets.h>

#include <string>
#include <string_view>

// Headers whose values are credentials: no log shows them.
bool IsCredentialHeader(lws_token_indexes token);

// A line of the library's log as it is written: the parser's line for a character of a
// credential header ("WSI_TOK_(26) 'x'") shows "*" in place of the character; other lines stay
// as they are.
std::string MaskedLogLine(int level, std::string_view line);

// The library's log emitter: writes each line to the standard error stream as the library's own
// emitter does, masked.
void EmitServerLog(int level, const char* line);
