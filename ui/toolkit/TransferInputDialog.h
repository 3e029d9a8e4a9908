#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/CString.h"
#include "session/IfdContext.h"
#include "session/TransactionForm.h"
#include "toolkit/ColorStatic.h"
#include "toolkit/Countdown.h"
#include "toolkit/InputStep.h"
#include "toolkit/KeypadButton.h"
#include "toolkit/KeypadField.h"
#include "toolkit/PictureControl.h"
#include "toolkit/TransferLists.h"
#include "toolkit/TransferVariant.h"
#include "toolkit/VirtualKeypad.h"
#include "window/Controls.h"
#include "window/Dialog.h"

// The keypad transfer input dialog: the transferee account (typed on the on-screen keypad, or
// chosen from the agreed or the common list), the amount, the remarks, the verification code and
// the PIN, checked when the confirm button is pressed. One engine for the whole family; a
// TransferVariant row says in what a dialog differs.
//
// Before DoModal the command sets `ifd` (null: the dialog ends with 2 at confirmation), calls
// SetData and, where the dialog checks for it, sets `warningText`. DoModal returns 0 (the form
// holds the transfer), 2 (MAIN MENU, a declined warning, no card session, a stop), 9950 (the
// countdown ran out), 0x6620 or another code of a PIN check that failed, or 99 (the keypad or a
// picture could not be drawn). Any result but 0 leaves the form's PIN empty.
class TransferInputDialog : public CDialog {
public:
    // Active fields.
    static constexpr int kNoField = 0;
    static constexpr int kAgreedField = 1;
    static constexpr int kAccountField = 2;
    static constexpr int kCommonField = 3;
    static constexpr int kAmountField = 4;
    static constexpr int kVerifyCodeField = 5;
    static constexpr int kPinField = 6;
    // The bank-card dialogs number these two differently.
    static constexpr int kBankAccountField = 3;
    static constexpr int kBankCommonField = 7;

    static constexpr int kAmountDigits = 10;
    static constexpr int kPinWidth = 12;

    explicit TransferInputDialog(const TransferVariant& variant);
    ~TransferInputDialog() override;

    // Keeps the form, sets DepositBank where the row says so, the source account by the row's
    // rule, the two lists (code page 950 texts) and the reader type.
    void SetData(transactionForm* transaction, const std::vector<std::string>& agreed,
                 const std::vector<std::string>& common);

    // The page's bank-list updates (code page 950 texts); they act only with hasBankUpdates 1.
    int SetBankUpdates(const std::vector<std::string>& updates);
    // The card's own accounts (code page 950 texts), in card order.
    int SetFromAccountList(const std::vector<std::string>& accounts);

    INT_PTR DoModal() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnTimer(UINT_PTR id) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) override;

    // The handlers of the message map.
    void OnKeypadDigit(int position);
    void BtnConfirm();
    void OnBtnClear();
    void OnBtnBack();
    void OnSelectAccountField();
    void OnSelectAmountField();
    void OnSelectPinField();
    void OnSetFocusVerifyCode();
    void OnSelChangeAgreedAccount();
    void OnSelChangeCommonAccount();
    void OnSetFocusAgreedCombo();
    void OnSetFocusCommonCombo();
    void EditRemarkToYourself();
    void EditRemarkToOtherParty();
    void OnSelChangeFromAccount();
    void OnSelChangeBankCode();

    // The digits of the fields; the caller wipes them.
    SecretString GetAccountDigits() const;
    SecretString GetAmountDigits() const;
    SecretString GetPinDigits() const;

    const TransferVariant& variant;

    int transfereeSource = 1;  // 1 the agreed list, 2 typed, 3 the common list
    int listIndex = 0;
    int displayOption = 0;
    CString fromAccount;
    CStringArray agreedList;
    CStringArray commonList;
    std::string readerType;
    int countdownStart =
        dialog_countdown::kStart;  // what the count starts from when the dialog opens
    int countdown = dialog_countdown::kStart;
    CBrush dialogBrush;
    CVKB keypad;
    int activeField = kAccountField;
    int pinCount = 0;
    transactionForm* form = nullptr;

    CColorStatic countdownLabel;
    CColorStatic pinCountLabel;
    CColorStatic helpText;
    GRD_image verifyCodeImage;
    GRD_image accountDisplay;
    GRD_image amountDisplay;
    GRD_image pinDisplay;
    std::array<ImgBtn, CVKB::kPositions> keys;
    CComboBox agreedCombo;
    CComboBox commonCombo;
    CComboBox displayOptionCombo;
    CEdit remarkSelfEdit;
    CEdit remarkOtherEdit;
    CEdit verifyCodeEdit;
    CString typedVerifyCode;

    KeypadTokens accountTokens;      // the account the confirmation decodes: typed or from a list
    KeypadField typedAccountTokens;  // the account as typed, on picture 1022
    KeypadField amountTokens;        // picture 1029
    KeypadField pinTokens;           // picture 1031, its mask one "*" a digit

    IfdContext* ifd = nullptr;
    std::string warningText;  // code page 950

    // The bank side.
    CComboBox fromAccountCombo;  // 1054
    CStringArray fromAccountList;
    int fromAccountIndex = 1;  // the position of the chosen source account plus 1
    CComboBox bankCodeCombo;   // 1056
    CString bankListText;
    CStringArray bankUpdates;
    int hasBankUpdates = 0;
    CString depositBankText;  // the bank chosen last: code and "00000"
    CString ownBankCode;
    CString ownBankName;
    CStatic ownBankLabel;  // 1055

    // The mobile-number side.
    CEdit mobileNoEdit;             // 1080
    CEdit mobileNameEdit;           // 1081
    CEdit mobileBankEdit;           // 1082
    CColorStatic fraudNoticeLabel;  // 1084
    CStatic freeTransfersLabel;     // 1085
    CString freeTransfersText;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    using Step = InputStep;

    // Ended, or a stop is ending it.
    bool IsEnded() const;
    void End(int result);
    // A warning box with an empty caption; false when the dialog ended meanwhile.
    bool Warn(const CString& text);
    void Checked(int drawResult);

    // The number of a field of the postal numbering in the row's numbering, and back.
    int FieldNumber(int postalField) const;
    int PostalField(int number) const;
    void Activate(int postalField) { activeField = FieldNumber(postalField); }

    void RefreshKeypad();
    void FillBankCodeCombo();
    void FillFromAccountCombo();
    void ShowOwnBank();
    std::optional<transfer_lists::ListAccount> AgreedAccountOf(const CString& item) const;
    void FillAgreedCombo();
    void FillCommonCombo();
    void FillDisplayOptionCombo();
    void DrawAccountField(bool active);
    void DrawAmountField(bool active);
    void DrawPinField(bool active, bool randomFont = false);
    void ShowPinCount();
    void ClearAccountField();
    void ClearPinField(bool active);
    void ClearField(int field);
    // The field becomes active and is cleared; the other displays are redrawn without frame.
    void RefuseField(int field);
    // A list entry is tested before anything changes; a refused one changes only its own combo,
    // the account it gave and the active field.
    void ChooseListEntry(CComboBox& chosen, CComboBox& other, int source);
    // The entry of a chosen item when its account can be typed on the keypad, its tokens in
    // `tokens`.
    std::optional<transfer_lists::ListAccount> UsableListEntry(const CString& item, int source,
                                                               KeypadTokens& tokens) const;
    void RefuseListEntry(CComboBox& chosen, int source);
    void EditRemark(bool toYourself);

    Step RunStep(ConfirmStep step);
    Step CheckAntiFraud();
    Step CheckPin();
    Step CheckAccount();
    Step CheckAmount();
    Step CheckLimit();
    Step CheckVerifyCode();
    void StoreSourceAccount();
    Step CheckMobileNumber();
    void ShowMobilePayee();
    Step ConfirmFinally();
    void WriteFinally();

    bool keypadReady_ = false;
    SecretString account_;  // the digits accepted by the last confirmation
    SecretString amount_;
};
