#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "session/ATMUtility.h"

class CTransferConfirm;
class TransferInputDialog;

// The transfer flows of the encrypted transfer commands: one row a transfer kind (its input
// dialog, its confirmations and what the input dialog is handed and gives back), run by one
// generic flow.
namespace transfer_flows {

using AccountsSetter = int (*)(TransferInputDialog& dialog, const TextList& texts);

struct FlowRow {
    std::string_view pCode;
    const char* v2Trace;  // the flow's name traced by the flow with a confirmation, or null
    const char* v3Trace;  // the same for the input-only flow
    std::unique_ptr<TransferInputDialog> (*makeInput)();
    std::unique_ptr<CTransferConfirm> (*makeConfirm)();     // after the input dialog
    std::unique_ptr<CTransferConfirm> (*makeActConfirm)();  // of "Transfer_V3_ACT", or null
    bool agreedFromCard;                                    // file 1002 in place of the page's list
    bool lists;                   // SetData gets the agreed and the common list
    AccountsSetter fromAccounts;  // the card's accounts, or null
    bool fromAccountsAfterData;   // handed after SetData, not before
    bool bankList;
    AccountsSetter bankUpdates;  // the page's bank-list updates, or null
    bool warningText;
    bool replyChoice;
    bool replyDisplayOption;
    bool upCode;
    bool bankCardSource;  // the source account is one of a bank card's accounts
};

// The card's accounts in card order and the record of each.
struct CardAccountList {
    TextList accounts;
    std::vector<int> records;
};

// The flows of "Transfer_V2", "Transfer_V3" and "Transfer_V3_ACT" by P_CODE; null for another.
const FlowRow* FindTransferFlow(std::string_view pCode);
// The flows of "TransferPhone" by P_CODE; null for another.
const FlowRow* FindPhoneFlow(std::string_view pCode);
const FlowRow& PublicDonationFlow();

// The input dialog, then the confirmation: 0 with ResultText the sealed message; 8990 for a
// dialog that ended with 2; another dialog result as it is; 99 for anything thrown.
std::int32_t RunTransferFlow(CATMUtility& session, const FlowRow& row, const CardAccountList& card);
// The input dialog alone, with the same results.
std::int32_t RunInputFlow(CATMUtility& session, const FlowRow& row, const CardAccountList& card);
// The confirmation of "Transfer_V3_ACT" on the form as it is, from 600 seconds.
std::int32_t RunActConfirmation(CATMUtility& session, const FlowRow& row);

}  // namespace transfer_flows
