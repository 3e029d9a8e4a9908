/*
 * Describes a transfer form to an account at another bank, so it adds a bank code list to the
 * account, amount, verification code and PIN fields of its siblings. It has both remark edits but
 * no kDisplayOptionCombo, which shared dialog code must allow for. The rows hold the layout and
 * the fixed wording, and the window description at the end binds them to the template's id. What
 * the user enters and how it is checked is left to the dialog.
 */
#include "resources/templates/TransferInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;

// OwnerDraw hands the painting of the digit keys to the dialog, which passes each one to its
// control's DrawItem; the text in the row is the digit, and its id is kFirstKey plus that digit,
// so 4 stands at 74 + 80 = 154. The bank code combo is Sorted, so find a bank by its text or data
// and not by the order of adding. The help text names 15 characters for a remark and 5 printed in
// the passbook, but no row enforces either number.
constexpr platform::ControlTemplate kControls[] = {
    {kBankCodeCombo, ComboBox, u"", 94, 30, 133, 115, Sorted},
    {kAccountDisplay, Picture, u"", 94, 45, 14, 13, Notify},
    {kAgreedCombo, ComboBox, u"", 94, 60, 191, 94},
    {kCommonCombo, ComboBox, u"", 94, 75, 191, 92},
    {kAmountDisplay, Picture, u"", 94, 92, 14, 13, Notify},
    {kVerifyCodeEdit, Edit, u"", 93, 160, 59, 12, ReadOnly | Number},
    {kPinDisplay, Picture, u"", 95, 188, 14, 13, Notify},
    {kFirstKey + 0, Button, u"0", 74, 207, 20, 14, OwnerDraw},
    {kFirstKey + 1, Button, u"1", 94, 207, 20, 14, OwnerDraw},
    {kFirstKey + 2, Button, u"2", 114, 207, 20, 14, OwnerDraw},
    {kFirstKey + 3, Button, u"3", 134, 207, 20, 14, OwnerDraw},
    {kFirstKey + 4, Button, u"4", 154, 207, 20, 14, OwnerDraw},
    {kFirstKey + 5, Button, u"5", 174, 207, 20, 14, OwnerDraw},
    {kFirstKey + 6, Button, u"6", 194, 207, 20, 14, OwnerDraw},
    {kFirstKey + 7, Button, u"7", 214, 207, 20, 14, OwnerDraw},
    {kFirstKey + 8, Button, u"8", 234, 207, 20, 14, OwnerDraw},
    {kFirstKey + 9, Button, u"9", 254, 207, 20, 14, OwnerDraw},
    {kConfirm, Button, u"確認\r\nENTER", 78, 225, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 129, 225, 50, 21, MultiLine},
    {2, Button, u"回主選單\r\nMAIN MENU", 181, 225, 50, 21, MultiLine},
    {kFromAccountEdit, Edit, u"", 95, 15, 107, 12, ReadOnly | Number},
    {-1, Label, u"請輸入轉入帳號\nTransferee A/C", 20, 29, 68, 19, CentreText},
    {-1, Label, u"轉出帳號\nTransferor A/C", 22, 8, 66, 17, RightText},
    {-1, Label, u"請輸入轉帳金額\nTransfer Amount", 22, 89, 66, 17, RightText},
    {kVerifyCodeImage, Picture, u"", 158, 160, 13, 12},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 4, 160, 84, 18, RightText},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 94, 174, 129, 8},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 4, 185, 84, 19,
     RightText},
    {1, Button, u"OK", 5, 225, 16, 14, Hidden},
    {-1, Label, u"秒後自動登出", 263, 4, 50, 8},
    {kCountdownLabel, Label, u"", 249, 4, 13, 8},
    {-1, Label, u"數字鍵盤", 40, 209, 31, 8},
    {-1, Label, u"700瀚岳儲匯股份有限公司", 95, 5, 93, 8},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 228, 190, 50, 8},
    {kPinCountLabel, Label, u"", 280, 190, 8, 8},
    {kPinCountClose, Label, u"位)", 289, 190, 10, 8},
    {-1, Label, u"查詢行庫代碼請至主選單「查詢行庫代碼表」", 230, 28, 78, 16},
    {kBack, Button, u"<- 後退鍵\r\nBACK", 233, 225, 50, 21, MultiLine},
    {-1, Label, u"附言 (給自己)\nRemarks To Yourself", 5, 112, 83, 17, RightText},
    {kRemarkSelfEdit, Edit, u"", 94, 114, 191, 12, ReadOnly | Number},
    {-1, Label, u"附言 (給對方)\nRemarks To Other Party", 4, 137, 84, 17, RightText},
    {kRemarkOtherEdit, Edit, u"", 94, 138, 191, 12, ReadOnly | Number},
    {kHelpText, Label,
     u"說明：\n1.「附言(給自己)」：\n(1)"
     u"提供您於儲金簿上印錄該筆轉帳之備註文字，最多可輸入15個中文字或英數字，考量儲金簿印錄空間，僅"
     u"印錄前5個字於您的儲金簿內，完整資訊請以雲岫驛站(含APP)或霞蔚櫃員機查詢。\n(2)"
     u"如您未輸入任何文字，則您的儲金簿該筆轉帳將印錄轉入之銀行帳號。\n2.「附言(給對方)"
     u"」：\n提供您留言給對方，您所輸入的備註文字是否顯示於受款人存摺或網路上查詢之明細，須視各金融"
     u"機構規定辦理。",
     8, 249, 306, 68},
};

}  // namespace

namespace resources {

// The passbook-to-bank transfer input.
extern const platform::DialogTemplate kTemplate198;  // in the program's table
// constinit makes the compiler reject an initialiser that would have to run at start-up, so the
// template is complete before any dynamic initialisation can read it. The help text fixes the
// size: it ends at 8 + 306 = 314 of 322 across and 249 + 68 = 317 of 328 down, so a longer text
// needs a taller label and window.
constinit const platform::DialogTemplate kTemplate198{
    198,
    u"郵局存簿轉銀行",
    {u"新細明體", 12},
    322,
    328,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
