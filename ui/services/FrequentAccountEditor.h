#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/CString.h"
#include "gdi/GdiObjects.h"
#include "toolkit/ColorStatic.h"
#include "toolkit/Countdown.h"
#include "toolkit/KeypadButton.h"
#include "toolkit/KeypadField.h"
#include "toolkit/PictureControl.h"
#include "toolkit/VirtualKeypad.h"
#include "window/Controls.h"
#include "window/Dialog.h"

// The editor of one frequent transferee account: the bank chosen in a combo box, the account
// typed on the on-screen keypad and shown in clear, a comment and e-mail addresses typed on the
// keyboard. The keypad's key and layout are drawn once, with the object, for all its runs.
//
// Before DoModal a caller may set bankCode, bankNumber, comment, email, the account
// (SetAccountDigits), bankListText, bankUpdates with hasBankUpdates, addFromPage or addFromList,
// and countdown. DoModal returns 0 (confirmed: bankCode, GetAccountDigits, comment and email hold
// the account), 2 (button 2 or Esc), 9950 (the countdown ran out; countdown is then 0) or 99 (the
// keypad or the account display could not be drawn).
class CCommACCTMDFY : public CDialog {
public:
    // Fields that the keys and the clear button act on.
    static constexpr int kBankField = 1;
    static constexpr int kAccountField = 2;
    static constexpr int kCommentField = 3;
    static constexpr int kEmailField = 4;

    static constexpr int kAccountWidth = 16;
    static constexpr int kCommentLength = 10;  // what the comment edit keeps
    static constexpr int kCommentLimit = 20;
    static constexpr int kEmailLimit = 64;

    CCommACCTMDFY();
    ~CCommACCTMDFY() override;

    // Appends the code page 950 update entries to bankUpdates; the caller sets hasBankUpdates.
    void SetBankUpdates(const std::vector<std::string>& updates);
    // The account as tokens of the keypad. False, with no account, for a text that is not 1 to 16
    // decimal digits.
    bool SetAccountDigits(const CString& digits);
    // The account's digits; empty when there are none.
    CString GetAccountDigits() const;

    void OnTimer(UINT_PTR id) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) override;

    // The handlers of the message map.
    void OnSelectAccountField();
    void BtnConfirm();
    void OnBtnClear();
    void OnSelChangeBankCode();
    void OnKeypadDigit(int position);
    void OnSetFocusBankCombo();
    void OnSetFocusEmail();
    void OnSetFocusComment();
    void OnChangeComment();

    int bankNumber = 0;  // the bank to preselect, as a number; -1 for none
    CString bankCode;
    KeypadField accountField;
    KeypadTokens& accountTokens;  // the account, as tokens of keypad
    CString comment;
    CString email;
    CStringArray bankUpdates;
    int hasBankUpdates = 0;
    CString bankListText;
    int addFromPage = 0;
    int addFromList = 0;
    int countdown = dialog_countdown::kStart;
    CBrush dialogBrush;
    CStringArray bankEntries;
    CComboBox bankCombo;
    CEdit emailEdit;
    CEdit commentEdit;
    CVKB keypad;
    GRD_image accountDisplay;
    CColorStatic countdownLabel;
    std::array<ImgBtn, CVKB::kPositions> keys;
    int activeField = kBankField;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void ApplyBankList();
    void RefreshKeypad();
    void DrawAccount(bool active);
    void ClearAccount();
    // A box with an empty caption and the warning icon; false when the dialog ended meanwhile.
    bool Warn(const CString& text);
    void Checked(int drawResult);

    // Confirm steps; false when the dialog stays open (or has ended).
    bool AccountPasses();
    bool CommentPasses();
    bool EmailPasses();

    bool keypadReady_ = false;
};
