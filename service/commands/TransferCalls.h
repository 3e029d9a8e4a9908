#pragma once

#include <cstdint>
#include <string>

#include "session/ATMUtility.h"

// The transfers and the tax payment of the plain commands, each on an engine of its own bound to
// the session's reader, with the transfer summary shown: the operation's result, or 99 when it
// throws.
namespace commands {

std::int32_t CallTransfer(CATMUtility& session, transactionForm& form, std::string& output);
std::int32_t CallBankCodeTransfer(CATMUtility& session, transactionForm& form, std::string& output);
std::int32_t CallTaxTransfer(CATMUtility& session, transactionForm& form, std::string& output);

}  // namespace commands
