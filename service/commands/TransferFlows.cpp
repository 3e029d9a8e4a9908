/*
 * Runs a transfer as a modal input dialog followed by a modal confirmation, with the differences
 * between transfer kinds kept as data in FlowRow tables. The caller picks a row, and the setup,
 * take-back and confirmation steps follow its flags and function pointers. Both dialogs work on
 * the session's one form by address, so the confirmation sees what the input left there, and the
 * input's countdown becomes the confirmation's remaining time. The sealed message ends up in
 * session.ResultText.
 */
#include "commands/TransferFlows.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "bank/BankCardDialogs.h"
#include "bank/BankPhoneTransferDialog.h"
#include "base/DebugOutput.h"
#include "commands/TransferFlowSeams.h"
#include "confirm/TransferConfirmVariants.h"
#include "postal/GiroToPassbookDialog.h"
#include "postal/GiroTransferDialog.h"
#include "postal/PassbookToBankDialog.h"
#include "postal/PassbookToGiroDialog.h"
#include "postal/PassbookTransferDialog.h"
#include "postal/PhoneTransferDialog.h"
#include "postal/PublicDonationDialog.h"
#include "protocol/ExceptionTrace.h"
#include "session/ResultCodes.h"
#include "session/TransactionForm.h"

namespace transfer_flows {
namespace {

// For the confirmation that runs alone, where no input dialog of the same request leaves a
// countdown to carry over.
constexpr int kActConfirmSeconds = 600;

// Gives a row a plain function pointer to its dialog's construction, so nothing is built until the
// flow runs.
template <class Dialog>
std::unique_ptr<TransferInputDialog> Input() {
    return std::make_unique<Dialog>();
}

template <class Confirm>
std::unique_ptr<CTransferConfirm> Confirmation() {
    return std::make_unique<Confirm>();
}

// For confirmations that take their template from the row: Confirmation<Ex214, 215> passes 215 to
// the constructor.
template <class Confirm, UINT kTemplate>
std::unique_ptr<CTransferConfirm> Confirmation() {
    return std::make_unique<Confirm>(kTemplate);
}

int PassbookToBankAccounts(TransferInputDialog& dialog, const TextList& accounts) {
    // The cast is unchecked, so only a row whose makeInput builds CTransFPOST2BANK may name this
    // setter. The 0 merely fits AccountsSetter; SetUpInput ignores it.
    static_cast<CTransFPOST2BANK&>(dialog).SetFromAccounts(accounts);
    return 0;
}

int BankPhoneAccounts(TransferInputDialog& dialog, const TextList& accounts) {
    // Bound in the same way to rows that build CTransFBANK2PHONE; with another dialog the cast
    // would be undefined behaviour.
    return static_cast<CTransFBANK2PHONE&>(dialog).SetFromAccounts(accounts);
}

int BankUpdates(TransferInputDialog& dialog, const TextList& updates) {
    // Goes through the base class without a cast, which lets rows with different dialogs share it.
    return dialog.SetBankUpdates(updates);
}

using Ex214 = CTransFConfirmEx;
using NameEx = CTransFConfirmNameEx;

// clang-format off
const FlowRow kTransferFlows[] = {
    {"P014A1", "Call transV2Dada2Dada\n", "Call transV3Dada2Dada\n", Input<CTransFPOST2DADA>,
     Confirmation<Ex214, 214>, Confirmation<NameEx, 224>,
     false, true, nullptr, false, false, nullptr, true, true, true, false, false},
    {"P014A2", nullptr, nullptr, Input<CTransFPOST2DADATransfer>,
     Confirmation<Ex214, 216>, Confirmation<NameEx, 226>,
     false, true, nullptr, false, false, nullptr, false, true, true, false, false},
    {"G004A4", nullptr, nullptr, Input<CTransFPOSTTRANSFER2DADA>,
     Confirmation<CTransFConfirm>, Confirmation<CTransFConfirmName>,
     false, true, nullptr, false, false, nullptr, true, true, true, false, false},
    {"G004A2", nullptr, nullptr, Input<CTransFPT2PT>,
     Confirmation<CTransFConfirm>, Confirmation<CTransFConfirmName>,
     false, true, nullptr, false, false, nullptr, false, true, false, false, false},
    {"0305", nullptr, nullptr, Input<CTransFBANK2DADA>,
     Confirmation<Ex214, 215>, Confirmation<NameEx, 225>,
     true, true, CTransFBankSetFromAccounts, false, true, CTransFBank2DadaSetBankUpdates,
     false, false, false, false, true},
    {"0306", nullptr, nullptr, Input<CTransFBANK2BANK>,
     Confirmation<Ex214, 215>, Confirmation<NameEx, 225>,
     true, true, CTransFBankSetFromAccounts, false, true, BankUpdates,
     false, false, false, true, true},
    {"0307", nullptr, nullptr, Input<CTransFPOST2BANK>,
     Confirmation<Ex214, 214>, Confirmation<NameEx, 224>,
     false, true, PassbookToBankAccounts, false, true, BankUpdates,
     true, false, false, false, false},
    {"0310", nullptr, nullptr, Input<CTransFBANK2DADATrans>,
     Confirmation<CTransFConfirm>, Confirmation<CTransFConfirmName>,
     true, true, CTransFBankSetFromAccounts, false, true, CTransFBank2DadaSetBankUpdates,
     false, false, false, false, true},
};

// pCode is empty because FindPhoneFlow chooses this row from its own codes. makeActConfirm is
// null, so the row must not reach RunActConfirmation, which calls that pointer unchecked.
const FlowRow kPostalPhone{"", "Call transDada2Phone\n", nullptr, Input<CTransFPOST2PHONE>,
     Confirmation<CTransFConfirmPhone, 218>, nullptr,
     false, false, nullptr, false, true, nullptr, false, false, false, false, false};
// The one row that hands over the card's accounts after SetData instead of before it.
const FlowRow kBankPhone{"", "Call transBank2Phone\n", nullptr, Input<CTransFBANK2PHONE>,
     Confirmation<CTransFConfirmPhone, 219>, nullptr,
     false, false, BankPhoneAccounts, true, true, nullptr, false, false, false, false, true};
// Reached through PublicDonationFlow alone, hence the empty code. Its dialog gets the agreed and
// common lists but no bank list.
const FlowRow kPublicDonation{"", nullptr, nullptr, Input<CTransFPUBLICDONATION>,
     Confirmation<CTransFConfirm>, nullptr,
     false, true, nullptr, false, false, nullptr, false, false, false, false, false};
// clang-format on

void Trace(const char* name) {
    if (name != nullptr) {
        OutputDebugStringA(name);
    }
}

std::int32_t DialogResult(INT_PTR result) {
    // Success is 0 here, not IDOK: 0 stays 0, 2 becomes 8990, and a 7 would be returned as 7.
    return result == rc::kDialogCancelled ? rc::kCancelled : static_cast<std::int32_t>(result);
}

std::string Decimal(const char* format, int value) {
    // Enough for the longest use: one letter, the 11 characters of the lowest int and the closing
    // null.
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string TrimmedRight(std::string text) {
    // For "12  " the last non-blank is at 1, so erasing starts at 2. Empty or all-blank text gives
    // npos, and npos + 1 wraps to 0, which erases everything.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// AccountIndex of a bank card's source account: the chosen account's own record, counted from
// the first account record, where the dialog wrote its place in the list.
void WriteSourceRecord(transactionForm& form, const CardAccountList& card) {
    const std::string chosen = TrimmedRight(form.OutAccount);
    // Stops at the shorter list. The first equal account wins, and without a match AccountIndex
    // stays as the dialog wrote it.
    for (std::size_t i = 0; i < card.accounts.size() && i < card.records.size(); ++i) {
        if (TrimmedRight(card.accounts[i]) == chosen) {
            // An account in record 5 gives "03", whatever its place in the list.
            form.AccountIndex = Decimal("%02d", card.records[i] - 2);
            return;
        }
    }
}

void SetUpInput(CATMUtility& session, const FlowRow& row, const CardAccountList& card,
                TransferInputDialog& dialog) {
    if (row.bankList) {
        // Has to run before BankListText is copied into the dialog further down.
        session.LoadBankList();
    }
    dialog.ifd = &session.Ifd;
    // The row says on which side of SetData its dialog expects the accounts; at most one of the
    // two calls runs.
    if (row.fromAccounts != nullptr && !row.fromAccountsAfterData) {
        row.fromAccounts(dialog, card.accounts);
    }
    if (row.lists) {
        dialog.SetData(&session.Form, session.AgreedAccounts, session.CommonAccounts);
    } else {
        dialog.SetData(&session.Form, {}, {});
    }
    if (row.fromAccounts != nullptr && row.fromAccountsAfterData) {
        row.fromAccounts(dialog, card.accounts);
    }
    if (row.bankList) {
        dialog.bankListText = session.BankListText;
    }
    if (row.warningText) {
        dialog.warningText = session.FraudWatchText;
    }
    if (row.bankUpdates != nullptr) {
        // Cleared first, so that 1 is seen only when the page really sent updates. A row without a
        // setter leaves the dialog's own value alone.
        dialog.hasBankUpdates = 0;
        if (!session.BankListUpdates.empty()) {
            row.bankUpdates(dialog, session.BankListUpdates);
            dialog.hasBankUpdates = 1;
        }
    }
}

// What the flow takes back from a confirmed input dialog.
void TakeInput(CATMUtility& session, const FlowRow& row, const CardAccountList& card,
               const TransferInputDialog& dialog) {
    transactionForm& form = session.Form;
    if (row.replyChoice) {
        // The letter records where the payee came from and the number its list index: source 3
        // with index 4 encrypts "M4", source 1 encrypts "P4". Other sources reply a plain,
        // unencrypted "null".
        if (dialog.transfereeSource == 1 || dialog.transfereeSource == 3) {
            const char* format = dialog.transfereeSource == 1 ? "P%d" : "M%d";
            session.ReplyChoice =
                session.Request.EncryptReplyField(Decimal(format, dialog.listIndex));
        } else {
            session.ReplyChoice = "null";
        }
    }
    if (row.replyDisplayOption) {
        session.ReplyDisplayOption =
            session.Request.EncryptReplyField(Decimal("%d", dialog.displayOption));
    }
    if (row.bankCardSource) {
        // Reads OutAccount as the dialog left it, so it can run only after the modal run.
        WriteSourceRecord(form, card);
    }
    if (row.upCode) {
        // The code depends on whether the receiving bank is the issuer: equal values give 2523,
        // different ones 2524.
        form.upCODE = form.DepositBank == form.IssuerId ? "2523" : "2524";
        DumpTransactionForm(form);
    }
}

std::int32_t RunInput(CATMUtility& session, const FlowRow& row, const CardAccountList& card,
                      int& secondsLeft) {
    const std::unique_ptr<TransferInputDialog> dialog = row.makeInput();
    SetUpInput(session, row, card, *dialog);
    // The hook comes after the whole setup, so that a test sees the dialog just as the user would.
    if (const TransferFlowSeams* seams = CurrentTransferFlowSeams();
        seams != nullptr && seams->inputReady) {
        seams->inputReady(*dialog);
    }
    const std::int32_t result = DialogResult(dialog->DoModal());
    if (result != rc::kOk) {
        return result;
    }
    TakeInput(session, row, card, *dialog);
    // Written on success only; callers start it at 0. With 42 seconds left in the input dialog,
    // the confirmation starts from 42.
    secondsLeft = dialog->countdown;
    return rc::kOk;
}

std::int32_t RunConfirmation(CATMUtility& session, std::unique_ptr<CTransferConfirm> (*make)(),
                             int seconds) {
    const std::unique_ptr<CTransferConfirm> dialog = make();
    dialog->CardContext = &session.Ifd;
    dialog->SetData(&session.Form);
    dialog->RemainingSeconds = seconds;
    const TransferFlowSeams* seams = CurrentTransferFlowSeams();
    // Without an installed commit the dialog keeps the one it was built with.
    if (seams != nullptr && seams->commit) {
        dialog->Commit = seams->commit;
    }
    if (seams != nullptr && seams->confirmReady) {
        seams->confirmReady(*dialog);
    }
    const std::int32_t result = DialogResult(dialog->DoModal());
    if (result == rc::kOk) {
        // Must be read while the dialog still exists. On any other result the session's earlier
        // text stays, so callers test the result first.
        session.ResultText = dialog->SealedResult;
    }
    return result;
}

template <typename Body>
std::int32_t Guarded(std::string_view name, Body body) {
    // Catching here rather than in the command lets the command go on with 99 as an ordinary
    // result, which is how Transfer_V3 still ends its activity after a throw.
    try {
        return body();
    } catch (...) {
        TraceCurrentException(name);
        return rc::kException;
    }
}

}  // namespace

const FlowRow* FindTransferFlow(std::string_view pCode) {
    // Matches the whole code, case included. The pointer leads into a static table, so it stays
    // valid and the caller owns nothing.
    const auto* row = std::find_if(std::begin(kTransferFlows), std::end(kTransferFlows),
                                   [&](const FlowRow& flow) { return flow.pCode == pCode; });
    return row == std::end(kTransferFlows) ? nullptr : row;
}

// Several codes share one row, so the lists here stand in for the rows' pCode.
const FlowRow* FindPhoneFlow(std::string_view pCode) {
    for (const std::string_view code : {"P014AL", "YEBB11"}) {
        if (pCode == code) {
            return &kPostalPhone;
        }
    }
    for (const std::string_view code : {"YEBB01", "YEBB21", "YEBB31"}) {
        if (pCode == code) {
            return &kBankPhone;
        }
    }
    return nullptr;
}

const FlowRow& PublicDonationFlow() {
    return kPublicDonation;
}

std::int32_t RunTransferFlow(CATMUtility& session, const FlowRow& row,
                             const CardAccountList& card) {
    return Guarded("transfer flow", [&] {
        Trace(row.v2Trace);
        int secondsLeft = 0;
        const std::int32_t input = RunInput(session, row, card, secondsLeft);
        // A cancelled or failed input ends the flow before a confirmation is even built, so
        // nothing is committed.
        if (input != rc::kOk) {
            return input;
        }
        return RunConfirmation(session, row.makeConfirm, secondsLeft);
    });
}

std::int32_t RunInputFlow(CATMUtility& session, const FlowRow& row, const CardAccountList& card) {
    return Guarded("transfer input flow", [&] {
        Trace(row.v3Trace);
        int secondsLeft = 0;
        // The countdown is dropped, since the confirmation comes in a later request with its own
        // time.
        return RunInput(session, row, card, secondsLeft);
    });
}

std::int32_t RunActConfirmation(CATMUtility& session, const FlowRow& row) {
    return Guarded("transfer confirmation", [&] {
        // The activity's 60 seconds are tested in Resume only, so once this dialog is open its own
        // 600 seconds apply.
        return RunConfirmation(session, row.makeActConfirm, kActConfirmSeconds);
    });
}

}  // namespace transfer_flows
