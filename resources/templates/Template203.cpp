/*
 * Lays out the transfer from a bank card to a passbook account. The receiving bank is fixed, so a
 * plain label with code 700 stands where template 202 has its bank code list. The rest of the
 * input is the same in kind: source account, transferee typed or picked from two lists, amount,
 * remark, verification code and PIN. Sharing the transfer_input ids lets the same control be
 * addressed alike in both forms.
 */
#include "resources/templates/TransferInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;

// The list order is not the screen order: the remark edit stands near the end but appears at y =
// 111, between amount and verification code. Moving an entry changes creation and Tab order, not
// its place on screen. Notify makes a picture report clicks, so the dialog can learn which field
// the user picked. The digit keys are OwnerDraw, so their faces are painted by the dialog's code
// and the captions here are not drawn by the system.
constexpr platform::ControlTemplate kControls[] = {
    {kFromAccountCombo, ComboBox, u"", 95, 16, 107, 104},
    {kAccountDisplay, Picture, u"", 95, 43, 14, 12, Sunken | Notify},
    {kAgreedCombo, ComboBox, u"", 95, 58, 185, 100},
    {kCommonCombo, ComboBox, u"", 95, 75, 185, 89},
    {kAmountDisplay, Picture, u"", 95, 90, 14, 12, Sunken | Notify},
    {kVerifyCodeEdit, Edit, u"", 94, 131, 51, 12, ReadOnly | Number},
    {kPinDisplay, Picture, u"", 95, 158, 9, 9, Notify},
    {kFirstKey + 0, Button, u"0", 73, 174, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 1, Button, u"1", 93, 174, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 2, Button, u"2", 113, 174, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 3, Button, u"3", 133, 174, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 4, Button, u"4", 153, 174, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 5, Button, u"5", 173, 174, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 6, Button, u"6", 193, 174, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 7, Button, u"7", 213, 174, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 8, Button, u"8", 233, 174, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 9, Button, u"9", 253, 174, 20, 14, OwnerDraw | Raised},
    {kConfirm, Button, u"確認\r\nENTER", 79, 194, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 130, 194, 50, 21, MultiLine},
    {2, Button, u"回主選單\r\nMAIN MENU", 182, 194, 50, 21, MultiLine},
    {-1, Label, u"請輸入轉入帳號\nTransferee A/C", 22, 37, 66, 17, RightText},
    {-1, Label, u"轉出銀行\n請選擇轉出帳號\nTransferor BankID & A/C", 5, 6, 84, 25, RightText},
    {-1, Label, u"請輸入轉帳金額\nTransfer Amount", 22, 88, 66, 17, RightText},
    {kVerifyCodeImage, Picture, u"", 150, 131, 8, 8},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 8, 131, 80, 18, RightText},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 95, 145, 131, 8},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 3, 155, 85, 19,
     RightText},
    {1, Button, u"OK", 6, 194, 16, 14, Hidden},
    {-1, Label, u"秒後自動登出", 258, 3, 49, 8},
    {kCountdownLabel, Label, u"", 244, 3, 13, 8},
    {-1, Label, u"數字鍵盤", 37, 178, 31, 8},
    {kOwnBankLabel, Label, u"", 95, 5, 126, 8},
    {-1, Label, u"700-瀚岳儲匯股份有限公司", 95, 33, 103, 8},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 231, 160, 52, 8},
    {kPinCountLabel, Label, u"", 280, 160, 8, 8},
    {kPinCountClose, Label, u"位)", 292, 160, 10, 8},
    {kBack, Button, u"<- 後退鍵\r\nBACK", 234, 194, 50, 21, MultiLine},
    {-1, Label, u"附言 (給對方)\nRemarks To Other Party", 5, 110, 83, 17, RightText},
    {kRemarkOtherEdit, Edit, u"", 94, 111, 185, 12, ReadOnly},
    {kHelpText, Label,
     u"說明：\n「附言(給對方)"
     u"」提供您留言給對方，您所輸入的備註文字是否顯示於受款人存摺或網路上查詢之明細，須視各金融機構"
     u"規定辦理。",
     7, 217, 297, 32},
};

}  // namespace

namespace resources {

// The bank-card-to-passbook transfer input.
extern const platform::DialogTemplate kTemplate203;  // in the program's table
// The help text ends at 217 + 32 = 249, one unit above the bottom edge. Without SystemMenu the
// caption has no close box.
constinit const platform::DialogTemplate kTemplate203{
    203,
    u"銀行轉郵局存簿",
    {u"新細明體", 12},
    310,
    250,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
