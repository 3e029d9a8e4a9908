/*
 * Describes the shortest of the keypad transfer forms here as constant rows plus one window
 * description. It uses the same transfer_input ids as its siblings, so dialog code can address the
 * fields they share in the same way. Code that serves several of these forms must not count on
 * kRemarkSelfEdit, kRemarkOtherEdit or kHelpText, since no row here carries them.
 */
#include "resources/templates/TransferInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;

// The main menu button carries 2, the standard Cancel id, and the hidden OK button carries 1.
// Account, amount and PIN are pictures with Notify, while the edits are ReadOnly, so their text
// has to be set by the program and not typed. Button captions break with \r\n and need MultiLine
// to show both languages; labels break with \n alone. Digit d starts at 76 + 20 * d, so 9 starts
// at 256 and ends at 276.
constexpr platform::ControlTemplate kControls[] = {
    {2, Button, u"回主選單\r\nMAIN MENU", 187, 176, 50, 21, MultiLine},
    {kAccountDisplay, Picture, u"", 107, 25, 14, 12, Notify},
    {kAgreedCombo, ComboBox, u"", 107, 40, 171, 92},
    {kCommonCombo, ComboBox, u"", 107, 56, 171, 97},
    {kDisplayOptionCombo, ComboBox, u"", 107, 73, 107, 37, Sorted},
    {kAmountDisplay, Picture, u"", 108, 91, 14, 13, Notify},
    {kVerifyCodeEdit, Edit, u"", 106, 110, 57, 12, ReadOnly | Number},
    {kPinDisplay, Picture, u"", 106, 136, 14, 13, Notify},
    {kFirstKey + 0, Button, u"0", 76, 157, 20, 14, OwnerDraw},
    {kFirstKey + 1, Button, u"1", 96, 157, 20, 14, OwnerDraw},
    {kFirstKey + 2, Button, u"2", 116, 157, 20, 14, OwnerDraw},
    {kFirstKey + 3, Button, u"3", 136, 157, 20, 14, OwnerDraw},
    {kFirstKey + 4, Button, u"4", 156, 157, 20, 14, OwnerDraw},
    {kFirstKey + 5, Button, u"5", 176, 157, 20, 14, OwnerDraw},
    {kFirstKey + 6, Button, u"6", 196, 157, 20, 14, OwnerDraw},
    {kFirstKey + 7, Button, u"7", 216, 157, 20, 14, OwnerDraw},
    {kFirstKey + 8, Button, u"8", 236, 157, 20, 14, OwnerDraw},
    {kFirstKey + 9, Button, u"9", 256, 157, 20, 14, OwnerDraw},
    {kConfirm, Button, u"確認\r\nENTER", 85, 176, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 136, 176, 50, 21, MultiLine},
    {kFromAccountEdit, Edit, u"", 107, 7, 107, 12, ReadOnly | Number},
    {-1, Label, u"請輸入轉入帳號(14位)\nTransferee A/C", 22, 24, 79, 17, CentreText},
    {-1, Label, u"轉出帳號\nTransferor A/C", 35, 5, 66, 17, RightText},
    {-1, Label, u"請輸入轉帳金額\nTransfer Amount", 35, 90, 66, 17, RightText},
    {kVerifyCodeImage, Picture, u"", 168, 111, 13, 12},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 10, 134, 91, 19,
     RightText},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 17, 111, 84, 18, RightText},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 106, 124, 132, 8},
    {1, Button, u"OK", 6, 171, 16, 14, Hidden},
    {-1, Label, u"秒後自動登出", 268, 3, 50, 8},
    {kCountdownLabel, Label, u"", 254, 3, 13, 8},
    {-1, Label, u"數字鍵盤", 38, 160, 32, 8},
    {-1, Label, u"轉入戶顯示方式\nTransferee A/C Print Bank Book", 3, 69, 99, 18, RightText},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 239, 138, 51, 8},
    {kPinCountLabel, Label, u"", 292, 138, 8, 8},
    {kPinCountClose, Label, u"位)", 301, 138, 10, 8},
    {kBack, Button, u"<- 後退鍵\r\nBACK", 238, 176, 50, 21, MultiLine},
};

}  // namespace

namespace resources {

// The giro-to-passbook transfer input: no remarks, no help text.
extern const platform::DialogTemplate kTemplate196;  // in the program's table
// A const object at namespace scope is private to its file by default; the extern declaration
// above lets other files link to it. The bottom buttons end at 176 + 21 = 197 of 205.
constinit const platform::DialogTemplate kTemplate196{
    196,
    u"郵局劃撥轉存簿",
    {u"新細明體", 12},
    320,
    205,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
