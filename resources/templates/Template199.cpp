/*
 * Lays out the dialog where a donor enters a transfer: source account, transferee, amount,
 * verification code and card PIN, with an on-screen digit pad. The constant control array feeds
 * the template object below it, so nothing here runs. The ids come from transfer_input, which the
 * other transfer templates use as well, so the same control has the same id in each of them.
 */
#include "resources/templates/TransferInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;

// After id, kind and text come x, y, width, height and styles, in dialog units. Key n sits at x =
// 80 + 20n, so key 3 is at 140 and the row ends at 280. Ids 1 and 2 are the usual Windows OK and
// Cancel; fixed labels share -1 and so can't be told apart by id. ReadOnly blocks typing in the
// edits, so their text has to be set by code. The 8-digit rule is only label text here.
constexpr platform::ControlTemplate kControls[] = {
    {2, Button, u"回主選單\r\nMAIN MENU", 186, 156, 50, 21, MultiLine},
    {kAccountDisplay, Picture, u"", 107, 25, 14, 12, Sunken | Notify},
    {kAgreedCombo, ComboBox, u"", 107, 40, 177, 99, Sorted},
    {kCommonCombo, ComboBox, u"", 107, 56, 177, 92, Sorted},
    {kAmountDisplay, Picture, u"", 107, 73, 9, 9, Sunken | Notify},
    {kVerifyCodeEdit, Edit, u"", 106, 89, 55, 12, ReadOnly | Number},
    {kPinDisplay, Picture, u"", 106, 117, 8, 8, Notify},
    {kFirstKey + 0, Button, u"0", 80, 138, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 1, Button, u"1", 100, 138, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 2, Button, u"2", 120, 138, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 3, Button, u"3", 140, 138, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 4, Button, u"4", 160, 138, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 5, Button, u"5", 180, 138, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 6, Button, u"6", 200, 138, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 7, Button, u"7", 220, 138, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 8, Button, u"8", 240, 138, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 9, Button, u"9", 260, 138, 20, 14, OwnerDraw | Raised},
    {kConfirm, Button, u"確認\r\nENTER", 84, 156, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 135, 156, 50, 21, MultiLine},
    {kFromAccountEdit, Edit, u"", 107, 7, 107, 12, ReadOnly | Number},
    {-1, Label, u"請輸入轉入帳號(8位)\nTransferee A/C", 18, 24, 83, 17, CentreText},
    {-1, Label, u"轉出帳號\nTransferor A/C", 35, 5, 66, 17, RightText},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 19, 89, 81, 18, RightText},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 13, 116, 87, 19,
     RightText},
    {kVerifyCodeImage, Picture, u"", 164, 89, 13, 12},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 106, 103, 131, 8},
    {1, Button, u"OK", 5, 151, 16, 14, Hidden},
    {-1, Label, u"秒後自動登出", 260, 3, 50, 8},
    {kCountdownLabel, Label, u"", 247, 3, 13, 8},
    {-1, Label, u"數字鍵盤", 45, 141, 32, 8},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 236, 122, 51, 8},
    {kPinCountLabel, Label, u"", 291, 122, 8, 8},
    {kPinCountClose, Label, u"位)", 300, 122, 10, 8},
    {kBack, Button, u"<- 後退鍵\r\nBACK", 237, 156, 50, 21, MultiLine},
    {-1, Label, u"請輸入轉帳金額\nTransfer Amount", 34, 72, 66, 17, RightText},
};

}  // namespace

namespace resources {

// The public-donation input: as 197, with sorted transferee lists.
extern const platform::DialogTemplate kTemplate199;  // in the program's table
// The preceding extern gives this const object external linkage; without it the name would be
// local to the file. The lowest buttons end at 156 + 21 = 177, inside the height of 190.
constinit const platform::DialogTemplate kTemplate199{
    199,       u"公益捐款", {u"新細明體", 12},
    313,       190,         Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
