#pragma once

#include <array>
#include <string>

#include "base/CString.h"
#include "services/PasswordVariant.h"
#include "session/IfdContext.h"
#include "session/TransactionForm.h"
#include "toolkit/ColorStatic.h"
#include "toolkit/Countdown.h"
#include "toolkit/InputStep.h"
#include "toolkit/KeypadButton.h"
#include "toolkit/KeypadField.h"
#include "toolkit/PictureControl.h"
#include "toolkit/VirtualKeypad.h"
#include "window/Controls.h"
#include "window/Dialog.h"

// The service password dialog: a password typed twice on the on-screen keypad, the verification
// code and, unless the reader takes it, the card PIN, checked on the card. One engine for the
// three dialogs; a PasswordVariant row says in what a dialog differs.
//
// Before DoModal the command calls PasswordDialogSetData and sets `ifd` (null: the dialog ends
// with 2 at confirmation). DoModal returns 0 (the password lies in the dialog, the form's PIN is
// the verified PIN or empty), 2 (MAIN MENU, no card session, a reset of the connection that
// failed, a stop), 9950 (the countdown ran out), 0x6620 or another code of a PIN check that failed,
// or 99 (the keypad or a picture could not be drawn). After 0 the card stays connected for what
// the command runs next; any result but 0 leaves the form's PIN empty.
class PasswordInputDialog : public CDialog {
public:
    // Active fields.
    static constexpr int kPasswordField = 1;
    static constexpr int kConfirmField = 2;
    static constexpr int kVerifyCodeField = 3;
    static constexpr int kPinField = 4;

    static constexpr int kPinWidth = 12;

    explicit PasswordInputDialog(const PasswordVariant& variant);
    ~PasswordInputDialog() override;

    INT_PTR DoModal() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnTimer(UINT_PTR id) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) override;

    // The handlers of the message map.
    void OnKeypadDigit(int position);
    void BtnConfirm();
    void OnBtnClear();
    void OnBtnBack();
    void OnSelectPasswordField();
    void OnSelectConfirmPasswordField();
    void OnSelectPinField();
    void OnSetFocusVerifyCode();

    const PasswordVariant& variant;

    IfdContext* ifd = nullptr;
    transactionForm* form = nullptr;
    CVKB keypad;
    int activeField = kPasswordField;
    int pinCount = 0;
    int countdown = dialog_countdown::kStart;
    std::string readerType;
    std::string readerName;  // code page 950
    CString typedVerifyCode;

    GRD_image passwordDisplay;
    GRD_image confirmDisplay;
    GRD_image verifyCodeImage;
    GRD_image pinDisplay;
    std::array<ImgBtn, CVKB::kPositions> keys;
    CColorStatic countdownLabel;
    CColorStatic pinCountLabel;
    CEdit verifyCodeEdit;
    CBrush dialogBrush;

    KeypadField passwordTokens;  // masks of one "*" a digit
    KeypadField confirmTokens;
    KeypadField pinTokens;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    using Step = InputStep;

    // Ended, or a stop is ending it.
    bool IsEnded() const;
    void End(int result);
    // A box with the row's caption and the warning icon; false when the dialog ended meanwhile.
    bool Warn(std::u16string_view text);
    void Checked(int drawResult);

    void RefreshKeypad();
    void ShowPinCount();
    // Redraws the three displays from their masks in the random font, the active one framed.
    void SelectField(int field);
    void ClearField(int field);

    Step CheckPassword();
    Step CheckPin();
    Step CheckVerifyCode();

    bool keypadReady_ = false;
};

// Keeps the form, sets its transAmount to fourteen "0" and copies its readerType and readerName.
void PasswordDialogSetData(PasswordInputDialog& dialog, transactionForm* form);
// The digits of the password, decoded with the dialog's keypad (empty when they do not decode).
void PasswordDialogGetPasswordDigits(const PasswordInputDialog& dialog, SecretString& digits);
// The same for the PIN.
void PasswordDialogGetPinDigits(const PasswordInputDialog& dialog, SecretString& digits);
