/*
 * Holds the constant data that turns one generic transfer dialog into three: a shared step list
 * and one TransferVariant for each kind of payee account. The rows contain no logic; a dialog's
 * constructor passes its row to the base class. Being inline constexpr, each row is a single
 * object across the program, so a pointer or reference to it means the same row everywhere.
 * Designated initializers must follow the member order of TransferVariant, and a member left out
 * takes its default.
 */
#pragma once

#include "toolkit/TransferMessages.h"
#include "toolkit/TransferVariant.h"

// The rows of the bank-card keypad transfer input dialogs: the source account chosen among the
// card's accounts, the card's own agreed list, the PIN checked first, no limit.
namespace bank_transfer {

// One list serves all three rows, so adding, dropping or moving a step here changes all three
// dialogs. Pin comes before Account and Amount, so those entries are not reached until the PIN
// step has passed.
inline constexpr ConfirmStep kBankCardSteps[] = {
    ConfirmStep::DebugLine,  ConfirmStep::CardContext, ConfirmStep::Pin,
    ConfirmStep::Account,    ConfirmStep::Amount,      ConfirmStep::SourceAccount,
    ConfirmStep::VerifyCode, ConfirmStep::FinalAlert,
};

using enum AccountRule;
using enum SourceAccount;
using enum HelpText;
using enum KeyFilter;
using pin_step::AfterAccept;

// clang-format off
inline constexpr TransferVariant kBankToBank{
    .templateId = 202, .className = u"CTransFBANK2BANK", .steps = kBankCardSteps,
    .accountDigits = 16, .accountRule = UpTo16, .sourceAccount = CardAccounts,
    .depositBankFromIssuer = false, .depositBankOnCheck = {},
    .commonEntriesOfOwnBank = false, .limitPolicy = LimitPolicy::AboveZero,
    .afterPinAccept = AfterAccept::Disconnect,
    .displayOption = false, .firstDisplayBlanks = 0,
    .remarkToYourself = false, .remarkToOtherParty = true, .help = FromTemplate,
    .keyFilter = RemarkClicks,
    .finalPin = false, .finalAccount = false, .finalAmount = false, .finalDebugLines = false,
    .fields = FieldNumbering::BankCard, .startsInAgreed = true,
    .agreedFormat = AgreedFormat::Card, .commonPlaceholderBlanks = 64,
    .bankCodes = &bank_list::kBankCardRule, .noBankChosen = transfer_text::kChooseBank,
    .bankFromListChoice = true, .setDataDebugLines = true,
};

// Differs from kBankToBank in that the deposit bank is not chosen: depositBankOnCheck holds a
// fixed code, and the members bankCodes, noBankChosen and bankFromListChoice are left at their
// defaults. accountDigits is 14 while the rule is Passbook14To16, so the two must be read together
// when either changes.
inline constexpr TransferVariant kBankToPassbook{
    .templateId = 203, .className = u"CTransFBANK2DADA", .steps = kBankCardSteps,
    .accountDigits = 14, .accountRule = Passbook14To16, .sourceAccount = CardAccounts,
    .depositBankFromIssuer = false, .depositBankOnCheck = "70000000",
    .commonEntriesOfOwnBank = true, .limitPolicy = LimitPolicy::AboveZero,
    .afterPinAccept = AfterAccept::Disconnect,
    .displayOption = false, .firstDisplayBlanks = 0,
    .remarkToYourself = false, .remarkToOtherParty = true, .help = FromTemplate,
    .keyFilter = RemarkClicks,
    .finalPin = false, .finalAccount = false, .finalAmount = false, .finalDebugLines = false,
    .fields = FieldNumbering::BankCard, .startsInAgreed = true,
    .agreedFormat = AgreedFormat::CardOwnBank, .commonPlaceholderBlanks = 64,
    .ownBankWithUpdates = true, .debugLineEndsLine = false,
};

// Shares the fixed deposit bank and the own-bank lists with kBankToPassbook, but takes 15 digits
// under Giro15. It is the one row here with remarkToOtherParty off and with a helpId of its own.
inline constexpr TransferVariant kBankToGiro{
    .templateId = 205, .className = u"CTransFBANK2DADATrans", .steps = kBankCardSteps,
    .accountDigits = 15, .accountRule = Giro15, .sourceAccount = CardAccounts,
    .depositBankFromIssuer = false, .depositBankOnCheck = "70000000",
    .commonEntriesOfOwnBank = true, .limitPolicy = LimitPolicy::AboveZero,
    .afterPinAccept = AfterAccept::Disconnect,
    .displayOption = false, .firstDisplayBlanks = 0,
    .remarkToYourself = false, .remarkToOtherParty = false, .help = FromTemplate,
    .keyFilter = RemarkClicks,
    .finalPin = false, .finalAccount = false, .finalAmount = false, .finalDebugLines = false,
    .fields = FieldNumbering::BankCard, .startsInAgreed = true,
    .agreedFormat = AgreedFormat::CardOwnBank, .commonPlaceholderBlanks = 64,
    .ownBankWithUpdates = true, .helpId = 1057,
};
// clang-format on

}  // namespace bank_transfer
