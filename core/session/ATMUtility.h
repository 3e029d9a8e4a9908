#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/CString.h"
#include "base/SecretText.h"
#include "session/IfdContext.h"
#include "session/PendingTransfer.h"
#include "session/RequestRecord.h"
#include "session/TransactionForm.h"

// A logger that nothing writes or reads.
class CLog {
public:
    virtual ~CLog() = default;

    std::int32_t level = 0;
    std::array<char, 256> text{};
};

using TextList = std::vector<std::string>;
// The request values handed to a handler; they may carry a PIN or password.
using CommandValues = std::vector<SecretString>;

// The session state of the service: one object, used by the server thread only, living from
// start-up to exit. The command layer's handlers work it ("commands/CommandHandlers.h").
class CATMUtility {
public:
    static constexpr std::size_t kTextSize = 2048;

    CATMUtility();
    ~CATMUtility() = default;
    CATMUtility(const CATMUtility&) = delete;
    CATMUtility& operator=(const CATMUtility&) = delete;

    // Fills BankListText from the built-in bank list; leaves it unchanged when there is none.
    void LoadBankList();
    // Drops the pending transfer, and the PIN it holds, once it has expired; the form's activity
    // id and time stay, so that "Transfer_V3_ACT" still answers that it expired. Each request
    // starts with this.
    void DropExpiredTransfer();

    // State, in construction order.
    CLog Log;
    IfdContext Ifd;
    std::array<char, kTextSize> MessageText{};
    std::array<char, kTextSize> LastErrorText{};
    SecretString CachedPinBlock;
    std::string PrimaryAccount;
    transactionForm Form;
    TextList AgreedAccounts;
    TextList CommonAccounts;
    CString BankListText;
    TextList BankListUpdates;
    std::string ResultText;
    std::string ReplyChoice;
    std::string ReplyDisplayOption;
    RequestRecord Request;
    std::string FraudWatchText;
    // What "Transfer_V3" left, kept while its activity lasts.
    std::optional<PendingTransfer> Activity;
};
