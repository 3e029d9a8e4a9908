/*
 * Resets the transaction form at construction, loads the built-in bank list as one text with '#'
 * in place of each line break, and drops a pending transfer whose lifetime has passed on the wall
 * clock.
 */
#include "session/ATMUtility.h"

#include "base/Clock.h"
#include "resources/ResourceData.h"
#include "session/TextHelpers.h"

namespace {
constexpr int kBankListResource = 1058;
}

CATMUtility::CATMUtility() {
    ResetTransactionForm(Form);
}

void CATMUtility::LoadBankList() {
    const auto bytes = resources::FindResourceData("BANK", kBankListResource);
    if (!bytes) {
        return;
    }
    BankListText = Big5ToCString(*bytes);
    BankListText.Replace(u'\n', u'#');
}

void CATMUtility::DropExpiredTransfer() {
    if (Activity && Activity->ExpiredAt(platform::CurrentClock().WallSeconds())) {
        Activity.reset();
    }
}
