#pragma once

#include <cstdint>
#include <string>

#include "session/TransactionForm.h"

// The card a request names in its reader block.
struct NamedCard {
    std::string issuerId;
    std::string account;
};

// What "Transfer_V3" leaves for "Transfer_V3_ACT": the form as its input dialog left it (with the
// PIN typed on the screen) and the card its request named, the one the transfer is confirmed
// with. It lasts 60 seconds from the form's actTime.
struct PendingTransfer {
    static constexpr std::int64_t kLifetimeSeconds = 60;

    // Whether more than 60 seconds have passed at `now` (seconds since 1970); exactly 60 have not.
    bool ExpiredAt(std::int64_t now) const { return form.actTime < now - kLifetimeSeconds; }

    transactionForm form;
    NamedCard card;
};
