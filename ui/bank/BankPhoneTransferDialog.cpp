/*
 * Defines the row for card transfers to a mobile number and the dialog class that hands it to
 * TransferInputDialog. The step list and the row are private to this file, since CTransFBANK2PHONE
 * is their one user.
 */
#include "bank/BankPhoneTransferDialog.h"

namespace {

// The order is that of the checks: the PIN comes ahead of everything the customer typed. Compared
// with kBankCardSteps, MobileNumber stands in place of Account, and a Limit step comes between
// Amount and SourceAccount.
constexpr ConfirmStep kSteps[] = {
    ConfirmStep::DebugLine,     ConfirmStep::CardContext, ConfirmStep::Pin,
    ConfirmStep::MobileNumber,  ConfirmStep::Amount,      ConfirmStep::Limit,
    ConfirmStep::SourceAccount, ConfirmStep::VerifyCode,  ConfirmStep::FinalAlert,
};

// clang-format off
constexpr TransferVariant kBankPhone{
    .templateId = 220, .className = u"CTransFBANK2PHONE", .steps = kSteps,
    .accountDigits = 0, .accountRule = AccountRule::UpTo16,
    .sourceAccount = SourceAccount::CardAccounts,
    .depositBankFromIssuer = false, .depositBankOnCheck = {},
    .commonEntriesOfOwnBank = false, .limitPolicy = LimitPolicy::NoDefault,
    .afterPinAccept = pin_step::AfterAccept::KeepCard,
    .displayOption = false, .firstDisplayBlanks = 0,
    .remarkToYourself = false, .remarkToOtherParty = true, .help = HelpText::FromTemplate,
    .keyFilter = KeyFilter::RemarkClicks,
    .finalPin = false, .finalAccount = false, .finalAmount = false, .finalDebugLines = false,
    .mobilePayee = true, .freeTransfers = false, .pinKeptWhenNotAsked = true,
    .colours = CtlColours::Keypad,
};
// clang-format on

}  // namespace

CTransFBANK2PHONE::CTransFBANK2PHONE() : TransferInputDialog(kBankPhone) {}

CTransFBANK2PHONE::~CTransFBANK2PHONE() = default;
