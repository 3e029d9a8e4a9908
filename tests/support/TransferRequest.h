#pragma once

#include <optional>
#include <string>

// An encrypted transfer request as the bank's page builds it, with the development keys: the
// values in clear here, encrypted under the request IV in Text() ("null" lists stay as they are).
struct TransferRequest {
    std::string command = "Transfer_V2";
    std::string iv = "0123456789ABCDEF";
    std::string bankUpdates;  // "#"-separated; empty: none
    std::string readerType = "2";
    std::string issuerId = "70000010";
    std::string account = "0000012345678908";
    std::string readerName;
    std::string sessionId = "S0001";
    // Terminal id, check code, agency number and time.
    std::string terminal = "ATM00042123456780000000120240102030405";
    std::string pCode = "P014A1";
    std::string agreed = "null";  // "#"-separated
    std::string common = "null";
    std::string limits = "50000$30000";
    // "TransferPhone": in place of the two lists.
    std::string mobileBlock = "812#0912345678#Wang";
    std::string preferential = "null";
    std::optional<std::string> fraudWatch;  // the eleventh piece, in clear

    // The request text.
    std::string Text() const;
    // The request's values as the dispatcher hands them to the command (values 1 to 9).
    std::string Value(int number) const;
};
