/*
 * Holds a table of commands, each with the values a request sends, the record fields they belong
 * to and the expected outcome, so that one parameterised test can go through them all. RequestOf
 * turns a row's pieces into the request text, and CommandNamed finds a row by its word. The order
 * of the pieces is the order in the request, so moving one changes what is sent, while fixed is a
 * map whose order carries no meaning.
 */
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// The requests of the transaction commands with clear values, as a page sends them for the postal
// demo card with the PIN below, one row a command, and where each value goes in the record.
namespace plain_requests {

// A PIN that no other text of a case holds, so a trace that held one would show.
inline constexpr const char* kPin = "907153";
// The six digits of kPin filled up with F to sixteen characters; the two constants must change
// together.
inline constexpr const char* kPinBlock = "907153FFFFFFFFFF";

// One request value: the fields it goes into ("A+B" for two, "" for none) and the value.
struct Piece {
    // A piece with no field still takes its place in the request, so the values after it keep
    // their positions.
    std::string fields;
    std::string value;
};
using Pieces = std::vector<Piece>;
using Fields = std::map<std::string, std::string>;

// The rows below are filled by position, so a member added or moved here shifts the meaning of
// each of them.
struct Command {
    std::string word;
    Pieces pieces;
    // Fields expected in the record although the request carries no piece for them. An empty value
    // is an expectation too: Transfer names TXCode as empty.
    Fields fixed;           // besides the pieces
    std::string untouched;  // a field the command does not name
    // True in just the rows that send no kPinPiece: Inquiry, DadaAccount and AccountSetting.
    bool cachedPin;
    std::int32_t result;     // with the postal card in the reader
    // Where a row gives TXCode a value, this is the same code; Transfer has an empty TXCode and
    // still expects 2580.
    std::string recordCode;  // of the card's write, empty for none
    // 64 in most rows; Inquiry expects 28, Tax 85 and FidoVerifyOB 90.
    std::size_t recordBytes;
};

// These pieces are built at run time in the order they are written, so a shared one must stand
// above the rows that copy it.
inline const Piece kSession{"sessionId", "SESSION-0123456789ABCDEF"};
inline const Piece kTime{"transTime", "20240102030405"};
inline const Piece kCheck{"IFDCheckCode", "12345678"};
inline const Piece kIfd{"IFD_ID", "ATM00042"};
inline const Piece kIndex{"AccountIndex", "01"};
inline const Piece kPinPiece{"PIN", kPinBlock};
inline const Piece kAgency{"AgencyNumber", "70000123"};
// The amount for rows whose request carries none; FidoVerify spells out a longer run of zeros
// instead.
inline const std::string kZeros14 = "00000000000000";

// TransOLMAR uses this list as it is and TransMAC changes a copy by index, so inserting or
// removing a piece here means adjusting the indices there. One value fills both AgencyNumber and
// DepositBank, and the two last ones go to no field.
inline const Pieces kOlmarPieces{kSession,
                                 {"IssuerId", "70000010"},
                                 kIndex,
                                 kTime,
                                 kCheck,
                                 {"TXCode", "2580"},
                                 kIfd,
                                 {"TAC_ID", "P014A1"},
                                 kPinPiece,
                                 {"AgencyNumber+DepositBank", "7000021"},
                                 {"DepositAccount", "0000000087654321"},
                                 {"transAmount", "1000"},
                                 {"", "0"},
                                 {"", "0"}};

// The same value can sit at different places: Inquiry sends TAC_ID before IFD_ID, VisaActivate
// sends it last. Commands also differ in whether a value is sent or fixed, as with AccountIndex,
// which Transfer sends and VisaRenewal expects as "01" without sending it.
inline const Command kCommands[] = {
    {"Inquiry",
     {kSession, {"OutAccount", "0000000012345678"}, kTime, kCheck, {"TAC_ID", "25"}, kIfd},
     {},
     "DepositBank",
     true,
     0,
     "2500",
     28},
    {"DadaAccount",
     {kSession, kIndex, kTime, kCheck, {"TAC_ID", "P116A1"}, kIfd, kAgency, {"UserDefine", "note"}},
     {{"transAmount", kZeros14}},
     "DepositBank",
     true,
     0,
     "2584",
     64},
    {"TransOLMAR", kOlmarPieces, {{"OutAccount", ""}}, "CustomerId", false, 0, "2580", 64},
    {"TransMAC",
     [] {
         // A copy, so the list of TransOLMAR stays as it was. Index 5 is TXCode and index 7 is
         // TAC_ID.
         Pieces pieces = kOlmarPieces;
         pieces[5].value = "2590";
         pieces[7].value = "P611A1";
         // Drops one of the two closing "0" values: this command sends thirteen values, TransOLMAR
         // fourteen.
         pieces.pop_back();
         return pieces;
     }(),
     {{"OutAccount", ""}},
     "CustomerId",
     false,
     0,
     "2590",
     64},
    {"Transfer",
     {kSession,
      {"OutAccount", "0000012345678908"},
      kIndex,
      kTime,
      kCheck,
      {"TAC_ID", "P014A1"},
      kIfd,
      kPinPiece,
      kAgency,
      {"DepositBank", "81200000"},
      {"DepositAccount", "12345678901234"},
      {"transAmount", "00000000100000"}},
     {{"TXCode", ""}},
     "CustomerId",
     false,
     0,
     "2580",
     64},
    {"Tax",
     {kSession,
      kIndex,
      kTime,
      kCheck,
      kIfd,
      kPinPiece,
      kAgency,
      {"TaxType", "15050"},
      {"TaxDueDate", "20240131"},
      {"CancelNumber", "A123456789"},
      {"transAmount", "00000000100000"},
      {"TaxUnit", "331"}},
     {{"OutAccount", ""}},
     "DepositBank",
     false,
     0,
     "2532",
     85},
    {"WideFee",
     {kSession,
      {"IssuerId", "70000010"},
      {"", "unused"},
      kIndex,
      kTime,
      kCheck,
      kIfd,
      kPinPiece,
      kAgency,
      {"DepositBank", "81200000"},
      {"transAmount", "00000000100000"},
      {"TaxType", "15050"}},
     {{"OutAccount", ""}},
     "CustomerId",
     false,
     0,
     "2561",
     64},
    {"DadaPayment",
     {kSession,
      {"OutAccount", "0000012345678908"},
      kIndex,
      kTime,
      kCheck,
      {"TAC_ID", "P014A9"},
      kIfd,
      kPinPiece,
      kAgency,
      {"CancelNumber", "BILL0001"},
      {"transAmount", "1000"}},
     {{"IssuerId", "700"}, {"PowerFeeNumber", ""}, {"PowerFeeCheckCode", ""}, {"TaxDueDate", ""}},
     "DepositBank",
     false,
     0,
     "2580",
     64},
    {"VisaRenewal",
     {kSession,
      {"OutAccount", "0000012345678908"},
      {"", "unused"},
      kTime,
      kCheck,
      kIfd,
      {"TAC_ID", "P014A1"},
      kPinPiece,
      kAgency,
      {"UserDefine", "note"}},
     {{"IssuerId", "700"}, {"AccountIndex", "01"}, {"TXCode", "2581"}, {"transAmount", kZeros14}},
     "DepositBank",
     false,
     0,
     "2581",
     64},
    {"AccountSetting",
     {kSession,
      kIndex,
      kTime,
      kCheck,
      {"TAC_ID", "P116A3"},
      kIfd,
      kAgency,
      {"DepositBank", "70000000"},
      {"DepositAccount", "0000000012345678"},
      {"UserDefine", "note"}},
     {{"transAmount", kZeros14}},
     "CustomerId",
     true,
     0,
     "2581",
     64},
    {"VisaActivate",
     {kSession,
      {"OutAccount+DepositAccount", "0000012345678908"},
      kTime,
      kCheck,
      kIfd,
      kPinPiece,
      {"TAC_ID", "P014A1"}},
     {{"IssuerId", "700"},
      {"AccountIndex", "01"},
      {"TXCode", "2581"},
      {"transAmount", kZeros14},
      {"DepositBank", "70000000"}},
     "AgencyNumber",
     false,
     0,
     "2581",
     64},
    {"FidoVerify",
     {kSession,
      {"OutAccount+DepositAccount", "0000012345678908"},
      kTime,
      kCheck,
      kIfd,
      {"TAC_ID", "P611A1"},
      kPinPiece},
     {{"IssuerId", "700"},
      {"AccountIndex", "01"},
      {"TXCode", "2590"},
      {"transAmount", "0000000000000000"},
      {"DepositBank", "70000000"}},
     "AgencyNumber",
     false,
     0,
     "2590",
     64},
    {"FidoVerifyOB",
     {kSession,
      {"OutAccount+DepositAccount", "0000012345678908"},
      kTime,
      kCheck,
      kIfd,
      {"FidoOBCode1", "01"},
      {"FidoOBCode2", "02"},
      {"CustomerId", "A123456789"},
      kPinPiece},
     {{"IssuerId", "700"},
      {"AccountIndex", "01"},
      {"TXCode", "2566"},
      {"TAC_ID", "2566"},
      {"transAmount", kZeros14},
      {"DepositBank", "70000000"}},
     "AgencyNumber",
     false,
     0,
     "2566",
     90},
};

inline std::string RequestOf(const std::string& word, const Pieces& pieces) {
    std::string request = word;
    // Each value follows a separator and none closes the text: Inquiry starts
    // "Inquiry||SESSION-0123456789ABCDEF||0000000012345678". Values are not escaped, so one
    // holding "||" would read as two.
    for (const Piece& piece : pieces) {
        request += "||" + piece.value;
    }
    return request;
}

// Matches the word exactly, including case, and returns the row of the table itself. An unknown
// word throws, so a misspelt name cannot pass as an empty case.
inline const Command& CommandNamed(const std::string& word) {
    for (const Command& command : kCommands) {
        if (command.word == word) {
            return command;
        }
    }
    throw std::logic_error("no row " + word);
}

}  // namespace plain_requests
