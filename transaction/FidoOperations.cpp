// The FIDO identity checks: the card signs that the customer who logged in holds it.
#include "base/DebugOutput.h"
#include "base/MessageBox.h"
#include "session/ResultCodes.h"
#include "transaction/MessageLayouts.h"
#include "transaction/Transaction.h"

namespace {

constexpr const char16_t* kCaption = u"FIDO身分核驗";
constexpr const char16_t* kNotTheLoginCard = u"登入所使用的卡片與現行卡片不符，請插入正確的卡片";

}  // namespace

std::int32_t CTransaction::FidoVerify(transactionForm& form, std::string& output) {
    // Copied before ReadCardData is handed the form, because the comparison below needs the
    // account as the page sent it, not as the read leaves it.
    const std::string pageAccount = form.OutAccount;
    // Shared by two steps through the reference capture. It starts as false, so the card is
    // refused unless the read reports the selected account.
    bool selectedUsed = false;
    return RunSteps({
        [&] {
            OutputDebugStringA("CTransaction->FidoVerify\n");
            // TAC_ID must be tested in this step, since the last one overwrites it.
            return ReachFidoCard(form, form.TAC_ID == "P611AD");
        },
        [&] { return VerifyPIN(form.PIN); },
        [&] { return ReadCardData(form, form.AccountIndex, selectedUsed); },
        [&] {
            // The card's selected account must be the one the customer logged in with.
            if (selectedUsed && form.OutAccount == pageAccount) {
                return 0;
            }
            MessageBox(kNotTheLoginCard, kCaption, MB_OK | MB_ICONWARNING);
            return rc::kOtherCard;
        },
        [&] {
            return WriteRecord(form, record::EbcdicRecord64,
                               {.amount = form.transAmount, .debitAccount = form.OutAccount});
        },
        [&] {
            // Set only after the record is written: the signed record holds the TAC_ID the form
            // arrived with, and the message carries "2590".
            form.TAC_ID = "2590";
            return Seal(BuildBasicXml, form, output);
        },
    });
}

// Differs from FidoVerify in three ways: a given PIN always leads to the prompt, the account read
// is not compared with the page's, and TAC_ID stays as it came.
std::int32_t CTransaction::FidoVerifyOB(transactionForm& form, std::string& output) {
    return RunSteps({
        [&] {
            OutputDebugStringA("CTransaction->FidoVerifyOB\n");
            return ReachFidoCard(form, true);
        },
        [&] { return VerifyPIN(form.PIN); },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] { return WriteRecord(form, record::FidoRecord90, {.debitAccount = form.OutAccount}); },
        [&] { return Seal(BuildBasicXml, form, output); },
    });
}
