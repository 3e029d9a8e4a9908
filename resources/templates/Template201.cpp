/*
 * Lays out the editor for one saved transferee: bank, account number, e-mail and a comment or
 * alias. The account is shown in a picture control and goes with the digit pad, while e-mail and
 * comment are ordinary edits that accept the keyboard. It has no amount, verification code or PIN,
 * and takes its ids from its own header instead of transfer_input.
 */
#include "resources/templates/Template201.h"

#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace template201;

// Key ids run from kFirstKey + 0 = 1032 to kFirstKey + 9 = 1041, which must stay equal to
// kLastKey. AutoHScroll lets text run past the visible box, so the 10-character and 16-digit
// limits in the labels are not enforced by these entries. The hidden OK button is the default one,
// so Enter leads to id 1 and not to the visible confirm button.
constexpr platform::ControlTemplate kControls[] = {
    {kBankCombo, ComboBox, u"", 85, 13, 132, 70, VScroll},
    {kAccountDisplay, Picture, u"", 85, 35, 14, 12, Notify},
    {kEmailEdit, Edit, u"", 85, 57, 142, 12, AutoHScroll},
    {kCommentEdit, Edit, u"", 85, 78, 101, 12, AutoHScroll},
    {kFirstKey + 0, Button, u"0", 73, 104, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 1, Button, u"1", 93, 104, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 2, Button, u"2", 113, 104, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 3, Button, u"3", 133, 104, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 4, Button, u"4", 153, 104, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 5, Button, u"5", 173, 104, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 6, Button, u"6", 193, 104, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 7, Button, u"7", 213, 104, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 8, Button, u"8", 233, 104, 20, 14, OwnerDraw | Raised},
    {kFirstKey + 9, Button, u"9", 253, 104, 20, 14, OwnerDraw | Raised},
    {kConfirm, Button, u"確認", 80, 125, 50, 14},
    {kClear, Button, u"清除", 131, 125, 50, 14},
    {2, Button, u"回主選單", 183, 125, 50, 14},
    {1, Button, u"OK", 5, 60, 25, 14, DefaultButton | Hidden},
    {kCountdownLabel, Label, u"", 242, 3, 13, 8},
    {-1, Label, u"秒後自動登出", 257, 3, 50, 8},
    {-1, Label, u"請輸入轉入帳號(限16位)\nTransferee A/C", 0, 33, 84, 25, CentreText},
    {-1, Label, u"請選擇轉入銀行\nTransferee BankID", 20, 11, 63, 22, RightText},
    {-1, Label, u"Email", 61, 60, 22, 8, RightText},
    {-1, Label, u"備註/別名\nComment/Alias", 26, 76, 57, 17, RightText},
    {-1, Label, u"(10字以內，需正體中文或英文字母)", 191, 80, 118, 17},
    {-1, Label, u"數字鍵盤", 40, 107, 32, 8},
};

}  // namespace

namespace resources {

// The frequent transferee account editor: no close box.
extern const platform::DialogTemplate kTemplate201;  // in the program's table
// The lowest row ends at 125 + 14 = 139 of 150 units.
constinit const platform::DialogTemplate kTemplate201{
    kId,
    u"常用轉入帳號設定",
    {u"新細明體", 12},
    312,
    150,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
