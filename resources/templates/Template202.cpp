/*
 * Lays out the transfer from a bank card to an account at another bank, the transfer form here
 * that has a bank code list. The transferee can come from a bank code with an entered account,
 * from the agreed list or from the common list; the layout offers all three and leaves the choice
 * between them to the dialog code. A remark to the other party, the verification code and the PIN
 * follow, then the digit pad and the command buttons.
 */
#include "resources/templates/TransferInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;

// Entries run roughly from top to bottom, which matters because Windows creates controls in this
// order and Tab follows it. Of the four combos only the bank codes are Sorted; the others keep the
// order in which they are filled. A combo's height includes its dropped list, so 72 units for the
// agreed list do not cover the rows below while it is closed. The adjacent literals of the help
// text join into one string.
constexpr platform::ControlTemplate kControls[] = {
    {-1, Label, u"轉出銀行\n請選擇轉出帳號\nTransferor BankID & A/C", 7, 4, 76, 25, RightText},
    {kOwnBankLabel, Label, u"", 91, 5, 122, 8},
    {kFromAccountCombo, ComboBox, u"", 91, 15, 107, 71},
    {-1, Label, u"查詢行庫代碼請至主選單「查詢行庫代碼表」", 241, 32, 78, 16},
    {kBankCodeCombo, ComboBox, u"", 91, 35, 147, 71, Sorted},
    {-1, Label, u"請輸入轉入帳號\nTransferee A/C", 17, 36, 66, 17, RightText},
    {kAccountDisplay, Picture, u"", 91, 51, 14, 14, Sunken | Notify},
    {kAgreedCombo, ComboBox, u"", 91, 66, 189, 72},
    {kCommonCombo, ComboBox, u"", 91, 81, 189, 79},
    {-1, Label, u"請輸入轉帳金額\nTransfer Amount", 17, 99, 66, 17, RightText},
    {kAmountDisplay, Picture, u"", 91, 101, 14, 14, Sunken | Notify},
    {-1, Label, u"附言 (給對方)\nRemarks To Other Party", 1, 121, 82, 17, RightText},
    {kRemarkOtherEdit, Edit, u"", 91, 122, 188, 12, ReadOnly | AutoHScroll},
    {kVerifyCodeEdit, Edit, u"", 91, 142, 59, 12, Number | ReadOnly | AutoHScroll},
    {kVerifyCodeImage, Picture, u"", 153, 142, 13, 13},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 7, 144, 76, 18, RightText},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 91, 157, 131, 8},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 2, 169, 81, 19,
     RightText},
    {kPinDisplay, Picture, u"", 91, 172, 14, 14, Notify},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 240, 174, 50, 8},
    {kPinCountLabel, Label, u"", 291, 174, 8, 8},
    {kPinCountClose, Label, u"位)", 302, 174, 10, 8},
    {-1, Label, u"數字鍵盤", 42, 194, 32, 8},
    {kFirstKey + 0, Button, u"0", 79, 191, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 1, Button, u"1", 99, 191, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 2, Button, u"2", 119, 191, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 3, Button, u"3", 139, 191, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 4, Button, u"4", 159, 191, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 5, Button, u"5", 179, 191, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 6, Button, u"6", 199, 191, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 7, Button, u"7", 219, 191, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 8, Button, u"8", 239, 191, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 9, Button, u"9", 259, 191, 20, 14, OwnerDraw | Raised},
    {kConfirm, Button, u"確認\r\nENTER", 89, 210, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 140, 210, 50, 21, MultiLine},
    {2, Button, u"回主選單\r\nMAIN MENU", 192, 210, 50, 21, MultiLine},
    {kBack, Button, u"<- 後退鍵\r\nBACK", 246, 210, 50, 21, MultiLine},
    {1, Button, u"OK", 7, 206, 16, 14, Hidden},
    {-1, Label, u"秒後自動登出", 268, 4, 49, 8},
    {kCountdownLabel, Label, u"", 253, 4, 13, 8},
    {kHelpText, Label,
     u"說明：\n「附言(給對方)"
     u"」提供您留言給對方，您所輸入的備註文字是否顯示於受款人存摺或網路上查詢之明細，須視各金融機構"
     u"規定辦理。",
     9, 233, 297, 36},
};

}  // namespace

namespace resources {

// The bank-card-to-bank transfer input.
extern const platform::DialogTemplate kTemplate202;  // in the program's table
// The help text ends at 233 + 36 = 269, exactly the dialog's height, so a longer text needs a
// taller dialog.
constinit const platform::DialogTemplate kTemplate202{
    202,       u"銀行轉銀行", {u"新細明體", 12},
    321,       269,           Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
