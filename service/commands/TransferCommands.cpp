// The encrypted transfer commands: each decrypts its request into the form, opens the card
// session, runs the flow of its transfer kind and closes the session whatever happened.
#include <string_view>

#include "base/DebugOutput.h"
#include "commands/CardSession.h"
#include "commands/CommandHandlers.h"
#include "commands/TransferActivity.h"
#include "commands/TransferFlows.h"
#include "protocol/ExceptionTrace.h"
#include "session/ATMUtility.h"
#include "session/ResultCodes.h"
#include "session/TransactionForm.h"

namespace {

using transfer_flows::CardAccountList;
using transfer_flows::FlowRow;

// Picks the decryption routine of the request: Phone for TransferPhone, Transfer for the other
// commands that decrypt.
enum class Decoding { Transfer, Phone };

// Runs the body of a command, then closes the card session and wipes the form's PIN, on every
// path; an exception is traced and becomes 99.
template <typename Body>
std::int32_t Closing(CATMUtility& session, std::string_view command, Body body) {
    // Starts as 99, because a body that throws assigns nothing and this value is then what the
    // command returns.
    std::int32_t result = rc::kException;
    try {
        result = body();
    } catch (...) {
        TraceCurrentException(command);
    }
    // Placed after the catch so that early returns, failed opens and exceptions all pass here; a
    // body therefore needs no cleanup of its own. The card is released before its reader.
    commands::DisConnectCard(session, 1);
    commands::DisConnectReader(session);
    session.Form.PIN.clear();
    return result;
}

void ResetReplies(CATMUtility& session) {
    session.ReplyChoice = "null";
    session.ReplyDisplayOption = "null";
}

// Values 6 (the IV), 1 to 5 and 7 to 9 into the form.
std::int32_t Decrypt(CATMUtility& session, const CommandValues& values, Decoding decoding) {
    // values counts from 0: at(5) is value 6, the IV, which leads the pieces, and at(6) to at(8)
    // are values 7 to 9.
    const RequestRecord::TransferPieces pieces{values.at(5), values.at(0), values.at(1),
                                               values.at(2), values.at(3), values.at(4),
                                               values.at(6), values.at(7), values.at(8)};
    return decoding == Decoding::Transfer
               ? session.Request.DecryptTransfer(pieces, session.Form)
               : session.Request.DecryptPhoneTransfer(pieces, session.Form);
}

void TakeRequestLists(CATMUtility& session) {
    // Reads what the decryption left in Request, so it must follow Decrypt. It must also come
    // before PrepareFlow, which for some rows puts the card's file 1002 in place of the page's
    // agreed accounts.
    session.AgreedAccounts = session.Request.AgreedList;
    session.CommonAccounts = session.Request.CommonList;
    session.BankListUpdates = session.Request.BankUpdates;
}

std::int32_t OpenSession(CATMUtility& session, const NamedCard& named, CardAccountList& card) {
    // Accounts and records are filled as a pair, since WriteSourceRecord later matches them by
    // index.
    return commands::OpenCardSession(session, commands::TransferCaption(), named, card.accounts,
                                     &card.records);
}

std::int32_t OpenSession(CATMUtility& session, CardAccountList& card) {
    // For commands whose card is named by the decrypted form; Transfer_V3_ACT passes the card kept
    // with the activity instead.
    return OpenSession(session, commands::NamedBy(session.Form), card);
}

void TracePCode(const CATMUtility& session) {
    OutputDebugStringA("p_code is :");
    OutputDebugStringA(session.Form.P_CODE.c_str());
}

// What every flow of the table needs before it runs.
void PrepareFlow(CATMUtility& session, const FlowRow& row, const TextList& accounts) {
    if (row.agreedFromCard) {
        commands::ReloadCardAccounts1002(session);
    }
    // front() needs at least one account, so this may run only after OpenSession has filled the
    // list.
    session.Form.IssuerAccount = accounts.front();
}

// "Transfer_V2" and "Transfer_V3" up to their flow: 0 with the row to run.
std::int32_t OpenTransfer(CATMUtility& session, const CommandValues& values, CardAccountList& card,
                          const FlowRow*& row, bool keepsActivityId) {
    // Ends an earlier activity before anything can fail, so that a rejected new request leaves no
    // old transfer to confirm.
    transfer_activity::ResetForm(session);
    ResetReplies(session);
    if (const std::int32_t decrypted = Decrypt(session, values, Decoding::Transfer);
        decrypted != rc::kOk) {
        return decrypted;
    }
    DumpTransactionForm(session.Form);
    if (keepsActivityId) {
        // Set after ResetForm, which empties actId. The id is value 3 as the request sent it, not
        // its decrypted text, and Resume compares the later command's id with it exactly.
        session.Form.actId = std::string(values.at(2).view());
    }
    TakeRequestLists(session);
    if (const std::int32_t opened = OpenSession(session, card); opened != rc::kOk) {
        return opened;
    }
    TracePCode(session);
    // The lookup follows the card session, so when the card cannot be opened its error is returned
    // even if the code is unknown too.
    row = transfer_flows::FindTransferFlow(session.Form.P_CODE);
    if (row == nullptr) {
        return rc::kTransactionNotSupported;
    }
    PrepareFlow(session, *row, card.accounts);
    return rc::kOk;
}

}  // namespace

namespace commands {

std::int32_t Transfer_V2(CATMUtility& session, const CommandValues& values, std::string& output) {
    return Closing(session, "Transfer_V2", [&] {
        CardAccountList card;
        const FlowRow* row = nullptr;
        // The confirmation follows within this same request, so no activity id is kept.
        std::int32_t result = OpenTransfer(session, values, card, row, false);
        if (result == rc::kOk) {
            result = transfer_flows::RunTransferFlow(session, *row, card);
        }
        if (result == rc::kOk) {
            // RunConfirmation sets ResultText only when it returns 0; after a failure it may still
            // hold an earlier transfer's text, which must not go out.
            output = session.ResultText;
        }
        return result;
    });
}

std::int32_t Transfer_V3(CATMUtility& session, const CommandValues& values, std::string&) {
    return Closing(session, "Transfer_V3", [&] {
        CardAccountList card;
        const FlowRow* row = nullptr;
        std::int32_t result = OpenTransfer(session, values, card, row, true);
        // The card checked, before a bank card's dialog writes the account chosen into the form.
        const NamedCard named = commands::NamedBy(session.Form);
        if (result == rc::kOk) {
            // What this dialog writes into session.Form is what Arm copies below, so nothing may
            // reset the form in between.
            result = transfer_flows::RunInputFlow(session, *row, card);
        }
        if (result == rc::kOk) {
            transfer_activity::Arm(session, named);
        } else {
            // A cancel counts as failure and clears the id as well: after a cancelled request with
            // id A7, Transfer_V3_ACT with A7 gets 9001.
            transfer_activity::End(session);
        }
        return result;
    });
}

std::int32_t Transfer_V3_ACT(CATMUtility& session, const std::string& activityId,
                             const std::string& accountName, std::string& output) {
    return Closing(session, "Transfer_V3_ACT", [&] {
        NamedCard named;
        // Must come before any other change to the form, because success replaces the whole form
        // with the kept copy. That also brings back fields an earlier attempt altered, such as the
        // PIN that Closing clears.
        if (const std::int32_t resumed = transfer_activity::Resume(session, activityId, named);
            resumed != rc::kOk) {
            return resumed;
        }
        session.ReplyChoice = "null";
        DumpTransactionForm(session.Form);
        CardAccountList card;
        // Opens the card the first request named; the restored form may by now hold the account
        // chosen in the input dialog.
        if (const std::int32_t opened = OpenSession(session, named, card); opened != rc::kOk) {
            return opened;
        }
        TracePCode(session);
        // The name arrives with this command; written before Resume it would be overwritten by the
        // kept form.
        session.Form.DepositAccountName = accountName;
        const FlowRow* row = transfer_flows::FindTransferFlow(session.Form.P_CODE);
        if (row == nullptr) {
            return rc::kTransactionNotSupported;
        }
        PrepareFlow(session, *row, card.accounts);
        const std::int32_t result = transfer_flows::RunActConfirmation(session, *row);
        if (result == rc::kOk) {
            // Only success ends the activity. A cancelled confirmation keeps the copy, so the same
            // id can be tried again while its time lasts: cancelled 20 seconds after Arm, it has
            // 40 left.
            transfer_activity::End(session);
            output = session.ResultText;
        }
        return result;
    });
}

std::int32_t PublicDonation(CATMUtility& session, const CommandValues& values,
                            std::string& output) {
    return Closing(session, "PublicDonation", [&] {
        transfer_activity::ResetForm(session);
        if (const std::int32_t decrypted = Decrypt(session, values, Decoding::Transfer);
            decrypted != rc::kOk) {
            return decrypted;
        }
        TakeRequestLists(session);
        CardAccountList card;
        if (const std::int32_t opened = OpenSession(session, card); opened != rc::kOk) {
            return opened;
        }
        // The row is fixed, so P_CODE is not looked up and cannot make this command answer that
        // the transaction is not supported.
        const FlowRow& row = transfer_flows::PublicDonationFlow();
        PrepareFlow(session, row, card.accounts);
        const std::int32_t result = transfer_flows::RunTransferFlow(session, row, card);
        if (result == rc::kOk) {
            output = session.ResultText;
        }
        return result;
    });
}

std::int32_t TransferPhone(CATMUtility& session, const CommandValues& values, std::string& output) {
    return Closing(session, "TransferPhone", [&] {
        transfer_activity::ResetForm(session);
        ResetReplies(session);
        if (const std::int32_t decrypted = Decrypt(session, values, Decoding::Phone);
            decrypted != rc::kOk) {
            return decrypted;
        }
        DumpTransactionForm(session.Form);
        // The agreed and common lists are not taken, since both phone rows have lists off and
        // their dialogs get empty ones.
        session.BankListUpdates = session.Request.BankUpdates;
        CardAccountList card;
        if (const std::int32_t opened = OpenSession(session, card); opened != rc::kOk) {
            return opened;
        }
        TracePCode(session);
        const FlowRow* row = transfer_flows::FindPhoneFlow(session.Form.P_CODE);
        if (row == nullptr) {
            return rc::kTransactionNotSupported;
        }
        // Runs without PrepareFlow: neither phone row asks for file 1002, and this command does
        // not set IssuerAccount to the card's first account.
        const std::int32_t result = transfer_flows::RunTransferFlow(session, *row, card);
        if (result == rc::kOk) {
            output = session.ResultText;
        }
        return result;
    });
}

}  // namespace commands
