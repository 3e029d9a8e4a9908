/*
 * Maps each command word of the page to the number of pieces it accepts, the moment it is traced
 * and the function that runs it. The dispatcher looks up the row, checks the pieces against its
 * rule and calls the row's function, which turns pieces into handler arguments and handler outputs
 * into reply values. Several commands also pass data through the session state, writing form
 * fields before the handler or reading them after it. RequestCarriesSecret tells the dispatcher
 * which requests to keep out of the trace and wipe afterwards.
 */
#include "protocol/CommandTable.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "commands/CommandHandlers.h"
#include "commands/TransOlmarConfirmation.h"
#include "protocol/VersionInfo.h"
#include "session/ATMUtility.h"
#include "session/ResultCodes.h"

// The count includes the command word itself, so Exactly(1) is a command without values and
// Either(10, 11) takes nine or ten values. The row functions index the pieces without checking
// again, so this rule is what keeps them in range.
bool PieceRule::Accepts(int pieces) const {
    switch (kind) {
        case Kind::Any:
            return true;
        case Kind::Exactly:
            return pieces == first;
        case Kind::Either:
            return pieces == first || pieces == second;
        case Kind::AtLeast:
            return pieces >= first;
    }
    // Reached only when kind holds none of the enumerators; such a rule accepts nothing.
    return false;
}

namespace {

constexpr PieceRule Any() {
    return {PieceRule::Kind::Any};
}
constexpr PieceRule Exactly(int n) {
    return {PieceRule::Kind::Exactly, n};
}
constexpr PieceRule Either(int a, int b) {
    return {PieceRule::Kind::Either, a, b};
}
constexpr PieceRule AtLeast(int n) {
    return {PieceRule::Kind::AtLeast, n};
}

// The after trace is written only when the outcome says the handler ran, and a handler that throws
// counts as run. The before trace is written whatever the handler then does.
constexpr CommandTrace kAfter = CommandTrace::AfterHandler;
constexpr CommandTrace kBefore = CommandTrace::BeforeHandler;
constexpr CommandTrace kNone = CommandTrace::None;

// Request values first..last (1-based, inclusive) as copies.
CommandValues Values(const RequestPieces& pieces, std::size_t first, std::size_t last) {
    // The end iterator is one past the last value, so there must be more than `last` pieces.
    // Values(p, 1, 6) copies p[1] to p[6] and needs the seven pieces that Exactly(7) grants.
    return CommandValues(pieces.begin() + static_cast<std::ptrdiff_t>(first),
                         pieces.begin() + static_cast<std::ptrdiff_t>(last + 1));
}

// A value read as a decimal integer, as the card calls take it (16 bits).
std::int16_t DecimalValue(const std::string& text) {
    // Reading stops at the first character that is no digit, and text without a leading number
    // gives 0. The cast keeps the low 16 bits: "40000" becomes -25536.
    return static_cast<std::int16_t>(std::strtol(text.c_str(), nullptr, 10));
}

// The separator stands only between items: "A" and "B" give "A;B", a single item gives itself and
// an empty list gives empty text.
std::string Join(const TextList& items, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += items[i];
    }
    return joined;
}

// Marks the handler as run, which lets the dispatcher write the after trace. A row that stops
// before its handler must build its outcome itself, with false.
CommandOutcome Ran(std::int32_t result) {
    return {result, true};
}

// Handlers that take values 1..last and one output, replying with that output.
template <std::size_t Last,
          std::int32_t (*Handler)(CATMUtility&, const CommandValues&, std::string&)>
CommandOutcome OutputCommand(CATMUtility& state, const RequestPieces& pieces, ReplyValues& reply) {
    // Last must be one less than the row's piece count, as in Exactly(9) with OutputCommand<8,
    // ...>; the compiler does not check that the two agree. The output is put in the reply on
    // failure too, but the dispatcher sends these values only with rc::kOk and otherwise sends an
    // error text.
    std::string output;
    const std::int32_t result = Handler(state, Values(pieces, 1, Last), output);
    reply = {output};
    return Ran(result);
}

// The transfers that reply with the output, the form's upCODE and the encrypted choices.
ReplyValues TransferReply(const CATMUtility& state, const std::string& output) {
    // Apart from the output, these values come from the session state, so this is called after the
    // handler has run.
    return {output, state.Form.upCODE, state.ReplyChoice, state.ReplyDisplayOption};
}

// "Transfer_V2" and "Transfer_V3": an eleventh piece is the anti-fraud text; without it the text
// of an earlier request does not carry over.
void TakeFraudWatchText(CATMUtility& state, const RequestPieces& pieces) {
    // With 11 pieces the text is p[10], the tenth value. The handlers receive only values 1 to 9,
    // so it reaches them through the state and has to be set before they are called.
    state.FraudWatchText = pieces.size() == 11 ? pieces[10] : std::string();
}

// "TransOLMAR" and "TransMAC" write the transferee and amount into the form before anything else;
// both take values 1 to 10, value 10 again, then 11 to 13.
CommandValues PrepareTransferee(CATMUtility& state, const RequestPieces& pieces) {
    // The highest piece used here is pieces[13], which is why both rows ask for at least 14. The
    // form keeps these fields even when the command later fails or is cancelled.
    state.Form.DepositBank = pieces[10];
    state.Form.DepositAccount = pieces[11];
    state.Form.transAmount = pieces[12];
    CommandValues values = Values(pieces, 1, 10);
    // With value 10 repeated, an index from 10 on is the same in the handler's values as in the
    // pieces: values[10] is pieces[10] and values[13] is pieces[13], 14 values in all.
    values.push_back(pieces[10]);
    values.insert(values.end(), pieces.begin() + 11, pieces.begin() + 14);
    return values;
}

// Rows are found by comparing the whole word, and the first match wins, so their order is free but
// a second row with the same word would never be reached. A change to a row's piece rule has to go
// with the indexes its function uses.
const std::array kCommands{
    CommandRow{"GetAPIVersion", Any(), kNone,
               [](CATMUtility&, const RequestPieces&, ReplyValues& r) {
                   std::string osText;
                   GetWindowsVersionText(osText);
                   r.reserve(2);
                   r.push_back(GetFileVersionString());
                   r.push_back(std::move(osText));
                   return Ran(rc::kOk);
               }},
    CommandRow{"ConnectReader", Exactly(1), kAfter,
               [](CATMUtility& s, const RequestPieces&, ReplyValues&) {
                   return Ran(commands::ConnectReader(s));
               }},
    CommandRow{"DisConnectReader", Exactly(1), kAfter,
               [](CATMUtility& s, const RequestPieces&, ReplyValues&) {
                   return Ran(commands::DisConnectReader(s));
               }},
    CommandRow{"ListReaders", Exactly(2), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) {
                   std::string answer;
                   TextList readers;
                   const std::int32_t result = commands::ListReaders(s, p[1], answer, readers);
                   r = {answer};
                   if (!readers.empty()) {
                       // The list is one value whatever its length, and is left out when there are
                       // no readers, so the reply then has one value instead of two.
                       r.push_back(Join(readers, ";"));
                   }
                   return Ran(result);
               }},
    CommandRow{"CheckCardInsert", Exactly(2), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) {
                   int state = 0;
                   const std::int32_t result = commands::CheckCardInsert(s, p[1], state);
                   // This is the local number filled in by the handler, not the session state,
                   // which is `s` here.
                   r = {std::to_string(state)};
                   return Ran(result);
               }},
    CommandRow{"ReConnectCard", Exactly(3), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues&) {
                   return Ran(commands::ReConnectCard(s, p[1], DecimalValue(p[2])));
               }},
    CommandRow{"ConnectCard", Exactly(2), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues&) {
                   return Ran(commands::ConnectCard(s, p[1]));
               }},
    CommandRow{"DisConnectCard", Exactly(2), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues&) {
                   return Ran(commands::DisConnectCard(s, DecimalValue(p[1])));
               }},
    CommandRow{"CheckCardInOut", Exactly(2), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues&) {
                   return Ran(commands::CheckCardInOut(s, p[1]));
               }},
    CommandRow{"VerifyPIN", Exactly(2), kNone,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues&) {
                   // With no command trace here and VerifyPIN treated as secret below, the
                   // dispatcher traces neither the request nor the call.
                   return Ran(commands::VerifyPIN(s, p[1]));
               }},
    CommandRow{"ChangePassword", Exactly(2), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues&) {
                   return Ran(commands::ChangePassword(s, p[1]));
               }},
    CommandRow{"IssuerId", Exactly(1), kAfter,
               [](CATMUtility& s, const RequestPieces&, ReplyValues& r) {
                   std::string issuerId;
                   const std::int32_t result = commands::IssuerId(s, issuerId);
                   r = {issuerId};
                   return Ran(result);
               }},
    CommandRow{"IssuerAccount", Exactly(1), kAfter,
               [](CATMUtility& s, const RequestPieces&, ReplyValues& r) {
                   const std::int32_t result = commands::IssuerAccount(s);
                   // The account comes back through the session state, so it is read only after
                   // the call.
                   r = {s.PrimaryAccount};
                   return Ran(result);
               }},
    CommandRow{"CardAccounts", Exactly(1), kAfter,
               [](CATMUtility& s, const RequestPieces&, ReplyValues& r) {
                   TextList accounts;
                   const std::int32_t result = commands::CardAccounts(s, accounts);
                   // The count comes first, then the accounts as one value: two accounts A and B
                   // give "2" and "A;B", none gives "0" alone.
                   r = {std::to_string(accounts.size())};
                   if (!accounts.empty()) {
                       r.push_back(Join(accounts, ";"));
                   }
                   return Ran(result);
               }},
    CommandRow{"Inquiry", Exactly(7), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) {
                   std::string message;
                   std::string remark;
                   const std::int32_t result =
                       commands::Inquiry(s, Values(p, 1, 6), message, remark);
                   r = {message, remark};
                   return Ran(result);
               }},
    CommandRow{"DadaAccount", Exactly(9), kAfter, OutputCommand<8, &commands::DadaAccount>},
    CommandRow{
        "TransOLMAR", AtLeast(14), kAfter,
        [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) -> CommandOutcome {
            CommandValues values = PrepareTransferee(s, p);
            // Becomes values[14], so the handler gets 15 values whether or not the page sent the
            // optional piece; without it the value is "1". Pieces after p[14] are accepted and
            // ignored.
            values.emplace_back(p.size() >= 15 ? std::string_view(p[14]) : "1");
            // The confirmation is given only the state, so the transferee and amount must already
            // be in the form. Any result but rc::kOk ends the command before the handler, and
            // false keeps the after trace from being written. A cancelled dialog is reported as
            // rc::kCancelled, other results unchanged.
            if (p[13] == "1") {
                const std::int32_t confirmed = RunTransOlmarConfirmation(s);
                if (confirmed != rc::kOk) {
                    return {confirmed == rc::kDialogCancelled ? rc::kCancelled : confirmed, false};
                }
            }
            std::string output;
            const std::int32_t result = commands::TransOLMAR(s, values, output);
            r = {output};
            return Ran(result);
        }},
    CommandRow{"TransMAC", AtLeast(14), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) {
                   // Unlike TransOLMAR, this passes on exactly the 14 prepared values and asks for
                   // no confirmation; further pieces are ignored.
                   const CommandValues values = PrepareTransferee(s, p);
                   std::string output;
                   const std::int32_t result = commands::TransMAC(s, values, output);
                   r = {output};
                   return Ran(result);
               }},
    CommandRow{"Transfer", Exactly(13), kAfter, OutputCommand<12, &commands::Transfer>},
    CommandRow{"OlmarAppCert", Exactly(8), kBefore, OutputCommand<7, &commands::OlmarAppCert>},
    CommandRow{"CardLess_Apply", Exactly(8), kBefore, OutputCommand<7, &commands::CardLess_Apply>},
    CommandRow{"CardLess_Reset", Exactly(8), kBefore, OutputCommand<7, &commands::CardLess_Reset>},
    CommandRow{"BondingDevice_Apply", Exactly(9), kBefore,
               OutputCommand<8, &commands::BondingDevice_Apply>},
    CommandRow{"Transfer_V2", Either(10, 11), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) {
                   TakeFraudWatchText(s, p);
                   std::string output;
                   const std::int32_t result = commands::Transfer_V2(s, Values(p, 1, 9), output);
                   r = TransferReply(s, output);
                   return Ran(result);
               }},
    CommandRow{"Tax", Exactly(13), kAfter, OutputCommand<12, &commands::Tax>},
    CommandRow{"DadaPayment", Either(12, 15), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) {
                   CommandValues values = Values(p, 1, 11);
                   // The handler gets 14 values in every case. Only 15 pieces with "P014A6" as
                   // value 6 bring in p[12] to p[14]; otherwise the last three are empty, even if
                   // the page sent them.
                   if (p.size() == 15 && p[6] == "P014A6") {
                       values.insert(values.end(), p.begin() + 12, p.begin() + 15);
                   } else {
                       values.resize(values.size() + 3);
                   }
                   std::string output;
                   const std::int32_t result = commands::DadaPayment(s, values, output);
                   r = {output};
                   return Ran(result);
               }},
    CommandRow{"AccountSetting", Exactly(11), kAfter, OutputCommand<10, &commands::AccountSetting>},
    CommandRow{"WideFee", Exactly(13), kAfter, OutputCommand<12, &commands::WideFee>},
    CommandRow{"VisaRenewal", Exactly(11), kAfter, OutputCommand<10, &commands::VisaRenewal>},
    CommandRow{"PublicDonation", Exactly(10), kAfter, OutputCommand<9, &commands::PublicDonation>},
    CommandRow{"CommACCT_Set", Exactly(5), kAfter, OutputCommand<4, &commands::CommACCT_Set>},
    CommandRow{"CommACCT_Add", Exactly(4), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) {
                   CommandValues values = Values(p, 1, 3);
                   // The handler's fourth value, which the page does not send, is passed as empty
                   // text.
                   values.emplace_back();
                   std::string output;
                   const std::int32_t result = commands::CommACCT_Add(s, values, output);
                   r = {output};
                   return Ran(result);
               }},
    CommandRow{"TransferPhone", Either(9, 10), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) {
                   CommandValues values = Values(p, 1, 8);
                   // A missing ninth value is passed as the text "null", so the handler gets nine
                   // values for both accepted piece counts.
                   values.emplace_back(p.size() == 10 ? std::string_view(p[9]) : "null");
                   std::string output;
                   const std::int32_t result = commands::TransferPhone(s, values, output);
                   // TXCode is read from the form after the handler has run, so the reply carries
                   // what it holds by then.
                   r = {output, s.Form.TXCode};
                   return Ran(result);
               }},
    CommandRow{"VisaActivate", Exactly(8), kAfter, OutputCommand<7, &commands::VisaActivate>},
    CommandRow{"MimaHash", Exactly(2), kNone,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) {
                   std::string output;
                   const std::int32_t result = commands::MimaHash(s, p[1], output);
                   r = {output};
                   return Ran(result);
               }},
    CommandRow{"FidoVerify", Exactly(8), kAfter, OutputCommand<7, &commands::FidoVerify>},
    CommandRow{"FidoVerifyOB", Exactly(10), kAfter, OutputCommand<9, &commands::FidoVerifyOB>},
    CommandRow{"Transfer_V3", Either(10, 11), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) {
                   TakeFraudWatchText(s, p);
                   std::string untouched;
                   const std::int32_t result = commands::Transfer_V3(s, Values(p, 1, 9), untouched);
                   // The handler's output text is not sent; the reply is taken from the form as it
                   // stands after the call.
                   r = {s.Form.sessionId, s.Form.DepositBank, s.Form.DepositAccount};
                   return Ran(result);
               }},
    CommandRow{"Transfer_V3_ACT", Exactly(3), kAfter,
               [](CATMUtility& s, const RequestPieces& p, ReplyValues& r) {
                   std::string output;
                   const std::int32_t result = commands::Transfer_V3_ACT(s, p[1], p[2], output);
                   // Replies with the same four values as Transfer_V2.
                   r = TransferReply(s, output);
                   return Ran(result);
               }},
};

// Words are compared whole, so "Transfer" does not cover Transfer_V2 or Transfer_V3. A new command
// whose values must stay out of the trace needs an entry here and a larger array size.
constexpr std::array<std::string_view, 12> kSecretCommands{
    "ChangePassword", "TransOLMAR",  "TransMAC",     "Transfer",   "Tax",          "DadaPayment",
    "WideFee",        "VisaRenewal", "VisaActivate", "FidoVerify", "FidoVerifyOB", "MimaHash"};

}  // namespace

// The table lives until the program ends, so the row pointers the dispatcher takes from this span
// stay valid.
std::span<const CommandRow> CommandTable() {
    return kCommands;
}

bool RequestCarriesSecret(std::string_view request, std::string_view word) {
    // Searched in the whole request, not just the word, so that a mistyped delimiter does not hide
    // it: "VerifyPIN|1234" is a single piece and no known command, yet it counts as secret. The
    // search is case-sensitive.
    if (request.find("VerifyPIN") != std::string_view::npos) {
        return true;
    }
    for (const std::string_view secret : kSecretCommands) {
        if (secret == word) {
            return true;
        }
    }
    return false;
}
