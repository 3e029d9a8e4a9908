/*
 * Lays out the transfer from a bank card to a giro account. It follows the passbook form of
 * template 203, with the same fixed bank label, but has no remark and no help text; a hint on how
 * to compose the account number takes a place beside the account field. As the ids are those of
 * transfer_input, code that serves several of these forms must allow for controls that one of them
 * lacks.
 */
#include "resources/templates/TransferInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;

// The hint asks for 7000010 followed by the 8-digit giro account, 7 + 8 = 15 digits: account
// 12345678 is entered as 700001012345678. The layout does not check this. The hint spans x 237 to
// 321 and y 34 to 53, so it ends above the agreed list at y = 58, which reaches to x = 280.
constexpr platform::ControlTemplate kControls[] = {
    {kFromAccountCombo, ComboBox, u"", 95, 16, 107, 104},
    {kAccountDisplay, Picture, u"", 95, 43, 14, 12, Sunken | Notify},
    {kAgreedCombo, ComboBox, u"", 95, 58, 185, 100},
    {kCommonCombo, ComboBox, u"", 95, 75, 185, 89},
    {kAmountDisplay, Picture, u"", 95, 90, 14, 12, Sunken | Notify},
    {kVerifyCodeEdit, Edit, u"", 95, 115, 51, 12, ReadOnly | Number},
    {kPinDisplay, Picture, u"", 96, 142, 14, 12, Notify},
    {kFirstKey + 0, Button, u"0", 74, 160, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 1, Button, u"1", 94, 160, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 2, Button, u"2", 114, 160, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 3, Button, u"3", 134, 160, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 4, Button, u"4", 154, 160, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 5, Button, u"5", 174, 160, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 6, Button, u"6", 194, 160, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 7, Button, u"7", 214, 160, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 8, Button, u"8", 234, 160, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 9, Button, u"9", 254, 160, 20, 14, OwnerDraw | Raised},
    {kConfirm, Button, u"確認\r\nENTER", 80, 178, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 131, 178, 50, 21, MultiLine},
    {2, Button, u"回主選單\r\nMAIN MENU", 183, 178, 50, 21, MultiLine},
    {-1, Label, u"請輸入轉入帳號\nTransferee A/C", 22, 37, 66, 17, RightText},
    {-1, Label, u"轉出銀行\n請選擇轉出帳號\nTransferor BankID & A/C", 5, 6, 84, 25, RightText},
    {-1, Label, u"請輸入轉帳金額\nTransfer Amount", 22, 88, 66, 17, RightText},
    {kVerifyCodeImage, Picture, u"", 151, 115, 13, 11},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 9, 115, 80, 18, RightText},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 96, 129, 131, 8},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 4, 139, 85, 19,
     RightText},
    {1, Button, u"OK", 1, 178, 16, 14, Hidden},
    {-1, Label, u"秒後自動登出", 265, 3, 49, 8},
    {kCountdownLabel, Label, u"", 251, 3, 13, 8},
    {-1, Label, u"數字鍵盤", 38, 162, 31, 8},
    {kOwnBankLabel, Label, u"", 95, 5, 126, 8},
    {-1, Label, u"700-瀚岳儲匯股份有限公司", 95, 33, 103, 8},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 232, 144, 52, 8},
    {kPinCountLabel, Label, u"", 281, 144, 8, 8},
    {kPinCountClose, Label, u"位)", 293, 144, 10, 8},
    {kBack, Button, u"<- 後退鍵\r\nBACK", 235, 178, 50, 21, MultiLine},
    {kGiroHint, Label, u"請輸入「7000010」+8碼「劃撥帳號」，共15碼。", 237, 34, 84, 19},
};

}  // namespace

namespace resources {

// The bank-card-to-giro transfer input.
extern const platform::DialogTemplate kTemplate205;  // in the program's table
// With the remark and help text gone the form is 42 units shorter than 203. The width of 322
// leaves one unit to the right of the hint, so widening the hint means widening the dialog.
constinit const platform::DialogTemplate kTemplate205{
    205,
    u"銀行轉郵局劃撥",
    {u"新細明體", 12},
    322,
    208,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
