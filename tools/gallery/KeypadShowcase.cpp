/*
 * Builds one dialog from a constant template and fills it with sample values, so that it can be
 * drawn without user input. The constructor hands the template to CDialog, and DoDataExchange ties
 * its control ids to the members. OnInitDialog draws the fields through those members and labels
 * the keys from a newly generated layout. OnCtlColor gives the controls the brush that
 * OnInitDialog creates.
 */
#include "KeypadShowcase.h"

namespace gallery {
namespace {

using enum platform::ControlKind;
using namespace platform::dlg;

constexpr int kVerifyCodeId = 1045;
constexpr int kAccountId = 1022;
constexpr int kAmountId = 1029;
constexpr int kPinId = 1031;
// Key k has the id 1032 + k, so the ten key rows of the template must keep consecutive ids, up to
// 1041 for k = 9.
constexpr int kFirstKeyId = 1032;
constexpr int kHintId = 1078;

// The digits on the key rows are placeholders: OnInitDialog replaces them with the generated
// order.
constexpr platform::ControlTemplate kControls[] = {
    {-1, Label, u"交易驗證碼", 8, 8, 62, 10, RightText},
    {kVerifyCodeId, Picture, u"", 75, 6, 13, 12},
    {-1, Label, u"轉入帳號", 8, 26, 62, 10, RightText},
    {kAccountId, Picture, u"", 75, 24, 14, 12, Sunken | Notify},
    {-1, Label, u"轉帳金額", 8, 44, 62, 10, RightText},
    {kAmountId, Picture, u"", 75, 42, 9, 9, Sunken | Notify},
    {-1, Label, u"晶片卡密碼", 8, 62, 62, 10, RightText},
    {kPinId, Picture, u"", 75, 60, 8, 8, Notify},
    {-1, Label, u"數字鍵盤", 8, 84, 62, 10, RightText},
    {1032, Button, u"0", 75, 82, 20, 14, OwnerDraw | Raised},
    {1033, Button, u"1", 95, 82, 20, 14, OwnerDraw | Raised},
    {1034, Button, u"2", 115, 82, 20, 14, OwnerDraw | Raised},
    {1035, Button, u"3", 135, 82, 20, 14, OwnerDraw | Raised},
    {1036, Button, u"4", 155, 82, 20, 14, OwnerDraw | Raised},
    {1037, Button, u"5", 175, 82, 20, 14, OwnerDraw | Raised},
    {1038, Button, u"6", 195, 82, 20, 14, OwnerDraw | Raised},
    {1039, Button, u"7", 215, 82, 20, 14, OwnerDraw | Raised},
    {1040, Button, u"8", 235, 82, 20, 14, OwnerDraw | Raised},
    {1041, Button, u"9", 255, 82, 20, 14, OwnerDraw | Raised},
    {kHintId, Label, u"依所顯示數字輸入，以確保交易更安全", 75, 102, 200, 10},
};

constexpr platform::DialogTemplate kTemplate{
    KeypadShowcase::kTemplateId,    u"數字鍵盤", {u"新細明體", 12}, 290, 118,
    Caption | ModalFrame | Centred, kControls};

}  // namespace

KeypadShowcase::KeypadShowcase() : CDialog(kTemplate) {}

void KeypadShowcase::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, kVerifyCodeId, verifyCode_);
    DDX_Control(dx, kAccountId, account_);
    DDX_Control(dx, kAmountId, amount_);
    DDX_Control(dx, kPinId, pin_);
    for (int k = 0; k < CVKB::kPositions; ++k) {
        DDX_Control(dx, kFirstKeyId + k, keys_[k]);
    }
    DDX_Control(dx, kHintId, hint_);
}

BOOL KeypadShowcase::OnInitDialog() {
    CDialog::OnInitDialog();
    dialogBrush_.CreateSolidBrush(RGB(234, 235, 235));
    hint_.TextColor = RGB(255, 0, 0);
    hint_.RedrawWindow();
    // Either call reports failure with a nonzero value. The dialog then ends with -1 before a
    // field is drawn or a key is labelled.
    if (keypad_.InitKey() != 0 || keypad_.Generate() != 0) {
        EndDialog(-1);
        return TRUE;
    }
    verifyCode_.DrawVerifyCode(verifyCode_.Bitmap);
    account_.DrawField(account_.Bitmap, u"0001234567", 14, FALSE, TRUE);
    amount_.DrawField(amount_.Bitmap, u"1000", 10, FALSE, FALSE);
    pin_.DrawField(pin_.Bitmap, u"******", 12, TRUE, FALSE);
    for (int k = 0; k < CVKB::kPositions; ++k) {
        // Position k gets the character the layout shows there, as a string of one character.
        keys_[k].Caption = CString(static_cast<char16_t>(keypad_.shown[k]), 1);
        keys_[k].Invalidate();
    }
    return TRUE;
}

// The base class is called for what it sets on the dc; its brush is dropped in favour of the
// dialog's. Static text needs its background colour set as well, or its cells would stand out from
// the brush.
HBRUSH KeypadShowcase::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
    CDialog::OnCtlColor(dc, control, ctlColor);
    if (ctlColor == CTLCOLOR_STATIC) {
        dc->SetBkColor(RGB(234, 235, 235));
    }
    return dialogBrush_;
}

}  // namespace gallery
