#include "protocol/CommandDispatcher.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "base/DebugOutput.h"
#include "crypto/CryptoBytes.h"
#include "protocol/CommandTable.h"
#include "protocol/ExceptionTrace.h"
#include "protocol/ReplyText.h"
#include "session/ATMUtility.h"
#include "session/ResultCodes.h"

namespace {

const CommandRow* FindCommand(std::string_view word) {
    for (const CommandRow& row : CommandTable()) {
        if (row.word == word) {
            return &row;
        }
    }
    return nullptr;
}

// How a word that is no command is traced: up to its first character that is not a letter or "_",
// at most 32 characters, then its whole length. A mistyped secret request is one word when its
// delimiter is mistyped too, so the word itself may hold the PIN or password.
std::string UnknownWordTrace(std::string_view word) {
    constexpr std::size_t kTracedCharacters = 32;
    const auto isWordCharacter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    const auto end = std::find_if_not(word.begin(), word.end(), isWordCharacter);
    const auto length = static_cast<std::size_t>(end - word.begin());
    const std::string_view name = word.substr(0, std::min(length, kTracedCharacters));
    return std::string(name) + " (" + std::to_string(word.size()) + " bytes)";
}

// The request trace: the whole request of a command; of any other word, what UnknownWordTrace
// keeps, since its values may be those of a mistyped secret request.
void TraceRequest(std::string_view request, bool isCommand, std::string_view word) {
    const std::string unknown = isCommand ? std::string() : UnknownWordTrace(word);
    const std::string_view traced = isCommand ? request : std::string_view(unknown);
    std::string trace;
    trace.reserve(traced.size() + 1);
    trace.append(traced).append("\n");
    OutputDebugStringA(trace.c_str());
}

void TraceCommand(std::u16string_view prefix, std::string_view word) {
    std::u16string line(prefix);
    line.append(word.begin(), word.end());  // command words are ASCII
    line += u"\n";
    OutputDebugStringW(line.c_str());
}

// "word||result", then "||value" for each value, built in one allocation.
template <class Values>
std::string Reply(std::string_view word, std::int32_t result, const Values& values) {
    const std::string code = Int64ToString(result);
    std::size_t size = word.size() + 2 + code.size();
    for (const std::string_view value : values) {
        size += 2 + value.size();
    }
    std::string reply(size, '\0');
    char* out = reply.data();
    const auto put = [&out](std::string_view text) {
        out = std::copy(text.begin(), text.end(), out);
    };
    put(word);
    put("||");
    put(code);
    for (const std::string_view value : values) {
        put("||");
        put(value);
    }
    return reply;
}

std::string Reply(std::string_view word, std::int32_t result,
                  std::initializer_list<std::string_view> values) {
    return Reply<std::initializer_list<std::string_view>>(word, result, values);
}

// The number of pieces SplitString makes of the request at most.
std::size_t PieceCount(std::string_view request, std::string_view delimiter) {
    std::size_t count = 1;
    for (std::size_t at = request.find(delimiter); at != std::string_view::npos;
         at = request.find(delimiter, at + delimiter.size())) {
        ++count;
    }
    return count;
}

CommandOutcome Invoke(const CommandRow& row, CATMUtility& state, const RequestPieces& pieces,
                      ReplyValues& reply) {
    try {
        return row.invoke(state, pieces, reply);
    } catch (...) {
        TraceCurrentException(row.word);
        return {rc::kException, true};
    }
}

// Whether an empty value stands between two others: splitting drops it, and with a count that
// varies the later values would be taken for other ones.
bool HoldsInteriorEmptyValue(std::string_view request) {
    constexpr std::string_view kDelimiter = "||";
    bool emptySeen = false;
    std::size_t start = request.find(kDelimiter);
    while (start != std::string_view::npos) {
        start += kDelimiter.size();
        const std::size_t end = request.find(kDelimiter, start);
        const std::size_t length = (end == std::string_view::npos ? request.size() : end) - start;
        if (length == 0) {
            emptySeen = true;
        } else if (emptySeen) {
            return true;
        }
        start = end;
    }
    return false;
}

// The reply to a request split into its pieces (at least one); `row` is its command, if any.
std::string Answer(CATMUtility& state, std::string_view request, const RequestPieces& pieces,
                   const CommandRow* row) {
    const std::string& word = pieces[0];
    if (row == nullptr) {
        return Reply(word, rc::kException, {"func_not_support"});
    }
    if (!row->pieces.Accepts(static_cast<int>(pieces.size())) ||
        (row->pieces.Varies() && HoldsInteriorEmptyValue(request))) {
        return Reply(word, rc::kIncorrectParameters, {"Incorrect Parameters"});
    }
    if (row->trace == CommandTrace::BeforeHandler) {
        TraceCommand(u"DADAVextal XHR Service: before call ", word);
    }
    ReplyValues values;
    const CommandOutcome outcome = Invoke(*row, state, pieces, values);
    if (row->trace == CommandTrace::AfterHandler && outcome.handlerRan) {
        TraceCommand(u"DADAVextal XHR Service: call ", word);
    }
    if (outcome.result == rc::kOk) {
        return Reply(word, rc::kOk, values);
    }
    const std::string text = word == "MimaHash" ? "incorrect mima format" : GetLastErrorText(state);
    return Reply(word, outcome.result, {text});
}

}  // namespace

std::string DispatchCommand(CATMUtility& state, std::string_view request) {
    state.DropExpiredTransfer();
    request = request.substr(0, request.find('\0'));
    RequestPieces pieces;
    pieces.reserve(PieceCount(request, "||"));  // no regrowth leaves copies of the values behind
    SplitString(request, "||", pieces);
    if (pieces.empty()) {
        return "||function not supported";
    }
    const CommandRow* const row = FindCommand(pieces[0]);
    const bool secret = RequestCarriesSecret(request, pieces[0]);
    if (!secret && platform::DebugOutputActive()) {
        TraceRequest(request, row != nullptr, pieces[0]);
    }
    std::string reply = Answer(state, request, pieces, row);
    if (secret) {
        for (std::string& piece : pieces) {
            crypto::Wipe(piece);
        }
    }
    return reply;
}
