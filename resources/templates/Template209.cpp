/*
 * Lays out the form that sets a password for cash withdrawal without a card. The password is
 * entered twice, then the verification code and the card PIN, through the same digit pad. It has
 * its own ids for the two password fields, unlike templates 206 and 210, which share one pair;
 * this lets code tell the 6 to 12 digit password from the 6-digit ones by control id.
 */
#include "resources/templates/PasswordInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;
using namespace password_input;

// The two password rows sit 8 units higher than in 206, at y = 9 and 36, to leave room for the
// notice at y = 53. At the position used in 206 the second field would end at 44 + 11 = 55 and run
// into it. The PIN count is three labels, so only the number in the middle has to change as digits
// are entered.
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
    {kCardLessPassword, Picture, u"", 137, 9, 10, 11, Notify},
    {kCardLessConfirm, Picture, u"", 137, 36, 10, 11, Notify},
    {kVerifyCodeEdit, Edit, u"", 107, 66, 55, 12, ReadOnly | Number},
    {kVerifyCodeImage, Picture, u"", 165, 65, 10, 11},
    {kPinDisplay, Picture, u"", 107, 97, 11, 12, Notify},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 14, 93, 87, 19,
     RightText},
    {kCountdownLabel, Label, u"", 254, 5, 13, 8},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 237, 99, 51, 8},
    {kPinCountLabel, Label, u"", 288, 99, 8, 8},
    {kPinCountClose, Label, u"位)", 301, 99, 10, 8},
    {-1, Label, u"請設定無卡提款密碼(6至12位數字)\nSetup Cardless Cash Withdrawal Password", 6, 7,
     125, 17},
    {-1, Label, u"請再次設定無卡提款密碼(6至12位數字)\nConfirm Cardless Cash Withdrawal Password",
     4, 33, 126, 18},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 20, 66, 81, 18, RightText},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 107, 80, 131, 8},
    {-1, Label, u"秒後自動登出", 268, 5, 50, 8},
    {-1, Label, u"數字鍵盤", 43, 118, 32, 8},
    {-1, Label, u"※無卡提款密碼設定後可辦理ATM無卡提款，請注意保管密碼以慎防他人冒用提款。", 22, 53,
     277, 8},
};

}  // namespace

namespace resources {

// The card-less withdrawal password: 6 to 12 digits twice, the verification code, the PIN.
extern const platform::DialogTemplate kTemplate209;  // in the program's table
// Here constinit makes the compiler reject an initialiser that is not constant, so the template is
// ready before any start-up code runs.
constinit const platform::DialogTemplate kTemplate209{
    209, u" ", {u"新細明體", 12}, 321, 168, Caption | ModalFrame | Centred | Foreground, kControls,
};

}  // namespace resources
