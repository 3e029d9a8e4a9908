#pragma once

#include <span>
#include <string_view>

#include "gdi/WinTypes.h"
#include "toolkit/PinStep.h"
#include "toolkit/TransferChecks.h"

// What one keypad transfer input dialog is: a row of this table drives the shared engine
// (TransferInputDialog). Everything in which the dialogs differ only in data is here.

// The steps of the confirm button, run in the row's order.
enum class ConfirmStep {
    DebugLine,      // "call BtnConfirm In <class>\n"
    CardContext,    // no card session: ends with 2
    AntiFraud,      // the watch text in a typed or common account: the warning box
    Pin,            // the PIN typed on the keypad, verified on the card
    Account,        // length, check digits, DepositAccount
    Amount,         // present and not 0, transAmount
    Limit,          // the amount limit of the transferee's source, then listIndex
    DisplayOption,  // displayOption from combo 1028
    VerifyCode,     // the code typed against the code shown
    FinalAlert,     // the closing warning box with its own texts
    FinalWrites,    // what the row writes after the warning box was confirmed
};

// Where the source account shown after "700/" comes from.
enum class SourceAccount {
    NormalisedIssuer,  // IssuerAccount: over 14 characters leading zeros cut, then padded to 14
    PaddedIssuer,      // IssuerAccount padded with zeros to 14, never cut
    Giro,              // DADAAccount as it is
};

enum class HelpText { None, FromTemplate, Explained };
enum class KeyFilter {
    RemarkClicks,  // keys refused; a press on a remark edit opens its editor
    BlockKeys,     // keys refused, nothing else
};

struct TransferVariant {
    UINT templateId;
    std::u16string_view className;  // for the confirm button's debug line
    std::span<const ConfirmStep> steps;

    int accountDigits;  // keypad limit and width of the account display
    AccountRule accountRule;
    SourceAccount sourceAccount;
    bool depositBankFromIssuer;           // SetData: DepositBank := IssuerId
    std::string_view depositBankOnCheck;  // set once the check digits pass; empty: none
    bool commonEntriesOfOwnBank;          // a common entry of another bank than 700 is refused
    LimitPolicy limitPolicy;
    pin_step::AfterAccept afterPinAccept;

    bool displayOption;       // combo 1028
    int firstDisplayBlanks;   // blanks after its first item
    bool remarkToYourself;    // edit 1051
    bool remarkToOtherParty;  // edit 1052
    HelpText help;            // label 1078
    KeyFilter keyFilter;

    // FinalWrites: the form's PIN from the keypad, DepositAccount and transAmount once more, and
    // the account and amount to the debug output.
    bool finalPin;
    bool finalAccount;
    bool finalAmount;
    bool finalDebugLines;
};
