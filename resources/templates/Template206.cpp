/*
 * Lays out the form that sets a certificate download password: the new password twice, the
 * verification code and the card PIN, all served by one digit pad. The ids come from two
 * namespaces, one shared with the transfer forms and one for the password forms. Both are opened
 * with using directives, so a name declared differently in each would be ambiguous and fail to
 * compile when used here.
 */
#include "resources/templates/PasswordInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;
using namespace password_input;

// Both passwords and the PIN are Picture controls, which hold no typed text, so the dialog code
// has to keep the digits itself. The two entries have separate ids because they must be compared;
// neither that nor the 6-digit length is checked by the layout. The command buttons are listed
// with id 2 first, yet on screen they run confirm at 59, clear at 110, main menu at 161 and back
// at 212.
constexpr platform::ControlTemplate kControls[] = {
    {2, Button, u"回主選單\r\nMAIN MENU", 161, 137, 50, 21, MultiLine},
    {kConfirm, Button, u"確認\r\nENTER", 59, 137, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 110, 137, 50, 21, MultiLine},
    {kBack, Button, u"後退鍵\r\nBACK", 212, 137, 50, 21, MultiLine},
    {1, Button, u"OK", 6, 128, 16, 14, Hidden},
    {kFirstKey + 0, Button, u"0", 78, 115, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 1, Button, u"1", 98, 115, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 2, Button, u"2", 118, 115, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 3, Button, u"3", 138, 115, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 4, Button, u"4", 158, 115, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 5, Button, u"5", 178, 115, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 6, Button, u"6", 198, 115, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 7, Button, u"7", 218, 115, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 8, Button, u"8", 238, 115, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 9, Button, u"9", 258, 115, 20, 14, OwnerDraw | Raised},
    {kServicePassword, Picture, u"", 137, 17, 10, 11, Notify},
    {kServiceConfirm, Picture, u"", 137, 44, 10, 11, Notify},
    {kVerifyCodeEdit, Edit, u"", 107, 66, 57, 12, ReadOnly | Number},
    {kVerifyCodeImage, Picture, u"", 167, 65, 10, 11},
    {kPinDisplay, Picture, u"", 107, 97, 11, 12, Notify},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 14, 93, 87, 19,
     RightText},
    {kCountdownLabel, Label, u"", 254, 5, 13, 8},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 237, 99, 51, 8},
    {kPinCountLabel, Label, u"", 288, 99, 8, 8},
    {kPinCountClose, Label, u"位)", 301, 99, 10, 8},
    {-1, Label, u"請自行設定憑證下載密碼(6位數字)\nSetup Nordaq App Certificate Password", 14, 15,
     117, 17},
    {-1, Label, u"請再次輸入憑證下載密碼(6位數字)\nSetup Nordaq App Certificate Password", 13, 41,
     117, 18},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 20, 66, 81, 18, RightText},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 107, 80, 131, 8},
    {-1, Label, u"秒後自動登出", 268, 5, 45, 8},
    {-1, Label, u"數字鍵盤", 43, 118, 32, 8},
};

}  // namespace

namespace resources {

// The certificate download password: 209 with 6-digit entries and without the notice.
extern const platform::DialogTemplate kTemplate206;  // in the program's table
// The caption is a single space, so the title bar shows no text unless code sets one.
constinit const platform::DialogTemplate kTemplate206{
    206, u" ", {u"新細明體", 12}, 321, 168, Caption | ModalFrame | Centred | Foreground, kControls,
};

}  // namespace resources
