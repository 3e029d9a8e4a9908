/*
 * Lays out, as constant data, a transfer form with an on-screen digit keypad. kControls lists the
 * controls, and kTemplate194 joins them to the caption, font, size and window styles. The named
 * ids from transfer_input are the link to the dialog's code: a control can be moved freely, but a
 * changed id is no longer found under the old one. Limits named in the labels, such as 14 digits
 * for the account, are only text and are not enforced here.
 */
#include "resources/templates/TransferInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;

// A row gives id, kind, text, left, top, width, height and styles. The digit keys need ten
// consecutive ids: digit d has id kFirstKey + d and left edge 80 + 20 * d, so 7 stands at 220 and
// 9 ends at 280. Rows with id -1 share that id, so none can be looked up on its own. The agreed
// combo starts at 40 and is 99 high, past the next combo at 56, because the height counts the
// opened list.
constexpr platform::ControlTemplate kControls[] = {
    {2, Button, u"回主選單\r\nMAIN MENU", 186, 230, 50, 21, MultiLine},
    {kAccountDisplay, Picture, u"", 107, 25, 14, 12, Sunken | Notify},
    {kAgreedCombo, ComboBox, u"", 107, 40, 177, 99},
    {kCommonCombo, ComboBox, u"", 107, 56, 177, 92},
    {kDisplayOptionCombo, ComboBox, u"", 107, 120, 107, 51, Sorted},
    {kAmountDisplay, Picture, u"", 107, 73, 9, 9, Sunken | Notify},
    {kVerifyCodeEdit, Edit, u"", 106, 163, 55, 12, ReadOnly | Number},
    {kPinDisplay, Picture, u"", 106, 191, 8, 8, Notify},
    {kFirstKey + 0, Button, u"0", 80, 212, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 1, Button, u"1", 100, 212, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 2, Button, u"2", 120, 212, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 3, Button, u"3", 140, 212, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 4, Button, u"4", 160, 212, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 5, Button, u"5", 180, 212, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 6, Button, u"6", 200, 212, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 7, Button, u"7", 220, 212, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 8, Button, u"8", 240, 212, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 9, Button, u"9", 260, 212, 20, 14, OwnerDraw | Raised},
    {kConfirm, Button, u"確認\r\nENTER", 84, 230, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 135, 230, 50, 21, MultiLine},
    {kFromAccountEdit, Edit, u"", 107, 7, 107, 12, ReadOnly | Number},
    {-1, Label, u"請輸入轉入帳號(14位)\nTransferee A/C", 18, 24, 83, 17, CentreText},
    {-1, Label, u"轉出帳號\nTransferor A/C", 35, 5, 66, 17, RightText},
    {-1, Label, u"附言 (給自己)\nRemarks To Yourself", 9, 95, 92, 17, RightText},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 19, 163, 81, 18, RightText},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 13, 190, 87, 19,
     RightText},
    {kVerifyCodeImage, Picture, u"", 164, 163, 13, 12},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 106, 177, 131, 8},
    {1, Button, u"OK", 5, 225, 16, 14, Hidden},
    {-1, Label, u"秒後自動登出", 268, 4, 50, 8},
    {kCountdownLabel, Label, u"", 254, 4, 13, 8},
    {-1, Label, u"數字鍵盤", 45, 215, 32, 8},
    {-1, Label, u"轉入戶顯示方式\nTransferee A/C Print Bank Book", 6, 117, 94, 18, RightText},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 236, 196, 51, 8},
    {kPinCountLabel, Label, u"", 291, 196, 8, 8},
    {kPinCountClose, Label, u"位)", 300, 196, 10, 8},
    {kBack, Button, u"<- 後退鍵\r\nBACK", 237, 230, 50, 21, MultiLine},
    {-1, Label, u"請輸入轉帳金額\nTransfer Amount", 34, 72, 66, 17, RightText},
    {-1, Label, u"附言 (給對方)\nRemarks To Other Party", 8, 140, 92, 17, RightText},
    {kRemarkOtherEdit, Edit, u"", 106, 141, 175, 12, ReadOnly},
    {kRemarkSelfEdit, Edit, u"", 107, 97, 175, 12, ReadOnly},
    {kHelpText, Label, u"", 5, 255, 327, 88},
};

}  // namespace

namespace resources {

// The passbook-to-passbook transfer input.
extern const platform::DialogTemplate kTemplate194;  // in the program's table
// The height must cover the help text, which ends at 255 + 88 = 343 of 346.
constinit const platform::DialogTemplate kTemplate194{
    194,
    u"郵局存簿轉存簿",
    {u"新細明體", 12},
    335,
    346,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
