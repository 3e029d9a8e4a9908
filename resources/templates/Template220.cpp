/*
 * Describes the input form for a transfer from a bank card to a mobile number: the account to pay
 * from, the amount, a remark, a verification code and the card's PIN, with an on-screen keypad
 * below. The table of controls is plain data that kTemplate220 joins to the caption, font and
 * style. The ids come from a set shared with the dialogs, so a control is found by its id and not
 * by its row.
 */
#include "resources/templates/TransferInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;

// Key n has the id kFirstKey + n and the left edge 74 + 20n: key 7 is 1039 at 214, so the ten keys
// join without gaps, and subtracting kFirstKey gives the position back as long as the ids stay
// consecutive. The edits are ReadOnly, so the program has to fill them. The PIN count reads as one
// phrase made of three labels, at 228, 280 and 289. In the first caption && stands for one visible
// &.
constexpr platform::ControlTemplate kControls[] = {
    {-1, Label, u"轉出銀行\n請選擇轉出帳號\nTransferor BankID && A/C", 14, 10, 74, 26, RightText},
    {kOwnBankLabel, Label, u"12", 93, 10, 122, 8},
    {kFromAccountCombo, ComboBox, u"", 93, 23, 107, 71},
    {kFraudNotice, Label,
     u"請慎防詐騙，勿聽信他人指示操作!轉帳交易完成後，會從您的帳戶內扣款轉給他人。", 14, 40, 281,
     14},
    {-1, Label, u"轉入銀行\nTransferee Bank ID", 20, 54, 68, 19, CentreText},
    {kMobileBankEdit, Edit, u"", 93, 57, 106, 12, ReadOnly | Number | AutoHScroll},
    {-1, Label, u"轉入門號\nMobile No.", 20, 75, 68, 19, CentreText},
    {kMobileNoEdit, Edit, u"", 93, 76, 71, 12, ReadOnly | Number | AutoHScroll},
    {-1, Label, u"收款人戶名\nRemittee", 23, 96, 68, 16, CentreText},
    {kMobileNameEdit, Edit, u"", 93, 96, 74, 12, ReadOnly | Number | AutoHScroll},
    {-1, Label, u"請輸入轉帳金額\nTransfer Amount", 22, 115, 66, 17, RightText},
    {kAmountDisplay, Picture, u"", 94, 118, 9, 9, Notify},
    {-1, Label, u"附言 (給對方)\nRemarks To Other Party", 9, 134, 80, 17, RightText},
    {kRemarkOtherEdit, Edit, u"", 93, 134, 196, 14, ReadOnly | AutoHScroll},
    {kVerifyCodeEdit, Edit, u"", 93, 155, 59, 12, ReadOnly | Number | AutoHScroll},
    {kVerifyCodeImage, Picture, u"", 158, 155, 8, 8},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 4, 155, 84, 18, RightText},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 94, 169, 129, 8},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 4, 179, 84, 19,
     RightText},
    {kPinDisplay, Picture, u"", 95, 183, 9, 9, Notify},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 228, 185, 50, 8},
    {kPinCountLabel, Label, u"", 280, 185, 8, 8},
    {kPinCountClose, Label, u"位)", 289, 185, 10, 8},
    {-1, Label, u"數字鍵盤", 40, 204, 31, 8},
    {kFirstKey + 0, Button, u"0", 74, 207, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 1, Button, u"1", 94, 207, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 2, Button, u"2", 114, 207, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 3, Button, u"3", 134, 207, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 4, Button, u"4", 154, 207, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 5, Button, u"5", 174, 207, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 6, Button, u"6", 194, 207, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 7, Button, u"7", 214, 207, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 8, Button, u"8", 234, 207, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 9, Button, u"9", 254, 207, 20, 14, OwnerDraw | Raised},
    {kConfirm, Button, u"確認\r\nENTER", 78, 223, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 129, 223, 50, 21, MultiLine},
    {2, Button, u"回主選單\r\nMAIN MENU", 181, 223, 50, 21, MultiLine},
    {kBack, Button, u"<- 後退鍵\r\nBACK", 233, 223, 50, 21, MultiLine},
    {1, Button, u"OK", 5, 217, 16, 14, Hidden},
    {-1, Label, u"秒後自動登出", 254, 4, 50, 8},
    {kCountdownLabel, Label, u"", 237, 4, 13, 8},
    {kHelpText, Label,
     u"說明：\n「附言(給對方)」提供您留言給對方，您所輸入的備註文字是否顯示於受款人存摺或網路上查詢"
     u"之明細，須視各金融機構規定辦理。",
     8, 249, 286, 28},
};

}  // namespace

namespace resources {

// The bank-card mobile-number transfer input.
extern const platform::DialogTemplate kTemplate220;  // in the program's table
// A control that is added or moved must fit into 308 by 291: the logout caption already ends at
// 254 + 50 = 304, and the help text at 249 + 28 = 277.
constinit const platform::DialogTemplate kTemplate220{
    220,
    u"手機號碼轉帳",
    {u"新細明體", 12},
    308,
    291,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
