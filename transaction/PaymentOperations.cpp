// The payments from the card's account, the card's renewal and activation, and the transactions
// of the internet post office.
#include <algorithm>
#include <cctype>

#include "base/DebugOutput.h"
#include "session/ResultCodes.h"
#include "transaction/FormFormatting.h"
#include "transaction/MessageLayouts.h"
#include "transaction/OperationCodes.h"
#include "transaction/Transaction.h"

namespace {

bool EqualsIgnoringCase(std::string_view text, std::string_view other) {
    // The four-iterator form of std::equal compares the lengths too, so "1" does not match "10" or
    // an empty text.
    return std::equal(text.begin(), text.end(), other.begin(), other.end(), [](char a, char b) {
        // std::tolower is undefined for a negative char, which a byte above 0x7F can be; the cast
        // keeps the value in range.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// The bill number of the kind into CancelNumber: 8600 when the kind needs one and has none.
std::int32_t PrepareBillNumber(transactionForm& form) {
    // Both refusals come before DadaPayment's write step, so a payment that lacks its number is
    // not signed.
    if (codes::PaymentNeedsBillNumber(form.TAC_ID) && form.CancelNumber.empty()) {
        return rc::kBillNumberMissing;
    }
    if (form.TAC_ID == "P014A6") {
        if (form.PowerFeeNumber.empty()) {
            return rc::kBillNumberMissing;
        }
        // This kind builds its own number and replaces what CancelNumber held: PowerFeeNumber
        // "12345" with check code "67" becomes "001234567".
        form.CancelNumber = "00" + form.PowerFeeNumber + form.PowerFeeCheckCode;
    }
    return 0;
}

}  // namespace

// TXCode, transAmount and OutAccount are taken as they stand at the call, so the caller must have
// read the card and settled the code and the amount's format first.
std::int32_t CTransaction::WritePackedRecord(transactionForm& form,
                                             std::string_view counterAccount) {
    return WriteRecord(form, record::PackedRecord64,
                       {.code = form.TXCode,
                        .amount = form.transAmount,
                        .counterAccount = counterAccount,
                        .debitAccount = form.OutAccount});
}

// The bill number takes the counter account's place in the signed record, so CancelNumber must be
// final before the write step.
std::int32_t CTransaction::DadaPayment(transactionForm& form, std::string& output) {
    return RunSteps({
        [&] {
            OutputDebugStringA("CTransaction::DadaPayment\n");
            return VerifyPIN(form.PIN);
        },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] {
            AmountWithCentsTo14(form);
            if (const auto code = codes::PaymentCode(form.TAC_ID)) {
                form.TXCode = *code;
            }
            return PrepareBillNumber(form);
        },
        [&] { return WritePackedRecord(form, form.CancelNumber); },
        [&] { return Seal(BuildDadaPaymentXml, form, output); },
    });
}

std::int32_t CTransaction::WideFee(transactionForm& form, std::string& output) {
    return RunSteps({
        [&] {
            OutputDebugStringA("CTransaction->WideFee\n");
            return VerifyPIN(form.PIN);
        },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] {
            // The bank pair is known only after the card read, which fills IssuerId. A card of
            // bank 700 with a DepositBank starting with 012 gives TAC_ID 2561 and TXCode MSG2561U;
            // two equal banks give 2563 whether or not they are 700.
            form.TAC_ID =
                codes::BankPairCode(codes::BankOf(form.IssuerId), codes::BankOf(form.DepositBank),
                                    codes::kWideFeePairs);
            form.TXCode = "MSG" + form.TAC_ID + "U";
            return WriteRecord(form, record::AsciiRecord64,
                               {.code = form.TAC_ID, .debitAccount = form.OutAccount});
        },
        [&] { return Seal(BuildWideFeeXml, form, output); },
    });
}

std::int32_t CTransaction::TaxTransfer(transactionForm& form, std::string& output) {
    return RunSteps({
        [&] {
            OutputDebugStringA("CTransaction::TaxTransfer\n");
            return VerifyPIN(form.PIN);
        },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] {
            const std::string_view bank = codes::BankOf(form.IssuerId);
            // An IssuerId starting with 700 gives 2532 and MSG2532U; another bank gives 2531 and
            // MSG2531U.
            form.TAC_ID = bank == codes::kOwnBank ? "2532" : "2531";
            form.TXCode = "MSG" + form.TAC_ID + "U";
            // CancelNumber is both input and result: the function takes its text by value, so the
            // old number is copied before the new one replaces it. This has to precede the write,
            // because the record is laid out from the form.
            form.CancelNumber =
                codes::TaxBillNumber(bank, form.TaxType, form.CancelNumber, form.TaxUnit);
            return WriteRecord(form, record::TaxRecord85,
                               {.code = form.TAC_ID, .debitAccount = form.OutAccount});
        },
        [&] { return Seal(BuildTaxXml, form, output); },
    });
}

std::int32_t CTransaction::VisaRenewal(transactionForm& form, std::string& output) {
    OutputDebugStringA("CTransaction->VisaRenewal\n");
    return SignOwnAccount(form, output, BuildVisaRenewalXml);
}

std::int32_t CTransaction::VisaActivate(transactionForm& form, std::string& output) {
    OutputDebugStringA("CTransaction->VisaActivate\n");
    return SignOwnAccount(form, output, BuildReasonXml);
}

// Renewal and activation differ only in the builder and the debug text. OutAccount serves as
// counter and debit account and is fetched inside the step, after the card read may have replaced
// it. TXCode and transAmount go into the record as the caller filled them.
std::int32_t CTransaction::SignOwnAccount(transactionForm& form, std::string& output,
                                          MessageBuilder builder) {
    return RunSteps({
        [&] { return VerifyPIN(form.PIN); },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] { return WritePackedRecord(form, form.OutAccount); },
        [&] { return Seal(builder, form, output); },
    });
}

std::int32_t CTransaction::TransOLMAR(transactionForm& form, std::string& output,
                                      std::string_view /*confirmFlag*/,
                                      std::string_view reinsertFlag) {
    const bool reinsert = EqualsIgnoringCase(reinsertFlag, "1");
    return RunSteps({
        [&] {
            OutputDebugStringA("CTransaction::TransOLMAR\n");
            return RefreshReader();
        },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] {
            // Without a PIN this step only starts the reader session afresh, and the write follows
            // without a PIN check.
            if (!IsPinGiven(form.PIN)) {
                return RefreshReader();
            }
            if (!reinsert) {
                RestartConnection();
                return VerifyPIN(form.PIN);
            }
            const std::int32_t prompted = PromptCardInOut();
            if (prompted != 0) {
                return prompted;
            }
            const std::int32_t verified = VerifyPIN(form.PIN);
            // The form was filled from the card read before the prompt, and a different card may
            // have been put back; the comparison keeps one card from signing with another's
            // account. A PIN failure is returned first and skips it.
            return verified != 0 ? verified : CheckSameCard(form);
        },
        [&] {
            AmountWithCentsTo14(form);
            return WritePackedRecord(form, form.DepositAccount);
        },
        [&] { return Seal(BuildBasicXml, form, output); },
    });
}

std::int32_t CTransaction::TransMAC(transactionForm& form, std::string& output) {
    return RunSteps({
        [&] {
            OutputDebugStringA("CTransaction::TransMAC\n");
            return RefreshReader();
        },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] { return IsPinGiven(form.PIN) ? VerifyPIN(form.PIN) : RefreshReader(); },
        [&] {
            // The amount is formatted to 16 digits here, where DadaPayment and TransOLMAR use 14,
            // and the slots name neither a code nor a counter account.
            AmountWithCentsTo16(form);
            return WriteRecord(form, record::EbcdicRecord64,
                               {.amount = form.transAmount, .debitAccount = form.OutAccount});
        },
        [&] { return Seal(BuildBasicXml, form, output); },
    });
}
