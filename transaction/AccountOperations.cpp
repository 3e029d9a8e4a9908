// The account services: registering an account service and changing an account's settings.
#include "session/ResultCodes.h"
#include "transaction/MessageLayouts.h"
#include "transaction/OperationCodes.h"
#include "transaction/Transaction.h"

namespace {

// The amount given for account services, which move no money; it is text, so the zeros are written
// out to the full width.
constexpr std::string_view kFourteenZeros = "00000000000000";

}  // namespace

std::int32_t CTransaction::WriteAccountRecord(transactionForm& form, std::string_view code,
                                              WriteFailureText failureText) {
    // With no second party, OutAccount stands on both sides of the record, as counter account and
    // as debit account.
    return WriteRecord(form, record::PackedRecord64,
                       {.code = code,
                        .amount = kFourteenZeros,
                        .counterAccount = form.OutAccount,
                        .debitAccount = form.OutAccount},
                       failureText);
}

// The steps are listed in the order they depend on: PIN, card data, the record written to the
// card, and then the sealed message built from the form.
std::int32_t CTransaction::DadaAccount(transactionForm& form, std::string& output) {
    return RunSteps({
        [&] { return VerifyPIN(form.PIN); },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] {
            const auto code = codes::AccountServiceCode(form.TAC_ID);
            if (code) {
                form.TXCode = *code;
            }
            // A TAC_ID without a service code does not stop this operation: form.TXCode keeps its
            // earlier value and the record gets an empty code.
            return WriteAccountRecord(form, code.value_or(std::string_view()),
                                      WriteFailureText::Plain);
        },
        [&] { return Seal(BuildDadaAccountXml, form, output); },
    });
}

std::int32_t CTransaction::AccountSetting(transactionForm& form, std::string& output) {
    return RunSteps({
        [&] { return VerifyPIN(form.PIN); },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] {
            // Unlike DadaAccount, an unknown TAC_ID is refused here, before form.TXCode changes or
            // a record is written.
            const auto code = codes::AccountSettingCode(form.TAC_ID);
            if (!code) {
                return rc::kTransactionNotSupported;
            }
            // Must precede the write, which takes its code from form.TXCode.
            form.TXCode = *code;
            return WriteAccountRecord(form, form.TXCode, WriteFailureText::AccountSetting);
        },
        [&] { return Seal(BuildAccountSettingXml, form, output); },
    });
}
