#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/ATMUtility.h"

// The card session that opens each transfer and application command: reader and card
// connected, the card's accounts, primary account and issuer id read, and the card checked
// against the one the request (or the form) names. The command's closing step disconnects.
namespace commands {

// The caption of the transfer commands' boxes ("轉帳交易"), code page 950.
const std::string& TransferCaption();

// The card the form names: its IssuerId and OutAccount as the request's reader block gave them.
NamedCard NamedBy(const transactionForm& form);

// 0 with the card's accounts in `accounts` (and, when given, the record of each in `records`);
// 8990 after a box when the reader or the card cannot be connected; 8800 after the box of
// CardAccountsChecked; the card's own code when its primary account or issuer id cannot be read;
// 9940 after a box captioned `caption` (code page 950) when the card is not the named one.
std::int32_t OpenCardSession(CATMUtility& session, const std::string& caption,
                             const NamedCard& named, TextList& accounts,
                             std::vector<int>* records = nullptr);
// The same for the card the form names.
std::int32_t OpenCardSession(CATMUtility& session, const std::string& caption, TextList& accounts,
                             std::vector<int>* records = nullptr);

// AgreedAccounts := the entries of the card's file 1002 (what was read before a failure, possibly
// nothing); the read's result, 99 after an exception.
std::int32_t ReloadCardAccounts1002(CATMUtility& session);

}  // namespace commands
