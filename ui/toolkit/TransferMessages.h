/*
 * Keeps the Chinese texts of the transfer input dialogs as constants: prompts and refusals for
 * account, amount, PIN and verification code, the warning box, and the list and combo items. They
 * are UTF-16 literals except for one narrow format string. Limits are written out in the texts, so
 * a changed limit needs its text changed too.
 */
#pragma once

// The texts the keypad transfer input dialogs show, in one table.
namespace transfer_text {

inline constexpr const char16_t* kUseOnScreenKeypad =
    u"為避免交易資料遭竄改，\n請使用畫面上的數字鍵盤";
inline constexpr const char16_t* kAccountOver14 = u"轉入帳號長度不得大於14位";
inline constexpr const char16_t* kAccountOver8 = u"轉入帳號長度不得大於8位";
inline constexpr const char16_t* kAmountLeadingZero = u"轉帳金額第1碼不可為0";
// The ten digits match TransferInputDialog::kAmountDigits.
inline constexpr const char16_t* kAmountOver10 = u"轉帳金額長度不得大於10位";
// The twelve digits match TransferInputDialog::kPinWidth.
inline constexpr const char16_t* kPinOver12 = u"晶片卡密碼長度不得大於12位";
inline constexpr const char16_t* kPinMissing = u"請輸入晶片卡密碼";
inline constexpr const char16_t* kPinTooShort = u"請輸入6至12位晶片卡密碼";
inline constexpr const char16_t* kPinWrong =
    u"　　　 密碼錯誤，請重新輸入！\n〈金融卡密碼若連續錯誤三次將被鎖卡〉";
inline constexpr const char16_t* kAccountMissing = u"請輸入轉入帳號";
inline constexpr const char16_t* kAccountNot14 = u"請輸入14位轉入帳號";
inline constexpr const char16_t* kAccountUnder8 = u"請輸入8位轉入帳號";
inline constexpr const char16_t* kAccountNot16 = u"請輸入16位轉入帳號";
inline constexpr const char16_t* kGiroAccountMissing = u"請輸入郵局劃撥帳號";
inline constexpr const char16_t* kGiroAccountNot15 = u"請輸入15位郵局劃撥帳號";
inline constexpr const char16_t* kGiroAccountInvalid =
    u"您輸入的郵局劃撥帳號資料錯誤，請查明後再做！";
inline constexpr const char16_t* kAccountInvalid = u"您輸入的帳號資料錯誤，請查明後再做！";
inline constexpr const char16_t* kAmountMissing = u"請輸入轉帳金額";
inline constexpr const char16_t* kAmountZero = u"轉帳金額輸入有錯，請重新輸入";
// A printf format that needs a long long argument. It pads to five digits with zeros: 500 shows as
// "00500", 30000 unchanged.
inline constexpr const char* kAmountOverLimit = "轉帳金額不可超過 %05lld, 請重新輸入";
inline constexpr const char16_t* kVerifyCodeMissing = u"請輸入交易驗證碼";
inline constexpr const char16_t* kVerifyCodeWrong = u"交易驗證碼錯誤，請重新輸入";

inline constexpr const char16_t* kWatchTitle = u"提示訊息";
inline constexpr const char16_t* kWatchMessage =
    u"請注意!如您正聽從他人指示操作，可能遭受詐騙，請先洽165反詐騙專線諮詢，以免受騙。";
// The two choices under the warning: this one continues the transaction, the next cancels it.
inline constexpr const char16_t* kWatchGoOn = u"繼續交易";
inline constexpr const char16_t* kWatchStop = u"取消交易";

inline constexpr const char16_t* kAgreedPlaceholder = u"==請選擇約定轉入帳號==";
inline constexpr const char16_t* kCommonPlaceholder = u"==選擇常用帳號==";
// These two report that no account was found, where the two placeholders above ask for a choice.
inline constexpr const char16_t* kNoAgreedAccounts = u"查無約定轉入帳號";
inline constexpr const char16_t* kNoCommonAccounts = u"查無設定常用帳號";
inline constexpr const char16_t* kChooseOneBank = u"請選擇一銀行代號";
inline constexpr const char16_t* kChooseBank = u"請選擇銀行代號";
inline constexpr const char16_t* kShowTransferorName = u"轉出戶名";
inline constexpr const char16_t* kShowTransferorAccountTail = u"轉出帳號末5碼";

}  // namespace transfer_text
