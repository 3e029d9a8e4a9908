/*
 * Describes the postal form of the mobile-number transfer input, with the paying account in a
 * read-only box, a remark for each side and a count of the remaining discounted transfers. The
 * long help text stands apart as kHelp, the table places it with the other controls, and
 * kTemplate221 joins the table to the caption, font and style. The ids are the shared ones of the
 * transfer input dialogs.
 */
#include "resources/templates/TransferInputIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace transfer_input;

// The adjacent literals are joined into one text, so the forced line breaks are the \n marks and
// not the ends of the source lines. The limits it names (15 characters, the first 5 printed) are
// wording only: no control in the table enforces them, so a change of the limits must be made here
// as well.
constexpr const char16_t* kHelp =
    u"說明：\n1.「附言(給自己)」：\n(1)"
    u"提供您於儲金簿上印錄該筆轉帳之備註文字，最多可輸入15個中文字或英數字，考量儲金簿印錄空間，"
    u"僅印錄前5個字於您的儲金簿內，完整資訊請以雲岫驛站(含APP)或霞蔚櫃員機查詢。"
    u"\n(2)如您未輸入任何文字，則您的儲金簿該筆轉帳將印錄手機號碼。"
    u"\n2.「附言(給對方)」：\n"
    u"提供您留言給對方，您所輸入的備註文字是否顯示於受款人存摺或網路上查詢之明細，"
    u"須視各金融機構規定辦理；如轉入戶為郵局帳戶，僅印錄前5個字於受款人儲金簿內，"
    u"完整資訊請以雲岫驛站(含APP)或霞蔚櫃員機查詢。";

// The keys follow the rule id kFirstKey + n, left edge 74 + 20n: key 3 is 1035 at 134. Each remark
// has a row of its own, at 124 and 148, so both can be visible together. The number of remaining
// transfers stands between its caption and the closing word: it starts at 96, is 11 wide, and the
// word follows at 110, which leaves room for a short number.
constexpr platform::ControlTemplate kControls[] = {
    {kAmountDisplay, Picture, u"", 94, 105, 9, 9, Notify | TabStop},
    {kVerifyCodeEdit, Edit, u"", 93, 169, 59, 12, ReadOnly | Number},
    {kPinDisplay, Picture, u"", 95, 197, 9, 9, Notify},
    {kFirstKey + 0, Button, u"0", 74, 245, 20, 14, OwnerDraw},
    {kFirstKey + 1, Button, u"1", 94, 245, 20, 14, OwnerDraw},
    {kFirstKey + 2, Button, u"2", 114, 245, 20, 14, OwnerDraw},
    {kFirstKey + 3, Button, u"3", 134, 245, 20, 14, OwnerDraw},
    {kFirstKey + 4, Button, u"4", 154, 245, 20, 14, OwnerDraw},
    {kFirstKey + 5, Button, u"5", 174, 245, 20, 14, OwnerDraw},
    {kFirstKey + 6, Button, u"6", 194, 245, 20, 14, OwnerDraw},
    {kFirstKey + 7, Button, u"7", 214, 245, 20, 14, OwnerDraw},
    {kFirstKey + 8, Button, u"8", 234, 245, 20, 14, OwnerDraw},
    {kFirstKey + 9, Button, u"9", 254, 245, 20, 14, OwnerDraw},
    {kConfirm, Button, u"確認\r\nENTER", 78, 265, 50, 21, MultiLine},
    {kClear, Button, u"清除欄位資料\r\nCLEAR", 129, 265, 50, 21, MultiLine},
    {2, Button, u"回主選單\r\nMAIN MENU", 181, 265, 50, 21, MultiLine},
    {kFromAccountEdit, Edit, u"", 93, 15, 107, 12, ReadOnly | Number},
    {-1, Label, u"轉入銀行\nTransferee Bank ID", 20, 42, 68, 19, CentreText},
    {-1, Label, u"轉出帳號\nTransferor A/C", 22, 8, 66, 17, RightText},
    {-1, Label, u"請輸入轉帳金額\nTransfer Amount", 22, 102, 66, 17, RightText},
    {kVerifyCodeImage, Picture, u"", 158, 169, 8, 8},
    {-1, Label, u"交易驗證碼\nPlease Enter Verify No.", 4, 169, 84, 18, RightText},
    {-1, Label, u"依所顯示數字輸入，以確保交易更安全", 94, 183, 129, 8},
    {kPinLabel, Label, u"請輸入6-12位晶片卡密碼\nEnter PIN(6 To 12 Digits)", 4, 194, 84, 19,
     RightText},
    {1, Button, u"OK", 5, 260, 16, 14, Hidden},
    {-1, Label, u"秒後自動登出", 260, 4, 50, 8},
    {kCountdownLabel, Label, u"", 246, 4, 13, 8},
    {-1, Label, u"數字鍵盤", 40, 247, 31, 8},
    {-1, Label, u"700瀚岳儲匯股份有限公司", 95, 5, 93, 8},
    {kPinCountOpen, Label, u"(已輸入密碼數:", 228, 199, 50, 8},
    {kPinCountLabel, Label, u"", 280, 199, 8, 8},
    {kPinCountClose, Label, u"位)", 289, 199, 10, 8},
    {kBack, Button, u"<- 後退鍵\r\nBACK", 233, 265, 50, 21, MultiLine},
    {-1, Label, u"附言 (給自己)\nRemarks To Yourself", 9, 124, 80, 17, RightText},
    {kRemarkSelfEdit, Edit, u"", 93, 124, 196, 14, ReadOnly},
    {-1, Label, u"附言 (給對方)\nRemarks To Other Party", 9, 148, 80, 17, RightText},
    {kRemarkOtherEdit, Edit, u"", 93, 148, 196, 14, ReadOnly},
    {kHelpText, Label, kHelp, 8, 288, 305, 76},
    {-1, Label, u"轉入門號\nMobile No.", 20, 63, 68, 19, CentreText},
    {-1, Label, u"收款人戶名\nRemittee", 23, 84, 68, 16, CentreText},
    {kMobileBankEdit, Edit, u"", 93, 45, 107, 12, ReadOnly | Number},
    {kMobileNoEdit, Edit, u"", 93, 64, 71, 12, ReadOnly | Number},
    {kMobileNameEdit, Edit, u"", 93, 84, 74, 12, ReadOnly | Number},
    {kFraudNotice, Label,
     u"請慎防詐騙，勿聽信他人指示操作!轉帳交易完成後，會從您的帳戶內扣款轉給他人。", 10, 30, 284,
     11},
    {-1, Label, u"跨轉優惠剩餘\nTimes For Complimentary\nInter-bank Transfer", 9, 215, 79, 28,
     RightText},
    {kFreeTransfers, Label, u"5", 96, 222, 11, 11},
    {-1, Label, u"次", 110, 221, 8, 8},
};

}  // namespace

namespace resources {

// The postal mobile-number transfer input.
extern const platform::DialogTemplate kTemplate221;  // in the program's table
// The help text sets the size: it ends at 8 + 305 = 313 of 316 across and at 288 + 76 = 364 of 369
// down, so a longer text needs a larger dialog too.
constinit const platform::DialogTemplate kTemplate221{
    221,
    u"手機號碼轉帳",
    {u"新細明體", 12},
    316,
    369,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
