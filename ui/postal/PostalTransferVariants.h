/*
 * Describes the postal dialogs as constant data: arrays of confirm steps, and TransferVariant rows
 * that each refer to one of them. A dialog class passes its row to TransferInputDialog, so the
 * dialogs differ by data and hardly by code. The arrays stand before the rows because a row can
 * only name what is already declared. As inline constexpr objects they exist once in the program,
 * and references to them stay valid for the whole run.
 */
#pragma once

#include "toolkit/TransferMessages.h"
#include "toolkit/TransferVariant.h"

// The rows of the postal keypad transfer input dialogs.
namespace postal_transfer {

// The longest list, with eleven steps, and the only one here with both AntiFraud and FinalWrites.
inline constexpr ConfirmStep kPassbookSteps[] = {
    ConfirmStep::CardContext, ConfirmStep::DebugLine,     ConfirmStep::AntiFraud,
    ConfirmStep::Pin,         ConfirmStep::Account,       ConfirmStep::Amount,
    ConfirmStep::Limit,       ConfirmStep::DisplayOption, ConfirmStep::VerifyCode,
    ConfirmStep::FinalAlert,  ConfirmStep::FinalWrites,
};

// DebugLine stands before CardContext, the reverse of kPassbookSteps. There is no FinalWrites
// step, and the row that uses this list leaves its four final flags false.
inline constexpr ConfirmStep kPassbookToGiroSteps[] = {
    ConfirmStep::DebugLine,     ConfirmStep::CardContext, ConfirmStep::Pin,
    ConfirmStep::Account,       ConfirmStep::Amount,      ConfirmStep::Limit,
    ConfirmStep::DisplayOption, ConfirmStep::VerifyCode,  ConfirmStep::FinalAlert,
};

// The steps of kPassbookSteps in the same order, without the closing FinalWrites.
inline constexpr ConfirmStep kGiroToPassbookSteps[] = {
    ConfirmStep::CardContext, ConfirmStep::DebugLine,     ConfirmStep::AntiFraud,
    ConfirmStep::Pin,         ConfirmStep::Account,       ConfirmStep::Amount,
    ConfirmStep::Limit,       ConfirmStep::DisplayOption, ConfirmStep::VerifyCode,
    ConfirmStep::FinalAlert,
};

// Shared by kGiro and kPublicDonation, so an edit here changes both dialogs. What differs at
// FinalWrites is set in the rows: kGiro has finalPin alone, kPublicDonation also finalAccount and
// finalAmount.
inline constexpr ConfirmStep kGiroSteps[] = {
    ConfirmStep::CardContext, ConfirmStep::DebugLine,  ConfirmStep::Pin,
    ConfirmStep::Account,     ConfirmStep::Amount,     ConfirmStep::Limit,
    ConfirmStep::VerifyCode,  ConfirmStep::FinalAlert, ConfirmStep::FinalWrites,
};

// DisplayOption is left out, in step with displayOption = false in the row; a change to one needs
// the other changed too.
inline constexpr ConfirmStep kPassbookToBankSteps[] = {
    ConfirmStep::DebugLine, ConfirmStep::CardContext, ConfirmStep::AntiFraud,
    ConfirmStep::Pin,       ConfirmStep::Account,     ConfirmStep::Amount,
    ConfirmStep::Limit,     ConfirmStep::VerifyCode,  ConfirmStep::FinalAlert,
};

// MobileNumber takes the place that Account has in the other lists, since this payee has no
// account number to enter.
inline constexpr ConfirmStep kPhoneSteps[] = {
    ConfirmStep::DebugLine,    ConfirmStep::CardContext, ConfirmStep::Pin,
    ConfirmStep::MobileNumber, ConfirmStep::Amount,      ConfirmStep::Limit,
    ConfirmStep::VerifyCode,   ConfirmStep::FinalAlert,
};

using enum AccountRule;
using enum SourceAccount;
using enum HelpText;
using enum KeyFilter;
using pin_step::AfterAccept;

// clang-format off
inline constexpr TransferVariant kPassbook{
    .templateId = 194, .className = u"CTransFPOST2DADA", .steps = kPassbookSteps,
    .accountDigits = 14, .accountRule = Exact14Halves, .sourceAccount = NormalisedIssuer,
    .depositBankFromIssuer = true, .depositBankOnCheck = {},
    .commonEntriesOfOwnBank = true, .limitPolicy = LimitPolicy::AboveZero,
    .afterPinAccept = AfterAccept::Disconnect,
    .displayOption = true, .firstDisplayBlanks = 62,
    .remarkToYourself = true, .remarkToOtherParty = true, .help = Explained,
    .keyFilter = RemarkClicks,
    .finalPin = true, .finalAccount = true, .finalAmount = false, .finalDebugLines = true,
};

// The payee is an 8-digit giro account, so accountDigits is 8 with AtLeast8Whole, against 14 with
// Exact14Halves in kPassbook. Designated initialisers must follow the order in which
// TransferVariant declares its fields, so a new entry cannot go just anywhere in a row.
inline constexpr TransferVariant kPassbookToGiro{
    .templateId = 195, .className = u"CTransFPOST2DADATransfer", .steps = kPassbookToGiroSteps,
    .accountDigits = 8, .accountRule = AtLeast8Whole, .sourceAccount = PaddedIssuer,
    .depositBankFromIssuer = true, .depositBankOnCheck = {},
    .commonEntriesOfOwnBank = true, .limitPolicy = LimitPolicy::AboveZero,
    .afterPinAccept = AfterAccept::Disconnect,
    .displayOption = true, .firstDisplayBlanks = 62,
    .remarkToYourself = true, .remarkToOtherParty = false, .help = FromTemplate,
    .keyFilter = RemarkClicks,
    .finalPin = false, .finalAccount = false, .finalAmount = false, .finalDebugLines = false,
};

// Has the account format of kPassbook, but the source is Giro and the first display line has 60
// blanks instead of 62. BlockKeys goes with the rows that offer no remark; rows with at least one
// remark use RemarkClicks.
inline constexpr TransferVariant kGiroToPassbook{
    .templateId = 196, .className = u"CTransFPOSTTRANSFER2DADA", .steps = kGiroToPassbookSteps,
    .accountDigits = 14, .accountRule = Exact14Halves, .sourceAccount = Giro,
    .depositBankFromIssuer = true, .depositBankOnCheck = {},
    .commonEntriesOfOwnBank = true, .limitPolicy = LimitPolicy::AboveZero,
    .afterPinAccept = AfterAccept::Disconnect,
    .displayOption = true, .firstDisplayBlanks = 60,
    .remarkToYourself = false, .remarkToOtherParty = false, .help = None,
    .keyFilter = BlockKeys,
    .finalPin = false, .finalAccount = false, .finalAmount = false, .finalDebugLines = false,
};

// Both ends are giro accounts: the source is Giro and the payee has 8 digits. With no display
// option, firstDisplayBlanks is 0.
inline constexpr TransferVariant kGiro{
    .templateId = 197, .className = u"CTransFPT2PT", .steps = kGiroSteps,
    .accountDigits = 8, .accountRule = AtLeast8Whole, .sourceAccount = Giro,
    .depositBankFromIssuer = true, .depositBankOnCheck = {},
    .commonEntriesOfOwnBank = true, .limitPolicy = LimitPolicy::AboveZero,
    .afterPinAccept = AfterAccept::Disconnect,
    .displayOption = false, .firstDisplayBlanks = 0,
    .remarkToYourself = false, .remarkToOtherParty = false, .help = None,
    .keyFilter = BlockKeys,
    .finalPin = true, .finalAccount = false, .finalAmount = false, .finalDebugLines = false,
};

// The deposit bank does not come from the issuer here; this is the only row that gives a fixed
// text in depositBankOnCheck instead.
inline constexpr TransferVariant kPublicDonation{
    .templateId = 199, .className = u"CTransFPUBLICDONATION", .steps = kGiroSteps,
    .accountDigits = 8, .accountRule = AtLeast8Whole, .sourceAccount = NormalisedIssuer,
    .depositBankFromIssuer = false, .depositBankOnCheck = "70000000",
    .commonEntriesOfOwnBank = true, .limitPolicy = LimitPolicy::AboveZero,
    .afterPinAccept = AfterAccept::Disconnect,
    .displayOption = false, .firstDisplayBlanks = 0,
    .remarkToYourself = false, .remarkToOtherParty = false, .help = None,
    .keyFilter = BlockKeys,
    .finalPin = true, .finalAccount = true, .finalAmount = true, .finalDebugLines = false,
};
// The payee's bank varies, so the account may have up to 16 digits and neither the issuer nor a
// fixed text supplies the deposit bank. The fields from startsInAgreed on cover the bank choice
// and its lists; rows that leave them out get the defaults of TransferVariant. bankCodes holds an
// address, so the rule must be an object of static storage.
inline constexpr TransferVariant kPassbookToBank{
    .templateId = 198, .className = u"CTransFPOST2BANK", .steps = kPassbookToBankSteps,
    .accountDigits = 16, .accountRule = UpTo16, .sourceAccount = AsHeld,
    .depositBankFromIssuer = false, .depositBankOnCheck = {},
    .commonEntriesOfOwnBank = false, .limitPolicy = LimitPolicy::AboveZero,
    .afterPinAccept = AfterAccept::Disconnect,
    .displayOption = false, .firstDisplayBlanks = 0,
    .remarkToYourself = true, .remarkToOtherParty = true, .help = FromTemplate,
    .keyFilter = RemarkClicks,
    .finalPin = false, .finalAccount = false, .finalAmount = false, .finalDebugLines = false,
    .startsInAgreed = true, .agreedFormat = AgreedFormat::PageBank,
    .commonPlaceholderBlanks = 64, .bankCodes = &bank_list::kPassbookRule,
    .noBankChosen = transfer_text::kChooseOneBank, .bankFromListChoice = true,
    .clearAgreedDropsAnyAccount = true,
};
// accountDigits is 0 because mobilePayee replaces the account entry. The row also departs from the
// others in its limit policy, ZeroMeans30000 instead of AboveZero, and in KeepCard instead of
// Disconnect after the PIN is accepted.
inline constexpr TransferVariant kPhone{
    .templateId = 221, .className = u"CTransFPOST2PHONE", .steps = kPhoneSteps,
    .accountDigits = 0, .accountRule = AtLeast8Whole, .sourceAccount = Last14,
    .depositBankFromIssuer = false, .depositBankOnCheck = {},
    .commonEntriesOfOwnBank = true, .limitPolicy = LimitPolicy::ZeroMeans30000,
    .afterPinAccept = AfterAccept::KeepCard,
    .displayOption = false, .firstDisplayBlanks = 0,
    .remarkToYourself = true, .remarkToOtherParty = true, .help = FromTemplate,
    .keyFilter = RemarkClicks,
    .finalPin = false, .finalAccount = false, .finalAmount = false, .finalDebugLines = false,
    .mobilePayee = true, .freeTransfers = true, .pinKeptWhenNotAsked = true,
    .colours = CtlColours::KeypadSourceGrey,
};
// clang-format on

}  // namespace postal_transfer
