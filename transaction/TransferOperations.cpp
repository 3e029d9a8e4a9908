// The transfers: to an account of a kind the page names, to an account by bank code, and to a
// mobile number.
#include "base/DebugOutput.h"
#include "crypto/HexText.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"
#include "toolkit/TransferSummaryDialog.h"
#include "transaction/FormFormatting.h"
#include "transaction/MessageLayouts.h"
#include "transaction/OperationCodes.h"
#include "transaction/Transaction.h"

namespace {

constexpr std::size_t kMobileAccountWidth = 16;

// Transfer passes TAC_ID and BankCodeTransfer passes TXCode, which its last step overwrites, so
// the test has to come before that.
bool SkipsSummary(std::string_view kind) {
    return kind == "I03533" || kind == "I03537";
}

// transAmount without its cents.
std::string_view Units(const transactionForm& form) {
    const std::string_view amount = form.transAmount;
    // "0000012300" gives "00000123"; an amount of two characters or fewer gives an empty view,
    // which ConfirmSummary refuses with 99.
    return amount.size() > 2 ? amount.substr(0, amount.size() - 2) : std::string_view();
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    // "00000123" becomes "123"; all zeros become empty, so Transfer refuses a zero amount when it
    // shows the summary.
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// The summary of the transfer: 8990 unless the customer confirms it, 99 for an amount that
// leaves nothing to show.
std::int32_t ConfirmSummary(const transactionForm& form, std::string_view amount) {
    if (amount.empty()) {
        return rc::kException;
    }
    CATM_Trans_Dlg summary;
    // Both transfers pad the receiving account only after the summary, so the customer sees it as
    // the form brought it.
    summary.FromText =
        Big5ToCString(std::string(codes::BankOf(form.IssuerId)) + "/" + form.OutAccount);
    summary.ToText =
        Big5ToCString(std::string(codes::BankOf(form.DepositBank)) + "/" + form.DepositAccount);
    summary.AmountText = Big5ToCString(amount);
    // Any result other than kConfirmed counts as cancelled, including a dialog that could not be
    // shown.
    return summary.DoModal() == CATM_Trans_Dlg::kConfirmed ? 0 : rc::kCancelled;
}

void PadMobileNumber(transactionForm& form) {
    // "0912345678" has ten characters, so six zeros go in front and give "0000000912345678". A
    // text of 16 or more characters is left as it is.
    if (form.DepositAccount.size() >= kMobileAccountWidth) {
        return;
    }
    const std::string zeros(kMobileAccountWidth - form.DepositAccount.size(), '0');
    form.DepositAccount.insert(0, zeros);
    OutputDebugStringA(("append 0s at account number:" + zeros).c_str());
}

}  // namespace

std::int32_t CTransaction::Transfer(transactionForm& form, std::string& output, int flag) {
    return RunSteps({
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] {
            // A non-zero flag skips the summary. The question comes before the PIN check, so a
            // declined transfer sends no PIN to the card.
            if (flag != 0 || SkipsSummary(form.TAC_ID)) {
                return 0;
            }
            return ConfirmSummary(form, WithoutLeadingZeros(Units(form)));
        },
        [&] {
            OutputDebugStringW(u"card PIN is :");
            return VerifyPIN(form.PIN);
        },
        [&] {
            if (const auto code = codes::TransferRecordCode(form.TAC_ID)) {
                form.TXCode = *code;
            }
            OutputDebugStringA("out account and out amount is:\n");
            PadAmountTo14(form);
            PadTransfereeAccountTo16(form);
            return WritePackedRecord(form, form.DepositAccount);
        },
        [&] {
            // TXCode serves twice: as the record code during the write and as the message code for
            // the builder. Setting the message code any earlier would put it into the signed
            // record.
            form.TXCode = codes::TransferMessageCode(form.TAC_ID);
            OutputDebugStringA("ATM XML is :\n");
            return Seal(BuildTransferXml, form, output);
        },
    });
}

std::int32_t CTransaction::BankCodeTransfer(std::string& output, transactionForm& form, int flag) {
    return RunSteps({
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] {
            if (flag != 0 || SkipsSummary(form.TXCode)) {
                return 0;
            }
            // Leading zeros stay here, unlike in Transfer: "0012300" is shown as "00123".
            return ConfirmSummary(form, Units(form));
        },
        [&] { return VerifyPIN(form.PIN); },
        [&] {
            // This needs the IssuerId from the card read. A card of bank 700 and a DepositBank
            // starting with 012 give 2521; both banks 700 give 2920.
            const std::string_view code =
                codes::BankPairCode(codes::BankOf(form.IssuerId), codes::BankOf(form.DepositBank),
                                    codes::kTransferPairs);
            PadTransfereeAccountTo16(form);
            // The pair code replaces the TAC_ID the form came with; the record carries it, and the
            // next step derives the message code from it.
            form.TAC_ID = code;
            return WriteRecord(form, record::AsciiRecord80,
                               {.code = form.TAC_ID, .debitAccount = form.OutAccount});
        },
        [&] {
            form.TXCode = codes::BankCodeMessageCode(form.TAC_ID);
            return Seal(BuildTransferXml, form, output);
        },
    });
}

std::int32_t CTransaction::TransferPhone(transactionForm& form, std::string& output) {
    // The optional is dereferenced further down without a test, which holds only because the first
    // step ends the operation when it is empty.
    const auto code = codes::PhoneTransferCode(form.P_CODE);
    const bool toPostalAccount = form.P_CODE == "P014AL";
    const record::Layout& layout = toPostalAccount ? record::PackedRecord64 : record::AsciiRecord80;
    return RunSteps({
        [&] { return code ? 0 : rc::kTransactionNotSupported; },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] {
            DumpTransactionForm(form);
            return 0;
        },
        [&] { return VerifyPIN(form.PIN); },
        [&] {
            form.TAC_ID = form.P_CODE;
            form.TXCode = *code;
            PadMobileNumber(form);
            // A mobileBank of "700" becomes "70000000".
            form.DepositBank = form.mobileBank + "00000";
            // The slots are filled after TXCode and DepositAccount have their final values; filled
            // earlier, they could not be relied on to carry the padded number.
            const record::SlotValues slots{.code = form.TXCode,
                                           .amount = form.transAmount,
                                           .counterAccount = form.DepositAccount,
                                           .debitAccount = form.OutAccount};
            // This layout serves the debug text, and WriteRecord lays the same values out again
            // for the card. A value that does not fit its field already ends the step here.
            const auto laidOut = record::LayOut(layout, form, slots);
            if (!laidOut) {
                return rc::kException;
            }
            OutputDebugStringA(("Content for TAC is [" +
                                BytesToHex(std::string(laidOut->begin(), laidOut->end())) + "]\n")
                                   .c_str());
            return WriteRecord(form, layout, slots, WriteFailureText::TransferPhone);
        },
        [&] { return Seal(BuildTransferXml, form, output); },
    });
}
