#include "protocol/CommandDispatcher.h"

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

void TraceCommand(std::u16string_view prefix, std::string_view word) {
    std::u16string line(prefix);
    line.append(word.begin(), word.end());  // command words are ASCII
    line += u"\n";
    OutputDebugStringW(line.c_str());
}

std::string Reply(std::string_view word, std::int32_t result, const ReplyValues& values) {
    std::string reply(word);
    reply += "||";
    reply += Int64ToString(result);
    for (const std::string& value : values) {
        reply += "||";
        reply += value;
    }
    return reply;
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
    request = request.substr(0, request.find('\0'));
    RequestPieces pieces;
    SplitString(request, "||", pieces);
    if (pieces.empty()) {
        return "||function not supported";
    }
    const CommandRow* const row = FindCommand(pieces[0]);
    const bool secret = RequestCarriesSecret(request, pieces[0]);
    if (!secret) {
        // A word that is no command may be a mistyped secret request: its values stay untraced.
        const std::string_view traced = row != nullptr ? request : pieces[0];
        const std::string trace = std::string(traced) + "\n";
        OutputDebugStringA(trace.c_str());
    }
    std::string reply = Answer(state, request, pieces, row);
    if (secret) {
        for (std::string& piece : pieces) {
            crypto::Wipe(piece);
        }
    }
    return reply;
}
