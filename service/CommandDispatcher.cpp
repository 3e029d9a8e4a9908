/*
 * Turns one request text into one reply text, both with fields parted by "||". The request is cut
 * at its first NUL and split, its first piece picks a row of the command table, and the row's
 * handler fills the reply values. A request that fails before the handler gets a fixed reply; a
 * handler's failure is answered with its code and an error text.
 */
#include "CommandDispatcher.h"

#include "ATMUtility.h"
#include "CommandTable.h"
#include "DebugOutput.h"
#include "ReplyText.h"
#include "ResultCodes.h"

namespace {

// The match is exact, case included, and the first row with the word wins; null means an unknown
// command.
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

// The word "X" with result 0 and the values "a" and "b" gives "X||0||a||b"; without values it is
// "X||0".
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
        // An exception counts as a handler that ran, so the trace after the call is still written.
        return {rc::kException, true};
    }
}

}  // namespace

std::string DispatchCommand(CATMUtility& state, std::string_view request) {
    request = request.substr(0, request.find('\0'));
    RequestPieces pieces;
    SplitString(request, "||", pieces);
    if (pieces.empty()) {
        return "||function not supported";
    }
    // The count includes the command word: a command with two arguments arrives as 3 pieces.
    const std::string& word = pieces[0];
    const int count = static_cast<int>(pieces.size());

    // This test must stay ahead of the trace, which writes the whole request to the debug output.
    if (!RequestCarriesSecret(request, word)) {
        const std::string trace = std::string(request) + "\n";
        OutputDebugStringA(trace.c_str());
    }

    const CommandRow* row = FindCommand(word);
    if (row == nullptr) {
        return word + "||99||func_not_support";
    }
    if (!row->pieces.Accepts(count)) {
        return word + "||1||Incorrect Parameters";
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
    // A failure drops the values collected so far and sends one text instead. MimaHash has a fixed
    // text; the others take theirs from the session.
    const std::string text = word == "MimaHash" ? "incorrect mima format" : GetLastErrorText(state);
    return Reply(word, outcome.result, {text});
}
