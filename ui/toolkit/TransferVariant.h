#pragma once

#include <span>
#include <string_view>

#include "gdi/WinTypes.h"
#include "toolkit/BankCodeList.h"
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
    SourceAccount,  // OutAccount and AccountIndex from the chosen card account
    MobileNumber,   // the payee's mobile number (edit 1080), DepositAccount
};

// Where the source account shown after "700/" comes from.
enum class SourceAccount {
    NormalisedIssuer,  // IssuerAccount: over 14 characters leading zeros cut, then padded to 14
    PaddedIssuer,      // IssuerAccount padded with zeros to 14, never cut
    Giro,              // DADAAccount as it is
    AsHeld,            // IssuerAccount as the form holds it, shown without "700/"
    CardAccounts,      // chosen in combo 1054 among the card's own accounts
    Last14,            // the last 14 characters of fourteen "0" and IssuerAccount, without "700/"
};

// The colours of the controls on the dialog's grey.
enum class CtlColours {
    Transfer,          // edits 1030 and 1043 on white, the labels on grey
    Keypad,            // KeypadDialogOnCtlColor
    KeypadSourceGrey,  // KeypadDialogOnCtlColor, and edit 1043 on grey
};

// The numbers of the typed-account and the common-list fields.
enum class FieldNumbering {
    Postal,    // 2 typed account, 3 common list
    BankCard,  // 3 typed account, 7 common list (2 unused)
};

// How an agreed entry is shown, and where its bank and account are read back.
enum class AgreedFormat {
    Page,         // the page's "account$name", "$" shown as a blank
    PageBank,     // the page's "account$bank name", shown as "bank name account"
    Card,         // the card's file 1002 record: "BBB-" and the entry from its ninth character
    CardOwnBank,  // as Card, only the entries of bank 700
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

    // The bank side; the defaults are those of the postal passbook and giro dialogs.
    FieldNumbering fields = FieldNumbering::Postal;
    bool startsInAgreed = false;  // field 1 at the start, nothing framed; focus on 1026 sets it
    AgreedFormat agreedFormat = AgreedFormat::Page;
    int agreedBlanks = 70;
    int commonPlaceholderBlanks = 60;
    const bank_list::BankCodeRule* bankCodes = nullptr;  // combo 1056 and its rule; null: none
    std::u16string_view noBankChosen = {};  // a click on 1022 while 1056 shows its placeholder
    bool bankFromListChoice = false;        // a list choice writes DepositBank and resets 1056
    bool ownBankWithUpdates = false;        // label 1055 names the own bank as the updates leave it
    bool setDataDebugLines = false;         // "agreed acount:\n", "common acount:\n"
    bool debugLineEndsLine = true;          // the confirm button's line ends with "\n"
    int helpId = 1078;                      // the explanatory label: help text 1078 or hint 1057
    // CLEAR in field 1 drops the account whatever its source, a typed one included; otherwise
    // only an account chosen from the agreed list.
    bool clearAgreedDropsAnyAccount = false;

    // The mobile-number side: the payee's bank, number and name shown from the form (DepositBank
    // := mobileBank), the fixed anti-fraud notice 1084, no transferee account and no lists, the
    // limit always from NAGSELFAMT; the dialog opens in the amount field.
    bool mobilePayee = false;
    bool freeTransfers = false;        // label 1085 shows PreferentialTimes
    bool pinKeptWhenNotAsked = false;  // a PIN the reader takes leaves the form's PIN as it is
    CtlColours colours = CtlColours::Transfer;
};
