/*
 * Runs a dialog that takes a password, its confirmation, a verify code and, unless the reader
 * takes it, the card's PIN, all typed on an on-screen keypad. A key press reaches the field named
 * by activeField; the password and PIN fields store tokens, which only the dialog's keypad turns
 * back into digits. Confirm runs the checks in a fixed order, and each returns a Step that says
 * whether to go on, stay or stop. PasswordDialogSetData must run before DoModal, since
 * OnInitDialog already depends on the reader type. A message box can outlast the dialog, so code
 * after one first asks whether the dialog has ended.
 */
#include "services/PasswordInputDialog.h"

#include <algorithm>
#include <cctype>

#include "reader/IfdReader.h"
#include "resources/templates/TransferInputIds.h"
#include "services/PasswordRules.h"
#include "session/ResultCodes.h"
#include "toolkit/DialogHandlers.h"
#include "toolkit/KeypadDialogColors.h"
#include "toolkit/KeypadEntry.h"
#include "toolkit/PinStep.h"
#include "toolkit/SecretWipe.h"
#include "toolkit/TransferChecks.h"
#include "toolkit/TransferMessages.h"
#include "window/MessageLoop.h"

using namespace transfer_input;

namespace {

constexpr COLORREF kGrey = RGB(234, 235, 235);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr const char16_t* kForbiddenPassword = u"無卡提款密碼不得為相同數字或連續數字，請重新輸入";

// The controls of the PIN, hidden when the reader takes the PIN.
constexpr int kPinControls[] = {kPinLabel, kPinCountOpen, kPinCountLabel, kPinCountClose,
                                kPinDisplay};

// The form of std::equal with both ends also compares lengths, so a token text that is only the
// beginning of the other does not match. The casts are needed because toupper is undefined for
// negative char values.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

PasswordInputDialog::PasswordInputDialog(const PasswordVariant& row)
    : CDialog(row.templateId),
      variant(row),
      passwordTokens(passwordDisplay, row.maxDigits, row.maxDigits, true),
      confirmTokens(confirmDisplay, row.maxDigits, row.maxDigits, true),
      pinTokens(pinDisplay, kPinWidth, pin_step::kMaxDigits, true) {
    // A dialog cannot be ended from its constructor, so a failure is only noted here;
    // RefreshKeypad acts on it once the window exists.
    keypadReady_ = keypad.InitKey() == 0;
    MapCommand(kConfirm, &PasswordInputDialog::BtnConfirm);
    MapCommand(kClear, &PasswordInputDialog::OnBtnClear);
    MapCommand(IDCANCEL, [this] { CallBaseOnCancel(*this); });
    MapCommand(kBack, &PasswordInputDialog::OnBtnBack);
    // The key controls have consecutive ids, so the id minus kFirstKey is the key's position,
    // counted from 0.
    MapCommandRange(kFirstKey, kLastKey, [this](UINT id) { OnKeypadDigit(int(id) - kFirstKey); });
    MapCommand(row.passwordPicture, &PasswordInputDialog::OnSelectPasswordField);
    MapCommand(row.confirmPicture, &PasswordInputDialog::OnSelectConfirmPasswordField);
    MapCommand(kPinDisplay, &PasswordInputDialog::OnSelectPinField);
    MapNotify(EN_SETFOCUS, kVerifyCodeEdit, &PasswordInputDialog::OnSetFocusVerifyCode);
}

PasswordInputDialog::~PasswordInputDialog() = default;

void PasswordDialogSetData(PasswordInputDialog& dialog, transactionForm* form) {
    // Only the pointer is kept, and CheckPin later passes the form's PIN on through it, so the
    // form must live until DoModal returns. A null form is accepted here, but Confirm then ends
    // the dialog as cancelled.
    dialog.form = form;
    if (form == nullptr) {
        return;
    }
    form->transAmount = std::string(14, '0');
    dialog.readerType = form->readerType;
    dialog.readerName = form->readerName;
}

void PasswordDialogGetPasswordDigits(const PasswordInputDialog& dialog, SecretString& digits) {
    digits = dialog.passwordTokens.Digits(dialog.keypad);
}

void PasswordDialogGetPinDigits(const PasswordInputDialog& dialog, SecretString& digits) {
    digits = dialog.pinTokens.Digits(dialog.keypad);
}

INT_PTR PasswordInputDialog::DoModal() {
    const INT_PTR result = CDialog::DoModal();
    // The PIN step comes before the verify code check, so the form may already hold a PIN when the
    // user cancels after a wrong code. Every result but kOk therefore wipes it.
    if (result != rc::kOk && form != nullptr) {
        WipeText(form->PIN);
    }
    return result;
}

bool PasswordInputDialog::IsEnded() const {
    // A stop request to the message loop counts as an end too, even when EndDialog has not been
    // called.
    return HasEnded() || platform::MessageLoop::Current().Queue()->StopRequested();
}

void PasswordInputDialog::End(int result) {
    EndDialog(result);
}

// Returns false when the dialog ended while the box was open. Callers must then leave the controls
// alone and report Step::Ended.
bool PasswordInputDialog::Warn(std::u16string_view text) {
    MessageBox(CString(text), CString(variant.caption), MB_OK | MB_ICONWARNING);
    return !IsEnded();
}

// Ends the dialog when a drawing failed, but does not stop the caller, whose following lines still
// run.
void PasswordInputDialog::Checked(int drawResult) {
    if (drawResult != 0) {
        End(rc::kException);
    }
}

void PasswordInputDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, variant.passwordPicture, passwordDisplay);
    DDX_Control(dx, variant.confirmPicture, confirmDisplay);
    DDX_Control(dx, kVerifyCodeImage, verifyCodeImage);
    DDX_Control(dx, kPinDisplay, pinDisplay);
    for (int k = 0; k < CVKB::kPositions; ++k) {
        DDX_Control(dx, kFirstKey + k, keys[static_cast<std::size_t>(k)]);
    }
    DDX_Control(dx, kCountdownLabel, countdownLabel);
    DDX_Control(dx, kPinCountLabel, pinCountLabel);
    DDX_Control(dx, kVerifyCodeEdit, verifyCodeEdit);
}

BOOL PasswordInputDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    dialogBrush.CreateSolidBrush(kGrey);
    dialog_countdown::Start(*this, countdownLabel, countdown, dialog_countdown::kStart);
    pinCountLabel.TextColor = kRed;
    ShowPinCount();
    Checked(verifyCodeImage.DrawVerifyCode(verifyCodeImage.Bitmap));
    verifyCodeEdit.SetWindowText(CString());
    // Selects the whole text, then drops the selection.
    verifyCodeEdit.SetSel(0, -1);
    verifyCodeEdit.SetSel(-1, -1);
    Checked(passwordTokens.DrawBlank());
    Checked(confirmTokens.DrawBlank());
    // Without PIN entry on the screen, the PIN's controls are hidden and its blank picture is not
    // drawn.
    if (!pin_step::AsksForPin(readerType)) {
        for (const int id : kPinControls) {
            if (CWnd* control = GetDlgItem(id)) {
                control->ShowWindow(SW_HIDE);
            }
        }
    } else {
        Checked(pinTokens.DrawBlank());
    }
    RefreshKeypad();
    return TRUE;
}

void PasswordInputDialog::RefreshKeypad() {
    // The flag is tested first, so Generate never runs on a keypad whose InitKey failed.
    if (!keypadReady_ || keypad.Generate() != 0) {
        End(rc::kException);
        return;
    }
    keypad_entry::ShowKeyCaptions(keypad, keys);
}

void PasswordInputDialog::ShowPinCount() {
    keypad_entry::ShowCount(pinCountLabel, pinCount);
}

void PasswordInputDialog::OnKeypadDigit(int position) {
    switch (activeField) {
        case kPasswordField:
        case kConfirmField: {
            const bool password = activeField == kPasswordField;
            KeypadField& field = password ? passwordTokens : confirmTokens;
            // A full field is refused before Append, so the token count stays within the limit
            // given to the field.
            if (field.IsFull()) {
                Warn(password ? variant.passwordFull : variant.confirmFull);
                return;
            }
            field.Append(keypad, position);
            Checked(field.Draw(keypad, true, true));
            return;
        }
        case kVerifyCodeField:
            // The verify code is not kept as tokens: the digit goes into the edit control as text,
            // where CheckVerifyCode reads it back.
            keypad_entry::TypeShownDigit(verifyCodeEdit, keypad, position);
            return;
        case kPinField:
            if (pinTokens.IsFull()) {
                Warn(transfer_text::kPinOver12);
                return;
            }
            pinTokens.Append(keypad, position);
            Checked(pinTokens.Draw(keypad, true, true));
            // pinCount is kept beside the tokens, not derived from them, so every place that
            // changes pinTokens has to change it as well: here, in OnBtnBack and in ClearField.
            ++pinCount;
            ShowPinCount();
            return;
        default:
            return;
    }
}

void PasswordInputDialog::OnBtnBack() {
    switch (activeField) {
        case kPasswordField:
        case kConfirmField: {
            KeypadField& field = activeField == kPasswordField ? passwordTokens : confirmTokens;
            if (field.Back()) {
                Checked(field.Draw(keypad, true, true));
            }
            return;
        }
        case kVerifyCodeField:
            keypad_entry::DropLastCharacter(verifyCodeEdit);
            return;
        case kPinField:
            // The count drops only when Back reports that it removed something; otherwise pressing
            // Back on an empty field would put it out of step.
            if (pinTokens.Back()) {
                Checked(pinTokens.Draw(keypad, true, true));
                --pinCount;
                ShowPinCount();
            }
            return;
        default:
            return;
    }
}

void PasswordInputDialog::OnBtnClear() {
    ClearField(activeField);
}

void PasswordInputDialog::ClearField(int field) {
    switch (field) {
        case kPasswordField:
            passwordTokens.Clear();
            Checked(passwordTokens.Draw(keypad, true));
            return;
        case kConfirmField:
            confirmTokens.Clear();
            Checked(confirmTokens.Draw(keypad, true));
            return;
        case kVerifyCodeField:
            verifyCodeEdit.SetWindowText(CString());
            verifyCodeEdit.SetSel(0, -1);
            verifyCodeEdit.SetSel(-1, -1);
            return;
        case kPinField:
            pinTokens.Clear();
            Checked(pinTokens.Draw(keypad, true));
            pinCount = 0;
            ShowPinCount();
            return;
        default:
            return;
    }
}

// All three pictures are redrawn because the second argument tells each whether it is the active
// one. For the verify code none of them matches, so all are drawn as inactive.
void PasswordInputDialog::SelectField(int field) {
    activeField = field;
    Checked(passwordTokens.Draw(keypad, field == kPasswordField, true));
    Checked(confirmTokens.Draw(keypad, field == kConfirmField, true));
    Checked(pinTokens.Draw(keypad, field == kPinField, true));
}

void PasswordInputDialog::OnSelectPasswordField() {
    SelectField(kPasswordField);
}

void PasswordInputDialog::OnSelectConfirmPasswordField() {
    SelectField(kConfirmField);
}

void PasswordInputDialog::OnSelectPinField() {
    SelectField(kPinField);
}

// The two password fields and the PIN are chosen by a click on their picture, the verify code by
// the edit control gaining the focus.
void PasswordInputDialog::OnSetFocusVerifyCode() {
    SelectField(kVerifyCodeField);
}

// The password is checked before the card is touched, so a wrong length or a mismatch costs no
// exchange with the reader. A wrong verify code leaves the dialog open after the PIN step has
// passed; the next Confirm then resets the connection and runs the PIN step again.
void PasswordInputDialog::BtnConfirm() {
    if (CheckPassword() != Step::Next) {
        return;
    }
    // CheckPin dereferences both pointers, so this test has to stay ahead of it.
    if (ifd == nullptr || form == nullptr) {
        End(rc::kDialogCancelled);
        return;
    }
    if (IFD_ResetConnection(*ifd, readerName) != 0) {
        End(rc::kDialogCancelled);
        return;
    }
    if (CheckPin() != Step::Next || CheckVerifyCode() != Step::Next) {
        return;
    }
    End(rc::kOk);
}

PasswordInputDialog::Step PasswordInputDialog::CheckPassword() {
    const int count = passwordTokens.Count();
    if (count < variant.minDigits || count > variant.maxDigits) {
        return Warn(variant.lengthWrong) ? Step::Stay : Step::Ended;
    }
    // Only variants with this flag have the digits decoded here; the length and the confirmation
    // are checked on the tokens alone.
    if (variant.passwordRules) {
        SecretString digits;
        PasswordDialogGetPasswordDigits(*this, digits);
        if (password_rules::IsAllSameDigit(digits) || password_rules::IsAscendingRun(digits) ||
            password_rules::IsDescendingRun(digits)) {
            return Warn(kForbiddenPassword) ? Step::Stay : Step::Ended;
        }
    }
    // Comparing tokens relies on equal digits giving equal tokens, apart from letter case, in both
    // fields.
    if (!EqualIgnoringCase(passwordTokens.tokens, confirmTokens.tokens)) {
        if (!Warn(variant.mismatch)) {
            return Step::Ended;
        }
        // Clears whichever field is selected, not a fixed one: with the confirmation selected, the
        // password stays as typed.
        ClearField(activeField);
        return Step::Stay;
    }
    return Step::Next;
}

// pin_step::Check does the checking and Follow acts on its outcome through the three callbacks, so
// the shared step needs to know nothing of this dialog. The warn callback passes on whether the
// dialog is still open.
PasswordInputDialog::Step PasswordInputDialog::CheckPin() {
    SecretString digits;
    PasswordDialogGetPinDigits(*this, digits);
    return pin_step::Follow(
        pin_step::Check(readerType, *ifd, digits, pin_step::AfterAccept::KeepCard), digits,
        form->PIN,
        {.warn = [this](const char16_t* refusal) { return Warn(refusal); },
         .clearPin =
             [this] {
                 // Selecting the PIN field first lets the user's next key press go there after a
                 // refusal, whichever field was active before.
                 SelectField(kPinField);
                 ClearField(kPinField);
             },
         .end = [this](std::int32_t result) { End(result); }});
}

PasswordInputDialog::Step PasswordInputDialog::CheckVerifyCode() {
    typedVerifyCode = verifyCodeEdit.GetWindowText();
    const char16_t* refusal = VerifyCodeRefusal(typedVerifyCode, verifyCodeImage.VerifyCode);
    // A null refusal means the typed code was accepted. After a refusal the picture is not drawn
    // again, so the same code is asked for.
    if (refusal == nullptr) {
        return Step::Next;
    }
    if (!Warn(refusal)) {
        return Step::Ended;
    }
    verifyCodeEdit.SetWindowText(CString());
    verifyCodeEdit.SetFocus();
    if (activeField != kVerifyCodeField) {
        OnSetFocusVerifyCode();  // the edit had the focus already
    }
    return Step::Stay;
}

BOOL PasswordInputDialog::PreTranslateMessage(MSG* message) {
    if (!variant.ownKeyFilter) {
        return BlockKeysPreTranslateMessage(*this, message);
    }
    // Returning TRUE keeps the message from being dispatched, so in these variants a WM_KEYDOWN,
    // Enter and Esc included, only brings up the hint to use the on-screen keypad.
    if (message->message == WM_KEYDOWN) {
        MessageBox(transfer_text::kUseOnScreenKeypad, CString(variant.caption), MB_OK);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(message);
}

void PasswordInputDialog::OnTimer(UINT_PTR id) {
    dialog_countdown::Tick(*this, countdownLabel, countdown);
    CDialog::OnTimer(id);
}

HBRUSH PasswordInputDialog::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
    return KeypadDialogOnCtlColor(*this, dialogBrush, dc, control, ctlColor);
}
