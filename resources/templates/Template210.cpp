/*
 * Lays out the form that sets the device-binding password, again entered twice and followed by the
 * verification code and the card PIN. The password fields use the same ids as the certificate form
 * in template 206, so code can treat both alike and must tell them apart by template id. Positions
 * differ between the two, so a change of layout in one does not carry over to the other.
 */
#include "resources/templates/PasswordInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;
using namespace password_input;

// The prompts are 27 and 28 units high to leave room for wrapped English text: the first spans y 9
// to 36, the second 41 to 69, and the verification code follows at 72. That field also moves right
// to x = 142, in line with the password fields, because its label is as wide as theirs and ends at
// 12 + 118 = 130.
constexpr platform::ControlTemplate kControls[] = {
    {2, Button, u"回主選單\r\nMAIN MENU", 161, 142, 50, 21, MultiLine},
    {kConfirm, Button, u"確認\r\nENTER", 59, 142, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 110, 142, 50, 21, MultiLine},
    {kBack, Button, u"後退鍵\r\nBACK", 212, 142, 50, 21, MultiLine},
    {1, Button, u"OK", 6, 133, 16, 14, Hidden},
    {kFirstKey + 0, Button, u"0", 78, 120, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 1, Button, u"1", 98, 120, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 2, Button, u"2", 118, 120, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 3, Button, u"3", 138, 120, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 4, Button, u"4", 158, 120, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 5, Button, u"5", 178, 120, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 6, Button, u"6", 198, 120, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 7, Button, u"7", 218, 120, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 8, Button, u"8", 238, 120, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 9, Button, u"9", 258, 120, 20, 14, OwnerDraw | Raised},
    {kServicePassword, Picture, u"", 142, 17, 10, 11, Notify},
    {kServiceConfirm, Picture, u"", 142, 47, 10, 11, Notify},
    {kVerifyCodeEdit, Edit, u"", 142, 72, 55, 12, ReadOnly | Number},
    {kVerifyCodeImage, Picture, u"", 200, 71, 10, 11},
    {kPinDisplay, Picture, u"", 107, 102, 11, 12, Notify},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nENTER PIN(6 TO 12 DIGITS)", 14, 98, 87, 19,
     RightText},
    {kCountdownLabel, Label, u"", 254, 5, 13, 8},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 237, 104, 51, 8},
    {kPinCountLabel, Label, u"", 288, 104, 8, 8},
    {kPinCountClose, Label, u"位)", 301, 104, 10, 8},
    {-1, Label,
     u"請自行設定設備綁定密碼(6位數字)\nSETUP THE 6 DIGITS DEVICE AUTHENTICATION PASSWORD", 12, 9,
     118, 27},
    {-1, Label, u"請再次輸入設備綁定密碼(6位數字)\nRECONFIRM DEVICE AUTHENTICATION PASSWORD", 12,
     41, 118, 28},
    {-1, Label, u"交易驗證碼\nCAPTCHA", 12, 72, 118, 18, RightText},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 143, 86, 131, 8},
    {-1, Label, u"秒後自動登出", 268, 5, 50, 8},
    {-1, Label, u"數字鍵盤", 43, 123, 32, 8},
};

}  // namespace

namespace resources {

// The device-binding password: 209 with 6-digit entries, without the notice, the rows from the
// PIN down 5 units lower.
extern const platform::DialogTemplate kTemplate210;  // in the program's table
// The buttons end at 142 + 21 = 163 of 172 units. The height grew by 4 over 206 while the buttons
// moved down by 5, so the lower margin is 9 instead of 10.
constinit const platform::DialogTemplate kTemplate210{
    210, u" ", {u"新細明體", 12}, 321, 172, Caption | ModalFrame | Centred | Foreground, kControls,
};

}  // namespace resources
