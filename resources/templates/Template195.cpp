/*
 * Describes a transfer form whose payee account is prompted for as 8 digits, with a keypad, a
 * verification code and one remark, to the payer. The control rows come first and the window
 * description then takes the whole array, so a new row needs no count to be updated. The PIN
 * length in the label and the remark length in the help text are wording only, so a change of
 * either limit in the dialog's code has to be repeated here.
 */
#include "resources/templates/TransferInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;

// Three labels side by side read as one line: the opening text ends at 228 + 52 = 280, the count
// stands at 284 and the closing text at 293, so moving one means moving all three. The countdown
// works the same way, its number ending at 260 where the fixed text begins. Adjacent literals of
// the help text join into one string; only \n starts a new line. Sorted orders the combo's
// entries, so an entry's index need not be the order in which it was added.
constexpr platform::ControlTemplate kControls[] = {
    {2, Button, u"回主選單\r\nMAIN MENU", 182, 217, 50, 21, MultiLine},
    {kAccountDisplay, Picture, u"", 96, 30, 14, 12, Notify},
    {kAgreedCombo, ComboBox, u"", 96, 45, 177, 88},
    {kCommonCombo, ComboBox, u"", 96, 61, 177, 85},
    {kAmountDisplay, Picture, u"", 96, 77, 14, 12, Notify},
    {kVerifyCodeEdit, Edit, u"", 95, 144, 62, 12, ReadOnly | Number},
    {kPinDisplay, Picture, u"", 95, 176, 9, 9, Notify},
    {kFirstKey + 0, Button, u"0", 73, 197, 20, 14, OwnerDraw},
    {kFirstKey + 1, Button, u"1", 93, 197, 20, 14, OwnerDraw},
    {kFirstKey + 2, Button, u"2", 113, 197, 20, 14, OwnerDraw},
    {kFirstKey + 3, Button, u"3", 133, 197, 20, 14, OwnerDraw},
    {kFirstKey + 4, Button, u"4", 153, 197, 20, 14, OwnerDraw},
    {kFirstKey + 5, Button, u"5", 173, 197, 20, 14, OwnerDraw},
    {kFirstKey + 6, Button, u"6", 193, 197, 20, 14, OwnerDraw},
    {kFirstKey + 7, Button, u"7", 213, 197, 20, 14, OwnerDraw},
    {kFirstKey + 8, Button, u"8", 233, 197, 20, 14, OwnerDraw},
    {kFirstKey + 9, Button, u"9", 253, 197, 20, 14, OwnerDraw},
    {kConfirm, Button, u"確認\r\nENTER", 80, 217, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 131, 217, 50, 21, MultiLine},
    {kFromAccountEdit, Edit, u"", 96, 12, 107, 12, ReadOnly | Number},
    {-1, Label, u"請輸入轉入帳號(8位)\nTransferee A/C", 17, 29, 74, 17, CentreText},
    {-1, Label, u"轉出帳號\nTransferor A/C", 25, 11, 66, 17, RightText},
    {-1, Label, u"請輸入轉帳金額\nTransfer Amount", 24, 76, 66, 17, RightText},
    {kVerifyCodeImage, Picture, u"", 161, 144, 8, 8},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 1, 173, 89, 19,
     RightText},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 11, 146, 79, 18, RightText},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 95, 160, 134, 8},
    {1, Button, u"OK", 10, 219, 16, 14, Hidden},
    {-1, Label, u"秒後自動登出", 260, 3, 50, 8},
    {kCountdownLabel, Label, u"", 247, 3, 13, 8},
    {-1, Label, u"數字鍵盤", 37, 200, 32, 8},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 228, 178, 52, 8},
    {kPinCountLabel, Label, u"", 284, 178, 8, 8},
    {kPinCountClose, Label, u"位)", 293, 178, 10, 8},
    {kBack, Button, u"<- 後退鍵\r\nBACK", 233, 217, 50, 21, MultiLine},
    {kRemarkSelfEdit, Edit, u"", 96, 101, 176, 12, ReadOnly | Number},
    {-1, Label, u"附言 (給自己)\nRemarks To Yourself", 8, 99, 82, 18, RightText},
    {kHelpText, Label,
     u"說明：\n「附言(給自己)」：\n(1)"
     u"提供您於儲金簿上印錄該筆轉帳之備註文字，最多可輸入15個中文字或英數字，考量儲金簿印錄空間，僅"
     u"印錄前5個字於您的儲金簿內，完整資訊請以雲岫驛站(含APP)或霞蔚櫃員機查詢。\n(2)"
     u"如您未輸入任何文字，則您的儲金簿該筆轉帳將印錄轉入之劃撥帳號。\n2."
     u"如轉入戶為郵局帳戶，另可設定轉入戶顯示方式，顯示您的帳號末5碼或戶名，供受款人知悉。",
     8, 243, 292, 65},
    {-1, Label, u"轉入戶顯示方式\nTransferee A/C Print Bank Book", 3, 121, 90, 18, RightText},
    {kDisplayOptionCombo, ComboBox, u"", 96, 121, 107, 51, Sorted},
};

}  // namespace

namespace resources {

// The passbook-to-giro transfer input.
extern const platform::DialogTemplate kTemplate195;  // in the program's table
// The width of 313 is set by the logout text, which ends at 260 + 50 = 310; the help text ends at
// 308 of 315.
constinit const platform::DialogTemplate kTemplate195{
    195,
    u"郵局存簿轉劃撥",
    {u"新細明體", 12},
    313,
    315,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
