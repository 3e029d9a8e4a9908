// The two inquiries: the card signs that the customer asked about an account.
#include <algorithm>
#include <vector>

#include "base/DebugOutput.h"
#include "reader/FiscCard.h"
#include "session/ResultCodes.h"
#include "transaction/MessageLayouts.h"
#include "transaction/Transaction.h"

namespace {

// As wide as the amount field of EbcdicRecord64. Leaving the amount unset would sign 0x00 bytes
// instead of "0" characters.
constexpr std::string_view kSixteenZeros = "0000000000000000";

}  // namespace

std::int32_t CTransaction::Inquiry(transactionForm& form, std::string& output) {
    // Kept apart from the form, whose issuer values are what the card is checked against.
    CardIdentity card;
    card.OutAccount = form.OutAccount;
    return RunSteps({
        [&] { return VerifyPIN(form.PIN); },
        [&] { return ReadCardData(card, form.AccountIndex); },
        [&] {
            // Bank and account must both match, as the same account number may exist at another
            // bank.
            const bool sameCard =
                card.IssuerId == form.IssuerId && card.IssuerAccount == form.IssuerAccount;
            return sameCard ? 0 : rc::kOtherCard;
        },
        [&] {
            // Taken over only after the card has matched; the head of the message sends it as
            // issuer_remark.
            form.IssuerRemark = card.IssuerRemark;
            std::vector<std::string> accounts;
            const std::int32_t listed = FISC_ListAccounts(*ifd, accounts);
            sw = static_cast<std::int32_t>(ifd->lastSW);
            // A bad card status is tolerated if at least one account was read. An empty list with
            // a good status passes here and ends as kOtherCard below, because nothing in it can
            // match.
            if (listed != 0 || (ifd->lastSW != kCardOk && accounts.empty())) {
                return rc::kAccountListUnreadable;
            }
            const bool onCard =
                std::find(accounts.begin(), accounts.end(), form.OutAccount) != accounts.end();
            return onCard ? 0 : rc::kOtherCard;
        },
        [&] {
            return WriteRecord(form, record::InquiryRecord28,
                               {.code = "2500", .debitAccount = form.OutAccount});
        },
        [&] {
            // The record got its code through the slot, but the message reads TXCode and TAC_ID
            // from the form, so both must be set before Seal.
            form.TXCode = "2500";
            form.TAC_ID = "2500";
            return 0;
        },
        [&] {
            OutputDebugStringA("Inquiry transMsg is\n");
            OutputDebugStringA("\n");
            return Seal(BuildInquiryXml, form, output);
        },
    });
}

std::int32_t CTransaction::DadaInquiryTransfer(transactionForm& form, std::string& output) {
    return RunSteps({
        [&] {
            OutputDebugStringW(u"DadaInquiryTransfer\n");
            return VerifyPIN(form.PIN);
        },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] {
            // Must precede WriteRecord, because EbcdicRecord64 takes its code from TXCode. TAC_ID
            // is left alone, so the record and the message both carry the original one.
            form.TXCode = form.TAC_ID == "GJ01A2" ? "2593" : "2590";
            return WriteRecord(form, record::EbcdicRecord64,
                               {.amount = kSixteenZeros, .debitAccount = form.OutAccount});
        },
        [&] { return Seal(BuildInquiryXml, form, output); },
    });
}
