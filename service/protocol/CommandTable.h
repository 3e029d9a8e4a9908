#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/SplitString.h"

class CATMUtility;

// How many pieces (the command word included) a command accepts.
struct PieceRule {
    enum class Kind { Any, Exactly, Either, AtLeast };
    Kind kind;
    int first = 0;
    int second = 0;

    bool Accepts(int pieces) const;
    // Whether more than one count is accepted.
    bool Varies() const { return kind == Kind::Either || kind == Kind::AtLeast; }
};

// When the command's trace is written.
enum class CommandTrace { None, AfterHandler, BeforeHandler };

using ReplyValues = std::vector<std::string>;

struct CommandOutcome {
    std::int32_t result;
    bool handlerRan;
};

// Prepares the values of a request, calls the handler and, for result 0, the reply values.
using CommandInvoker = CommandOutcome (*)(CATMUtility& state, const RequestPieces& pieces,
                                          ReplyValues& reply);

struct CommandRow {
    std::string_view word;
    PieceRule pieces;
    CommandTrace trace;
    CommandInvoker invoke;
};

// The 39 commands of the service, in the order the dispatcher matches them.
std::span<const CommandRow> CommandTable();

// The command words whose requests carry a PIN or password and are never traced.
bool RequestCarriesSecret(std::string_view request, std::string_view word);
